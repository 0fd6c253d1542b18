/*
 * Writes debug text straight to standard error unless the atomic quiet flag, settable from any
 * thread, is on.
 */
#include "DebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
std::atomic<bool> g_quiet{false};
}

void set_debug_output_quiet(bool quiet)
{
  g_quiet = quiet;
}

void debug_output(const char* text)
{
  if (!text || g_quiet)
    return;
  // One write call per text keeps lines from different threads whole.
  size_t len = std::strlen(text);
  while (len > 0) {
    ssize_t n = ::write(2, text, len);
    if (n <= 0)
      break;
    text += n;
    len -= static_cast<size_t>(n);
  }
}

void debug_print(const char* format, ...)
{
  char buffer[256];
  va_list args;
  va_start(args, format);
  // vsnprintf truncates longer output, so a long message loses its end, including its line feed.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  debug_output(buffer);
}

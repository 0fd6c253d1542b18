#pragma once
// Captures what is written to standard error (the debug output) while it lives.
#include <cstdio>
#include <string>
#include <unistd.h>

class CaptureStderr {
public:
  CaptureStderr()
  {
    std::fflush(stderr);
    m_file = std::tmpfile();
    m_saved = dup(2);
    dup2(fileno(m_file), 2);
  }
  ~CaptureStderr() { finish(); }

  // Stops capturing and returns everything written.
  std::string finish()
  {
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
      std::fseek(m_file, 0, SEEK_SET);
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0)
        m_text.append(buffer, n);
      std::fclose(m_file);
    }
    return m_text;
  }

private:
  std::FILE* m_file = nullptr;
  int m_saved = -1;
  std::string m_text;
};

#include "reader/SceneLineSourceC.h"

#include "DebugOutput.h"

#include <algorithm>
#include <string.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The first '{', '}' or carriage return in [p, end), or end. Reads whole 16-byte blocks: the
// read buffer has COPY_BLOCK bytes of room past its end.
const char* find_brace_or_cr(const char* p, const char* end)
{
#ifdef __SSE2__
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
                                      _mm_cmpeq_epi8(block, carriage_return));
    if (const int mask = _mm_movemask_epi8(hits))
      return std::min(p + __builtin_ctz(static_cast<unsigned>(mask)), end);
  }
  return end;
#else
  while (p < end && *p != '{' && *p != '}' && *p != '\r')
    ++p;
  return p;
#endif
}

// The text between the first `open` and the next `close` of `line` into `out` (of
// TEXT_LENGTH + 1 characters), cut to TEXT_LENGTH; empty without a pair.
const char* between(const char* line, char open, char close, char* out)
{
  out[0] = '\0';
  const char* first = strchr(line, open);
  const char* last = first ? strchr(first + 1, close) : nullptr;
  if (last) {
    const size_t n =
        std::min(static_cast<size_t>(last - first - 1), static_cast<size_t>(SceneLineSourceC::TEXT_LENGTH));
    memcpy(out, first + 1, n);
    out[n] = '\0';
  }
  return out;
}

} // namespace

SceneLineSourceC::SceneLineSourceC()
{
  // The room past the line's end is read (never used) by the scans.
  memset(m_line, 0, sizeof m_line);
  m_token[0] = '\0';
  m_quoted[0] = '\0';
  m_parenthesised[0] = '\0';
}

void SceneLineSourceC::open(FILE* file)
{
  m_file = file;
  m_file_ended = false;
  m_buffer.reset(new char[READ_CHUNK + COPY_BLOCK]);
  m_buffer_pos = m_buffer_end = 0;
  m_buffer_offset = 0;
  m_line_start = 0;
  m_eof = false;
  m_last_line_ended_with_cr = false;
  m_read_nothing = false;
  m_line_pending = false;
  clear_line();
}

void SceneLineSourceC::close()
{
  m_file = nullptr;
  m_buffer.reset();
}

bool SceneLineSourceC::refill()
{
  m_buffer_offset += m_buffer_end;
  m_buffer_pos = 0;
  m_buffer_end = 0;
  if (!m_file || m_file_ended)
    return false;
  // Large reads: on a virtual machine every system call is dear.
  m_buffer_end = fread(m_buffer.get(), 1, READ_CHUNK, m_file);
  // The room past the bytes read is read by the 16-byte scans.
  memset(m_buffer.get() + m_buffer_end, 0, COPY_BLOCK);
  m_file_ended = m_buffer_end < READ_CHUNK;
  return m_buffer_end > 0;
}

void SceneLineSourceC::next_line()
{
  if (m_line_pending) {
    m_line_pending = false;
    return;
  }
  int n = 0;
  bool ended_with_cr = false;
  // After a carriage return a line feed is the line's first character, kept (the only
  // line feed a line can hold).
  bool kept_line_feed = false;
  if (m_last_line_ended_with_cr) {
    if (m_buffer_pos == m_buffer_end && !refill()) {
      m_eof = true;
    } else if (m_buffer[m_buffer_pos] == '\n') {
      m_line[n++] = m_buffer[m_buffer_pos++];
      kept_line_feed = true;
    }
  }
  m_line_start = m_buffer_offset + m_buffer_pos;
  // Then everything up to a bare line feed (which ends the line and is not kept), a carriage
  // return (kept, and ends the line), LINE_LENGTH characters or the end of the file; a
  // buffer's worth at a time.
  while (!m_eof && n < LINE_LENGTH) {
    if (m_buffer_pos == m_buffer_end && !refill()) {
      m_eof = true;
      break;
    }
    const char* start = m_buffer.get() + m_buffer_pos;
    size_t length = std::min(m_buffer_end - m_buffer_pos, static_cast<size_t>(LINE_LENGTH - n));
    const char* line_feed = static_cast<const char*>(memchr(start, '\n', length));
    if (line_feed)
      length = static_cast<size_t>(line_feed - start);
    const char* carriage_return = static_cast<const char*>(memchr(start, '\r', length));
    if (carriage_return) {
      length = static_cast<size_t>(carriage_return - start) + 1;
      line_feed = nullptr;
      ended_with_cr = true;
    }
    // Whole blocks: the bytes past the line's end are overwritten or cut off below.
    for (size_t i = 0; i < length; i += COPY_BLOCK)
      memcpy(m_line + n + i, start + i, COPY_BLOCK);
    n += static_cast<int>(length);
    m_buffer_pos += length;
    if (ended_with_cr)
      break;
    if (line_feed) {
      ++m_buffer_pos;
      break;
    }
  }
  // A line feed that is the last character read is removed.
  if (kept_line_feed && n == 1)
    --n;
  m_line[n] = '\0';
  m_last_line_ended_with_cr = ended_with_cr;
  m_read_nothing = m_eof && n == 0;

  // The keyword: the first token, cut to TOKEN_LENGTH characters (the rest of a longer
  // token is dropped; such a token matches no keyword).
  const char* p = m_line;
  while (scan_class(*p) == SCAN_SPACE)
    ++p;
  const char* end = p;
  while (scan_class(*end) >= SCAN_DIGIT)
    ++end;
  const size_t t = std::min(static_cast<size_t>(end - p), static_cast<size_t>(TOKEN_LENGTH));
  memcpy(m_token, p, t);
  m_token[t] = '\0';
  m_token_end = static_cast<int>(end - m_line);
}

const char* SceneLineSourceC::quoted_text()
{
  return between(m_line, '"', '"', m_quoted);
}

const char* SceneLineSourceC::parenthesised_text()
{
  return between(m_line, '(', ')', m_parenthesised);
}

long SceneLineSourceC::line_number() const
{
  // Counted only when asked (for warnings): the line ends before the line's start, read
  // again from the file without moving its position. A carriage return followed by a line
  // feed ends one line.
  long number = 1;
  if (!m_file)
    return number;
  char chunk[64 * 1024];
  uint64_t at = 0;
  bool after_cr = false;
  while (at < m_line_start) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, m_line_start - at));
    const ssize_t got = pread(fileno(m_file), chunk, want, static_cast<off_t>(at));
    if (got <= 0)
      break;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == '\n')
        number += after_cr ? 0 : 1;
      else if (chunk[i] == '\r')
        ++number;
      after_cr = chunk[i] == '\r';
    }
    at += static_cast<uint64_t>(got);
  }
  return number;
}

void SceneLineSourceC::skip_block()
{
  // Nested blocks are counted rather than followed by recursion, so any nesting depth is
  // safe.
  int depth = 1;
  while (!m_eof) {
    // Whole lines without braces or carriage returns neither open nor close a block (nor
    // would next_line read them otherwise): they are passed over at once.
    if (!m_line_pending && !m_last_line_ended_with_cr && m_buffer_pos < m_buffer_end) {
      char* start = m_buffer.get() + m_buffer_pos;
      const char* stop = find_brace_or_cr(start, m_buffer.get() + m_buffer_end);
      if (const void* line_feed = memrchr(start, '\n', static_cast<size_t>(stop - start))) {
        m_buffer_pos = static_cast<size_t>(static_cast<const char*>(line_feed) + 1 - m_buffer.get());
        m_read_nothing = false;
        clear_line();
      }
    }
    // Lines in the buffer are looked at in place; the line that closes the block is read
    // by next_line, so that it is the current line afterwards as always.
    if (char* start = line_in_place()) {
      const char* token = start;
      while (scan_class(*token) == SCAN_SPACE && *token != '\n')
        ++token;
      const bool closes = token[0] == '}' && (scan_class(token[1]) == SCAN_SPACE || token[1] == '\0');
      if (!(closes && depth == 1)) {
        take_line_in_place();
        if (closes)
          --depth;
        else if (strchr(start, '{'))
          ++depth;
        continue;
      }
    }
    next_line();
    if (is("}")) {
      if (--depth == 0)
        return;
    } else if (opens_block()) {
      ++depth;
    }
  }
}

void SceneLineSourceC::begin_block()
{
  if (opens_block() || m_eof)
    return;
  char keyword[TOKEN_LENGTH + 1];
  memcpy(keyword, m_token, sizeof keyword);
  next_line();
  const char* rest = m_line + m_token_end;
  while (scan_class(*rest) == SCAN_SPACE)
    ++rest;
  if (is("{") && *rest == '\0') {
    char text[TOKEN_LENGTH + 128];
    snprintf(text, sizeof text, "Warning: line %ld: the \"{\" on a line of its own opens the block of \"%s\"\n",
             line_number(), keyword);
    debug_output(text);
    return;
  }
  // Not an opening brace: the block's first line, which the block loop reads next.
  m_line_pending = true;
}

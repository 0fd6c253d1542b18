#pragma once
// SceneLineSourceC: the lines of a scene text file and the block loop over them.
//
// The file is read a chunk at a time into a buffer with COPY_BLOCK readable bytes past its
// end, so that lines are found and copied 16 bytes at a time. Lines end with a carriage
// return (which stays in the line; the line feed of a CR-LF pair then stands at the start
// of the next line, where the white-space skip passes over it) or with a bare line feed
// (removed); longer lines are read in pieces of LINE_LENGTH characters. The first white-space
// separated token of a line is its keyword; a line opens a block when it holds a '{'.
//
// Lines are read into the line buffer by next_line, or looked at in place in the read buffer
// (list lines, key lines, the lines of skipped blocks) when all of a line is there and
// next_line would read it unchanged.
//
// Every block is read by one loop (block): handled keywords, else skip a nested block, else
// "}" ends the block, until the end of the file. A block whose keyword line holds no '{'
// and whose next line is a lone "{" is opened by that line, with a warning naming it.
//
// Ownership: the file is the caller's (open and close it around open/close). Failure: the
// end of the file ends every loop; nothing is read past a buffer.
#include "reader/SceneTextScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

class SceneLineSourceC {
public:
  // Characters of a line piece, of a first token and of a quoted or parenthesised text.
  static const int LINE_LENGTH = 1000;
  static const int TOKEN_LENGTH = 255;
  static const int TEXT_LENGTH = 511;
  // Room past the end of the line and of the read buffer for reading them in blocks.
  static const size_t COPY_BLOCK = 16;
  // Bytes of the file read at a time.
  static const size_t READ_CHUNK = 1024 * 1024;

  SceneLineSourceC();
  SceneLineSourceC(const SceneLineSourceC&) = delete;
  SceneLineSourceC& operator=(const SceneLineSourceC&) = delete;

  // Starts reading `file` from its start; close drops the buffer.
  void open(FILE* file);
  void close();

  // The next line into the line buffer, with its keyword.
  void next_line();
  // Reads the next line as next_line does and answers its text: in place in the read buffer
  // when the whole line is there (then the line buffer and the keyword are left empty),
  // else the line buffer. For list lines, whose keywords are not looked at.
  const char* list_line()
  {
    if (char* start = line_in_place()) {
      take_line_in_place();
      return start;
    }
    next_line();
    return m_line;
  }

  bool at_end() const { return m_eof; }
  // The last line read found the end of the file before any character.
  bool read_nothing() const { return m_read_nothing; }
  const char* line() const { return m_line; }
  const char* keyword() const { return m_token; }
  // Where the keyword of the line ends (before any cut).
  const char* keyword_end() const { return m_line + m_token_end; }
  bool is(const char* keyword) const { return strcmp(m_token, keyword) == 0; }
  bool opens_block() const { return strchr(m_line, '{') != nullptr; }
  // The text between the first pair of double quotes, cut to TEXT_LENGTH characters; empty
  // without a pair. Valid until the next call.
  const char* quoted_text();
  // The text between the first '(' and the next ')', likewise.
  const char* parenthesised_text();
  // The line number (from 1) of the current line in the file.
  long line_number() const;

  // Reads up to the "}" that closes the block just opened (any nesting depth).
  void skip_block();
  // At the start of a block whose keyword line is the current line: a lone "{" on the next
  // line opens the block when the keyword line holds none (with a warning); otherwise the
  // line read to look is the block's first line.
  void begin_block();

  // The block loop: `handled()` answers whether it took the current line.
  template <class F>
  void block(F handled)
  {
    begin_block();
    do {
      if (!block_step(handled))
        return;
    } while (!m_eof);
  }

  // block, where a line wholly in the read buffer is first offered in place:
  // in_place(line, keyword, keyword length) answers whether it took the line (the line then
  // reads there; its keyword ends where its fields begin); otherwise the line is read by
  // next_line and goes to `handled` as in block.
  template <class P, class F>
  void block_in_place(P in_place, F handled);

  // Whether the keyword of `length` characters at `token` is `keyword`.
  static bool token_is(const char* token, size_t length, const char* keyword)
  {
    return strlen(keyword) == length && memcmp(token, keyword, length) == 0;
  }

private:
  bool refill();
  // The start of the next line in the read buffer when all of it is there and next_line
  // would read it unchanged, else null; take_line_in_place then reads it (its line feed
  // becomes its end).
  inline char* line_in_place();
  void take_line_in_place()
  {
    // The line feed becomes the end of the text.
    char* line_feed = m_line_feed_in_place;
    *line_feed = '\0';
    m_buffer_pos = static_cast<size_t>(line_feed + 1 - m_buffer.get());
    m_read_nothing = false;
    clear_line();
  }
  // After a line was passed over in place, the line buffer and keyword are empty, as the
  // reading of the next line expects (the keyword of a line passed over is never asked for).
  void clear_line()
  {
    m_line[0] = '\0';
    m_token[0] = '\0';
    m_token_end = 0;
  }
  // The first line feed or carriage return in [p, end), or end. Reads whole 16-byte blocks:
  // the read buffer has COPY_BLOCK bytes of room past its end.
  static char* find_line_end(char* p, char* end);
  // One line of a block: reads it, offers it to `handled`, else skips a nested block it
  // opens; false when the line closes the block.
  template <class F>
  bool block_step(F handled)
  {
    next_line();
    if (handled())
      return true;
    if (opens_block())
      skip_block();
    else if (is("}"))
      return false;
    return true;
  }

  FILE* m_file = nullptr;
  bool m_file_ended = false;
  std::unique_ptr<char[]> m_buffer;
  size_t m_buffer_pos = 0;
  size_t m_buffer_end = 0;
  // Where the buffer starts in the file, and where the current line starts.
  uint64_t m_buffer_offset = 0;
  uint64_t m_line_start = 0;
  bool m_eof = false;
  bool m_last_line_ended_with_cr = false;
  bool m_read_nothing = false;
  // begin_block read the line that the next next_line answers.
  bool m_line_pending = false;
  // The line feed of the line line_in_place found last.
  char* m_line_feed_in_place = nullptr;

  char m_line[LINE_LENGTH + 1 + COPY_BLOCK];
  char m_token[TOKEN_LENGTH + 1];
  int m_token_end = 0;
  char m_quoted[TEXT_LENGTH + 1];
  char m_parenthesised[TEXT_LENGTH + 1];
};

inline char* SceneLineSourceC::find_line_end(char* p, char* end)
{
#ifdef __SSE2__
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, line_feed), _mm_cmpeq_epi8(block, carriage_return));
    if (const int mask = _mm_movemask_epi8(hits))
      return std::min(p + __builtin_ctz(static_cast<unsigned>(mask)), end);
  }
  return end;
#else
  while (p < end && *p != '\n' && *p != '\r')
    ++p;
  return p;
#endif
}

inline char* SceneLineSourceC::line_in_place()
{
  // A line wholly in the buffer, ended by a line feed, without carriage returns and shorter
  // than LINE_LENGTH reads as next_line would read it.
  if (m_line_pending || m_last_line_ended_with_cr || m_buffer_pos >= m_buffer_end)
    return nullptr;
  char* start = m_buffer.get() + m_buffer_pos;
  const size_t window = std::min(m_buffer_end - m_buffer_pos, static_cast<size_t>(LINE_LENGTH));
  char* line_feed = find_line_end(start, start + window);
  if (line_feed == start + window || *line_feed != '\n')
    return nullptr;
  m_line_feed_in_place = line_feed;
  return start;
}

template <class P, class F>
void SceneLineSourceC::block_in_place(P in_place, F handled)
{
  begin_block();
  do {
    // A line wholly in the buffer that in_place handles is read there; any other line is
    // read by next_line as block reads it.
    if (char* start = line_in_place()) {
      const char* token = start;
      while (scan_class(*token) == SCAN_SPACE)
        ++token;
      const char* end = token;
      while (scan_class(*end) >= SCAN_DIGIT)
        ++end;
      // The line feed ends the text while in_place looks at it.
      *m_line_feed_in_place = '\0';
      if (in_place(static_cast<const char*>(start), token, static_cast<size_t>(end - token))) {
        take_line_in_place();
        continue;
      }
      *m_line_feed_in_place = '\n';
    }
    if (!block_step(handled))
      return;
  } while (!m_eof);
}

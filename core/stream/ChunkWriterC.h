#pragma once
// ChunkWriterC: writes a chunked stream (signature, then nested chunks) into memory or
// into a file. begin_chunk writes a header whose size end_chunk fills in afterwards.
//
// Failure: operations answer WRITE_OK or an error code; the first error is sticky and
// makes every later operation answer it. A file is written only on close(), so a failed
// save never leaves a half-written file behind under the target name.
#include <cstdint>
#include <string>
#include <vector>

enum WriteResult {
  WRITE_OK = 0,
  WRITE_NOT_OPEN = 3,   // no stream open, or end_chunk without an open chunk
  WRITE_FAILED = 5,     // the file could not be written, or a chunk grew past 4 GiB
};

class ChunkWriterC {
public:
  ChunkWriterC();
  ChunkWriterC(const ChunkWriterC&) = delete;
  ChunkWriterC& operator=(const ChunkWriterC&) = delete;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // The first three belong to whoever creates the writer; objects use the four after them.
  virtual ~ChunkWriterC();
  // Starts a stream that close() writes to the named file.
  virtual int open_file(const char* file_name, const void* signature, int signature_length);
  // Ends the stream; for a file, writes it (through a temporary name, then renamed).
  virtual int close();
  virtual int begin_chunk(uint32_t id, uint32_t version);
  virtual int end_chunk();
  virtual int write(const void* data, int byte_count);
  // uint16 length, then the characters without terminator (cut at 65535).
  virtual int write_string(const char* text);
  // Starts a stream kept in memory; get_data() returns it.
  virtual int open_memory(const void* signature, int signature_length);

  // Little-endian field helpers (non-virtual, built on write()).
  int write_u8(uint8_t value);
  int write_u16(uint16_t value);
  int write_u32(uint32_t value);
  int write_i32(int32_t value);
  int write_f32(float value);
  // Writes at most max_length characters of the text.
  int write_string(const std::string& text, size_t max_length = 65535);

  const std::vector<uint8_t>& get_data() const { return m_data; }
  int get_error() const { return m_error; }
  int get_depth() const { return static_cast<int>(m_open.size()); }

private:
  std::vector<uint8_t> m_data;
  std::vector<size_t> m_open;
  std::string m_file_name;
  bool m_is_open = false;
  int m_error = 0;
};

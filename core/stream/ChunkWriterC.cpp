/*
 * Builds the whole stream in a memory vector. open_memory or open_file starts it with the
 * signature. begin_chunk writes a 12-byte header with size 0 and remembers the header's offset in
 * m_open, and end_chunk patches the real size in. Chunks therefore close in the reverse order of
 * opening. close() then writes the buffer to a file through a temporary .part name, or leaves it
 * in memory for get_data.
 */
#include "stream/ChunkWriterC.h"

#include <cstdio>
#include <cstring>

ChunkWriterC::ChunkWriterC() {}

ChunkWriterC::~ChunkWriterC() {}

int ChunkWriterC::open_memory(const void* signature, int signature_length)
{
  m_data.clear();
  m_open.clear();
  m_file_name.clear();
  m_error = 0;
  // Any earlier stream, file name and stored error are discarded; opening again restarts from the
  // signature.
  m_is_open = true;
  if (signature && signature_length > 0) {
    const uint8_t* s = static_cast<const uint8_t*>(signature);
    m_data.insert(m_data.end(), s, s + signature_length);
  }
  return WRITE_OK;
}

int ChunkWriterC::open_file(const char* file_name, const void* signature, int signature_length)
{
  if (!file_name || !*file_name)
    return WRITE_NOT_OPEN;
  open_memory(signature, signature_length);
  m_file_name = file_name;
  return WRITE_OK;
}

int ChunkWriterC::close()
{
  if (!m_is_open)
    return WRITE_NOT_OPEN;
  m_is_open = false;
  if (m_error)
    return m_error;
  // Closing with chunks still open fails and stores the error, since their size fields still hold
  // 0.
  if (!m_open.empty()) {
    m_error = WRITE_NOT_OPEN;
    return m_error;
  }
  if (m_file_name.empty())
    return WRITE_OK;
  std::string temporary = m_file_name + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    m_error = WRITE_FAILED;
    return m_error;
  }
  bool ok = m_data.empty() || std::fwrite(m_data.data(), 1, m_data.size(), file) == m_data.size();
  // fclose is checked too, because buffered data can fail to reach the file only at close.
  ok = (std::fclose(file) == 0) && ok;
  // On any failure the temporary file is removed and a file already under the target name is left
  // as it was.
  if (!ok || std::rename(temporary.c_str(), m_file_name.c_str()) != 0) {
    std::remove(temporary.c_str());
    m_error = WRITE_FAILED;
  }
  return m_error;
}

int ChunkWriterC::begin_chunk(uint32_t id, uint32_t version)
{
  if (m_error)
    return m_error;
  if (!m_is_open)
    return WRITE_NOT_OPEN;
  // The recorded offset is that of the header itself, so the size patched in later counts the 12
  // header bytes as well.
  m_open.push_back(m_data.size());
  write_u32(id);
  write_u32(version);
  return write_u32(0);
}

int ChunkWriterC::end_chunk()
{
  if (m_error)
    return m_error;
  if (!m_is_open || m_open.empty())
    return WRITE_NOT_OPEN;
  size_t start = m_open.back();
  m_open.pop_back();
  // Example: a chunk begun at offset 14 with 8 bytes of payload ends at 34. Its size is 20,
  // written little-endian into bytes 22 to 25.
  size_t size = m_data.size() - start;
  if (size > 0xffffffffu) {
    m_error = WRITE_FAILED;
    return m_error;
  }
  for (int i = 0; i < 4; ++i)
    m_data[start + 8 + i] = static_cast<uint8_t>((size >> (8 * i)) & 0xff);
  return WRITE_OK;
}

int ChunkWriterC::write(const void* data, int byte_count)
{
  if (m_error)
    return m_error;
  if (!m_is_open)
    return WRITE_NOT_OPEN;
  if (byte_count <= 0)
    return WRITE_OK;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), bytes, bytes + byte_count);
  return WRITE_OK;
}

int ChunkWriterC::write_string(const char* text)
{
  return write_string(std::string(text ? text : ""));
}

int ChunkWriterC::write_string(const std::string& text, size_t max_length)
{
  size_t n = text.size();
  // Example: a 70000-character text with the default limit is stored with length 65535 followed by
  // its first 65535 bytes, so only those read back.
  if (n > max_length)
    n = max_length;
  if (n > 65535)
    n = 65535;
  int result = write_u16(static_cast<uint16_t>(n));
  if (result != WRITE_OK)
    return result;
  return write(text.data(), static_cast<int>(n));
}

int ChunkWriterC::write_u8(uint8_t value)
{
  return write(&value, 1);
}

int ChunkWriterC::write_u16(uint16_t value)
{
  uint8_t b[2] = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>(value >> 8)};
  return write(b, 2);
}

int ChunkWriterC::write_u32(uint32_t value)
{
  uint8_t b[4];
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xff);
  return write(b, 4);
}

int ChunkWriterC::write_i32(int32_t value)
{
  return write_u32(static_cast<uint32_t>(value));
}

int ChunkWriterC::write_f32(float value)
{
  uint32_t u;
  std::memcpy(&u, &value, 4);
  return write_u32(u);
}

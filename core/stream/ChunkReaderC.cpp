/*
 * Reads a chunked stream from a borrowed memory block or an open file. open_file and open_memory
 * check the signature and place the position just past it. open_chunk reads a 12-byte header and
 * pushes a record with the chunk's absolute end; close_chunk seeks to that end and pops the
 * record. Every byte goes through raw_read, bounded by limit(), so no read crosses the innermost
 * chunk. A short read or damaged header stores m_error, which open_chunk, leave_chunk, close_chunk
 * and read then answer at once; the patch and error-text lists are only collected here for the
 * loaders.
 */
#include "stream/ChunkReaderC.h"

#include <cstring>

ChunkReaderC::ChunkReaderC(ClassRegistryC* registry) : m_registry(registry) {}

ChunkReaderC::~ChunkReaderC()
{
  close();
}

int ChunkReaderC::open_file(const char* file_name, const void* signature, int signature_length)
{
  // A second open while a file or block is still attached is refused; close() has to come first.
  if (has_source() || !file_name)
    return READ_NOT_OPEN;
  FILE* file = std::fopen(file_name, "rb");
  if (!file)
    return READ_NOT_OPEN;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  // A size that ftell cannot report, or that exceeds the int range used for positions, is refused.
  // The file is rewound before the signature is read.
  if (size < 0 || size > 0x7fffffffL || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return READ_NOT_OPEN;
  }
  // With a signature_length of 0 or less nothing is read or compared, and the position starts at
  // 0.
  std::vector<uint8_t> head(signature_length > 0 ? signature_length : 0);
  size_t got = head.empty() ? 0 : std::fread(head.data(), 1, head.size(), file);
  // A file shorter than the signature counts as a wrong signature, not as a short read. Unlike
  // open_memory, this failure leaves m_error as it was.
  if (got != head.size() || (signature_length > 0 && std::memcmp(head.data(), signature, signature_length) != 0)) {
    std::fclose(file);
    return READ_WRONG_SIGNATURE;
  }
  m_file = file;
  m_size = static_cast<int>(size);
  m_position = signature_length > 0 ? signature_length : 0;
  // Opening resets the sticky error; close() does not.
  m_stack.clear();
  m_error = 0;
  return READ_OK;
}

// Detaches the source and drops the chunk stack: a file is closed, a memory block is only
// forgotten. m_error, the patch list and the error texts are kept, so they stay readable after the
// load.
int ChunkReaderC::close()
{
  if (m_file)
    std::fclose(m_file);
  m_file = nullptr;
  m_data = nullptr;
  m_size = 0;
  m_position = 0;
  m_stack.clear();
  return READ_OK;
}

// A file's data ends at its size, a memory block's at its last byte: embedded documents
// may carry one byte more than their chunks (padding or a terminating zero).
bool ChunkReaderC::at_end_of_data() const
{
  if (m_file)
    return m_position >= m_size;
  return m_position >= m_size - 1;
}

// The first position a read may not reach: the end of the innermost chunk, or of the data.
int ChunkReaderC::limit() const
{
  // A top-level chunk is never checked against the data size when opened. Its end may therefore
  // lie past the data, and the limit is then capped at m_size.
  if (!m_stack.empty() && m_stack.back().end < m_size)
    return m_stack.back().end;
  return m_size;
}

void ChunkReaderC::seek(int position)
{
  // Clamps to the same end that at_end_of_data uses: the size for a file, one byte less for a
  // memory block. For a 100-byte block, seek(150) lands on 99.
  if (m_file) {
    if (position > m_size)
      position = m_size;
  } else if (position > m_size - 1) {
    position = m_size - 1;
  }
  if (position < 0)
    position = 0;
  m_position = position;
}

int ChunkReaderC::raw_read(void* destination, int byte_count)
{
  // available goes negative when the position lies past the limit; it is clamped so that nothing
  // is copied.
  int available = limit() - m_position;
  if (available < 0)
    available = 0;
  int count = byte_count < available ? byte_count : available;
  if (count > 0) {
    if (m_file) {
      // Each file read seeks to m_position first, so the FILE position never has to be kept in
      // step with m_position.
      if (std::fseek(m_file, m_position, SEEK_SET) != 0)
        count = 0;
      else
        count = static_cast<int>(std::fread(destination, 1, static_cast<size_t>(count), m_file));
    } else {
      std::memcpy(destination, m_data + m_position, static_cast<size_t>(count));
    }
    // The position advances only by the bytes actually obtained. Callers compare the count with
    // their request to detect a short read.
    m_position += count;
  }
  return count;
}

int ChunkReaderC::read_u32_raw(uint32_t& value)
{
  uint8_t b[4];
  if (raw_read(b, 4) != 4) {
    m_error = READ_SHORT;
    return m_error;
  }
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
          (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return READ_OK;
}

int ChunkReaderC::open_chunk()
{
  // A stored error, including READ_NO_CHUNK after the last chunk of the data, answers every later
  // open.
  if (m_error)
    return m_error;
  if (!has_source())
    return READ_NOT_OPEN;
  // A position at or past the parent's end means its children are done. This READ_NO_CHUNK is not
  // stored, and for_each_chunk takes it as success.
  if (!m_stack.empty() && m_position >= m_stack.back().end)
    return READ_NO_CHUNK;
  if (at_end_of_data())
    return READ_END_OF_DATA;
  // The header holds three little-endian words: id, version, and the chunk size counting these 12
  // header bytes.
  uint32_t header[3];
  for (uint32_t& field : header) {
    if (read_u32_raw(field) != READ_OK)
      return m_error;
  }
  // A chunk smaller than its header, or one reaching past its parent, is damaged data;
  // reading it would move backwards or into the parent's siblings.
  int header_end = m_position;
  // Example: a header read at position 14 with size 40 gives header_end 26, payload 28 and end 54.
  // The comparison with 0x7fffffff - header_end keeps end within int.
  if (header[2] < 12 || header[2] - 12 > static_cast<uint32_t>(0x7fffffff - header_end)) {
    m_error = READ_SHORT;
    return m_error;
  }
  int end = header_end + static_cast<int>(header[2] - 12);
  if (!m_stack.empty() && end > m_stack.back().end) {
    m_error = READ_SHORT;
    return m_error;
  }
  // The record stores the payload size (size minus 12) and the absolute end; spare is always 0.
  m_stack.push_back(ChunkRecord{header[0], header[1], static_cast<int>(header[2] - 12), end, 0});
  return READ_OK;
}

uint32_t ChunkReaderC::get_chunk_id()
{
  return m_stack.empty() ? 0 : m_stack.back().id;
}

uint32_t ChunkReaderC::get_chunk_version()
{
  return m_stack.empty() ? 0 : m_stack.back().version;
}

int ChunkReaderC::get_chunk_size()
{
  return m_stack.empty() ? 0 : m_stack.back().payload_size;
}

int ChunkReaderC::get_depth()
{
  return static_cast<int>(m_stack.size());
}

// Skips what is left of the innermost chunk by seeking to its end, then pops it. Unlike
// close_chunk, it never checks for the end of the data.
int ChunkReaderC::leave_chunk()
{
  if (m_error)
    return m_error;
  if (m_stack.empty())
    return READ_NOT_OPEN;
  seek(m_stack.back().end);
  m_stack.pop_back();
  return READ_OK;
}

int ChunkReaderC::close_chunk()
{
  if (m_error)
    return m_error;
  if (m_stack.empty())
    return READ_NOT_OPEN;
  // Its result is ignored: the two ways leave_chunk can fail, a stored error and an empty stack,
  // were ruled out just above.
  leave_chunk();
  if (at_end_of_data()) {
    // The data ends here. If a chunk still open says it goes on, the data was cut short:
    // that is a read error, not the normal end of the document.
    m_error = READ_NO_CHUNK;
    // Only an open record whose end lies beyond the data turns the stored READ_NO_CHUNK into
    // READ_SHORT. This close itself still answers READ_OK.
    for (const ChunkRecord& record : m_stack) {
      if (record.end > m_size)
        m_error = READ_SHORT;
    }
  }
  return READ_OK;
}

int ChunkReaderC::read(void* destination, int byte_count)
{
  if (m_error)
    return m_error;
  if (m_stack.empty())
    return READ_NOT_OPEN;
  // A count of zero or less reads nothing and succeeds.
  if (byte_count <= 0)
    return READ_OK;
  if (raw_read(destination, byte_count) != byte_count) {
    m_error = READ_SHORT;
    return m_error;
  }
  return READ_OK;
}

// The whole stored string is read first, so the stream moves past all of it even when the buffer
// is smaller. A null or zero-size buffer simply skips the string. Example: buffer_size 4 and
// stored ABCDEF give ABC and a terminator.
int ChunkReaderC::read_string(char* destination, int buffer_size)
{
  std::string text;
  int result = read_string(text);
  if (destination && buffer_size > 0) {
    size_t n = text.size() < static_cast<size_t>(buffer_size - 1) ? text.size() : static_cast<size_t>(buffer_size - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
  }
  return result;
}

int ChunkReaderC::read_string(std::string& value)
{
  value.clear();
  // The length is a little-endian uint16, so a stored string holds at most 65535 bytes.
  uint16_t length = 0;
  int result = read_u16(length);
  if (result != READ_OK)
    return result;
  value.resize(length);
  if (length > 0) {
    result = read(&value[0], length);
    if (result != READ_OK)
      value.clear();
  }
  return result;
}

int ChunkReaderC::get_error()
{
  return m_error;
}

void ChunkReaderC::add_file_patch(ImportHandleC** slot, int index)
{
  // Patches are only recorded here, in the order they are added; the reader never writes through
  // slot.
  m_patches.push_back(FilePatch{index, slot});
}

int ChunkReaderC::get_file_patch_count()
{
  return static_cast<int>(m_patches.size());
}

ImportHandleC** ChunkReaderC::get_file_patch_slot(int i)
{
  if (i < 0 || i >= get_file_patch_count())
    return nullptr;
  return m_patches[i].slot;
}

int ChunkReaderC::get_file_patch_index(int i)
{
  if (i < 0 || i >= get_file_patch_count())
    return -1;
  return m_patches[i].index;
}

ClassRegistryC* ChunkReaderC::get_registry()
{
  return m_registry;
}

int ChunkReaderC::get_error_count()
{
  return static_cast<int>(m_errors.size());
}

const char* ChunkReaderC::get_error_text(int i)
{
  if (i < 0 || i >= get_error_count())
    return nullptr;
  return m_errors[i].c_str();
}

void ChunkReaderC::add_error(const char* text)
{
  // A null text is kept as an empty entry, so the count still matches the number of calls.
  m_errors.emplace_back(text ? text : "");
}

int ChunkReaderC::get_size()
{
  return m_size;
}

int ChunkReaderC::get_position()
{
  return m_position;
}

int ChunkReaderC::open_memory(const void* data, int size, const void* signature, int signature_length)
{
  // A size of 0 or less is refused, since at_end_of_data and seek work with size - 1 for a memory
  // block.
  if (has_source() || !data || size <= 0)
    return READ_NOT_OPEN;
  m_stack.clear();
  m_error = 0;
  // The signature has to fit inside the block. A mismatch is stored as the sticky error and leaves
  // no source attached.
  if (signature_length < 0 || signature_length > size ||
      (signature_length > 0 && std::memcmp(data, signature, signature_length) != 0)) {
    m_error = READ_WRONG_SIGNATURE;
    return m_error;
  }
  m_data = static_cast<const uint8_t*>(data);
  m_size = size;
  m_position = signature_length;
  return READ_OK;
}

int ChunkReaderC::read_u8(uint8_t& value)
{
  return read(&value, 1);
}

int ChunkReaderC::read_u16(uint16_t& value)
{
  uint8_t b[2] = {0, 0};
  int result = read(b, 2);
  // Bytes are combined low byte first. When read fails before copying anything, the zeroed array
  // makes the value 0.
  value = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return result;
}

int ChunkReaderC::read_u32(uint32_t& value)
{
  uint8_t b[4] = {0, 0, 0, 0};
  int result = read(b, 4);
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
          (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return result;
}

int ChunkReaderC::read_i32(int32_t& value)
{
  uint32_t u = 0;
  int result = read_u32(u);
  value = static_cast<int32_t>(u);
  return result;
}

int ChunkReaderC::read_f32(float& value)
{
  uint32_t u = 0;
  int result = read_u32(u);
  // Copies the bit pattern rather than converting the integer value.
  std::memcpy(&value, &u, 4);
  return result;
}

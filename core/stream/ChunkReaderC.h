#pragma once
// ChunkReaderC: reads a chunked stream (signature, then nested self-sized chunks) from a
// memory block or a file, and carries the load-time state shared by the objects being
// loaded: the class registry, the file-reference patch list and the error-text list.
//
// Ownership: a memory block is borrowed, never copied or freed; the registry is borrowed.
// Failure: every operation answers a result code (READ_*). A short read or a damaged
// chunk header stores READ_SHORT as a sticky error; closing the last chunk of the data
// stores READ_NO_CHUNK, or READ_SHORT when an enclosing chunk says the data goes on. Once stored, every open, close and read answers it at once.
// No operation ever touches memory outside the block: reads are bounded by the data and
// by the innermost open chunk, and a chunk may not reach past its parent.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ClassRegistryC;
class ImportHandleC;

enum ReadResult {
  READ_OK = 0,
  READ_NO_CHUNK = 1,    // end of the enclosing chunk or of the data
  READ_END_OF_DATA = 2, // a chunk header was expected at the end of the data
  READ_NOT_OPEN = 3,    // no source, or no open chunk where one is needed
  READ_SHORT = 5,       // short read or damaged chunk; sticky
  READ_WRONG_SIGNATURE = 6,
};

// The 14-byte document signature (no terminator is part of it).
static const char DOCUMENT_SIGNATURE[] = "QUARN|LUMIVOKE";
static const int DOCUMENT_SIGNATURE_LENGTH = 14;

class ChunkReaderC {
public:
  explicit ChunkReaderC(ClassRegistryC* registry);
  ChunkReaderC(const ChunkReaderC&) = delete;
  ChunkReaderC& operator=(const ChunkReaderC&) = delete;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~ChunkReaderC();
  virtual int open_file(const char* file_name, const void* signature, int signature_length);
  virtual int close();
  virtual int open_chunk();
  virtual uint32_t get_chunk_id();
  virtual uint32_t get_chunk_version();
  virtual int get_chunk_size();
  virtual int get_depth();
  virtual int leave_chunk();
  virtual int close_chunk();
  virtual int read(void* destination, int byte_count);
  // Reads a stored string into the buffer of buffer_size bytes and zero-terminates it.
  // A longer string is cut to buffer_size - 1 characters; the rest is skipped.
  virtual int read_string(char* destination, int buffer_size);
  virtual int get_error();
  virtual void add_file_patch(ImportHandleC** slot, int index);
  virtual int get_file_patch_count();
  virtual ImportHandleC** get_file_patch_slot(int i);
  virtual int get_file_patch_index(int i);
  virtual ClassRegistryC* get_registry();
  virtual int get_error_count();
  virtual const char* get_error_text(int i);
  virtual void add_error(const char* text);
  virtual int get_size();
  virtual int get_position();
  virtual int open_memory(const void* data, int size, const void* signature, int signature_length);

  // Little-endian field helpers (non-virtual, built on read()).
  int read_u8(uint8_t& value);
  int read_u16(uint16_t& value);
  int read_u32(uint32_t& value);
  int read_i32(int32_t& value);
  int read_f32(float& value);
  // Whole string of any length.
  int read_string(std::string& value);
  // Records a load error that an object found in what it read (not a short read) as the
  // sticky error, so that it ends the whole load whatever level the object sits at; an
  // error already stored stays. Returns the stored error.
  int record_error(int code)
  {
    if (code != 0 && code != 1 && (m_error == 0 || m_error == 1))
      m_error = code;
    return m_error;
  }

private:
  struct ChunkRecord {
    uint32_t id;
    uint32_t version;
    int payload_size;
    int end;
    int spare;
  };
  struct FilePatch {
    int index;
    ImportHandleC** slot;
  };

  bool has_source() const { return m_data != nullptr || m_file != nullptr; }
  bool at_end_of_data() const;
  int limit() const;
  int raw_read(void* destination, int byte_count);
  int read_u32_raw(uint32_t& value);
  void seek(int position);

  std::vector<ChunkRecord> m_stack;
  std::vector<FilePatch> m_patches;
  std::vector<std::string> m_errors;
  int m_error = 0;
  ClassRegistryC* m_registry;

  const uint8_t* m_data = nullptr;
  int m_size = 0;
  int m_position = 0;
  FILE* m_file = nullptr;
};

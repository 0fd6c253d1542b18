/*
 * Moves an object's own saved chunks in and out of a bare byte vector by wrapping them in a
 * throwaway memory stream. Writing opens a stream with the KVPL signature and one wrapper chunk,
 * lets the body save inside it, then keeps only the bytes after the signature and the wrapper's
 * header. Reading rebuilds that signature and header in front of the stored bytes before the body
 * loads. The scene forms put their data in a chunk 0x1000, version 1, inside the wrapper.
 * replace_string_chunk edits stored bytes directly, without a stream.
 */
#include "description/StoredPayload.h"

#include "composition/CompositionC.h"
#include "persist/DataObjectC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <functional>

namespace {

const char PAYLOAD_SIGNATURE[] = "KVPL";
const int PAYLOAD_SIGNATURE_LENGTH = 4;
const uint32_t WRAPPER_ID = 1;
const uint32_t SCENE_CHUNK = 0x1000;
// A chunk header is three little-endian 32-bit words: id, version and size. The size counts the
// header itself, and both read_wrapped and replace_string_chunk rely on this layout.
const int HEADER = 12;

// The body's own return value is not looked at; only the writer's error decides the result. When
// that error is nonzero, `chunks` is left as it was.
int write_wrapped(const std::function<int(ChunkWriterC*)>& body, std::vector<uint8_t>& chunks)
{
  ChunkWriterC writer;
  writer.open_memory(PAYLOAD_SIGNATURE, PAYLOAD_SIGNATURE_LENGTH);
  writer.begin_chunk(WRAPPER_ID, 1);
  body(&writer);
  writer.end_chunk();
  int result = writer.get_error();
  if (result == 0) {
    const std::vector<uint8_t>& data = writer.get_data();
    // Drops the 4 signature bytes and the 12-byte wrapper header, so the stored payload starts
    // with the object's first chunk.
    chunks.assign(data.begin() + PAYLOAD_SIGNATURE_LENGTH + HEADER, data.end());
  }
  writer.close();
  return result;
}

// Opens the payload inside a wrapper chunk and hands the reader to `body`.
int read_wrapped(ClassRegistryC* registry, const std::vector<uint8_t>& chunks,
                 const std::function<int(ChunkReaderC*)>& body, FilePatchList* patches,
                 std::vector<std::string>* errors)
{
  std::vector<uint8_t> stream(PAYLOAD_SIGNATURE, PAYLOAD_SIGNATURE + PAYLOAD_SIGNATURE_LENGTH);
  // The size word covers the header plus the payload: 40 stored bytes give 52.
  const uint32_t header[3] = {WRAPPER_ID, 1, static_cast<uint32_t>(chunks.size() + HEADER)};
  for (uint32_t word : header) {
    for (int i = 0; i < 4; ++i)
      stream.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  stream.insert(stream.end(), chunks.begin(), chunks.end());
  ChunkReaderC reader(registry);
  int result = reader.open_memory(stream.data(), static_cast<int>(stream.size()), PAYLOAD_SIGNATURE,
                                  PAYLOAD_SIGNATURE_LENGTH);
  if (result == READ_OK)
    result = reader.open_chunk();
  if (result == READ_OK)
    result = body(&reader);
  // READ_NO_CHUNK, whether it comes from open_chunk or from the body, is taken as success.
  if (result == READ_NO_CHUNK)
    result = READ_OK;
  // Patches and error texts are copied out even when the read failed, so the caller sees what was
  // gathered before the failure.
  if (patches) {
    for (int i = 0; i < reader.get_file_patch_count(); ++i)
      patches->emplace_back(reader.get_file_patch_slot(i), reader.get_file_patch_index(i));
  }
  if (errors) {
    for (int i = 0; i < reader.get_error_count(); ++i)
      errors->push_back(reader.get_error_text(i));
  }
  return result;
}

} // namespace

int save_payload(DataObjectC* object, std::vector<uint8_t>& chunks)
{
  return write_wrapped([object](ChunkWriterC* writer) { return object->save(writer); }, chunks);
}

int load_from_payload(ClassRegistryC& registry, DataObjectC* object, const std::vector<uint8_t>& chunks,
                      FilePatchList& patches, std::vector<std::string>& errors)
{
  return read_wrapped(&registry, chunks, [object](ChunkReaderC* reader) { return object->load(reader); }, &patches,
                      &errors);
}

bool replace_string_chunk(std::vector<uint8_t>& chunks, uint32_t id, const std::string& text)
{
  auto word = [&chunks](size_t at) {
    return static_cast<uint32_t>(chunks[at]) | static_cast<uint32_t>(chunks[at + 1]) << 8 |
           static_cast<uint32_t>(chunks[at + 2]) << 16 | static_cast<uint32_t>(chunks[at + 3]) << 24;
  };
  // Longer text is cut to 255 characters, so its length always fits the two length bytes written
  // below.
  const std::string stored = text.substr(0, 255);
  std::vector<uint8_t> out;
  bool replaced = false;
  size_t at = 0;
  while (at < chunks.size()) {
    // Damage is reported before `chunks` is touched: the rewritten bytes build up in `out` and
    // replace the input only at the end.
    if (chunks.size() - at < HEADER)
      return false;
    const uint32_t size = word(at + 8);
    if (size < HEADER || size > chunks.size() - at)
      return false;
    if (word(at) == id) {
      // The chunk keeps its id and version, and its payload becomes a two-byte little-endian
      // length followed by the characters: "abc" gives a size of 12 + 2 + 3 = 17.
      const uint32_t new_size = static_cast<uint32_t>(HEADER + 2 + stored.size());
      out.insert(out.end(), chunks.begin() + at, chunks.begin() + at + 8);
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(new_size >> (8 * i)));
      out.push_back(static_cast<uint8_t>(stored.size()));
      out.push_back(static_cast<uint8_t>(stored.size() >> 8));
      out.insert(out.end(), stored.begin(), stored.end());
      replaced = true;
    } else {
      out.insert(out.end(), chunks.begin() + at, chunks.begin() + at + size);
    }
    at += size;
  }
  if (replaced)
    chunks.swap(out);
  return replaced;
}

int scene_payload(CompositionC* composition, std::vector<uint8_t>& chunks)
{
  return write_wrapped(
      [composition](ChunkWriterC* writer) {
        writer->begin_chunk(SCENE_CHUNK, 1);
        composition->save(writer);
        return writer->end_chunk();
      },
      chunks);
}

int read_scene_payload(ClassRegistryC& registry, const std::vector<uint8_t>& chunks, CompositionC* composition,
                       FilePatchList& patches, std::vector<std::string>& errors)
{
  return read_wrapped(
      &registry, chunks,
      [composition](ChunkReaderC* reader) {
        return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
          // Chunks other than 0x1000 version 1 are skipped, so other chunks beside the composition
          // do not fail the read.
          return id == SCENE_CHUNK && version == 1 ? composition->load(reader) : READ_OK;
        });
      },
      &patches, &errors);
}

int scene_to_image_payload(const std::string& name, int source, std::vector<uint8_t>& chunks)
{
  return write_wrapped(
      [&name, source](ChunkWriterC* writer) {
        writer->begin_chunk(SCENE_CHUNK, 1);
        writer->write_string(name, 255);
        writer->write_i32(source);
        return writer->end_chunk();
      },
      chunks);
}

int read_scene_to_image_payload(const std::vector<uint8_t>& chunks, std::string& name, int& source)
{
  // Set before reading, so that a payload without the scene chunk, or one whose number cannot be
  // read, answers -1.
  source = -1;
  // No registry is passed, since this payload holds only a string and a number; patches and errors
  // are not gathered.
  return read_wrapped(
      nullptr, chunks,
      [&name, &source](ChunkReaderC* reader) {
        return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
          if (id != SCENE_CHUNK || version != 1)
            return READ_OK;
          int32_t number = -1;
          // The string read's result is not checked; the number's read decides both the return
          // value and whether `source` changes.
          reader->read_string(name);
          const int read = reader->read_i32(number);
          if (read == READ_OK)
            source = number;
          return read;
        });
      },
      nullptr, nullptr);
}

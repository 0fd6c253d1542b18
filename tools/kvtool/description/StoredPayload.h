#pragma once
// Stored payloads: the chunks an object writes with its own save, taken out of a document
// or put into one on their own. kvtool uses them for importables it has no description
// for (their data travels as base64) and for the nested-scene importers, whose stored
// forms are a composition (chunk 0x1000) and a name with a source entry number (chunk
// 0x1000).
//
// Failure: the functions answer 0 or the stream's result code. Saved file references inside
// a payload come back as (slot, entry number) patches for the caller to resolve.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ClassRegistryC;
class CompositionC;
class DataObjectC;
class ImportHandleC;

typedef std::vector<std::pair<ImportHandleC**, int>> FilePatchList;

int save_payload(DataObjectC* object, std::vector<uint8_t>& chunks);
int load_from_payload(ClassRegistryC& registry, DataObjectC* object, const std::vector<uint8_t>& chunks,
                      FilePatchList& patches, std::vector<std::string>& errors);

// Replaces the payload of every top-level chunk `id` with one stored string (at most 255
// characters). False when the chunks are damaged or hold no such chunk.
bool replace_string_chunk(std::vector<uint8_t>& chunks, uint32_t id, const std::string& text);

int scene_payload(CompositionC* composition, std::vector<uint8_t>& chunks);
int read_scene_payload(ClassRegistryC& registry, const std::vector<uint8_t>& chunks, CompositionC* composition,
                       FilePatchList& patches, std::vector<std::string>& errors);
int scene_to_image_payload(const std::string& name, int source, std::vector<uint8_t>& chunks);
int read_scene_to_image_payload(const std::vector<uint8_t>& chunks, std::string& name, int& source);

#pragma once
// DocumentInfoC: the text of `kvtool info`: composition settings, layers with their spans in
// ticks and seconds, effects with the names of the imports they use, imports with their
// information strings and the names descriptions give them, device drivers, the
// music file name and the loader's error texts; and the chunk tree of a stored document.
//
// Ownership: reads what it is given and keeps nothing. Failure: chunk_tree never reads
// outside the data; damaged chunks are reported in the text.
#include <cstdint>
#include <string>
#include <vector>

class CompositionC;
class DeviceSetC;
class ImportListC;

class DocumentInfoC {
public:
  static std::string describe(const std::string& music, DeviceSetC* devices, ImportListC* imports,
                              CompositionC* composition, const std::vector<std::string>& load_errors);
  // One line per chunk: id, version, size in bytes (header included), nested by depth.
  // Where a payload starts with fields, their byte count is shown before the children.
  static std::string chunk_tree(const std::vector<uint8_t>& data, int signature_length);
};

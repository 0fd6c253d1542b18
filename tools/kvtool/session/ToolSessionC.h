#pragma once
// ToolSessionC: what every kvtool command runs on. It holds the player object with exactly
// the classes the player sees (the program's built-in classes in the launcher's order, the
// plug-in modules of the data directory, then the player's own nested-scene classes) and
// reads documents with the player's loader.
//
// Ownership: owns the player, which owns the registry, the loaded document and its device
// set; plug-in modules stay loaded until the session ends.
// Failure: load answers the loader's result code (READ_*) and collects the texts of the
// loader's message boxes and the reader's error texts; no box is shown.
#include "player/DemoPlayerC.h"

#include <cstdint>
#include <string>
#include <vector>

class ToolSessionC {
public:
  explicit ToolSessionC(const std::string& plugin_directory = "data");
  ToolSessionC(const ToolSessionC&) = delete;
  ToolSessionC& operator=(const ToolSessionC&) = delete;

  ClassRegistryC& get_registry() { return m_player.get_registry(); }
  DemoPlayerC& get_player() { return m_player; }

  // Reads a document from memory into the player, releasing the one loaded before.
  // 0 on success, else the loader's or reader's result code; `errors` receives the texts
  // of the message boxes the loader would show ("No default device driver."), then those
  // it collected (also on success: unresolved references, missing effects).
  int load(const std::vector<uint8_t>& data, std::vector<std::string>& errors);

private:
  DemoPlayerC m_player;
};

// Where plug-in modules are looked for without --data: the folder "data" of the current
// directory when there is one, else the folder "data" beside the kvtool program.
std::string default_plugin_directory();
// Reads a whole file; false when it cannot be opened or read.
bool read_whole_file(const std::string& file_name, std::vector<uint8_t>& data);
// Writes a whole file through a temporary file of a unique name in the same folder, flushed
// to disk and renamed over the old one (whose permissions it keeps), so a reader sees the old
// file or the new one, never a part; the temporary file is removed on every failure.
// 0, or 1 with the reason in `error`.
int write_file_replacing(const std::string& path, const void* data, size_t size, std::string& error);
// The same without the reason; false on failure.
bool write_whole_file(const std::string& file_name, const void* data, size_t size);

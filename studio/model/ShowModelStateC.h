#pragma once
// ShowModelStateC: what a ShowModelC holds (kept out of its header so that views compile
// against the interface alone): the tool session whose registry builds documents, the
// description text, the document built from it, the history and what was read from disk.
#include "jsontext/JsonTextC.h"
#include "model/EditHistoryC.h"
#include "model/ShowSelectionC.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A file as last read: its time of change and size.
struct FileStampC {
  long long m_time = -1;
  long long m_size = -1;
  bool operator==(const FileStampC& other) const { return m_time == other.m_time && m_size == other.m_size; }
  bool operator!=(const FileStampC& other) const { return !(*this == other); }
  static FileStampC of(const std::string& path);
};

class ShowModelStateC {
public:
  explicit ShowModelStateC(const std::string& plugin_directory) : m_session(plugin_directory) {}

  // Builds a document from `text`; on success it replaces the one held (revision + 1),
  // else the one held stays and `error` says why.
  bool rebuild(const std::string& text, std::string& error);
  // One edit: `change` edits the text; the document is rebuilt; a failed change or build
  // restores the text. On success the step joins the history.
  bool edit(const std::string& label, const std::string& pointer, const std::function<bool(std::string&)>& change,
            std::string& error);
  // Puts a text in place of the current one (undo, redo, reload), rebuilding.
  bool replace_text(const std::string& text, std::string& error);
  void remember_files();

  ToolSessionC m_session;
  std::string m_path;
  std::string m_directory;
  JsonTextC m_text;
  std::unique_ptr<ShowDocumentC> m_document;
  std::vector<uint8_t> m_bytes;
  int m_revision = 0;
  // The JSON pointer the edit behind the last rebuild was made at (undo and redo: the
  // step's); "" when the whole description may have changed (opened, reloaded, replaced).
  std::string m_change;
  std::string m_error;
  std::vector<std::string> m_messages;
  ShowSelectionC m_selection;
  EditHistoryC m_history;
  // The files the last build read, with their stamps then; the description's own text as
  // it is on disk.
  std::map<std::string, FileStampC> m_files;
  std::string m_disk_text;
};

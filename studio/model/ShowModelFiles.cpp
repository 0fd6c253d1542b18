// ShowModelC on disk: saving the description and the document, autosave, opening a
// document through a description written beside it, and outside changes.
#include "model/ShowModelC.h"

#include "description/DescriptionDumperC.h"
#include "model/ShowModelStateC.h"
#include "session/DocumentWriterC.h"
#include "session/ToolSessionC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file in binary, so line endings stay as on disk; answers false only when the
// file cannot be opened.
bool read_text(const std::string& path, std::string& text)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// A little-endian word of a stored document (the caller checks the size).
uint32_t chunk_word(const std::vector<uint8_t>& data, size_t offset)
{
  // Assembles four bytes low to high; the bytes 0x10 0x00 0x00 0x00 give 16.
  return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
         static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
}

// The notes chunk of a document, read without the player (which skips it).
std::string document_notes(const std::vector<uint8_t>& data)
{
  // Each chunk has an id at +0 and, at +8, a size that covers the whole chunk including its
  // 12-byte header. A size under 12 or one running past the end stops the walk, which also keeps a
  // zero size from looping.
  size_t at = DOCUMENT_SIGNATURE_LENGTH;
  auto word = [&data](size_t offset) { return chunk_word(data, offset); };
  while (at + 12 <= data.size()) {
    const uint32_t id = word(at);
    const uint32_t size = word(at + 8);
    if (size < 12 || at + size > data.size())
      break;
    if (id == DOCUMENT_CHUNK_NOTES && size >= 14) {
      // The notes payload is a two-byte little-endian length at +12, with the text from +14. A
      // chunk of size 20 with length 5 passes (14 + 5 ≤ 20) and yields 5 bytes. The first notes
      // chunk that fits wins; otherwise the result is empty.
      const size_t length = data[at + 12] | static_cast<size_t>(data[at + 13]) << 8;
      if (14 + length <= size)
        return std::string(data.begin() + static_cast<long>(at + 14), data.begin() + static_cast<long>(at + 14 + length));
    }
    at += size;
  }
  return std::string();
}

} // namespace

int ShowModelC::save(std::string& error)
{
  ShowModelStateC& s = *m_state;
  const std::string& text = s.m_text.get_text();
  // On failure nothing below runs, so the model stays dirty and the stamps are unchanged.
  if (write_file_replacing(s.m_path, text.data(), text.size(), error) != 0)
    return 1;
  s.m_disk_text = text;
  // Refreshing the stamp stops changed_on_disk from reporting this save as an outside change. The
  // autosave is removed afterwards, and std::remove's result is ignored.
  s.m_files[s.m_path] = FileStampC::of(s.m_path);
  s.m_history.mark_clean();
  std::remove(autosave_path(s.m_path).c_str());
  return 0;
}

int ShowModelC::save_document(const std::string& dmo_path, const std::vector<uint8_t>& editor_settings,
                              std::string& error)
{
  ShowModelStateC& s = *m_state;
  const std::vector<uint8_t>& built = s.m_bytes;
  // Needs a built document whose bytes cover at least the signature.
  if (!s.m_document || built.size() < static_cast<size_t>(DOCUMENT_SIGNATURE_LENGTH)) {
    error = "no show is open";
    return 1;
  }
  // Notes and editor settings first, where the player skips them; then the chunks of the
  // document as built (its own notes chunk left out), so that it plays exactly as built.
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  DocumentWriterC::write_notes(&writer, get_notes());
  writer.begin_chunk(DOCUMENT_CHUNK_EDITOR, DOCUMENT_CHUNK_VERSION);
  if (!editor_settings.empty())
    writer.write(editor_settings.data(), static_cast<int>(editor_settings.size()));
  writer.end_chunk();
  std::vector<uint8_t> bytes = writer.get_data();
  writer.close();
  size_t rest = DOCUMENT_SIGNATURE_LENGTH;
  // A notes chunk is skipped only when it is the first chunk after the signature, and its size is
  // read from +8. For a 30-byte notes chunk, copying starts 30 bytes past the signature. std::min
  // keeps an oversized size inside the data.
  if (rest + 12 <= built.size() && chunk_word(built, rest) == DOCUMENT_CHUNK_NOTES)
    rest += chunk_word(built, rest + 8);
  bytes.insert(bytes.end(), built.begin() + static_cast<long>(std::min(rest, built.size())), built.end());
  return write_file_replacing(dmo_path, bytes.data(), bytes.size(), error);
}

std::string ShowModelC::autosave_path(const std::string& description_path)
{
  // For example, "show.json" gives "show.json.autosave".
  return description_path + ".autosave";
}

bool ShowModelC::has_autosave(const std::string& description_path)
{
  std::error_code ignored;
  // A filesystem error is ignored and answers false.
  return std::filesystem::is_regular_file(autosave_path(description_path), ignored);
}

int ShowModelC::autosave(std::string& error)
{
  const std::string& text = m_state->m_text.get_text();
  // Neither marks the history clean nor refreshes stamps, so the model stays dirty.
  return write_file_replacing(autosave_path(m_state->m_path), text.data(), text.size(), error);
}

int ShowModelC::open_document(const std::string& dmo_path, std::string& description_path, std::string& error)
{
  ShowModelStateC& s = *m_state;
  std::vector<uint8_t> data;
  if (!read_whole_file(dmo_path, data) || data.empty()) {
    error = dmo_path + ": cannot read the file";
    return 1;
  }
  std::vector<std::string> load_errors;
  // The document is loaded into the session so its player holds the parts to dump; a non-zero load
  // result is returned as it is.
  int result = s.m_session.load(data, load_errors);
  if (result != 0) {
    error = dmo_path + ": the document does not load (result " + std::to_string(result) + ")" +
            (load_errors.empty() ? "" : ": " + load_errors.front());
    return result;
  }
  // "intro.dmo" gives "intro.json" in the same folder; a path with no folder dumps to ".".
  std::filesystem::path out_path = std::filesystem::path(dmo_path).replace_extension(".json");
  description_path = out_path.string();
  const std::string directory = out_path.parent_path().empty() ? "." : out_path.parent_path().string();
  DemoPlayerC& player = s.m_session.get_player();
  DescriptionDumperC dumper(s.m_session.get_registry());
  nlohmann::ordered_json description;
  if (!dumper.dump(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                   player.get_composition(), directory, out_path.stem().string(), description)) {
    error = dumper.get_error();
    return 1;
  }
  // Notes are read from the raw bytes, since the player skips that chunk; empty notes leave the
  // description without "notes".
  const std::string notes = document_notes(data);
  if (!notes.empty())
    description["notes"] = notes;
  const std::string text = DescriptionDumperC::to_text(description);
  dumper.add_file(description_path, std::vector<uint8_t>(text.begin(), text.end()));
  // A description or picture that exists with other content is not replaced.
  if (!dumper.write_files(false)) {
    error = dumper.get_error();
    return 1;
  }
  return open(description_path, error);
}

bool ShowModelC::changed_on_disk() const
{
  // A file whose time or size differs from its stamp counts as changed.
  for (const auto& file : m_state->m_files)
    if (FileStampC::of(file.first) != file.second)
      return true;
  return false;
}

bool ShowModelC::reload_if_changed(std::string& message)
{
  ShowModelStateC& s = *m_state;
  message.clear();
  if (!changed_on_disk())
    return false;
  std::string text;
  if (!read_text(s.m_path, text)) {
    message = s.m_path + ": cannot read the file";
    s.remember_files();
    return false;
  }
  // The selection is copied first and put back after the reload.
  const ShowSelectionC selection = s.m_selection;
  std::string error;
  if (text != s.m_text.get_text()) {
    // The splice is taken against the old text before it is replaced, and history.rebase uses it
    // to drop steps that no longer apply; one dropped step gives "1 undo step ...".
    const TextSpliceC change = EditHistoryC::difference(s.m_text.get_text(), text);
    if (!s.replace_text(text, error)) {
      message = error;
      s.remember_files();
      return false;
    }
    const int dropped = s.m_history.rebase(change);
    if (dropped > 0)
      message = std::to_string(dropped) + " undo step" + (dropped == 1 ? "" : "s") +
                " no longer apply after the outside change and were dropped";
  } else if (!s.rebuild(text, error)) {
    message = error;
    s.remember_files();
    return false;
  }
  s.m_disk_text = text;
  s.remember_files();
  s.m_selection = selection;
  if (message.empty())
    message = s.m_path + " changed on disk: reloaded";
  s.m_messages.push_back(message);
  return true;
}

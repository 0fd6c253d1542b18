#include "session/MusicCheck.h"

#include "music/MusicStreamC.h"
#include "session/ToolSessionC.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The kind of a file that is not MP3, by its first bytes; empty when it is none of the
// usual sound containers.
std::string container_kind(const std::vector<uint8_t>& bytes)
{
  auto at = [&](size_t offset, const char* tag) {
    const size_t length = std::strlen(tag);
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, tag, length) == 0;
  };
  if (at(0, "RIFF") && at(8, "WAVE"))
    return "a WAV file";
  if (at(0, "OggS"))
    return "an Ogg file";
  if (at(0, "fLaC"))
    return "a FLAC file";
  if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
    return "an AIFF file";
  if (at(4, "ftyp"))
    return "an MP4/AAC file";
  return "";
}

// A file name as a shell reads it back: as it is when it is plain, else in single quotes.
std::string shell_word(const std::string& name)
{
  bool plain = !name.empty();
  for (char c : name)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._/+-", c));
  if (plain)
    return name;
  std::string quoted = "'";
  for (char c : name)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

} // namespace

std::string music_problem(const std::string& file)
{
  std::error_code failed;
  if (!std::filesystem::is_regular_file(file, failed))
    return file + " is not found";
  std::vector<uint8_t> bytes;
  if (!read_whole_file(file, bytes))
    return file + " cannot be read";
  if (bytes.empty())
    return file + " is empty";
  if (bytes.size() <= static_cast<size_t>(INT_MAX)) {
    MusicStreamC decoder;
    if (decoder.open_decoder(bytes.data(), static_cast<int>(bytes.size())))
      return "";
  }
  const std::string kind = container_kind(bytes);
  if (!kind.empty())
    return file + " is " + kind + "; the player plays MP3 only";
  return file + " holds no MP3 audio the player can decode";
}

std::string music_convert_hint(const std::string& file)
{
  const std::filesystem::path path(file);
  const std::string converted = (path.parent_path() / (path.stem().string() + "-converted.mp3")).string();
  return "convert it to MP3, for example: ffmpeg -i " + shell_word(file) + " -c:a libmp3lame -q:a 2 " +
         shell_word(converted);
}

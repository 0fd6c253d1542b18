#include "session/ToolSessionC.h"

#include "MessageBox.h"
#include "player/BuiltinClasses.h"
#include "stream/ChunkReaderC.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ToolSessionC::ToolSessionC(const std::string& plugin_directory)
{
  register_builtin_classes(m_player.get_registry());
  m_player.get_registry().load_plugins(plugin_directory.c_str());
  m_player.init(nullptr, false);
}

int ToolSessionC::load(const std::vector<uint8_t>& data, std::vector<std::string>& errors)
{
  errors.clear();
  // A load without data releases the current document and nothing else.
  m_player.load_from_memory(nullptr, 0);
  if (data.empty())
    return READ_NOT_OPEN;
  ChunkReaderC reader(&m_player.get_registry());
  int result = reader.open_memory(data.data(), static_cast<int>(data.size()), DOCUMENT_SIGNATURE,
                                  DOCUMENT_SIGNATURE_LENGTH);
  if (result != READ_OK)
    return reader.get_error() ? reader.get_error() : result;
  // The loader's message boxes ("No default device driver.") are its reasons: they come
  // first, before the texts of the reader's error list.
  std::vector<std::string> boxes;
  const MessageBoxCatch previous = set_message_box_catcher(
      {[](void* user, const char*, const char* text) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
       &boxes});
  result = m_player.load_document(&reader);
  set_message_box_catcher(previous);
  errors = boxes;
  for (int i = 0; i < reader.get_error_count(); ++i)
    errors.push_back(reader.get_error_text(i));
  return result == READ_NO_CHUNK ? READ_OK : result;
}

std::string default_plugin_directory()
{
  std::error_code error;
  if (std::filesystem::is_directory("data", error))
    return "data";
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return "data";
  return (program.parent_path() / "data").string();
}

bool read_whole_file(const std::string& file_name, std::vector<uint8_t>& data)
{
  data.clear();
  FILE* file = std::fopen(file_name.c_str(), "rb");
  if (!file)
    return false;
  // Sized once from the file's length (a document is megabytes); a file that grows while
  // it is read is still read whole.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && status.st_size > 0)
    data.reserve(static_cast<size_t>(status.st_size));
  bool ok = true;
  uint8_t buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    data.insert(data.end(), buffer, buffer + count);
  if (std::ferror(file))
    ok = false;
  std::fclose(file);
  return ok;
}

// Writes through a temporary file in the same folder, flushed to disk, renamed over the
// old one: a reader sees the old file or the new one, never a part.
int write_file_replacing(const std::string& path, const void* data, size_t size, std::string& error)
{
  std::filesystem::path target(path);
  std::string pattern = (target.parent_path().empty() ? std::string(".") : target.parent_path().string()) + "/." +
                        target.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = path + ": cannot write beside it: " + std::strerror(errno);
    return 1;
  }
  const char* bytes = static_cast<const char*>(data);
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    written += static_cast<size_t>(n);
  }
  // Keep the old file's permissions.
  struct stat info;
  if (stat(path.c_str(), &info) == 0)
    fchmod(fd, info.st_mode & 07777);
  else
    fchmod(fd, 0644);
  const bool ok = written == size && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(name.data(), path.c_str()) != 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    unlink(name.data());
    return 1;
  }
  return 0;
}

bool write_whole_file(const std::string& file_name, const void* data, size_t size)
{
  std::string ignored;
  return write_file_replacing(file_name, data, size, ignored) == 0;
}

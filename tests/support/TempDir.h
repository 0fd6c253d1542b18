#pragma once
// A temporary directory for one test, removed with everything in it at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-test-XXXXXX").string();
    char* made = mkdtemp(&pattern[0]);
    m_path = made ? made : "";
  }
  ~TempDir()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

/*
 * Lists matching regular files by reading the directory, filtering names with fnmatch, checking
 * each with stat, then sorting.
 */
#include "DirectoryListing.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

std::vector<std::string> list_directory(const char* directory, const char* pattern)
{
  std::vector<std::string> names;
  if (!directory || !pattern)
    return names;
  // An empty directory name means the current directory, both when opening it and in the paths
  // handed to stat.
  DIR* dir = opendir(*directory ? directory : ".");
  if (!dir)
    return names;
  std::string base = *directory ? directory : ".";
  while (dirent* entry = readdir(dir)) {
    if (fnmatch(pattern, entry->d_name, 0) != 0)
      continue;
    struct stat info;
    std::string path = base + "/" + entry->d_name;
    // stat follows symbolic links, so a link to a regular file is listed; entries stat fails on
    // are skipped.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

#pragma once
// ImportsViewC: the show's imports in their folders, each entry with its class and info
// string (a picture's size and format, a scene's length). Files are added by path (a path
// field with the files of the description's folder to pick from), entries renamed and
// removed; the edit model refuses to remove an entry something still refers to, and the
// view shows its reason.
//
// Ownership: holds only the path being typed and the entry being renamed.
#include <string>

struct StudioContextC;

class ImportsViewC {
public:
  void draw(StudioContextC& context);

private:
  void draw_add(StudioContextC& context);

  std::string m_path;
  int m_renaming = -1;
  std::string m_name;
};

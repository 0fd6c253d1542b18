#pragma once
// ImportPlacesC: which item of a description's "imports" made which entry of the built
// import list, and where an import's name is used. Entries are matched in order by name and
// kind (folder or file); entries a build adds by itself (a scene's textures) have no item.
#include "jsontext/JsonTextC.h"

#include <string>
#include <vector>

class ImportListC;

struct ImportPlaceC {
  std::string m_pointer;  // the item, "" for an entry the build added
  std::string m_name;     // the name effects use (a folder's name)
  bool m_folder = false;
};

class ImportPlacesC {
public:
  void find(const JsonTextC& text, ImportListC* imports);
  int get_count() const { return static_cast<int>(m_places.size()); }
  const ImportPlaceC* get(int index) const;
  // Pointers of the strings outside the item that name the import: parameter values, file
  // keys, nested imports' sources.
  static std::vector<std::string> references(const JsonTextC& text, const std::string& name,
                                             const std::string& item_pointer);

  // A use as the maker knows it: "LAYER/EFFECT/GIZMO/PARAMETER" by names (or #N) for a
  // parameter, the pointer otherwise.
  static std::string describe_use(const JsonTextC& text, const std::string& pointer);

private:
  std::vector<ImportPlaceC> m_places;
};

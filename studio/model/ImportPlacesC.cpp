/*
 * Maps each entry of a built import list back to the item under "/imports" in the description that
 * produced it, and finds where an import's name is used. find flattens the items depth first, each
 * folder followed by its children, and records each item's JSON pointer. It then walks the list's
 * handles in order and takes the next flattened item only when its name and kind agree. A handle
 * with no match keeps an empty pointer, and the item stays available for later handles. references
 * and describe_use are static and read only the parsed description.
 */
#include "model/ImportPlacesC.h"

#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "jsontext/JsonPointer.h"

namespace {

// Pushes one place per element, including elements of no known form (their name is empty), so the
// output follows the JSON order exactly. Example: [{"folder":"a","items":["x/b.png"]},"c.png"]
// gives /imports/0, /imports/0/items/0, /imports/1.
void list_items(const nlohmann::json& items, const std::string& pointer, std::vector<ImportPlaceC>& out)
{
  if (!items.is_array())
    return;
  for (size_t i = 0; i < items.size(); ++i) {
    const nlohmann::json& item = items[i];
    ImportPlaceC place;
    place.m_pointer = pointer + "/" + std::to_string(i);
    if (item.is_string()) {
      // A bare string is a file reference; the name kept is whatever ImportListC::file_part
      // returns for it.
      place.m_name = ImportListC::file_part(item.get<std::string>().c_str());
    } else if (item.is_object() && item.contains("folder")) {
      place.m_folder = true;
      // A folder whose "folder" member is not a string still counts as a folder, with an empty
      // name.
      place.m_name = item["folder"].is_string() ? item["folder"].get<std::string>() : std::string();
    } else if (item.is_object() && item.contains("name") && item["name"].is_string()) {
      place.m_name = item["name"].get<std::string>();
    } else if (item.is_object() && item.contains("file") && item["file"].is_string()) {
      place.m_name = ImportListC::file_part(item["file"].get<std::string>().c_str());
    }
    out.push_back(place);
    // Recursing after the push places the children directly after their folder.
    if (place.m_folder && item.contains("items"))
      list_items(item["items"], place.m_pointer + "/items", out);
  }
}

// Strings equal to `name` under `value`, skipping the subtree at `skip`.
void find_strings(const nlohmann::json& value, const std::string& pointer, const std::string& name,
                  const std::string& skip, bool counts, std::vector<std::string>& out)
{
  // The whole pointer string is compared, so only the import's own item is skipped, not items
  // whose pointers merely begin the same way.
  if (pointer == skip)
    return;
  if (value.is_string()) {
    // Matches are whole strings only. `counts` becomes true only below a "gizmos" or "source" key
    // and then stays true for every descendant.
    if (counts && value.get<std::string>() == name)
      out.push_back(pointer);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      find_strings(value[i], pointer + "/" + std::to_string(i), name, skip, counts, out);
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      // Names of imports are used by parameter values and keys (under "gizmos") and by
      // nested imports ("source").
      const bool uses = counts || it.key() == "gizmos" || it.key() == "source";
      // Object keys are escaped into the pointer. Array indices above are appended raw, since
      // digits need no escaping.
      find_strings(it.value(), append_json_pointer(pointer, it.key()), name, skip, uses, out);
    }
  }
}

} // namespace

void ImportPlacesC::find(const JsonTextC& text, ImportListC* imports)
{
  m_places.clear();
  std::vector<ImportPlaceC> items;
  const nlohmann::json* root = text.find_value("/imports");
  if (root)
    list_items(*root, "/imports", items);
  size_t next = 0;
  // A null list gives no places at all.
  const int count = imports ? imports->get_handle_count() : 0;
  for (int i = 0; i < count; ++i) {
    ImportHandleC* handle = imports->get_handle(i);
    ImportPlaceC place;
    place.m_name = handle->get_name() ? handle->get_name() : "";
    place.m_folder = (handle->get_flags() & IMPORT_FLAG_FOLDER) != 0;
    // Example: items [A, B] and handles [A, T, B], where T is a texture the build added. A takes
    // item 0. T fails against B, so T gets no pointer and `next` stays put. B then takes item 1.
    if (next < items.size() && items[next].m_name == place.m_name && items[next].m_folder == place.m_folder)
      place.m_pointer = items[next++].m_pointer;
    m_places.push_back(place);
  }
}

const ImportPlaceC* ImportPlacesC::get(int index) const
{
  // Out-of-range indices, negative ones included, give nullptr.
  return index >= 0 && index < get_count() ? &m_places[static_cast<size_t>(index)] : nullptr;
}

std::vector<std::string> ImportPlacesC::references(const JsonTextC& text, const std::string& name,
                                                   const std::string& item_pointer)
{
  std::vector<std::string> out;
  // The walk starts at the root with counting off, so only strings under "gizmos" or "source" keys
  // can match.
  find_strings(text.get_value(), "", name, item_pointer, false, out);
  return out;
}

std::string ImportPlacesC::describe_use(const JsonTextC& text, const std::string& pointer)
{
  std::vector<std::string> tokens;
  if (!split_json_pointer(pointer, tokens))
    return pointer;
  // A parameter needs six tokens after "layers": index, "effects", index, "gizmos", gizmo,
  // parameter. The leftmost match wins, and any tokens after the parameter (keys, values) are
  // dropped.
  for (size_t i = 0; i + 6 < tokens.size(); ++i) {
    if (tokens[i] != "layers" || tokens[i + 2] != "effects" || tokens[i + 4] != "gizmos")
      continue;
    std::string base;
    for (size_t j = 0; j < i; ++j)
      base = append_json_pointer(base, tokens[j]);
    auto name = [&text](const std::string& item, const std::string& index) {
      const nlohmann::json* value = text.find_value(item + "/name");
      return value && value->is_string() ? value->get<std::string>() : "#" + index;
    };
    const std::string layer = base + "/layers/" + tokens[i + 1];
    const std::string effect = layer + "/effects/" + tokens[i + 3];
    // Example: /composition/layers/0/effects/1/gizmos/Transform/Position gives
    // "Pictures/mover/Transform/Position", or "#0/#1/Transform/Position" when the layer and effect
    // have no string "name".
    return name(layer, tokens[i + 1]) + "/" + name(effect, tokens[i + 3]) + "/" + tokens[i + 5] + "/" + tokens[i + 6];
  }
  return pointer;
}

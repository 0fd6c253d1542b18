// ShowModelC's edits of the description's structure: values at pointers, layers, effects
// and imports.
#include "model/ShowModelC.h"

#include "jsontext/JsonPointer.h"
#include "jsontext/JsonTextEditorC.h"
#include "model/ImportPlacesC.h"
#include "model/ParameterEditC.h"
#include "model/ShowModelStateC.h"

#include <filesystem>

using ordered_json = nlohmann::ordered_json;

namespace {

// Builds a layer's pointer from its index without checking the range, so callers test the result
// with m_text.find before relying on it; for example, 2 gives "/composition/layers/2".
std::string layer_pointer(int layer)
{
  return "/composition/layers/" + std::to_string(layer);
}

// Joins a layer's and an effect's index; for example, (1, 0) gives
// "/composition/layers/1/effects/0".
std::string effect_pointer(int layer, int effect)
{
  return layer_pointer(layer) + "/effects/" + std::to_string(effect);
}

// Stores the message and answers false, so a check can return it directly or end an `ok ||
// fail(...)` expression; on that form's true branch it is never called.
bool fail(std::string& error, const std::string& message)
{
  error = message;
  return false;
}

// The name a layer or effect item shows in messages.
std::string item_name(const nlohmann::json* item, const std::string& pointer)
{
  // Uses the quoted name only for an object whose "name" is a string; a missing or non-string name
  // falls back to the pointer, so a label always reads.
  if (item && item->is_object() && item->contains("name") && (*item)["name"].is_string())
    return "\"" + (*item)["name"].get<std::string>() + "\"";
  return pointer;
}

} // namespace

// The text change is handed to ParameterEditC::set_deep inside s.edit, which restores the text
// when either the change or the rebuild fails; the label and the change pointer are both the given
// pointer.
bool ShowModelC::apply_json(const std::string& pointer, const nlohmann::ordered_json& value, std::string& error)
{
  ShowModelStateC& s = *m_state;
  return s.edit("Set " + pointer, pointer, [&](std::string& reason) {
    return ParameterEditC::set_deep(s.m_text, pointer, value, reason);
  }, error);
}

// A new JsonTextEditorC over the current text does the removal, and its error becomes the reason.
// remove_layer, remove_effect and remove_import end here after their own checks.
bool ShowModelC::remove_json(const std::string& pointer, std::string& error)
{
  ShowModelStateC& s = *m_state;
  return s.edit("Remove " + pointer, pointer, [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    if (!editor.remove(pointer))
      return fail(reason, editor.get_error());
    return true;
  }, error);
}

// The new layer is built before the edit and captured by reference; ordered_json keeps "name"
// ahead of "effects". The change pointer names the list, not the new element.
bool ShowModelC::add_layer(const std::string& name, std::string& error)
{
  ShowModelStateC& s = *m_state;
  ordered_json layer;
  layer["name"] = name;
  layer["effects"] = ordered_json::array();
  return s.edit("Add layer " + name, "/composition/layers", [&](std::string& reason) {
    // Without a layers list, the whole list is written holding only this layer; otherwise the
    // editor inserts the layer into the existing list.
    if (s.m_text.find("/composition/layers") == JSON_NO_NODE)
      return ParameterEditC::set_deep(s.m_text, "/composition/layers", ordered_json::array({layer}), reason);
    JsonTextEditorC editor(s.m_text);
    return editor.insert_element("/composition/layers", layer) || fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::add_effect(int layer, const std::string& class_name, std::string& error)
{
  ShowModelStateC& s = *m_state;
  const std::string pointer = layer_pointer(layer);
  // The layer is checked before s.edit, so a missing layer fails with its index and leaves the
  // text and history untouched.
  if (s.m_text.find(pointer) == JSON_NO_NODE)
    return fail(error, "no layer " + std::to_string(layer));
  ordered_json effect;
  effect["class"] = class_name;
  return s.edit("Add " + class_name, pointer + "/effects", [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    // A layer without "effects" gets the member inserted as a one-element array; otherwise the
    // effect, which holds only "class", is inserted into the list.
    if (s.m_text.find(pointer + "/effects") == JSON_NO_NODE)
      return editor.insert_member(pointer, "effects", ordered_json::array({effect})) || fail(reason, editor.get_error());
    return editor.insert_element(pointer + "/effects", effect) || fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::remove_layer(int layer, std::string& error)
{
  const std::string pointer = layer_pointer(layer);
  // Checking here makes the message name the layer index rather than the editor's pointer error.
  if (m_state->m_text.find(pointer) == JSON_NO_NODE)
    return fail(error, "no layer " + std::to_string(layer));
  return remove_json(pointer, error);
}

bool ShowModelC::remove_effect(int layer, int effect, std::string& error)
{
  const std::string pointer = effect_pointer(layer, effect);
  // Names both indices in the message before any edit is tried.
  if (m_state->m_text.find(pointer) == JSON_NO_NODE)
    return fail(error, "no effect " + std::to_string(effect) + " on layer " + std::to_string(layer));
  return remove_json(pointer, error);
}

bool ShowModelC::move_layer(int from, int to, std::string& error)
{
  ShowModelStateC& s = *m_state;
  const nlohmann::json* layers = s.m_text.find_value("/composition/layers");
  // A missing or non-array list counts as 0, so every index is refused. The message names `from`
  // if it is out of range, else `to`; with 3 layers, moving 1 to 5 gives "no layer 5".
  const int count = layers && layers->is_array() ? static_cast<int>(layers->size()) : 0;
  if (from < 0 || from >= count || to < 0 || to >= count)
    return fail(error, "no layer " + std::to_string(from < 0 || from >= count ? from : to));
  if (from == to)
    return fail(error, "the layer is there already");
  ordered_json layer;
  // The layer is copied as ordered_json before the edit, so reinsertion keeps its member order.
  if (!ParameterEditC::ordered_at(s.m_text, layer_pointer(from), layer))
    return fail(error, layer_pointer(from) + ": the layer does not read");
  // The label is read before the edit, while the layer still sits at `from`.
  return s.edit("Move layer " + item_name(s.m_text.find_value(layer_pointer(from)), layer_pointer(from)),
                "/composition/layers", [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    // Removal comes first, so `to` indexes the shortened list and the layer ends at index `to`.
    // With 3 layers, moving 0 to 2 leaves 2 after removal, and inserting at 2 puts it last, at
    // index 2.
    return (editor.remove(layer_pointer(from)) &&
            editor.insert_element("/composition/layers", layer, static_cast<size_t>(to))) ||
           fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::duplicate_effect(int layer, int effect, std::string& error)
{
  ShowModelStateC& s = *m_state;
  const std::string pointer = effect_pointer(layer, effect);
  ordered_json copy;
  // A failed read doubles as the existence check for the effect.
  if (!ParameterEditC::ordered_at(s.m_text, pointer, copy))
    return fail(error, "no effect " + std::to_string(effect) + " on layer " + std::to_string(layer));
  // Only a string name is changed; "Blur" becomes "Blur copy", and an effect without a name is
  // copied unchanged.
  if (copy.contains("name") && copy["name"].is_string())
    copy["name"] = copy["name"].get<std::string>() + " copy";
  return s.edit("Duplicate " + item_name(s.m_text.find_value(pointer), pointer), pointer, [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    // Inserting at effect + 1 places the copy directly after the original. The change pointer is
    // the original's.
    return editor.insert_element(layer_pointer(layer) + "/effects", copy, static_cast<size_t>(effect) + 1) ||
           fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::move_effect(int layer, int from, int to, std::string& error)
{
  ShowModelStateC& s = *m_state;
  const std::string list = layer_pointer(layer) + "/effects";
  const nlohmann::json* effects = s.m_text.find_value(list);
  // Same range rules as move_layer, applied to the layer's effects list; a missing layer or list
  // counts as 0 effects.
  const int count = effects && effects->is_array() ? static_cast<int>(effects->size()) : 0;
  if (from < 0 || from >= count || to < 0 || to >= count)
    return fail(error, "no effect " + std::to_string(from < 0 || from >= count ? from : to) + " on layer " +
                           std::to_string(layer));
  if (from == to)
    return fail(error, "the effect is there already");
  ordered_json effect;
  if (!ParameterEditC::ordered_at(s.m_text, effect_pointer(layer, from), effect))
    return fail(error, effect_pointer(layer, from) + ": the effect does not read");
  return s.edit("Move " + item_name(s.m_text.find_value(effect_pointer(layer, from)), effect_pointer(layer, from)),
                list, [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    // Removal first, then insertion at `to` in the shortened list, so the effect ends at index
    // `to` of its layer.
    return (editor.remove(effect_pointer(layer, from)) && editor.insert_element(list, effect, static_cast<size_t>(to))) ||
           fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::replace_text(const std::string& text, const std::string& label, std::string& error)
{
  ShowModelStateC& s = *m_state;
  // The empty change pointer tells views the whole description may differ. A parse failure's
  // reason is prefixed with the description's path.
  return s.edit(label, "", [&](std::string& reason) {
    if (!s.m_text.parse(text))
      return fail(reason, s.m_path + ":" + s.m_text.get_error());
    return true;
  }, error);
}

bool ShowModelC::add_import(const std::string& file, std::string& error)
{
  ShowModelStateC& s = *m_state;
  // Files are written relative to the description, as the builder reads them.
  std::error_code failed;
  // The file is made relative to the description's folder. For example, folder "/shows/a" and file
  // "/shows/a/pics/x.png" give "pics/x.png"; generic_string writes '/' separators.
  std::filesystem::path path = std::filesystem::relative(std::filesystem::absolute(file, failed),
                                                         std::filesystem::absolute(s.m_directory, failed), failed);
  // If the conversion reports an error or gives an empty path, the file is written as given.
  std::string name = failed || path.empty() ? file : path.generic_string();
  return s.edit("Import " + name, "/imports", [&](std::string& reason) {
    // Same pattern as add_layer: a missing "/imports" is created holding only this name.
    if (s.m_text.find("/imports") == JSON_NO_NODE)
      return ParameterEditC::set_deep(s.m_text, "/imports", ordered_json::array({name}), reason);
    JsonTextEditorC editor(s.m_text);
    return editor.insert_element("/imports", name) || fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::rename_import(int index, const std::string& name, std::string& error)
{
  ShowModelStateC& s = *m_state;
  ImportPlacesC places;
  // Places are matched against the built import list, so `index` counts entries as
  // get_import_list() lists them, folders included. An empty pointer marks an entry the build
  // added.
  places.find(s.m_text, get_import_list());
  const ImportPlaceC* place = places.get(index);
  if (!place)
    return fail(error, "no import " + std::to_string(index));
  if (place->m_pointer.empty())
    return fail(error, "\"" + place->m_name + "\" was added by the build; it is not in the description");
  if (name.empty())
    return fail(error, "an import's name is not empty");
  const ImportPlaceC item = *place;
  // Uses are collected under the old name before the edit, while they still match it.
  std::vector<std::string> uses = ImportPlacesC::references(s.m_text, item.m_name, item.m_pointer);
  return s.edit("Rename " + item.m_name, item.m_pointer, [&](std::string& reason) {
    JsonTextEditorC editor(s.m_text);
    bool ok = true;
    const nlohmann::json* written = s.m_text.find_value(item.m_pointer);
    // A folder gets its "folder" member set. A bare-string entry is replaced by an object keeping
    // its file, so "pics/x.png" becomes {"file":"pics/x.png","name":NEW}. Any other entry gets its
    // "name" member set.
    if (item.m_folder)
      ok = editor.set(item.m_pointer + "/folder", name);
    else if (written && written->is_string())
      ok = editor.replace(item.m_pointer, ordered_json{{"file", written->get<std::string>()}, {"name", name}});
    else
      ok = editor.set(item.m_pointer + "/name", name);
    // Every use follows the new name.
    for (size_t i = 0; ok && !item.m_folder && i < uses.size(); ++i)
      ok = editor.replace(uses[i], name);
    // The loop stops at the first failed replace; the false answer makes s.edit restore the whole
    // text, including the renamed entry.
    return ok || fail(reason, editor.get_error());
  }, error);
}

bool ShowModelC::remove_import(int index, std::string& error)
{
  ShowModelStateC& s = *m_state;
  ImportPlacesC places;
  places.find(s.m_text, get_import_list());
  const ImportPlaceC* place = places.get(index);
  if (!place)
    return fail(error, "no import " + std::to_string(index));
  if (place->m_pointer.empty())
    return fail(error, "\"" + place->m_name + "\" was added by the build; it is not in the description");
  const nlohmann::json* items = s.m_text.find_value(place->m_pointer + "/items");
  // Only a folder with a non-empty "items" array is refused; an empty folder or one without items
  // is removed.
  if (place->m_folder && items && items->is_array() && !items->empty())
    return fail(error, "the folder \"" + place->m_name + "\" is not empty");
  std::vector<std::string> uses = ImportPlacesC::references(s.m_text, place->m_name, place->m_pointer);
  if (!uses.empty()) {
    std::string where;
    // Lists at most three uses; with five, it gives three descriptions followed by " and 2 more".
    for (size_t i = 0; i < uses.size() && i < 3; ++i)
      where += (i ? ", " : "") + ImportPlacesC::describe_use(s.m_text, uses[i]);
    if (uses.size() > 3)
      where += " and " + std::to_string(uses.size() - 3) + " more";
    return fail(error, "\"" + place->m_name + "\" is in use: " + where);
  }
  return remove_json(place->m_pointer, error);
}

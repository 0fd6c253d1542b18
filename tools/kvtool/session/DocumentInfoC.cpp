/*
 * Builds the plain-text reports of `kvtool info`: a structural dump of a stored document's chunks
 * and a readable summary of a loaded composition, its imports, device drivers, music name and load
 * errors. describe() works out the import reference names once and hands them to both
 * composition_text and imports_text, so an effect's "uses" line and the import listing name each
 * entry the same way. chunk_tree() walks the bytes after the signature with tree(), which recurses
 * into each chunk's payload wherever the rest of that payload reads as a valid chunk sequence.
 * Every helper appends to a string and keeps no state between calls.
 */
#include "session/DocumentInfoC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/SceneImportNotes.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/FileParameterC.h"
#include "params/ParameterC.h"
#include "session/ShowTime.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

// The printf attribute makes the compiler check each call's arguments against its pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
  // The result lives in a fixed 1024-byte buffer: vsnprintf cuts longer text to 1023 characters
  // and still terminates it.
  char buffer[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof(buffer), pattern, args);
  va_end(args);
  return buffer;
}

std::string time_text(int ticks, const ShowTempo& tempo)
{
  // Ticks are shown raw and as seconds; for example, with 96 ticks a second, 240 ticks reads "240
  // (2.500s)".
  return format("%d (%.3fs)", ticks, ticks / tempo.ticks_per_second());
}

std::string span_text(ActiveSpanC* span, const ShowTempo& tempo)
{
  // A null span is reported rather than read.
  if (!span)
    return "none";
  std::string text;
  if (span->get_offset() != 0)
    text += "offset " + time_text(span->get_offset(), tempo) + ", ";
  if (span->get_key_count() == 0)
    return text + "never on";
  // Keys come in pairs, even index on and odd index off; with keys 0, 96 and 192 this gives "on 0
  // … to 96 …, on 192 … (no off key)", because an odd count leaves the last span open.
  for (int i = 0; i < span->get_key_count(); i += 2) {
    if (i > 0)
      text += ", ";
    text += "on " + time_text(span->get_key_time(i), tempo);
    if (i + 1 < span->get_key_count())
      text += " to " + time_text(span->get_key_time(i + 1), tempo);
    else
      text += " (no off key)";
  }
  return text;
}

// The import entries an effect's file parameters refer to, statically or through keys, in
// the order first met.
std::vector<ImportHandleC*> referenced_imports(EffectBaseC* effect)
{
  std::vector<ImportHandleC*> handles;
  // Null handles are skipped and repeats are dropped, so each entry appears once, at its first
  // position.
  auto add = [&](ImportHandleC* handle) {
    if (handle && std::find(handles.begin(), handles.end(), handle) == handles.end())
      handles.push_back(handle);
  };
  for (int g = 0; g < effect->get_gizmo_count(); ++g) {
    GizmoBaseC* gizmo = effect->get_gizmo(g);
    // A null gizmo ends the inner loop through its condition, and non-file parameters are skipped.
    for (int k = 0; gizmo && k < gizmo->get_parameter_count(); ++k) {
      ParameterC* parameter = gizmo->get_parameter(k);
      if (!parameter || parameter->get_type() != PARAM_TYPE_FILE)
        continue;
      FileParameterC* file = static_cast<FileParameterC*>(parameter);
      // The static handle is answered while the parameter is not animated.
      const uint32_t flags = file->get_flags();
      // PARAM_ANIMATED is cleared only around get_file(0) and the saved flags are restored
      // immediately, so the parameter is left exactly as it was found.
      file->del_flags(PARAM_ANIMATED);
      add(file->get_file(0));
      file->set_flags(flags);
      AnimControllerC* controller = file->get_controller();
      // Every file key on the controller contributes its handle too, which covers files that are
      // only reached through animation.
      for (int i = 0; controller && i < controller->get_key_count(); ++i) {
        AnimKeyC* key = controller->get_key(i);
        if (key && key->get_key_class() == KEY_CLASS_FILE)
          add(static_cast<AnimFileKeyC*>(key)->get_file());
      }
    }
  }
  return handles;
}

// "uses "a.png", "b.png"" for the entries the effect refers to, by the names descriptions
// give them; "" when it refers to none.
std::string uses_text(EffectBaseC* effect, ImportListC* imports, const std::vector<std::string>& names)
{
  std::string text;
  for (ImportHandleC* handle : referenced_imports(effect)) {
    int index = -1;
    // The handle's position in the list is found by a full scan and then used to index `names`, so
    // `names` needs one entry per list entry. A handle that is not in the list, or any handle when
    // `imports` is null, is reported as outside.
    for (int i = 0; imports && i < imports->get_handle_count(); ++i) {
      if (imports->get_handle(i) == handle)
        index = i;
    }
    text += text.empty() ? "uses " : ", ";
    text += index >= 0 ? "\"" + names[static_cast<size_t>(index)] + "\"" : std::string("an entry outside the list");
  }
  return text;
}

// Limits that keep damaged or hostile documents cheap to show.
const size_t MAX_SCANNED_PAYLOAD = 16384;
// MAX_SCANNED_PAYLOAD caps the quadratic child search in tree(); MAX_TREE_DEPTH caps its
// recursion.
const int MAX_TREE_DEPTH = 64;

uint32_t word_at(const std::vector<uint8_t>& data, size_t at)
{
  // Reads a little-endian 32-bit word; the caller must keep at + 4 within the data.
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

bool plausible_version(uint32_t version)
{
  // The chunk versions accepted as real; the writer's 0x10001 is among them.
  return (version >= 1 && version <= 16) || version == 0x10000 || version == 0x10001 || version == 0x10002;
}

// Whether [begin, end) is exactly a sequence of plausible chunks.
bool is_chunk_sequence(const std::vector<uint8_t>& data, size_t begin, size_t end)
{
  if (begin >= end)
    return false;
  size_t at = begin;
  while (at < end) {
    // A header needs 12 bytes: id, version and size.
    if (end - at < 12)
      return false;
    uint32_t id = word_at(data, at);
    uint32_t version = word_at(data, at + 4);
    uint32_t size = word_at(data, at + 8);
    // Requiring size ≥ 12 guarantees progress, and size ≤ end - at keeps every chunk inside the
    // range. For example, a 24-byte range holding two empty 12-byte chunks passes, but a 12-byte
    // range whose size field says 16 fails.
    if (id == 0 || id > 0xFFFF || !plausible_version(version) || size < 12 || size > end - at)
      return false;
    at += size;
  }
  return true;
}

void tree(const std::vector<uint8_t>& data, size_t begin, size_t end, int depth, std::string& out)
{
  size_t at = begin;
  while (at < end) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // A tail too short for a header is reported, and this level stops there.
    if (end - at < 12) {
      out += indent + format("%zu stray bytes\n", end - at);
      return;
    }
    uint32_t id = word_at(data, at);
    uint32_t version = word_at(data, at + 4);
    uint32_t size = word_at(data, at + 8);
    // A size that cannot hold a header, or that runs past the parent, ends this level only; the
    // caller then steps over the parent by its own size.
    if (size < 12 || size > end - at) {
      out += indent + format("0x%04X v0x%X size %u: damaged (only %zu bytes left)\n", id, version, size, end - at);
      return;
    }
    const size_t payload = at + 12;
    const size_t chunk_end = at + size;
    // Payloads are fields, children, or fields followed by children: look for the first
    // offset from which the rest reads as chunks (large payloads are raw data).
    size_t children = chunk_end;
    if (chunk_end - payload <= MAX_SCANNED_PAYLOAD) {
      // Offsets are tried from the start of the payload, and the first that parses wins. With 8
      // field bytes followed by one 12-byte chunk, k lands at payload + 8 (unless an earlier
      // offset happens to parse), so the line shows "(8 bytes of fields)" and one child.
      for (size_t k = payload; k + 12 <= chunk_end; ++k) {
        if (is_chunk_sequence(data, k, chunk_end)) {
          children = k;
          break;
        }
      }
    }
    out += indent + format("0x%04X v0x%X size %u", id, version, size);
    if (children > payload)
      out += format(" (%zu bytes of fields)", children - payload);
    out += "\n";
    if (children < chunk_end) {
      // Past the depth cap the children are noted but not walked.
      if (depth + 1 > MAX_TREE_DEPTH)
        out += indent + "  (deeper chunks not shown)\n";
      else
        tree(data, children, chunk_end, depth + 1, out);
    }
    // size is at least 12 and fits within end, so the loop always moves forward and stops at end.
    at = chunk_end;
  }
}

// Settings, labels, and the layers with their effects and the imports those use.
std::string composition_text(CompositionC* composition, ImportListC* imports, const std::vector<std::string>& names)
{
  // Every time in the composition is turned into seconds through this tempo.
  const ShowTempo tempo{composition->get_beats_per_minute(), composition->get_beat_divisions()};
  const RgbaC& color = composition->get_layout_color();
  std::string out = format("Composition \"%s\"\n", composition->get_name());
  out += format("  layout %d x %d, colour %.3f %.3f %.3f %.3f, setting %d\n", composition->get_layout_width(),
                composition->get_layout_height(), color.r, color.g, color.b, color.a, composition->get_layout_setting());
  out += format("  tempo %d bpm, %d divisions (%d ticks a beat, %.1f ticks a second), time settings A %d B %d\n",
                composition->get_beats_per_minute(), composition->get_beat_divisions(), tempo.ticks_per_beat(),
                tempo.ticks_per_second(), composition->get_time_setting_a(), composition->get_time_setting_b());
  out += "  end " + time_text(composition->get_end_time(), tempo) + "\n";
  for (int i = 0; i < composition->get_label_count(); ++i)
    out += "  label \"" + std::string(composition->get_label_name(i)) + "\" at " +
           time_text(composition->get_label_time(i), tempo) + "\n";
  // Layers are listed in index order, index 0 on top; null layers and effects are skipped.
  out += format("Layers: %d (the first is on top)\n", composition->get_layer_count());
  for (int i = 0; i < composition->get_layer_count(); ++i) {
    LayerTrackC* layer = composition->get_layer(i);
    if (!layer)
      continue;
    out += format("  [%d] \"%s\" flags 0x%X: ", i, layer->get_name(), layer->get_flags()) +
           span_text(layer->get_time_segment(), tempo) + "\n";
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      if (!effect)
        continue;
      out += format("    (%d) %s \"%s\" [%s] flags 0x%X: ", e, effect->get_class_name(), effect->get_name(),
                    format_class_ident(effect->get_class_id()).c_str(), effect->get_flags()) +
             span_text(effect->get_time_segment(), tempo) + "\n";
      const std::string uses = uses_text(effect, imports, names);
      if (!uses.empty())
        out += "        " + uses + "\n";
    }
  }
  return out;
}

// The entries in their folders, with their information strings and, where the stored file
// name differs, the name effects refer to them by.
std::string imports_text(ImportListC* imports, const std::vector<std::string>& names)
{
  std::string out = format("Imports: %d entries\n", imports->get_handle_count());
  // The lambda is a std::function so that it can call itself. Each call scans the whole list for
  // children of `parent`, so a folder's contents appear right after the folder's line.
  std::function<void(int, int)> list = [&](int parent, int depth) {
    for (int i = 0; i < imports->get_handle_count(); ++i) {
      ImportHandleC* handle = imports->get_handle(i);
      if (handle->get_parent() != parent)
        continue;
      std::string indent(static_cast<size_t>(depth) * 2 + 2, ' ');
      if (handle->get_flags() & IMPORT_FLAG_FOLDER) {
        out += indent + format("#%d folder \"%s\"\n", i, handle->get_name());
        // Nesting deeper than 64 levels is not walked.
        if (depth < 64)
          list(i, depth + 1);
        continue;
      }
      ImportableBaseC* importable = handle->get_importable();
      if (!importable) {
        out += indent + format("#%d (not loaded)\n", i);
        continue;
      }
      const char* info = importable->get_info();
      const std::string file_name = importable->get_filename() ? importable->get_filename() : "";
      // Names are indexed by entry number, so `names` must cover every handle.
      const std::string& name = names[static_cast<size_t>(i)];
      const std::string named = name != file_name ? ", named \"" + name + "\"" : std::string();
      out += indent + format("#%d %s \"%s\"%s: %s\n", i, importable->get_class_name(), file_name.c_str(),
                             named.c_str(), info ? info : "");
      // An entry with no scene cameras gets an extra note under its name.
      if (scene_camera_count(importable) == 0)
        out += indent + "  " + no_camera_text(import_entry_name(handle)) + "\n";
    }
  };
  // The walk starts at the top-level entries, whose parent is -1.
  list(-1, 0);
  // Entries whose parent is not a folder of the list would not be shown above.
  for (int i = 0; i < imports->get_handle_count(); ++i) {
    int parent = imports->get_handle(i)->get_parent();
    // A parent that is out of range or not a folder is never reached by the walk, so it is
    // reported here instead.
    if (parent < -1 || parent >= imports->get_handle_count() ||
        (parent >= 0 && !(imports->get_handle(parent)->get_flags() & IMPORT_FLAG_FOLDER)))
      out += format("  #%d has parent %d, which is not a folder\n", i, parent);
  }
  return out;
}

} // namespace

std::string DocumentInfoC::chunk_tree(const std::vector<uint8_t>& data, int signature_length)
{
  std::string out = format("signature %d bytes, %zu bytes in all\n", signature_length, data.size());
  // A negative signature length converts to a huge size and also lands here.
  if (data.size() < static_cast<size_t>(signature_length))
    return out + "shorter than its signature\n";
  tree(data, static_cast<size_t>(signature_length), data.size(), 0, out);
  return out;
}

std::string DocumentInfoC::describe(const std::string& music, DeviceSetC* devices, ImportListC* imports,
                                    CompositionC* composition, const std::vector<std::string>& load_errors)
{
  // The names are worked out once, so the composition and import sections agree.
  const std::vector<std::string> names = import_reference_names(imports);
  std::string out;
  if (composition)
    out += composition_text(composition, imports, names);
  if (imports)
    out += imports_text(imports, names);
  // Sections come in a fixed order (composition, imports, devices, music, load errors), and each
  // null part is left out.
  if (devices) {
    out += format("Device drivers: %d\n", devices->get_device_count());
    for (int i = 0; i < devices->get_device_count(); ++i) {
      GraphicsDriverC* device = devices->get_device_at(i);
      if (device)
        out += format("  %s [%s]\n", device->get_class_name(), format_class_ident(device->get_class_id()).c_str());
    }
  }
  out += "Music: " + (music.empty() ? std::string("(none)") : "\"" + music + "\"") + "\n";
  if (!load_errors.empty()) {
    out += "Load errors:\n";
    for (const std::string& error : load_errors)
      out += "  " + error + "\n";
  }
  return out;
}

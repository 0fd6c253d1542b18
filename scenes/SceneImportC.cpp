/*
 * Holds one nested composition as an import entry. It saves and loads that composition inside a
 * single chunk, forwards initialization to the composition's effects, and reports its name, size,
 * layer count and length. get_reference_file_count and get_reference_file share one walk over the
 * file parameters of every layer, effect and gizmo. That walk either counts every file or stops at
 * a given position.
 */
#include "SceneImportC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "params/FileParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <cstdio>

namespace {

const uint32_t CHUNK_COMPOSITION = 0x1000;

TableClassDescC<SceneImportC> g_scene_import_desc({
    CLASS_TYPE_SCENE_IMPORTER, CID_SCENE_IMPORT, SC_IMPORT,
    "Scene", "Scene",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "int://SceneImport.html",
    0, {},
    0, {}});

} // namespace

PluginClass::ClassDescC* get_scene_import_desc()
{
  return &g_scene_import_desc;
}

SceneImportC::SceneImportC() : m_composition(new CompositionC(true)) {}

// A snapshot holds a clone of its source's composition, so the snapshot and its source never share
// one composition. Without a source, or with a source that has no composition, it starts with a
// fresh composition.
SceneImportC::SceneImportC(DataObjectC* source) : ImportableBaseC(source), m_composition(nullptr)
{
  SceneImportC* from = static_cast<SceneImportC*>(source);
  m_composition = from && from->m_composition ? static_cast<CompositionC*>(from->m_composition->clone())
                                              : new CompositionC(true);
}

SceneImportC::~SceneImportC()
{
  // A snapshot's composition is its own clone, released like the owner's.
  release_object(m_composition);
}

ObjectRootC* SceneImportC::create()
{
  return new SceneImportC();
}

DataObjectC* SceneImportC::create(DataObjectC* source)
{
  return new SceneImportC(source);
}

int SceneImportC::copy(DataObjectC* other)
{
  SceneImportC* from = static_cast<SceneImportC*>(other);
  // A self-copy, or a source without a composition, is refused with 0 and leaves this composition
  // as it is.
  if (!from || from == this || !from->m_composition)
    return 0;
  return m_composition->copy(from->m_composition);
}

int SceneImportC::restore(DataObjectC* other)
{
  SceneImportC* from = static_cast<SceneImportC*>(other);
  if (!from || from == this || !from->m_composition)
    return 0;
  return m_composition->restore(from->m_composition);
}

int SceneImportC::save(ChunkWriterC* writer)
{
  // The composition writes its own chunks nested inside chunk 0x1000, version 1. The writer's
  // gathered error is returned, so a failure anywhere in the nested save surfaces here.
  writer->begin_chunk(CHUNK_COMPOSITION, 1);
  m_composition->save(writer);
  writer->end_chunk();
  return writer->get_error();
}

int SceneImportC::load(ChunkReaderC* reader)
{
  // Only chunk 0x1000 version 1 is read, and it is read into the existing composition. Any other
  // id or version is passed over with READ_OK.
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (id == CHUNK_COMPOSITION && version == 1)
      return m_composition->load(reader);
    return READ_OK;
  });
}

const char* SceneImportC::get_filename()
{
  return m_composition->get_name();
}

bool SceneImportC::create_empty(ImportContextC*)
{
  m_composition->set_name("Scene");
  return true;
}

bool SceneImportC::can_create_empty()
{
  return true;
}

int SceneImportC::initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base)
{
  m_composition->initialize_effects(reason, device_set, time_base);
  return 0;
}

void SceneImportC::collect_reference_files(int stop_at, int& count, ImportHandleC*& found)
{
  count = 0;
  found = nullptr;
  // Null files are skipped and not counted. A file is taken when count has reached stop_at;
  // otherwise it is counted. Because count starts at 0 and only grows, stop_at -1 never matches,
  // so the whole walk is counted. stop_at 2 yields the third non-null file.
  auto take = [&](ImportHandleC* file) {
    if (!file)
      return false;
    if (count == stop_at) {
      found = file;
      return true;
    }
    ++count;
    return false;
  };
  for (int l = 0; l < m_composition->get_layer_count(); ++l) {
    LayerTrackC* layer = m_composition->get_layer(l);
    if (!layer)
      continue;
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      if (!effect)
        continue;
      for (int g = 0; g < effect->get_gizmo_count(); ++g) {
        GizmoBaseC* gizmo = effect->get_gizmo(g);
        if (!gizmo)
          continue;
        for (int p = 0; p < gizmo->get_parameter_count(); ++p) {
          ParameterC* parameter = gizmo->get_parameter(p);
          if (!parameter || parameter->get_type() != PARAM_TYPE_FILE)
            continue;
          FileParameterC* file = static_cast<FileParameterC*>(parameter);
          AnimControllerC* controller = file->get_controller();
          // An animated parameter with keys contributes the file of each file-class key, in key
          // order. A parameter flagged animated that has no controller or no keys falls back to
          // its static file at index 0, like an unanimated one.
          if ((file->get_flags() & PARAM_ANIMATED) && controller && controller->get_key_count() > 0) {
            for (int k = 0; k < controller->get_key_count(); ++k) {
              AnimKeyC* key = controller->get_key(k);
              if (key && key->get_key_class() == KEY_CLASS_FILE &&
                  take(static_cast<AnimFileKeyC*>(key)->get_file()))
                return;
            }
          } else if (take(file->get_file(0))) {
            return;
          }
        }
      }
    }
  }
}

int SceneImportC::get_reference_file_count()
{
  int count = 0;
  ImportHandleC* found = nullptr;
  collect_reference_files(-1, count, found);
  return count;
}

ImportHandleC* SceneImportC::get_reference_file(int index)
{
  // A negative index is refused here because -1 makes the walk count everything, so found would
  // never be set.
  if (index < 0)
    return nullptr;
  int count = 0;
  ImportHandleC* found = nullptr;
  collect_reference_files(index, count, found);
  return found;
}

SuperClassIdent SceneImportC::get_super_class_id()
{
  return SC_IMPORT;
}

ClassIdentC SceneImportC::get_class_id()
{
  return CID_SCENE_IMPORT;
}

const char* SceneImportC::get_class_name()
{
  return "Scene";
}

const char* SceneImportC::get_info()
{
  static char text[256];
  std::snprintf(text, sizeof(text), "%d x %d, %d layers", m_composition->get_layout_width(),
                m_composition->get_layout_height(), m_composition->get_layer_count());
  return text;
}

int SceneImportC::eval_state(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

int SceneImportC::get_duration(TimeBaseC*)
{
  return m_composition->get_end_time();
}

float SceneImportC::get_start_label(TimeBaseC*)
{
  return 0.0f;
}

float SceneImportC::get_end_label(TimeBaseC*)
{
  // The product is taken in 64 bits so that a long end time times the setting cannot overflow an
  // int. The division by 256 is integer division, so the fraction is dropped before the conversion
  // to float. For example, end time 100 and setting 384 give 38400 / 256 = 150.0.
  const long long ticks = static_cast<long long>(m_composition->get_end_time()) * m_composition->get_time_setting_a();
  return static_cast<float>(ticks / 256);
}

ClassIdentC SceneImportC::get_default_effect()
{
  return CID_SCENE_EFFECT;
}

bool SceneImportC::equals(ImportableBaseC*)
{
  return false;
}

CompositionC* SceneImportC::get_composition()
{
  return m_composition;
}

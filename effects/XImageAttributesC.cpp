/*
 * Rebuilds the "Selection" choice list of the image attributes gizmo whenever its maps file
 * parameter changes. The list always starts with the whole-image label -1 and then gets one label
 * per map of the maps file's image-map importable. copy and restore carry that whole-image label
 * across before handing the rest to ParamGizmoC. create() makes a fresh gizmo that keeps this
 * gizmo's label.
 */
#include "XImageAttributesC.h"

#include "anim/AnimControllerC.h"
#include "EffectHelpers.h"
#include "ImageMapImportableC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"

XImageAttributesC::XImageAttributesC(EffectBaseC* parent, const char* name, int id, const char* whole_label)
    : ParamGizmoC(parent, name, id), m_whole_label(whole_label ? whole_label : "")
{
}

XImageAttributesC::XImageAttributesC(DataObjectC* source) : ParamGizmoC(source) {}

ObjectRootC* XImageAttributesC::create()
{
  return new XImageAttributesC(nullptr, "", 0, m_whole_label.c_str());
}

DataObjectC* XImageAttributesC::create(DataObjectC* source)
{
  return new XImageAttributesC(source);
}

int XImageAttributesC::copy(DataObjectC* other)
{
  XImageAttributesC* source = static_cast<XImageAttributesC*>(other);
  // A null source or a copy onto itself answers 0 and does not reach the base copy.
  if (!source || source == this)
    return 0;
  m_whole_label = source->m_whole_label;
  return ParamGizmoC::copy(other);
}

int XImageAttributesC::restore(DataObjectC* other)
{
  XImageAttributesC* source = static_cast<XImageAttributesC*>(other);
  if (!source || source == this)
    return 0;
  m_whole_label = source->m_whole_label;
  return ParamGizmoC::restore(other);
}

int XImageAttributesC::update_notify(int parameter_id, int time)
{
  if (parameter_id != MAPS_ID) {
    ParamGizmoC::update_notify(parameter_id, time);
    // Changes to any other parameter only notify the base and answer 0.
    return 0;
  }
  IntParameterC* selection = int_parameter(this, SELECTION_ID);
  if (selection) {
    selection->del_flags(0x101);
    if (AnimControllerC* controller = selection->get_controller()) {
      // Deleting from the last key downwards keeps every remaining key index valid on each pass.
      while (controller->get_key_count() > 0)
        controller->delete_key(controller->get_key_count() - 1);
    }
    // Clearing first and adding -1 right away keeps the whole-image entry even when no map set is
    // found.
    selection->clear_labels();
    selection->set_val(0, -1);
    selection->add_label(-1, m_whole_label);
    FileParameterC* maps = file_param(this, MAPS_ID);
    ImageMapImportableC* map_set = maps ? as_image_map(importable_of(maps->get_file(time))) : nullptr;
    if (map_set) {
      const int count = map_set->get_map_count();
      // For example, 3 maps give the range -1 ... 2.
      selection->set_min_max(-1, count - 1);
      for (int i = 0; i < count; ++i) {
        const char* name = map_set->get_map_name(i);
        // A null map name still gets an empty label, so map i always has label i.
        selection->add_label(i, name ? name : "");
      }
    }
  }
  ParamGizmoC::update_notify(parameter_id, time);
  return 1;
}

/*
 * Re-initialises a document's effects and importables with a reason code when a device driver asks
 * for it. The three setters store borrowed pointers that are never freed here. notify forwards to
 * initialize_all only while all three are non-null. initialize_all builds one time base from the
 * composition's tempo settings and passes it to the effects first, then to each import handle's
 * importable in index order.
 */
#include "player/DeviceNotifyC.h"

#include "composition/CompositionC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "time/TimeBaseC.h"

DeviceNotifyC::DeviceNotifyC() : m_composition(nullptr), m_import_list(nullptr), m_device_set(nullptr) {}

DeviceNotifyC::~DeviceNotifyC() {}

void DeviceNotifyC::set_composition(CompositionC* composition)
{
  m_composition = composition;
}

void DeviceNotifyC::set_import_list(ImportListC* import_list)
{
  m_import_list = import_list;
}

void DeviceNotifyC::set_device_set(DeviceSetC* device_set)
{
  m_device_set = device_set;
}

void DeviceNotifyC::notify(int reason)
{
  if (m_composition && m_import_list && m_device_set)
    initialize_all(m_composition, m_import_list, m_device_set, reason);
}

void DeviceNotifyC::initialize_all(CompositionC* composition, ImportListC* import_list, DeviceSetC* device_set,
                                   int reason)
{
  if (!composition)
    return;
  TimeBaseC time_base(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                      composition->get_time_setting_a());
  composition->initialize_effects(reason, device_set, &time_base);
  // Without an import list, only the composition's effects are initialised.
  if (!import_list)
    return;
  for (int i = 0; i < import_list->get_handle_count(); ++i) {
    ImportHandleC* handle = import_list->get_handle(i);
    ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
    // Null handles, and handles that give no importable, are passed over.
    if (importable)
      importable->initialize(reason, device_set, &time_base);
  }
}

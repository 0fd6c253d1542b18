#pragma once
// DeviceNotifyC: lets a device driver have every effect and importable of the document
// re-initialised with a reason code. Holds three borrowed pointers; does nothing until
// all three are set.

class CompositionC;
class DeviceSetC;
class ImportListC;

class DeviceNotifyC {
public:
  DeviceNotifyC();
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~DeviceNotifyC();
  virtual void set_composition(CompositionC* composition);
  virtual void set_import_list(ImportListC* import_list);
  virtual void set_device_set(DeviceSetC* device_set);
  virtual void notify(int reason);

  // initialize (reason, device set, a time base of the composition) on every effect of
  // every layer in index order, then on the importable of every import handle.
  static void initialize_all(CompositionC* composition, ImportListC* import_list, DeviceSetC* device_set,
                             int reason);

private:
  CompositionC* m_composition;
  ImportListC* m_import_list;
  DeviceSetC* m_device_set;
};

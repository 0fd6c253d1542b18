#pragma once
// XImageAttributesC: the "Attributes" gizmo of the image effect (and of the RotoBox), a
// ParamGizmoC whose change notification rebuilds the "Selection" choice list (id 3) from
// the image-map importable of the maps parameter (id 2): one label per map, after the label
// -1 that selects the whole image.
//
// Ownership: as ParamGizmoC. Failure: a maps parameter without an image-map importable
// leaves only the whole-image label.
#include "params/ParamGizmoC.h"

#include <string>

class XImageAttributesC : public ParamGizmoC {
public:
  static constexpr int MAPS_ID = 2;
  static constexpr int SELECTION_ID = 3;

  // whole_label: the text of the selection's label -1.
  XImageAttributesC(EffectBaseC* parent, const char* name, int id, const char* whole_label);
  explicit XImageAttributesC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // For the maps parameter: rebuilds "Selection" (animation and keys off, value -1 at time
  // 0, labels from the maps at the time), then notifies as the base. Answers 1 for the maps
  // parameter, else 0.
  int update_notify(int parameter_id, int time) override;

  const char* get_whole_label() const { return m_whole_label.c_str(); }

private:
  std::string m_whole_label;
};

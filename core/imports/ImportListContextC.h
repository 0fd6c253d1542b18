#pragma once
// ImportListContextC: an import context over a document's import list. A file is found by
// its file-name-and-extension part (directories, drive letters and case ignored, either
// separator), among entries whose importable belongs to the asked family and class. The
// reload question gets the answer given at construction, never remembered.
//
// Ownership: refers to the list, owns nothing.
#include "imports/ImportContextC.h"

class ImportListC;

class ImportListContextC : public ImportContextC {
public:
  explicit ImportListContextC(ImportListC* list, bool message_boxes = false,
                              int reload_answer = RELOAD_KEEP_ATTRIBUTES);

  ImportHandleC* get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                 ClassIdentC class_filter) override;
  bool can_show_message_boxes() override;
  int ask_reload_attributes(bool* remember) override;

private:
  ImportListC* m_list;
  bool m_message_boxes;
  int m_reload_answer;
};

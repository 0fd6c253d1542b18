#pragma once
// NotesViewC: the document's notes, a free text kept with the show (the notes chunk of a
// saved document). Written through the edit model when the field loses focus, as one edit.
//
// Ownership: holds only the text being typed.
#include <string>

struct StudioContextC;

class NotesViewC {
public:
  void draw(StudioContextC& context);

private:
  bool m_editing = false;
  std::string m_text;
};

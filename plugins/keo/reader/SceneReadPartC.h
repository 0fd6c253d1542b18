#pragma once
// SceneReadStateC and SceneReadPartC: what the parts of the scene text reader share while
// one file is read (the lines, the field scanner, the scene being filled, the import
// context, the job thread and the graph builder), and the base of those parts, which reads
// the current line through them.
//
// Ownership: the state belongs to the SceneTextReaderC; parts hold a reference to it.
#include "reader/SceneFieldScannerC.h"
#include "reader/SceneGraphBuilderC.h"
#include "reader/SceneLineSourceC.h"

#include <initializer_list>

class ImportContextC;
class SceneDataC;
class SceneJobThreadC;

struct SceneReadStateC {
  explicit SceneReadStateC(SceneDataC& scene_data) : scene(scene_data), graph(scene_data) {}

  SceneLineSourceC lines;
  SceneFieldScannerC fields;
  SceneDataC& scene;
  // Not owned; null without one.
  ImportContextC* context = nullptr;
  // Meshes are finished, and node tracks read and prepared, on this thread while the scan
  // goes on; set while a file is read.
  SceneJobThreadC* jobs = nullptr;
  SceneGraphBuilderC graph;
};

class SceneReadPartC {
protected:
  explicit SceneReadPartC(SceneReadStateC& state) : m_state(state), m_lines(state.lines) {}

  bool is(const char* keyword) const { return m_lines.is(keyword); }
  const char* quoted_text() { return m_lines.quoted_text(); }
  // The fields of the current line (kinds as SceneFieldScannerC's).
  int scan_line(const char* kinds, std::initializer_list<void*> fields) const
  {
    return m_state.fields.scan(m_lines.line(), m_lines.keyword_end(), kinds, fields);
  }
  // The fields of a line in place, or of a copy of a line: `line` its whole text,
  // `after_token` where its keyword ends (or null).
  int scan_text(const char* line, const char* after_token, const char* kinds,
                std::initializer_list<void*> fields) const
  {
    return m_state.fields.scan(line, after_token, kinds, fields);
  }
  // The block loop over the block whose keyword line is the current line.
  template <class F>
  void block(F handled)
  {
    m_lines.block(handled);
  }

  SceneReadStateC& m_state;
  SceneLineSourceC& m_lines;
};

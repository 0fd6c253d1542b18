#pragma once
// NestedDrawScope: the guard every nested-scene drawing goes through. Nested compositions
// reach each other through import handles, so a document can make them refer to each other
// in a cycle or chain them arbitrarily deep. A scope is entered for one composition at a
// time; it refuses a composition that is already being drawn further out (a cycle) and
// any nesting deeper than MAX_NESTED_SCENE_DEPTH, so drawing always ends.
//
// Process-wide and single-threaded, like all drawing. Owns nothing.

class CompositionC;

// Nested compositions drawn inside each other at most this deep (the document's own
// composition not counted).
static const int MAX_NESTED_SCENE_DEPTH = 8;

class NestedDrawScope {
public:
  explicit NestedDrawScope(const CompositionC* composition);
  ~NestedDrawScope();
  NestedDrawScope(const NestedDrawScope&) = delete;
  NestedDrawScope& operator=(const NestedDrawScope&) = delete;

  // Whether the composition may be drawn now; a refused scope changes nothing.
  bool entered() const { return m_entered; }

  // How many nested compositions are being drawn right now.
  static int depth();

private:
  bool m_entered;
};

#pragma once
// NestedDrawScope: the guard every nested-scene drawing goes through. Nested compositions
// reach each other through import handles, so a document can make them refer to each other
// in a cycle, chain them arbitrarily deep, or fan them out (many scene effects on every
// level). A scope is entered for one composition at a time; it refuses a composition that
// is already being drawn further out (a cycle), any nesting deeper than
// MAX_NESTED_SCENE_DEPTH, and any nested drawing once the frame has used up its
// MAX_NESTED_DRAWS_PER_FRAME, so drawing always ends and a frame costs a bounded amount of
// work whatever the document holds.
//
// Process-wide and single-threaded, like all drawing. Owns nothing.

class CompositionC;

// Nested compositions drawn inside each other at most this deep (the document's own
// composition not counted).
static const int MAX_NESTED_SCENE_DEPTH = 8;

// Nested composition draws per frame, all levels together. The depth limit alone lets a
// document of n scene effects per level cost n^8 draws a frame; this caps it. A refused
// draw shows nothing (its rectangle is not filled either); the draws that fit the budget
// are the first ones in drawing order.
static const int MAX_NESTED_DRAWS_PER_FRAME = 256;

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

  // Starts a new frame's budget. The frame routine calls it for every top-level frame
  // (when no nested drawing is under way; ignored otherwise).
  static void begin_frame();

  // Nested composition draws entered since the frame began.
  static int frame_draw_count();

private:
  bool m_entered;
};

#pragma once
// ViewportBoxScope: keeps a viewport's layout and view boxes for the length of a scope and
// puts them back (layout box first, then view box) when it ends, so drawing that maps a
// nested layout onto the viewport leaves it as it found it. A null viewport is ignored.
#include "math/Box2C.h"
#include "ViewportInterfaceC.h"

class ViewportBoxScope {
public:
  explicit ViewportBoxScope(ViewportInterfaceC* viewport) : m_viewport(viewport)
  {
    if (m_viewport) {
      m_layout = m_viewport->get_layout_box();
      m_view = m_viewport->get_view_box();
    }
  }
  ~ViewportBoxScope()
  {
    if (m_viewport) {
      m_viewport->set_layout_box(m_layout);
      m_viewport->set_view_box(m_view);
    }
  }
  ViewportBoxScope(const ViewportBoxScope&) = delete;
  ViewportBoxScope& operator=(const ViewportBoxScope&) = delete;

  // The boxes as they were when the scope began.
  const Box2C& saved_layout() const { return m_layout; }
  const Box2C& saved_view() const { return m_view; }

private:
  ViewportInterfaceC* m_viewport;
  Box2C m_layout;
  Box2C m_view;
};

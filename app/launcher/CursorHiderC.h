#pragma once
// CursorHiderC: hides the mouse cursor for as long as it lives (the show) and makes it
// visible again when it ends, whatever way the show ended. Owns nothing; cannot fail
// (without a video system the calls do nothing).
class CursorHiderC {
public:
  CursorHiderC();
  CursorHiderC(const CursorHiderC&) = delete;
  CursorHiderC& operator=(const CursorHiderC&) = delete;
  ~CursorHiderC();
};

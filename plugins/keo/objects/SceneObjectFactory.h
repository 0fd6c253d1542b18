#pragma once
// The scene object of a stored or read kind code. It stands above the object classes: it
// knows every kind, and no object class knows it.
#include <cstdint>
#include <memory>

class SceneObjectC;

// The object of a kind code, with the code set (a plain object for 0 and unknown codes).
std::unique_ptr<SceneObjectC> create_scene_object(uint8_t kind);

#pragma once
// SceneAttributeBuilderC: makes the document parameter of one custom attribute of a scene
// text: a float, integer (with value names as labels), boolean, colour or texture-file
// parameter by the attribute's type (nothing for a node type), animated by the controller
// built from the attribute's track. Track key times are converted from the scene's ticks
// to document time: frame = (key time - ticks per frame x first frame) / ticks per frame in
// integers, then the frame in document ticks at the scene's frame speed through the global
// scene time base.
//
// Ownership: the builder owns the controller it holds until a parameter takes it; the
// parameter built passes to the caller.
#include "math/RgbaC.h"

#include <memory>
#include <string>
#include <vector>

class AnimControllerC;
class FloatTrackC;
class ImportHandleC;
class ParameterC;
class SceneDataC;
class Vector3TrackC;

class SceneAttributeBuilderC {
public:
  // Attribute types, in the order of their names.
  enum Type { TYPE_FLOAT = 0, TYPE_INT = 1, TYPE_BOOL = 2, TYPE_COLOR = 3, TYPE_INODE = 4, TYPE_TEXMAP = 5 };

  explicit SceneAttributeBuilderC(const SceneDataC& scene) : m_scene(scene) {}
  SceneAttributeBuilderC(const SceneAttributeBuilderC&) = delete;
  SceneAttributeBuilderC& operator=(const SceneAttributeBuilderC&) = delete;
  ~SceneAttributeBuilderC();

  // Starts an attribute: type float, value 0, colour (0, 0, 0, 1), no texture, no value
  // names, no controller.
  void start(const std::string& name);
  // The type named (case-insensitively) by "TYPE_FLOAT" ... "TYPE_TEXMAP"; others keep it.
  void set_type_name(const char* text);
  void set_value(float value) { m_value = value; }
  float get_value() const { return m_value; }
  void set_color(const RgbaC& color) { m_color = color; }
  const RgbaC& get_color() const { return m_color; }
  void set_texture(ImportHandleC* texture) { m_texture = texture; }
  // The quoted text of each comma-separated piece of a value-name list.
  void add_value_names(const std::string& list);
  // A colour track becomes the controller (linear colour keys); the track is deleted.
  void take_color_track(std::unique_ptr<Vector3TrackC> track);
  // A float track becomes the controller: hold keys for a boolean, linear keys for an
  // integer with value names or a linear block, smooth keys otherwise; the track is deleted.
  void take_float_track(std::unique_ptr<FloatTrackC> track, bool linear_block);
  // The parameter of the attribute (null for a node type); the controller goes with it
  // when it has the parameter's kind of values, else it is dropped.
  ParameterC* build();

  int document_time(int scene_ticks) const;

private:
  void replace_controller(AnimControllerC* controller);

  const SceneDataC& m_scene;
  std::string m_name;
  int m_type = TYPE_FLOAT;
  float m_value = 0.0f;
  RgbaC m_color{0.0f, 0.0f, 0.0f, 1.0f};
  ImportHandleC* m_texture = nullptr;
  std::vector<std::string> m_value_names;
  AnimControllerC* m_controller = nullptr;
};

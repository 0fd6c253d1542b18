/*
 * Collects one custom attribute between start and build, then turns it into a parameter. start
 * resets the fields, and the setters and add_value_names fill them. take_color_track or
 * take_float_track converts a track into a controller whose key times pass through document_time.
 * A later take releases the controller held before, so the last track read wins. build makes the
 * parameter for the type and hands it the controller only when the controller's kind matches.
 */
#include "reader/SceneAttributeBuilderC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimTcbKeyC.h"
#include "model/SceneDataC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "registry/WellKnownIds.h"
#include "time/TimeBaseC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/SceneTimeBase.h"
#include "tracks/Vector3TrackC.h"

#include <cstdint>
#include <strings.h>

namespace {

// A float held to the int range, truncated (NaN gives 0).
int truncate_to_int(double value)
{
  // NaN is the only value unequal to itself.
  if (!(value == value))
    return 0;
  if (value >= 2147483647.0)
    return 2147483647;
  if (value <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<int>(value);
}

} // namespace

SceneAttributeBuilderC::~SceneAttributeBuilderC()
{
  // A controller that no parameter took, for example when build was never called, is released with
  // the builder.
  release_object(m_controller);
}

void SceneAttributeBuilderC::start(const std::string& name)
{
  m_name = name;
  m_type = TYPE_FLOAT;
  m_value = 0.0f;
  m_color = RgbaC{0.0f, 0.0f, 0.0f, 1.0f};
  m_texture = nullptr;
  m_value_names.clear();
  // Drops the previous attribute's controller, so a reused builder does not hand it to the next
  // parameter.
  release_object(m_controller);
}

void SceneAttributeBuilderC::set_type_name(const char* text)
{
  static const char* const types[] = {"TYPE_FLOAT", "TYPE_INT", "TYPE_BOOL", "TYPE_COLOR", "TYPE_INODE", "TYPE_TEXMAP"};
  // The six names are distinct, so at most one index is taken, and it equals the enum value of
  // that type.
  for (int i = 0; i < 6; ++i) {
    if (strcasecmp(text, types[i]) == 0)
      m_type = i;
  }
}

void SceneAttributeBuilderC::add_value_names(const std::string& list)
{
  size_t start = 0;
  // Using <= makes the text after the last comma a piece too: an empty list gives one empty name,
  // and "a","b", gives a, b and an empty name.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos)
      comma = list.size();
    const std::string piece = list.substr(start, comma - start);
    const size_t open = piece.find('"');
    const size_t close = open == std::string::npos ? open : piece.find('"', open + 1);
    // A piece without a pair of quotes still adds an empty name, so label numbers follow piece
    // positions.
    m_value_names.push_back(close == std::string::npos ? std::string() : piece.substr(open + 1, close - open - 1));
    start = comma + 1;
  }
}

void SceneAttributeBuilderC::replace_controller(AnimControllerC* controller)
{
  // The held controller is released before the new one is stored, so at most one is held.
  release_object(m_controller);
  m_controller = controller;
}

void SceneAttributeBuilderC::take_color_track(std::unique_ptr<Vector3TrackC> track)
{
  AnimControllerC* controller = new AnimControllerC(CTRL_KIND_COLOR);
  for (int i = 0; i < track->get_key_count(); ++i) {
    const Vector3KeyC* k = track->get_key(i);
    AnimKeyC* key = controller->add_key(document_time(k->time));
    key->set_flags(KEY_FLAG_LINEAR);
    // The track's x, y and z become red, green and blue, with alpha fixed at 1.
    const float rgba[4] = {k->value.x, k->value.y, k->value.z, 1.0f};
    static_cast<AnimTcbKeyC*>(key)->set_value(rgba);
  }
  // Sorting and preparing happen only after every key has been added.
  controller->sort_keys();
  controller->prepare();
  replace_controller(controller);
}

void SceneAttributeBuilderC::take_float_track(std::unique_ptr<FloatTrackC> track, bool linear_block)
{
  // Hold keys for a boolean win over a linear block; an integer with value names or a linear block
  // gets linear keys; anything else gets smooth keys.
  int flags = KEY_FLAG_SMOOTH;
  if (m_type == TYPE_BOOL)
    flags = KEY_FLAG_HOLD;
  else if ((m_type == TYPE_INT && !m_value_names.empty()) || linear_block)
    flags = KEY_FLAG_LINEAR;
  AnimControllerC* controller = new AnimControllerC(CTRL_KIND_FLOAT);
  for (int i = 0; i < track->get_key_count(); ++i) {
    const FloatKeyC* k = track->get_key(i);
    AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(controller->add_key(document_time(k->time)));
    key->set_flags(flags);
    key->set_tension(k->tension);
    key->set_continuity(k->continuity);
    key->set_bias(k->bias);
    key->set_ease_in(k->ease_in);
    key->set_ease_out(k->ease_out);
    key->set_in_tangent(&k->in);
    key->set_out_tangent(&k->out);
    key->set_value(&k->value);
  }
  controller->sort_keys();
  controller->prepare();
  replace_controller(controller);
}

int SceneAttributeBuilderC::document_time(int scene_ticks) const
{
  // Zero or negative scene settings fall back to 160 ticks per frame and a speed of 30.
  const int64_t per_frame = m_scene.ticks_per_frame > 0 ? m_scene.ticks_per_frame : 160;
  const int64_t speed = m_scene.frame_speed > 0 ? m_scene.frame_speed : 30;
  // Integer division truncates toward zero: with 160 ticks per frame and first frame 10, scene
  // time 4800 gives (4800 − 1600) / 160 = frame 20, and 1650 gives frame 0.
  const int64_t frame = (static_cast<int64_t>(scene_ticks) - per_frame * m_scene.first_frame) / per_frame;
  // The frame count is converted to document ticks at the frame speed, then held to the int range.
  return truncate_to_int(
      scene_time_base()->convert_to_ticks(static_cast<double>(frame), static_cast<double>(speed)));
}

ParameterC* SceneAttributeBuilderC::build()
{
  // Named with at most 99 characters.
  const std::string name = m_name.substr(0, 99);
  ParameterC* parameter = nullptr;
  // Float, integer and boolean parameters take float controllers unless a case below changes the
  // kind.
  int controller_kind = CTRL_KIND_FLOAT;
  switch (m_type) {
  case TYPE_FLOAT:
    parameter = new FloatParameterC(nullptr, name.c_str(), m_value, 0, 1, true, 0.0f, 0.0f, 0.01f);
    break;
  case TYPE_INT:
    // With value names, the integer is labelled: name i labels value i + 1, so the first name
    // labels 1 and the last labels the count of names.
    if (!m_value_names.empty()) {
      IntParameterC* p = new IntParameterC(nullptr, name.c_str(), truncate_to_int(m_value), 0, 2, true, 1,
                                           static_cast<int>(m_value_names.size()), 1);
      for (size_t i = 0; i < m_value_names.size(); ++i)
        p->add_label(static_cast<int>(i + 1), m_value_names[i]);
      parameter = p;
    } else {
      parameter = new IntParameterC(nullptr, name.c_str(), truncate_to_int(m_value), 0, 1, true, 0, 0, 1);
    }
    break;
  case TYPE_BOOL: {
    // Booleans are integers labelled false for 0 and true for 1.
    IntParameterC* p = new IntParameterC(nullptr, name.c_str(), truncate_to_int(m_value), 0, 2, true, 0, 1, 1);
    p->add_label(0, "false");
    p->add_label(1, "true");
    parameter = p;
    break;
  }
  case TYPE_COLOR:
    // A colour parameter accepts only a colour controller.
    parameter = new ColorParameterC(nullptr, name.c_str(), m_color, 0, 16, true);
    controller_kind = CTRL_KIND_COLOR;
    break;
  case TYPE_TEXMAP: {
    // A texture, when one was set, becomes the parameter's file.
    FileParameterC* p = new FileParameterC(nullptr, name.c_str(), SC_IMAGE, CID_NONE, 0, 8, true);
    if (m_texture)
      p->set_file(0, m_texture);
    parameter = p;
    controller_kind = CTRL_KIND_NONE; // file parameters take no value track
    break;
  }
  default: // TYPE_INODE: nothing is created
    break;
  }
  // A track of the wrong value kind for the attribute's type is dropped.
  if (parameter && m_controller && m_controller->get_kind() == controller_kind) {
    // The parameter's own (empty) controller gives way to the one read.
    AnimControllerC* own = parameter->get_controller();
    // The new controller is set before the old one is released. m_controller is cleared so that
    // neither the release below nor the destructor releases the controller the parameter now owns.
    parameter->set_controller(m_controller);
    m_controller = nullptr;
    release_object(own);
    parameter->add_flags(PARAM_ANIMATED);
  }
  // A controller left over here, either of the wrong kind or with no parameter to take it, is
  // released, so the builder holds none after build.
  release_object(m_controller);
  return parameter;
}

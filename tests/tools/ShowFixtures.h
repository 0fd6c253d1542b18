#pragma once
// Small files the kvtool tests build shows from: solid-colour PNG pictures written with
// libpng through kvtool's own frame writer, and an effect class with one parameter of
// every kind.
#include "anim/ActiveSpanC.h"
#include "contracts/EffectBaseC.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "LoaderTestClasses.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "render/FrameRendererC.h"
#include "stream/ChunkWriterC.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

static const ClassIdentC CID_ALL_KINDS_EFFECT(0x7e570010, 0x10);

// An effect whose gizmo "Values" holds one parameter of each of the seven kinds, and whose
// second gizmo "More" holds two floats with the same label.
class AllKindsEffectC : public EffectBaseC {
public:
  AllKindsEffectC()
      : m_values(new ParamGizmoC(this, "Values", 0)), m_more(new ParamGizmoC(this, "More", 1))
  {
    IntParameterC* mode = new IntParameterC(m_values, "Mode", 1, 0, 2, true, 0, 3, 1);
    mode->add_label(0, "Off");
    mode->add_label(1, "On");
    mode->add_label(2, "Blink");
    m_values->add_parameter(mode);
    m_values->add_parameter(new FloatParameterC(m_values, "Alpha", 1.0f, 1, 1, true, 0.0f, 0.0f, 0.1f));
    m_values->add_parameter(new Vector2ParameterC(m_values, "Position", Vec2C(0, 0), 2, 0x81, true, Vec2C(0, 0),
                                                  Vec2C(0, 0), 0.1f));
    m_values->add_parameter(new Vector3ParameterC(m_values, "Axis", Vec3C(0, 0, 1), 3, 1, true, Vec3C(0, 0, 0),
                                                  Vec3C(0, 0, 0), 0.1f));
    m_values->add_parameter(new ColorParameterC(m_values, "Tint", RgbaC(1, 1, 1, 1), 4, 0x10, true));
    m_values->add_parameter(new TextParameterC(m_values, "Caption", "hello", 5, 1));
    m_values->add_parameter(new FileParameterC(m_values, "Picture", SC_NONE, CID_NONE, 6, 8, true));
    m_more->add_parameter(new FloatParameterC(m_more, "Speed", 2.0f, 0, 1, true, 0.0f, 0.0f, 0.1f));
    // A second parameter with the same label, as some gizmos have.
    m_more->add_parameter(new FloatParameterC(m_more, "Speed", 4.0f, 1, 1, true, 0.0f, 0.0f, 0.1f));
  }
  explicit AllKindsEffectC(DataObjectC* source) : EffectBaseC(source), m_values(nullptr), m_more(nullptr) {}
  ~AllKindsEffectC() override
  {
    if (!is_snapshot()) {
      release_object(m_values);
      release_object(m_more);
    }
  }
  ObjectRootC* create() override { return new AllKindsEffectC(); }
  DataObjectC* create(DataObjectC* source) override { return new AllKindsEffectC(source); }
  int copy(DataObjectC* other) override
  {
    EffectBaseC::copy(other);
    m_values->copy(static_cast<AllKindsEffectC*>(other)->m_values);
    return m_more->copy(static_cast<AllKindsEffectC*>(other)->m_more);
  }
  int restore(DataObjectC* other) override
  {
    EffectBaseC::restore(other);
    m_values = static_cast<AllKindsEffectC*>(other)->m_values;
    m_more = static_cast<AllKindsEffectC*>(other)->m_more;
    return 0;
  }
  int save(ChunkWriterC* w) override
  {
    const StoredGizmo gizmos[] = {{0x2000, m_values}, {0x3000, m_more}};
    return save_effect_chunks(this, w, gizmos, 2);
  }
  int load(ChunkReaderC* r) override
  {
    const StoredGizmo gizmos[] = {{0x2000, m_values}, {0x3000, m_more}};
    return load_effect_chunks(this, r, gizmos, 2);
  }
  int get_gizmo_count() override { return 2; }
  GizmoBaseC* get_gizmo(int index) override { return index == 0 ? m_values : index == 1 ? m_more : nullptr; }
  ClassIdentC get_class_id() override { return CID_ALL_KINDS_EFFECT; }
  const char* get_class_name() override { return "All Kinds"; }
  int set_default_file(int, ImportHandleC*) override { return 0; }
  ParameterC* get_default_param(int) override { return nullptr; }
  bool hit_test(const Vec2C&) override { return false; }
  int initialize(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  int eval_state(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  void get_bbox(Box2C& box) override { box = Box2C(); }
  Affine2C get_transform_matrix() override { return Affine2C(); }

  ParameterC* parameter(int gizmo, int index) { return get_gizmo(gizmo) ? get_gizmo(gizmo)->get_parameter(index) : nullptr; }

private:
  ParamGizmoC* m_values;
  ParamGizmoC* m_more;
};

inline TestDescC<AllKindsEffectC>& all_kinds_desc()
{
  static TestDescC<AllKindsEffectC> desc(CLASS_TYPE_EFFECT, CID_ALL_KINDS_EFFECT, SC_EFFECT, "All Kinds");
  return desc;
}

// A solid picture of the size in one colour, as a PNG file.
inline bool write_solid_png(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                            uint8_t a = 255)
{
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = a;
  }
  return write_png_file(path, width, height, pixels.data());
}

inline void write_text_file(const std::string& path, const std::string& text)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

// A WAV file (RIFF header, 16-bit stereo PCM at 44100 Hz, a 440 Hz tone) of the length, under
// whatever name it is given: music the player's MP3 decoder does not read.
inline void write_wav_file(const std::string& path, double seconds)
{
  const uint32_t rate = 44100;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
      bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
  tag("RIFF");
  put(36 + frames * 4, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // channels
  put(rate, 4);
  put(rate * 4, 4);
  put(4, 2);  // bytes a frame
  put(16, 2); // bits a sample
  tag("data");
  put(frames * 4, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const int16_t sample = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
    put(static_cast<uint16_t>(sample), 2);
    put(static_cast<uint16_t>(sample), 2);
  }
  write_text_file(path, std::string(bytes.begin(), bytes.end()));
}

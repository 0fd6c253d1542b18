#pragma once
// Test helpers for the image importers: real PNG and JPEG files made with libpng and
// libjpeg, a plain libpng reference decode, document round trips through the chunk
// streams, and a hidden SDL window with a current OpenGL context.
#include "GraphicsDriverC.h"
#include "OneChunkDocument.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DataObjectC;

typedef std::vector<uint8_t> Bytes;

struct PngSpec {
  int width = 1;
  int height = 1;
  int color_type = 2; // PNG colour type
  int bit_depth = 8;
  Bytes rows;         // top-down rows exactly as stored in the file (packed samples)
  Bytes palette;      // RGB triples for colour type 3
  Bytes trns;         // tRNS chunk payload, if any
  double gamma = 0;   // gAMA value, 0 for none
  bool interlaced = false;
};

// Encodes a PNG file (with signature).
Bytes encode_png(const PngSpec& spec);
// An 8-bit RGB or RGBA PNG from top-down pixels.
Bytes encode_png_rgb(int width, int height, const Bytes& pixels, bool alpha);

// Encodes a baseline (or progressive) JPEG from top-down RGB pixels.
Bytes encode_jpeg(int width, int height, const Bytes& rgb, int quality = 95, bool progressive = false);
// A JPEG written row by row from row_at(y) (width samples of 1 or 3 components): gray or RGB,
// baseline or progressive; dense keeps every component at full resolution (4:4:4) with
// optimised Huffman tables, the densest coding a real encoder writes.
struct JpegSpec {
  int width = 0;
  int height = 0;
  bool gray = false;
  int quality = 95;
  bool progressive = false;
  bool dense = false;
};
Bytes encode_jpeg_rows(const JpegSpec& spec, const std::function<const uint8_t*(int)>& row_at);
// A baseline JPEG of a few hundred bytes whose frame header declares width x height and
// whose scan stops right after its header, followed by the end marker.
Bytes jpeg_with_empty_scan(int width, int height);

// Plain libpng decode to top-down 8-bit RGBA, with the gamma handling of the importer at
// gamma setting 1.0 (screen 2.2, file gAMA or 1/2.2). False on any libpng error.
bool reference_png_rgba(const Bytes& file, int& width, int& height, Bytes& rgba);

// Reads a whole file; empty when it cannot be read.
Bytes read_file(const std::string& path);
bool write_file(const std::string& path, const Bytes& data);

// Reads an object from a document made by save_one_chunk (OneChunkDocument.h); an
// importer's "chunks ended" answer counts as success.
int load_object(DataObjectC& object, const Bytes& document);
// A document for an image importer built from parts: file name, settings payload, file data.
Bytes importer_document(const std::string& name, const Bytes& settings, const Bytes& file_data);
// The settings payloads of the PNG (31 bytes) and JPEG (21 bytes) importers.
Bytes png_settings(int mipmap, int transparency, double gamma = 1.0, int orientation = 1);
Bytes jpg_settings(int mipmap, int transparency);
// Payload of the importer sub-chunk with this id in a document made by save_one_chunk.
Bytes importer_chunk_payload(const Bytes& document, uint32_t id);

// The shared test texture pattern: a w x h RGB image whose pixel (x, y) (y from the top)
// is (x * 255 / w, y * 255 / h, (x ^ y) & 0xFF).
Bytes pattern_rgb(int width, int height);

class OpenGLDeviceC;

// A real OpenGL device with a hidden-size window (SDL's offscreen driver under ctest) whose
// context is current on return. Null, with the reason in `error`, when none can be made.
OpenGLDeviceC* make_gl_device(int width, int height, std::string& error);

// Draws the bound GL_TEXTURE_2D over the whole viewport (texture coordinate (0,0) at the
// bottom left) and reads the framebuffer back as bottom-up RGBA rows.
Bytes draw_texture_and_read(int width, int height);

// A graphics driver of another class than the OpenGL device: bind_texture must refuse it.
class IdentityDriverC : public GraphicsDriverC {
public:
  explicit IdentityDriverC(ClassIdentC id) : m_id(id) {}
  ObjectRootC* create() override { return new IdentityDriverC(m_id); }
  ClassIdentC get_class_id() override { return m_id; }
  const char* get_class_name() override { return "identity"; }
  bool init(void*, void*, int, int, int, int, int, DeviceNotifyC*) override { return true; }
  void destroy() override {}
  bool flip() override { return true; }
  void activate() override {}
  void* get_hwnd() override { return nullptr; }
  bool configure() override { return false; }
  bool set_fullscreen(int, int, int) override { return false; }
  bool set_windowed() override { return false; }
  void clear(int, const RgbaC&, float, int) override {}
  void begin_draw() override {}
  void end_draw() override {}
  void push_render_state() override {}
  void pop_render_state() override {}
  void set_size(int, int, int, int) override {}
  BufferInterfaceC* create_buffer() override { return nullptr; }
  BufferInterfaceC* set_render_target(BufferInterfaceC*) override { return nullptr; }

private:
  ClassIdentC m_id;
};

// Writes a small show document: a composition without layers and, unless told otherwise,
// the OpenGL device entry. It is the default player's show until a real one ships, and
// gives tests players with other documents.
// Usage: make_document <out.dmo> [--end ticks] [--size w h] [--color r g b] [--tempo bpm div]
//                      [--music name] [--no-device]
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <out.dmo> [options]\n", argv[0]);
    return 2;
  }
  int end_time = 8192;   // four seconds at 120 beats per minute, 4 divisions
  int width = 640;
  int height = 480;
  float color[4] = {0.1f, 0.2f, 0.4f, 1.0f};
  int tempo = 120;
  int divisions = 4;
  bool device = true;
  std::string music;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    int left = argc - i - 1;
    if (option == "--end" && left >= 1) {
      end_time = std::atoi(argv[++i]);
    } else if (option == "--size" && left >= 2) {
      width = std::atoi(argv[++i]);
      height = std::atoi(argv[++i]);
    } else if (option == "--color" && left >= 3) {
      for (int c = 0; c < 3; ++c)
        color[c] = static_cast<float>(std::atof(argv[++i]));
    } else if (option == "--tempo" && left >= 2) {
      tempo = std::atoi(argv[++i]);
      divisions = std::atoi(argv[++i]);
    } else if (option == "--music" && left >= 1) {
      music = argv[++i];
    } else if (option == "--no-device") {
      device = false;
    } else {
      std::fprintf(stderr, "make_document: unknown or incomplete option %s\n", option.c_str());
      return 2;
    }
  }

  const uint32_t version = 0x10001;
  ChunkWriterC writer;
  writer.open_file(argv[1], DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  if (!music.empty()) {
    writer.begin_chunk(0x4000, version);
    writer.write_string(music, 255);
    writer.end_chunk();
  }
  if (device) {
    writer.begin_chunk(0x5000, version);
    writer.write_u32(CID_OPENGL_DEVICE.a);
    writer.write_u32(CID_OPENGL_DEVICE.b);
    writer.write_string(std::string("OpenGL Device Driver"));
    writer.end_chunk();
  }
  writer.begin_chunk(0x2000, version);
  writer.begin_chunk(0x1000, 1);
  writer.write_string(std::string("Main Scene"), 255);
  writer.write_i32(width);
  writer.write_i32(height);
  writer.write_i32(end_time);
  writer.write_i32(tempo);
  writer.write_i32(divisions);
  writer.write_i32(4);   // time setting B
  writer.write_i32(2);   // time setting A
  writer.end_chunk();
  writer.begin_chunk(0x1002, 1);
  for (float component : color)
    writer.write_f32(component);
  writer.end_chunk();
  writer.end_chunk();
  if (writer.close() != WRITE_OK) {
    std::fprintf(stderr, "make_document: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

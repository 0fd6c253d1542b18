#pragma once
// TextureConverterC: turns a picture in a format the player has no importer for (BMP, TGA,
// PSD, GIF, HDR, PIC, PNM) into PNG bytes, so that a scene's texture in such a format can
// be stored as a "PNG Image" entry. Decoding is stb_image's (libstb, the decoder library
// Debian keeps and kvtool already opens for its overlay fonts; opened on first use), the
// PNG is written by libpng, which the player reads it with. Only kvtool converts; the
// player never sees anything but the PNG.
//
// Failure: convert answers false with stb_image's reason (a file that is no picture, or a
// format or variant it does not read).
#include <cstdint>
#include <string>
#include <vector>

class TextureConverterC {
public:
  // The file's picture as PNG bytes (RGBA when the picture has alpha, else RGB).
  static bool convert(const std::string& file, std::vector<uint8_t>& png, std::string& error);
  // The name the converted picture is stored under: the file's base name with ".png" in
  // place of its extension ("C:\maps\WOOD.BMP" -> "WOOD.png").
  static std::string png_name(const std::string& file);
};

#pragma once
// Texture rules shared by the image importers: the power-of-two texture size, nearest
// resampling, mipmap reduction and upload, and the transparency modes with their alpha
// formulas.
//
// Ownership: every function works on buffers the caller owns; nothing is kept.
// Failure: half_size_image answers false when no smaller level exists; build_mipmaps
// answers false when its scratch buffer cannot be allocated (level 0 is uploaded even
// then). Functions that touch OpenGL need a current context.
#include <cstddef>
#include <cstdint>

// Mipmap modes.
enum MipmapMode {
  MIPMAP_NONE = 0,      // level 0 only
  MIPMAP_FILTERED = -1, // every level, averaging 2x2 blocks
  MIPMAP_POINT = -2,    // every level, first sample of each 2x2 block
};

// Transparency modes.
enum TransparencyMode {
  TRANSPARENCY_FUNCTION = -3, // alpha from the per-pixel alpha function
  TRANSPARENCY_ALPHA = -2,    // the file's own alpha channel (PNG)
  TRANSPARENCY_SOLID = -1,    // no alpha; the texture is RGB
  TRANSPARENCY_STENCIL = 0,   // alpha 0 where the pixel equals the stencil colour
  TRANSPARENCY_BLEND1 = 1,
  TRANSPARENCY_BLEND2 = 2,
  TRANSPARENCY_BLEND3 = 3,
  TRANSPARENCY_BLEND4 = 4,
  TRANSPARENCY_BLEND5 = 5,
  TRANSPARENCY_BLEND6 = 6,
  TRANSPARENCY_BLEND7 = 7,
  TRANSPARENCY_BLEND8 = 8,
};

// Texture flags of bind_texture.
enum TextureFlags {
  TEXTURE_FLAG_CLAMP = 0x10,  // clamp S and T to the edge texels instead of GL_REPEAT
  TEXTURE_FLAG_LINEAR = 0x20, // GL_LINEAR filters instead of GL_NEAREST
};

// Per-pixel alpha function of TRANSPARENCY_FUNCTION.
typedef int (*PixelAlphaFunction)(int r, int g, int b);

// The system's only per-pixel alpha function: every pixel opaque.
int opaque_pixel_alpha(int r, int g, int b);

// The largest texture edge assumed while no GL context is current.
const int MAX_TEXTURE_SIZE_WITHOUT_CONTEXT = 8192;

// The largest texture edge: GL_MAX_TEXTURE_SIZE, asked once while a GL context is current
// (a reported 0 counts as 256). Without a current context the answer is
// MAX_TEXTURE_SIZE_WITHOUT_CONTEXT and the GL is asked again next time.
int get_max_texture_size();
// Replaces the limit (tests; a value <= 0 makes the next call ask the GL again).
void set_max_texture_size(int size);

// The texture edge for an image edge n with the given limit (assumed a power of two):
// the limit when n exceeds it, else the smallest power of two >= n.
int texture_safe_size(int n, int max_size);
// The same with get_max_texture_size().
int texture_safe_size(int n);

// Copies into target, for each target pixel, the source pixel at the scaled position
// (no filtering). Both buffers are tightly packed rows of bytes_per_pixel bytes per pixel.
void resample_nearest(int bytes_per_pixel, const uint8_t* source, int source_width, int source_height,
                      uint8_t* target, int target_width, int target_height);

// Halves an image of c components (2x2 average with filter, else the first sample).
// Output may be written over the input. False when nothing smaller can be made.
bool half_size_image(int components, int width, int height, const uint8_t* source, uint8_t* target,
                     bool filter);

// Uploads level 0 of the bound GL_TEXTURE_2D from data and every reduced level down to 1x1.
// format is GL_RGB or GL_RGBA matching components. Needs GL_UNPACK_ALIGNMENT 1.
bool build_mipmaps(int components, int width, int height, unsigned int format, const uint8_t* data,
                   bool filter);

// Name of a transparency mode in the information string ("" for the alpha function mode,
// "?" for values outside -3 ... 8).
const char* transparency_name(int mode);

// Whether the mode computes an alpha channel from the colour (-3 and 0 ... 8).
bool transparency_computes_alpha(int mode);

// Alpha of one pixel under a computing mode. stencil is the (r, g, b) compared by STENCIL;
// alpha_function serves TRANSPARENCY_FUNCTION (null counts as opaque). Modes that do not
// compute alpha answer 255.
int transparency_alpha(int mode, int r, int g, int b, const int stencil[3],
                       PixelAlphaFunction alpha_function);

// Expands pixel_count RGB pixels into RGBA with the mode's alpha appended.
void apply_transparency(int mode, const uint8_t* rgb, size_t pixel_count, uint8_t* rgba,
                        const int stencil[3], PixelAlphaFunction alpha_function);

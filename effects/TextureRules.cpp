/*
 * Texture helpers shared by the importers: a cached GL size limit, power-of-two fitting,
 * nearest-sample resizing, a mipmap chain built by repeated halving, and alpha computed from RGB
 * for the transparency modes. get_max_texture_size feeds texture_safe_size, which TextureImportC
 * uses to fit decoded images. build_mipmaps calls half_size_image until it reaches 1x1, and
 * apply_transparency runs transparency_alpha on every pixel.
 */
#include "TextureRules.h"

#include "DynamicLibrary.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// 0 means the limit has not yet been read from a context.
int g_max_texture_size = 0;

int integer_sqrt(int q)
{
  // The floating-point root may be one off for large q, and the two loops correct it; for example,
  // q = 65025 gives 255 and q = 65024 gives 254.
  int root = static_cast<int>(std::sqrt(static_cast<double>(q)));
  while (root * root > q)
    --root;
  while ((root + 1) * (root + 1) <= q)
    ++root;
  return root;
}

} // namespace

int opaque_pixel_alpha(int, int, int)
{
  return 255;
}

int get_max_texture_size()
{
  if (g_max_texture_size > 0)
    return g_max_texture_size;
  // Without a current context GL calls are no-ops; glGetString answers null then. Documents
  // are loaded before the device's context exists, so the answer is a size every current
  // GL supports, and the texture is reduced at creation if the real limit is smaller.
  if (!opengl_library_is_loaded() || glGetString(GL_VERSION) == nullptr)
    return MAX_TEXTURE_SIZE_WITHOUT_CONTEXT;
  GLint reported = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
  // Only a real query is cached, not the fallback above, so the next call with a context asks GL.
  // A non-positive report becomes 256.
  g_max_texture_size = reported > 0 ? reported : 256;
  return g_max_texture_size;
}

void set_max_texture_size(int size)
{
  // A size of 0 or less clears the cache, so the next get queries GL again.
  g_max_texture_size = size > 0 ? size : 0;
}

int texture_safe_size(int n, int max_size)
{
  // With a limit of 2048, for example, 300 becomes 512 and 3000 becomes 2048; 0 and 1 become 1.
  if (n > max_size)
    return max_size;
  for (int i = 0; i < 24; ++i) {
    if ((1 << i) >= n)
      return 1 << i;
  }
  return max_size;
}

int texture_safe_size(int n)
{
  return texture_safe_size(n, get_max_texture_size());
}

void resample_nearest(int bytes_per_pixel, const uint8_t* source, int source_width, int source_height,
                      uint8_t* target, int target_width, int target_height)
{
  if (bytes_per_pixel <= 0 || source_width <= 0 || source_height <= 0 || target_width <= 0 ||
      target_height <= 0)
    return;
  // Target pixel x reads source pixel floor(x * sx); for example, 3 columns stretched to 4 read
  // columns 0, 0, 1 and 2.
  const float sy = static_cast<float>(source_height) / static_cast<float>(target_height);
  const float sx = static_cast<float>(source_width) / static_cast<float>(target_width);
  const size_t bpp = static_cast<size_t>(bytes_per_pixel);

  // Source byte offset of every target column, computed once.
  std::vector<size_t> column(static_cast<size_t>(target_width));
  for (int x = 0; x < target_width; ++x) {
    int sc = static_cast<int>(static_cast<float>(x) * sx);
    if (sc >= source_width)
      sc = source_width - 1;
    column[static_cast<size_t>(x)] = static_cast<size_t>(sc) * bpp;
  }
  const size_t source_row = static_cast<size_t>(source_width) * bpp;
  const size_t target_row = static_cast<size_t>(target_width) * bpp;
  // Columns that read neither the last source pixel nor write the last target pixel.
  int wide_columns = 0;
  // For 3-byte pixels, offset + 3 < source_row means a fourth byte exists in the row, so the
  // four-byte read below stays inside it; the last target column is always excluded.
  while (wide_columns + 1 < target_width && column[static_cast<size_t>(wide_columns)] + bpp < source_row)
    ++wide_columns;
  // -1 matches no row, so the first target row is always sampled.
  int previous_row = -1;
  for (int y = 0; y < target_height; ++y) {
    int sr = static_cast<int>(static_cast<float>(y) * sy);
    if (sr >= source_height)
      sr = source_height - 1;
    uint8_t* out = target + static_cast<size_t>(y) * target_row;
    if (sr == previous_row) {
      // Enlarging: the row above came from the same source row.
      std::memcpy(out, out - target_row, target_row);
      continue;
    }
    previous_row = sr;
    const uint8_t* row = source + static_cast<size_t>(sr) * source_row;
    const size_t* offset = column.data();
    if (bpp == 3) {
      // Four-byte moves while both the source pixel and the target pixel have a pixel after
      // them in their row; the extra byte is overwritten by the next target pixel.
      int x = 0;
      for (; x < wide_columns; ++x, out += 3) {
        uint32_t value;
        std::memcpy(&value, row + offset[x], 4);
        std::memcpy(out, &value, 4);
      }
      for (; x < target_width; ++x, out += 3) {
        const uint8_t* p = row + offset[x];
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    } else if (bpp == 4) {
      for (int x = 0; x < target_width; ++x, out += 4)
        std::memcpy(out, row + offset[x], 4);
    } else {
      for (int x = 0; x < target_width; ++x, out += bpp)
        std::memcpy(out, row + offset[x], bpp);
    }
  }
}

bool half_size_image(int c, int w, int h, const uint8_t* src, uint8_t* dst, bool filter)
{
  // 1x1 answers false, which ends the chain in build_mipmaps; any other size writes one reduced
  // level to dst.
  if (w < 1 || c < 1 || (w == 1 && h == 1) || h < 1)
    return false;
  const size_t row = static_cast<size_t>(w) * static_cast<size_t>(c);
  // Odd edges drop their last row or column. Filtered output averages with truncation, so 10, 11,
  // 12 and 13 give 11; unfiltered output takes the top-left sample.
  if (w > 1 && h > 1) {
    const int ow = w / 2;
    const int oh = h / 2;
    for (int y = 0; y < oh; ++y) {
      const uint8_t* top = src + static_cast<size_t>(2 * y) * row;
      const uint8_t* bottom = top + row;
      for (int x = 0; x < ow; ++x) {
        const uint8_t* tl = top + static_cast<size_t>(2 * x * c);
        const uint8_t* bl = bottom + static_cast<size_t>(2 * x * c);
        for (int k = 0; k < c; ++k) {
          *dst++ = filter ? static_cast<uint8_t>((tl[k] + tl[k + c] + bl[k] + bl[k + c]) / 4) : tl[k];
        }
      }
    }
  } else if (h == 1) {
    // A single row halves its width only.
    for (int x = 0; x < w / 2; ++x) {
      const uint8_t* left = src + static_cast<size_t>(2 * x * c);
      for (int k = 0; k < c; ++k)
        *dst++ = filter ? static_cast<uint8_t>((left[k] + left[k + c]) / 2) : left[k];
    }
  } else {
    // w == 1: pairs of rows of one pixel each.
    for (int y = 0; y < h / 2; ++y) {
      // With w of 1, row is c bytes, so upper + c is the pixel of the next row.
      const uint8_t* upper = src + static_cast<size_t>(2 * y) * row;
      for (int k = 0; k < c; ++k)
        *dst++ = filter ? static_cast<uint8_t>((upper[k] + upper[k + c]) / 2) : upper[k];
    }
  }
  return true;
}

bool build_mipmaps(int components, int w, int h, unsigned int format, const uint8_t* data, bool filter)
{
  // Level 0 goes up unchanged even when the scratch allocation below fails.
  glTexImage2D(GL_TEXTURE_2D, 0, components, w, h, 0, format, GL_UNSIGNED_BYTE, data);
  // Sized for the first reduced level; an edge of 1 stays 1, so a 256x1 image needs room
  // for 128 pixels, not for (w/2)*(h/2) = 0 of them.
  const size_t half_w = static_cast<size_t>(w > 1 ? w / 2 : 1);
  const size_t half_h = static_cast<size_t>(h > 1 ? h / 2 : 1);
  uint8_t* scratch = static_cast<uint8_t*>(std::malloc(half_w * half_h * static_cast<size_t>(components) + 4));
  if (!scratch)
    return false;
  const uint8_t* current = data;
  int level = 0;
  // Each level is halved from the previous one inside scratch itself: every output byte is written
  // at or before the input bytes still to be read. For example, 4x2 gives levels 2x1 and 1x1.
  while (half_size_image(components, w, h, current, scratch, filter)) {
    if (h >= 2)
      h /= 2;
    if (w >= 2)
      w /= 2;
    ++level;
    glTexImage2D(GL_TEXTURE_2D, level, components, w, h, 0, format, GL_UNSIGNED_BYTE, scratch);
    current = scratch;
  }
  std::free(scratch);
  return true;
}

const char* transparency_name(int mode)
{
  switch (mode) {
  // The function mode shows an empty name in the information string.
  case TRANSPARENCY_FUNCTION: return "";
  case TRANSPARENCY_ALPHA: return "ALPHA";
  case TRANSPARENCY_SOLID: return "SOLID";
  case TRANSPARENCY_STENCIL: return "STENCIL";
  case TRANSPARENCY_BLEND1: return "BLEND1";
  case TRANSPARENCY_BLEND2: return "BLEND2";
  case TRANSPARENCY_BLEND3: return "BLEND3";
  case TRANSPARENCY_BLEND4: return "BLEND4";
  case TRANSPARENCY_BLEND5: return "BLEND5";
  case TRANSPARENCY_BLEND6: return "BLEND6";
  case TRANSPARENCY_BLEND7: return "BLEND7";
  case TRANSPARENCY_BLEND8: return "BLEND8";
  default: return "?";
  }
}

bool transparency_computes_alpha(int mode)
{
  // The alpha and solid modes are excluded; the range takes every constant valued from stencil to
  // blend8.
  return mode == TRANSPARENCY_FUNCTION || (mode >= TRANSPARENCY_STENCIL && mode <= TRANSPARENCY_BLEND8);
}

int transparency_alpha(int mode, int r, int g, int b, const int stencil[3], PixelAlphaFunction alpha_function)
{
  // s is the channel sum and q the sum of squares; for example, (100, 50, 50) gives 200 in blend1,
  // and (3, 4, 0) gives 5 in blend8.
  const int s = r + g + b;
  const int q = r * r + g * g + b * b;
  switch (mode) {
  case TRANSPARENCY_FUNCTION: return alpha_function ? alpha_function(r, g, b) : 255;
  // Only an exact match with the stencil colour is transparent.
  case TRANSPARENCY_STENCIL: return (r == stencil[0] && g == stencil[1] && b == stencil[2]) ? 0 : 255;
  case TRANSPARENCY_BLEND1: return s <= 255 ? s : 255;
  case TRANSPARENCY_BLEND2: return s <= 510 ? s / 2 : 255;
  case TRANSPARENCY_BLEND3: return s / 3;
  case TRANSPARENCY_BLEND4: return q <= 255 ? q : 255;
  case TRANSPARENCY_BLEND5: return q <= 510 ? q / 2 : 255;
  case TRANSPARENCY_BLEND6: return q <= 765 ? q / 3 : 255;
  case TRANSPARENCY_BLEND7: return q <= 1020 ? q / 4 : 255;
  case TRANSPARENCY_BLEND8: return q <= 65025 ? integer_sqrt(q) : 255;
  default: return 255;
  }
}

void apply_transparency(int mode, const uint8_t* rgb, size_t pixel_count, uint8_t* rgba, const int stencil[3],
                        PixelAlphaFunction alpha_function)
{
  // Expands each RGB pixel to RGBA, so rgba must hold four bytes per pixel.
  for (size_t i = 0; i < pixel_count; ++i, rgb += 3, rgba += 4) {
    rgba[0] = rgb[0];
    rgba[1] = rgb[1];
    rgba[2] = rgb[2];
    const int alpha = transparency_alpha(mode, rgb[0], rgb[1], rgb[2], stencil, alpha_function);
    // The alpha function may answer any int, so the result is clamped to 0...255.
    rgba[3] = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
  }
}

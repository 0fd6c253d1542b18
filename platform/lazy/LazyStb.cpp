// The entry points of stb (the font packing of the preview overlay, and the picture decoding
// of kvtool's texture conversion) (libstb.so.0) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <stb_image.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#define LAZY_LIBRARY "libstb.so.0"

LAZY_ENTRY(0, stbi_failure_reason)
LAZY_ENTRY(1, stbi_image_free)
LAZY_ENTRY(6, stbi_load_from_memory)
LAZY_ENTRY(3, stbrp_pack_rects)
LAZY_ENTRY(2, stbtt_FindGlyphIndex)
LAZY_ENTRY(2, stbtt_GetFontOffsetForIndex)
LAZY_ENTRY(4, stbtt_GetFontVMetrics)
LAZY_ENTRY(10, stbtt_GetGlyphBitmapBoxSubpixel)
LAZY_ENTRY(8, stbtt_GetPackedQuad)
LAZY_ENTRY(3, stbtt_InitFont)
LAZY_ENTRY(7, stbtt_PackBegin)
LAZY_ENTRY(1, stbtt_PackEnd)
LAZY_ENTRY(5, stbtt_PackFontRangesRenderIntoRects)
LAZY_ENTRY(2, stbtt_ScaleForMappingEmToPixels)
LAZY_ENTRY(2, stbtt_ScaleForPixelHeight)

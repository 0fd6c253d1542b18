#include "reader/SceneTextReaderC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimTcbKeyC.h"
#include "DebugOutput.h"
#include "gizmos/CAGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "imports/ImportContextC.h"
#include "MessageBox.h"
#include "model/CameraNodeC.h"
#include "model/MorphTrackC.h"
#include "model/SceneCameraC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "objects/SceneObjectFactory.h"
#include "objects/SpecialObjectC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "reader/SceneJobThreadC.h"
#include "reader/SceneTextScan.h"
#include "registry/WellKnownIds.h"
#include "time/TimeBaseC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/SceneTimeBase.h"
#include "tracks/Vector3TrackC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char* const CA_WARNING_TITLE = "Warning";
const char* const CA_WARNING_TEXT =
    "To properly load Custom Attributes, you have to include at least one KEO_PLAYER into scene before "
    "import plugin.\nIf you did changes in timing of the demo (demo properties), I could cause wrong Custom "
    "Attributes keys.";

// The first '{', '}' or carriage return in [p, end), or end. Reads whole 16-byte blocks: the
// read buffer has COPY_BLOCK bytes of room past its end.
const char* find_brace_or_cr(const char* p, const char* end)
{
#ifdef __SSE2__
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
                                      _mm_cmpeq_epi8(block, carriage_return));
    if (const int mask = _mm_movemask_epi8(hits))
      return std::min(p + __builtin_ctz(static_cast<unsigned>(mask)), end);
  }
  return end;
#else
  while (p < end && *p != '{' && *p != '}' && *p != '\r')
    ++p;
  return p;
#endif
}

// The first line feed or carriage return in [p, end), or end. Reads whole 16-byte blocks:
// the read buffer has COPY_BLOCK bytes of room past its end.
char* find_line_end(char* p, char* end)
{
#ifdef __SSE2__
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; p < end; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, line_feed), _mm_cmpeq_epi8(block, carriage_return));
    if (const int mask = _mm_movemask_epi8(hits))
      return std::min(p + __builtin_ctz(static_cast<unsigned>(mask)), end);
  }
  return end;
#else
  while (p < end && *p != '\n' && *p != '\r')
    ++p;
  return p;
#endif
}

// Calls visit(colon) for every ':' of the text, in order, while it answers true. Reads whole
// 16-byte blocks up to the one holding the text's end: the line and the read buffer have
// COPY_BLOCK bytes of room past their ends.
template <class F>
void for_each_colon(const char* text, F visit)
{
#ifdef __SSE2__
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i zero = _mm_setzero_si128();
  for (const char* p = text;; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned colons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, colon)));
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)));
    if (ends)
      colons &= (ends & (0u - ends)) - 1; // the colons before the end
    for (; colons; colons &= colons - 1) {
      if (!visit(p + __builtin_ctz(colons)))
        return;
    }
    if (ends)
      return;
  }
#else
  for (const char* c = strchr(text, ':'); c; c = strchr(c + 1, ':')) {
    if (!visit(c))
      return;
  }
#endif
}

// A float held to the int range, truncated (NaN gives 0).
int truncate_to_int(double value)
{
  if (!(value == value))
    return 0;
  if (value >= 2147483647.0)
    return 2147483647;
  if (value <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<int>(value);
}

// Rotation about an axis (not normalised) by an angle.
QuaternionC axis_angle(const Vec3C& axis, float angle)
{
  return QuaternionC::from_axis_angle(axis, angle);
}

Affine3C rotation_matrix(const QuaternionC& q)
{
  Affine3C m;
  m.set_rot(q);
  return m;
}

Affine3C scale_matrix(const Vec3C& s)
{
  Affine3C m;
  m.set_scale(s);
  return m;
}

Affine3C translation_matrix(const Vec3C& t)
{
  Affine3C m;
  m.set_trans(t);
  return m;
}

// inverse(M(Q)) x Scale(s) x M(Q) x M(R) x Scale(f) x Translate(p), applied left to right.
Affine3C node_matrix(const Vec3C& p, const QuaternionC& r, const Vec3C& s, const QuaternionC& q, float f)
{
  const Affine3C mq = rotation_matrix(q);
  return mq.inverse() * scale_matrix(s) * mq * rotation_matrix(r) * scale_matrix(Vec3C(f, f, f)) *
         translation_matrix(p);
}

// Kind code of a node-name prefix (case-insensitive); 0 for anything else.
uint8_t prefix_kind(const std::string& prefix)
{
  static const struct {
    const char* name;
    uint8_t kind;
  } kinds[] = {
      {"billboard", OBJECT_KIND_BILLBOARD}, {"stream", OBJECT_KIND_STREAM},
      {"warp", OBJECT_KIND_WARP},           {"pnoise", OBJECT_KIND_NOISE},
      {"crossarray", OBJECT_KIND_CROSS_ARRAY}, {"texture", OBJECT_KIND_TEXTURE},
  };
  for (const auto& k : kinds) {
    if (strcasecmp(prefix.c_str(), k.name) == 0)
      return k.kind;
  }
  return OBJECT_KIND_PLAIN;
}

// Custom-attribute types.
enum AttributeType {
  CA_FLOAT = 0,
  CA_INT = 1,
  CA_BOOL = 2,
  CA_COLOR = 3,
  CA_INODE = 4,
  CA_TEXMAP = 5,
};

} // namespace

SceneTextReaderC::SceneTextReaderC()
{
  // The room past the line's end is read (never used) by the scans.
  memset(m_line, 0, sizeof m_line);
  m_token[0] = '\0';
  m_quoted[0] = '\0';
  m_parenthesised[0] = '\0';
}

SceneTextReaderC::~SceneTextReaderC() = default;

void SceneTextReaderC::take_scene(SceneDataC& target)
{
  target.clear();
  target.materials.swap(m_scene.materials);
  target.meshes.swap(m_scene.meshes);
  target.roots.swap(m_scene.roots);
  target.cameras.swap(m_scene.cameras);
  target.lights.swap(m_scene.lights);
  target.frame_speed = m_scene.frame_speed;
  target.ticks_per_frame = m_scene.ticks_per_frame;
  target.first_frame = m_scene.first_frame;
  target.last_frame = m_scene.last_frame;
  m_levels.clear();
}

SceneItemC* SceneTextReaderC::find_item(const char* name)
{
  if (!name)
    return nullptr;
  // Pre-order with an explicit stack, so that deep graphs cannot exhaust the call stack.
  std::vector<SceneItemC*> stack;
  for (auto it = m_scene.roots.rbegin(); it != m_scene.roots.rend(); ++it)
    stack.push_back(*it);
  while (!stack.empty()) {
    SceneItemC* item = stack.back();
    stack.pop_back();
    if (!item)
      continue;
    if (strcmp(item->get_name(), name) == 0)
      return item;
    for (int i = item->get_child_count() - 1; i >= 0; --i)
      stack.push_back(item->get_child(i));
  }
  return nullptr;
}

bool SceneTextReaderC::read(const char* file_name, ImportContextC* context)
{
  if (!file_name)
    return false;
  FILE* file = fopen(file_name, "rb");
  if (!file)
    return false;
  // The file is read once from start to end: the kernel may read further ahead.
  posix_fadvise(fileno(file), 0, 0, POSIX_FADV_SEQUENTIAL);
  m_context = context;
  m_fast_scan = scan_fields_usable();
  m_file = file;
  m_file_ended = false;
  m_buffer.reset(new char[READ_CHUNK + COPY_BLOCK]);
  m_jobs.reset(new SceneJobThreadC());
  m_buffer_pos = m_buffer_end = 0;
  m_eof = false;
  m_last_line_ended_with_cr = false;
  read_group(std::string(), 0);
  // What is still being finished is done before anyone sees it.
  m_jobs.reset();
  fclose(m_file);
  m_file = nullptr;
  m_buffer.reset();
  m_context = nullptr;
  return true;
}

// --- Lines and tokens --------------------------------------------------------------------

bool SceneTextReaderC::refill()
{
  m_buffer_pos = 0;
  m_buffer_end = 0;
  if (!m_file || m_file_ended)
    return false;
  // Large reads: on a virtual machine every system call is dear.
  m_buffer_end = fread(m_buffer.get(), 1, READ_CHUNK, m_file);
  // The room past the bytes read is read by the 16-byte scans.
  memset(m_buffer.get() + m_buffer_end, 0, COPY_BLOCK);
  m_file_ended = m_buffer_end < READ_CHUNK;
  return m_buffer_end > 0;
}

void SceneTextReaderC::next_line()
{
  int n = 0;
  bool ended_with_cr = false;
  // After a carriage return a line feed is the line's first character, kept (the only
  // line feed a line can hold).
  bool kept_line_feed = false;
  if (m_last_line_ended_with_cr) {
    if (m_buffer_pos == m_buffer_end && !refill()) {
      m_eof = true;
    } else if (m_buffer[m_buffer_pos] == '\n') {
      m_line[n++] = m_buffer[m_buffer_pos++];
      kept_line_feed = true;
    }
  }
  // Then everything up to a bare line feed (which ends the line and is not kept), a carriage
  // return (kept, and ends the line), LINE_LENGTH characters or the end of the file; a
  // buffer's worth at a time.
  while (!m_eof && n < LINE_LENGTH) {
    if (m_buffer_pos == m_buffer_end && !refill()) {
      m_eof = true;
      break;
    }
    const char* start = m_buffer.get() + m_buffer_pos;
    size_t length = std::min(m_buffer_end - m_buffer_pos, static_cast<size_t>(LINE_LENGTH - n));
    const char* line_feed = static_cast<const char*>(memchr(start, '\n', length));
    if (line_feed)
      length = static_cast<size_t>(line_feed - start);
    const char* carriage_return = static_cast<const char*>(memchr(start, '\r', length));
    if (carriage_return) {
      length = static_cast<size_t>(carriage_return - start) + 1;
      line_feed = nullptr;
      ended_with_cr = true;
    }
    // Whole blocks: the bytes past the line's end are overwritten or cut off below.
    for (size_t i = 0; i < length; i += COPY_BLOCK)
      memcpy(m_line + n + i, start + i, COPY_BLOCK);
    n += static_cast<int>(length);
    m_buffer_pos += length;
    if (ended_with_cr)
      break;
    if (line_feed) {
      ++m_buffer_pos;
      break;
    }
  }
  // A line feed that is the last character read is removed.
  if (kept_line_feed && n == 1)
    --n;
  m_line[n] = '\0';
  m_last_line_ended_with_cr = ended_with_cr;
  m_read_nothing = m_eof && n == 0;

  // The keyword: the first token, cut to TOKEN_LENGTH characters (the rest of a longer
  // token is dropped; such a token matches no keyword).
  const char* p = m_line;
  while (scan_class(*p) == SCAN_SPACE)
    ++p;
  const char* end = p;
  while (scan_class(*end) >= SCAN_DIGIT)
    ++end;
  const size_t t = std::min(static_cast<size_t>(end - p), static_cast<size_t>(TOKEN_LENGTH));
  memcpy(m_token, p, t);
  m_token[t] = '\0';
  m_token_end = static_cast<int>(end - m_line);
}

char* SceneTextReaderC::line_in_place()
{
  // A line wholly in the buffer, ended by a line feed, without carriage returns and shorter
  // than LINE_LENGTH reads as next_line would read it.
  if (m_last_line_ended_with_cr || m_buffer_pos >= m_buffer_end)
    return nullptr;
  char* start = m_buffer.get() + m_buffer_pos;
  const size_t window = std::min(m_buffer_end - m_buffer_pos, static_cast<size_t>(LINE_LENGTH));
  char* line_feed = find_line_end(start, start + window);
  if (line_feed == start + window || *line_feed != '\n')
    return nullptr;
  m_line_feed_in_place = line_feed;
  return start;
}

void SceneTextReaderC::take_line_in_place()
{
  // The line feed becomes the end of the text.
  char* line_feed = m_line_feed_in_place;
  *line_feed = '\0';
  m_buffer_pos = static_cast<size_t>(line_feed + 1 - m_buffer.get());
  m_read_nothing = false;
  // What reading the next line depends on is as next_line leaves it; the keyword of a line
  // read in place is never asked for.
  m_line[0] = '\0';
  m_token[0] = '\0';
  m_token_end = 0;
}

const char* SceneTextReaderC::list_line()
{
  if (char* start = line_in_place()) {
    take_line_in_place();
    return start;
  }
  next_line();
  return m_line;
}

namespace {

// The fast scan of a text with COPY_BLOCK bytes of room past its end, or SCAN_UNSURE when
// it is not to be used.
int scan_padded(bool fast, const char* text, const char* kinds, std::initializer_list<void*> fields)
{
  if (!fast)
    return SCAN_UNSURE;
  void* out[16];
  size_t n = 0;
  for (void* field : fields) {
    if (n < 16)
      out[n++] = field;
  }
  return scan_fields_padded(text, kinds, out);
}

} // namespace

int SceneTextReaderC::fast_scan(const char* text, const char* kinds, std::initializer_list<void*> fields) const
{
  // On the current line a leading "%*s" skips the keyword, whose end is known.
  if (text == m_line && kinds[0] == 's') {
    text += m_token_end;
    ++kinds;
  }
  // Every text scanned is the line or a line in the read buffer: both have room past
  // their ends.
  return scan_padded(m_fast_scan, text, kinds, fields);
}

bool SceneTextReaderC::is(const char* keyword) const
{
  return strcmp(m_token, keyword) == 0;
}

bool SceneTextReaderC::opens_block() const
{
  return strchr(m_line, '{') != nullptr;
}

// The text between the first pair of double quotes, cut to TEXT_LENGTH characters; empty
// without a pair.
const char* SceneTextReaderC::quoted_text()
{
  m_quoted[0] = '\0';
  const char* open = strchr(m_line, '"');
  const char* close = open ? strchr(open + 1, '"') : nullptr;
  if (close) {
    const size_t n = std::min(static_cast<size_t>(close - open - 1), static_cast<size_t>(TEXT_LENGTH));
    memcpy(m_quoted, open + 1, n);
    m_quoted[n] = '\0';
  }
  return m_quoted;
}

// The text between the first '(' and the next ')', cut to TEXT_LENGTH characters; empty
// without a pair.
const char* SceneTextReaderC::parenthesised_text()
{
  m_parenthesised[0] = '\0';
  const char* open = strchr(m_line, '(');
  const char* close = open ? strchr(open + 1, ')') : nullptr;
  if (close) {
    const size_t n = std::min(static_cast<size_t>(close - open - 1), static_cast<size_t>(TEXT_LENGTH));
    memcpy(m_parenthesised, open + 1, n);
    m_parenthesised[n] = '\0';
  }
  return m_parenthesised;
}

// Reads up to the "}" that closes the block just opened; nested blocks are counted rather
// than followed by recursion, so any nesting depth is safe.
void SceneTextReaderC::skip_block()
{
  int depth = 1;
  while (!m_eof) {
    // Whole lines without braces or carriage returns neither open nor close a block (nor
    // would next_line read them otherwise): they are passed over at once.
    if (!m_last_line_ended_with_cr && m_buffer_pos < m_buffer_end) {
      char* start = m_buffer.get() + m_buffer_pos;
      const char* stop = find_brace_or_cr(start, m_buffer.get() + m_buffer_end);
      if (const void* line_feed = memrchr(start, '\n', static_cast<size_t>(stop - start))) {
        m_buffer_pos = static_cast<size_t>(static_cast<const char*>(line_feed) + 1 - m_buffer.get());
        m_read_nothing = false;
        m_line[0] = '\0';
        m_token[0] = '\0';
        m_token_end = 0;
      }
    }
    // Lines in the buffer are looked at in place; the line that closes the block is read
    // by next_line, so that it is the current line afterwards as always.
    if (char* start = line_in_place()) {
      const char* token = start;
      while (scan_class(*token) == SCAN_SPACE && *token != '\n')
        ++token;
      const bool closes = token[0] == '}' && (scan_class(token[1]) == SCAN_SPACE || token[1] == '\0');
      if (!(closes && depth == 1)) {
        take_line_in_place();
        if (closes)
          --depth;
        else if (strchr(start, '{'))
          ++depth;
        continue;
      }
    }
    next_line();
    if (is("}")) {
      if (--depth == 0)
        return;
    } else if (opens_block()) {
      ++depth;
    }
  }
}

template <class F>
bool SceneTextReaderC::block_step(F handled)
{
  next_line();
  if (handled())
    return true;
  if (opens_block())
    skip_block();
  else if (is("}"))
    return false;
  return true;
}

template <class P, class F>
void SceneTextReaderC::block_in_place(P in_place, F handled)
{
  do {
    // A line wholly in the buffer that in_place handles is read there; any other line is
    // read by next_line as block reads it.
    if (char* start = line_in_place()) {
      const char* token = start;
      while (scan_class(*token) == SCAN_SPACE)
        ++token;
      const char* end = token;
      while (scan_class(*end) >= SCAN_DIGIT)
        ++end;
      // The line feed ends the text while in_place looks at it.
      *m_line_feed_in_place = '\0';
      if (in_place(static_cast<const char*>(start), token, static_cast<size_t>(end - token))) {
        take_line_in_place();
        continue;
      }
      *m_line_feed_in_place = '\n';
    }
    if (!block_step(handled))
      return;
  } while (!m_eof);
}

bool SceneTextReaderC::token_is(const char* token, size_t length, const char* keyword)
{
  // The token holds no NUL, so this is strncmp's answer over `length` with the keyword
  // ending there (the keywords are literals: their lengths are known when compiling).
  return strlen(keyword) == length && memcmp(token, keyword, length) == 0;
}

template <class F>
void SceneTextReaderC::block(F handled)
{
  do {
    if (!block_step(handled))
      return;
  } while (!m_eof);
}

// --- Top level and groups ----------------------------------------------------------------

void SceneTextReaderC::read_group(const std::string& group_name, int depth)
{
  SceneItemC* head = nullptr;
  do {
    next_line();
    if (is("*3DSMAX_ASCIIEXPORT")) {
      sscanf(m_line, "%*s %d", &m_format_version);
    } else if (is("*SCENE")) {
      read_scene_block();
    } else if (is("*MATERIAL_LIST")) {
      read_material_list();
    } else if (is("*CAMERAOBJECT")) {
      read_camera(head);
    } else if (is("*LIGHTOBJECT")) {
      read_light();
    } else if (is("*GEOMOBJECT")) {
      read_geometry(head);
    } else if (is("*GROUP")) {
      const std::string name = quoted_text();
      if (depth < MAX_GROUP_DEPTH)
        read_group(name, depth + 1);
      else if (opens_block())
        skip_block();
    } else if (is("*HELPEROBJECT")) {
      read_helper(group_name, depth, head);
    } else if (opens_block()) {
      skip_block();
    } else if (is("}") && depth > 0) {
      // A stray "}" at the top level does not end the file: what follows is still read.
      return;
    }
  } while (!m_eof);
}

void SceneTextReaderC::read_scene_block()
{
  block([&] {
    if (is("*SCENE_FIRSTFRAME"))
      sscanf(m_line, "%*s %d", &m_scene.first_frame);
    else if (is("*SCENE_LASTFRAME"))
      sscanf(m_line, "%*s %d", &m_scene.last_frame);
    else if (is("*SCENE_FRAMESPEED"))
      sscanf(m_line, "%*s %d", &m_scene.frame_speed);
    else if (is("*SCENE_TICKSPERFRAME"))
      sscanf(m_line, "%*s %d", &m_scene.ticks_per_frame);
    else
      return false;
    return true;
  });
  // Frame speed and ticks per frame are divided by (here and when the scene plays): values
  // that are not positive take the defaults.
  if (m_scene.frame_speed <= 0)
    m_scene.frame_speed = 30;
  if (m_scene.ticks_per_frame <= 0)
    m_scene.ticks_per_frame = 160;
}

// --- Materials ---------------------------------------------------------------------------

void SceneTextReaderC::read_material_list()
{
  block([&] {
    if (!is("*MATERIAL_COUNT"))
      return false;
    int count = 0;
    sscanf(m_line, "%*s %d", &count);
    // Every material reads at least one line, so the count cannot outrun the file.
    for (int i = 0; i < count && !m_eof; ++i)
      read_material();
    return true;
  });
}

std::string SceneTextReaderC::read_map_block()
{
  std::string path;
  block([&] {
    if (!is("*BITMAP"))
      return false;
    path = quoted_text();
    return true;
  });
  return path;
}

void SceneTextReaderC::read_material()
{
  SceneMaterialC* material = new SceneMaterialC();
  next_line(); // the line that opens the material's block
  std::string path;
  block([&] {
    if (is("*MAP_DIFFUSE")) {
      path = read_map_block();
    } else if (is("*MATERIAL_SHINE")) {
      sscanf(m_line, "%*s %f", &material->shininess);
    } else if (is("*MATERIAL_SHINESTRENGTH")) {
      float strength = 0.0f;
      sscanf(m_line, "%*s %f", &strength);
      strength = std::min(1.0f, std::max(0.0f, strength));
      if (!(strength == strength))
        strength = 0.0f;
      material->specular.r *= strength;
      material->specular.g *= strength;
      material->specular.b *= strength;
      material->specular.a *= strength;
    } else if (is("*CONTROL_MAT_AMBIENT")) {
      material->set_ambient_track(read_vector3_track(KEYS_POINT3));
    } else if (is("*CONTROL_MAT_DIFFUSE")) {
      material->set_diffuse_track(read_vector3_track(KEYS_POINT3));
    } else if (is("*CONTROL_MAT_SECULAR")) {
      material->set_specular_track(read_vector3_track(KEYS_POINT3));
    } else if (is("*CONTROL_MAT_OPACITY")) {
      material->set_opacity_track(read_float_track());
    } else {
      return false;
    }
    return true;
  });
  if (!path.empty()) {
    // name.ext!atx.rest is requested as name.ext.atx.
    if (path.find("!atx.") != std::string::npos)
      path = path.substr(0, path.find('!')) + ".atx";
    material->set_texture_path(path.c_str());
    material->set_texture(file_handle(path, "NO texture HANDLE!!!\n"));
  }
  m_scene.materials.push_back(material);
}

ImportHandleC* SceneTextReaderC::file_handle(const std::string& path, const char* failure_message)
{
  ImportHandleC* handle = m_context ? m_context->get_file_handle(path.c_str(), SC_IMAGE, CID_NONE) : nullptr;
  if (!handle)
    debug_output(failure_message);
  return handle;
}

// --- Nodes -------------------------------------------------------------------------------

SceneObjectC* SceneTextReaderC::create_node(const char* full_name)
{
  const std::string text = full_name;
  const size_t arrow = text.find("->");
  uint8_t kind = OBJECT_KIND_PLAIN;
  std::string name = text;
  if (arrow != std::string::npos) {
    kind = prefix_kind(text.substr(0, arrow));
    name = text.substr(arrow + 2);
  }
  SceneObjectC* object = create_scene_object(kind);
  object->set_name(name.c_str());
  object->set_object_kind(kind);
  return object;
}

void SceneTextReaderC::read_geometry(SceneItemC* head)
{
  SceneObjectC* object = nullptr;
  block([&] {
    if (is("*NODE_NAME")) {
      // A second name starts the object again (once nothing works on its tracks).
      if (object) {
        wait_for_tracks();
        delete object;
      }
      object = create_node(quoted_text());
      return true;
    }
    // Lines that need the object have nothing to act on before its name (their blocks
    // are skipped).
    if (!object)
      return false;
    if (is("*NODE_PARENT")) {
      object->set_parent_name(quoted_text());
    } else if (is("*NODE_TM")) {
      apply_node_transform(object);
    } else if (is("*MESH")) {
      SceneMeshC* mesh = new SceneMeshC();
      m_scene.meshes.push_back(mesh);
      object->set_mesh_index(static_cast<int32_t>(m_scene.meshes.size() - 1));
      read_mesh(mesh);
    } else if (is("*MESH_REF")) {
      read_mesh_ref(object);
    } else if (is("*MORPH")) {
      read_morph(object);
    } else if (is("*CUSTOM_ATTRIBUTES")) {
      read_custom_attributes(object);
    } else if (is("*MATERIAL_REF")) {
      int index = -1;
      if (sscanf(m_line, "%*s %d", &index) == 1 && static_cast<uint32_t>(index) < m_scene.materials.size())
        object->set_material_index(index);
    } else if (is("*WIREFRAME_COLOR")) {
      float c[3] = {0.0f, 0.0f, 0.0f};
      sscanf(m_line, "%*s %f %f %f", &c[0], &c[1], &c[2]);
      object->set_wire_color(RgbaC{c[0], c[1], c[2], 1.0f});
    } else if (is("*TM_ANIMATION")) {
      read_object_animation(object);
    } else {
      return false;
    }
    return true;
  });
  if (object) {
    object->finish_loading();
    attach(object, head);
  }
}

void SceneTextReaderC::read_helper(const std::string& group_name, int depth, SceneItemC*& head)
{
  SceneObjectC* object = nullptr;
  block([&] {
    if (is("*NODE_NAME")) {
      const char* full_name = quoted_text();
      if (object == head)
        head = nullptr;
      if (object) {
        wait_for_tracks();
        delete object;
      }
      object = create_node(full_name);
      // A helper named exactly like its group heads the group.
      if (depth > 0 && group_name == full_name)
        head = object;
      return true;
    }
    if (!object)
      return false;
    if (is("*HELPER_CLASS")) {
      static const char* const classes[] = {"Dummy",    "PointHelper", "Tape",     "GridHelp",   "Protractor",
                                            "Compass",  "CylGizmo",    "BoxGyzmo", "SphereGizmo"};
      const char* text = quoted_text();
      for (int i = 0; i < 9; ++i) {
        if (strcmp(text, classes[i]) == 0)
          object->set_helper_class(static_cast<uint8_t>(i + 1));
      }
    } else if (is("*NODE_PARENT")) {
      object->set_parent_name(quoted_text());
    } else if (is("*NODE_TM")) {
      apply_node_transform(object);
    } else if (is("*CUSTOM_ATTRIBUTES")) {
      read_custom_attributes(object);
    } else if (is("*TM_ANIMATION")) {
      read_object_animation(object);
    } else {
      return false;
    }
    return true;
  });
  if (object) {
    object->finish_loading();
    attach(object, head);
  }
}

SceneTextReaderC::NodeTransformC SceneTextReaderC::read_node_transform()
{
  NodeTransformC tm;
  const auto vector = [&](Vec3C& v) {
    float c[3] = {0.0f, 0.0f, 0.0f};
    sscanf(m_line, "%*s %f %f %f", &c[0], &c[1], &c[2]);
    v = Vec3C(c[0], c[1], c[2]);
  };
  block([&] {
    if (is("*TM_POS"))
      vector(tm.position);
    else if (is("*TM_ROTAXIS"))
      vector(tm.rotation_axis);
    else if (is("*TM_ROTANGLE"))
      sscanf(m_line, "%*s %f", &tm.rotation_angle);
    else if (is("*TM_SCALE"))
      vector(tm.scale);
    else if (is("*TM_SCALEAXIS"))
      vector(tm.scale_axis);
    else if (is("*TM_SCALEAXISANG"))
      sscanf(m_line, "%*s %f", &tm.scale_axis_angle);
    else if (is("*TM_FLIP"))
      sscanf(m_line, "%*s %f", &tm.flip);
    else if (is("*NODE_NAME"))
      tm.names_target = tm.names_target || strstr(quoted_text(), ".Target") != nullptr;
    else
      return false;
    return true;
  });
  return tm;
}

void SceneTextReaderC::apply_node_transform(SceneObjectC* object)
{
  const NodeTransformC tm = read_node_transform();
  const QuaternionC r = axis_angle(tm.rotation_axis, tm.rotation_angle);
  const QuaternionC q = axis_angle(tm.scale_axis, tm.scale_axis_angle);
  object->set_position(tm.position);
  object->set_rotation(r);
  object->set_scale(tm.scale);
  object->set_scale_axis(q);
  object->set_matrix(node_matrix(tm.position, r, tm.scale, q, tm.flip));
}

// --- Meshes ------------------------------------------------------------------------------

namespace {
enum MeshList { LIST_VERTICES, LIST_TEXTURE_VERTICES, LIST_COLOR_VERTICES, LIST_TEXTURE_FACES, LIST_COLOR_FACES };
}

// Reads `count` list lines (their keywords are not looked at), then the list's closing
// line. False when the file ended inside the list.
bool SceneTextReaderC::read_list(int count, const char* format, const char* kinds, int kind, SceneMeshC* mesh)
{
  for (int i = 0; i < count; ++i) {
    if (m_eof)
      return false;
    const char* line = list_line();
    if (m_read_nothing)
      return false; // the file ended before the line
    if (kind == LIST_TEXTURE_FACES || kind == LIST_COLOR_FACES) {
      int f[3] = {0, 0, 0};
      if (fast_scan(line, kinds, {&f[0], &f[1], &f[2]}) == SCAN_UNSURE)
        sscanf(line, format, &f[0], &f[1], &f[2]);
      const uint32_t a = static_cast<uint32_t>(f[0]), b = static_cast<uint32_t>(f[1]), c = static_cast<uint32_t>(f[2]);
      if (kind == LIST_TEXTURE_FACES)
        mesh->add_texture_face(a, b, c);
      else
        mesh->add_color_face(a, b, c);
    } else {
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (fast_scan(line, kinds, {&v[0], &v[1], &v[2]}) == SCAN_UNSURE)
        sscanf(line, format, &v[0], &v[1], &v[2]);
      if (kind == LIST_VERTICES)
        mesh->add_vertex(Vec3C(v[0], v[1], v[2]));
      else if (kind == LIST_TEXTURE_VERTICES)
        mesh->add_texture_vertex(Vec2C(v[0], v[1]));
      else
        mesh->add_color_vertex(RgbaC{v[0], v[1], v[2], 1.0f});
    }
  }
  if (m_eof)
    return false;
  next_line(); // the list's "}"
  return true;
}

void SceneTextReaderC::read_faces(int count, SceneMeshC* mesh)
{
  uint32_t group = 0;
  for (int i = 0; i < count && !m_eof; ++i) {
    const char* line = list_line();
    if (m_read_nothing)
      return;
    int corner[3] = {0, 0, 0};
    // The first "A:", "B:", "C:" and "SG:" of the line, found in one pass over its colons.
    const char* labels[4] = {nullptr, nullptr, nullptr, nullptr};
    int found = 0;
    for_each_colon(line, [&](const char* colon) {
      if (colon == line)
        return true;
      const char before = colon[-1];
      if (before >= 'A' && before <= 'C') {
        if (!labels[before - 'A']) {
          labels[before - 'A'] = colon - 1;
          ++found;
        }
      } else if (before == 'G' && colon - line >= 2 && colon[-2] == 'S' && !labels[3]) {
        labels[3] = colon - 2;
        ++found;
      }
      return found < 4;
    });
    for (int k = 0; k < 3; ++k) {
      if (const char* at = labels[k]) {
        if (!m_fast_scan || scan_token_int_padded(at, &corner[k]) == SCAN_UNSURE)
          sscanf(at, "%*s %d", &corner[k]);
      }
    }
    if (const char* at = labels[3]) {
      int value = 0;
      int n = m_fast_scan ? scan_token_int_padded(at, &value) : SCAN_UNSURE;
      if (n == SCAN_UNSURE)
        n = sscanf(at, "%*s %d", &value);
      if (n == 1)
        group = static_cast<uint32_t>(value);
    }
    mesh->add_face(static_cast<uint32_t>(corner[0]), static_cast<uint32_t>(corner[1]),
                   static_cast<uint32_t>(corner[2]));
    mesh->add_smoothing_group(group);
  }
}

bool SceneTextReaderC::read_mesh(SceneMeshC* mesh)
{
  int vertices = 0, faces = 0, texture_vertices = 0, color_vertices = 0, texture_faces = 0, color_faces = 0;
  bool complete = true;
  block([&] {
    if (is("*MESH_NUMVERTEX")) {
      sscanf(m_line, "%*s %d", &vertices);
    } else if (is("*MESH_NUMFACES")) {
      sscanf(m_line, "%*s %d", &faces);
    } else if (is("*MESH_VERTEX_LIST")) {
      complete = read_list(vertices, "%*s %*d %f %f %f", "sifff", LIST_VERTICES, mesh);
    } else if (is("*MESH_FACE_LIST")) {
      read_faces(faces, mesh);
      complete = !m_eof;
      if (complete)
        next_line();
    } else if (is("*MESH_NUMTVERTEX")) {
      sscanf(m_line, "%*s %d", &texture_vertices);
    } else if (is("*MESH_TVERTLIST")) {
      complete = read_list(texture_vertices, "%*s %*d %f %f", "siff", LIST_TEXTURE_VERTICES, mesh);
    } else if (is("*MESH_NUMCVERTEX")) {
      sscanf(m_line, "%*s %d", &color_vertices);
    } else if (is("*MESH_CVERTLIST")) {
      complete = read_list(color_vertices, "%*s %*d %f %f %f", "sifff", LIST_COLOR_VERTICES, mesh);
    } else if (is("*MESH_NUMTVFACES")) {
      sscanf(m_line, "%*s %d", &texture_faces);
    } else if (is("*MESH_TFACELIST")) {
      complete = read_list(texture_faces, "%*s %*d %d %d %d", "siddd", LIST_TEXTURE_FACES, mesh);
    } else if (is("*MESH_NUMCVFACES")) {
      sscanf(m_line, "%*s %d", &color_faces);
    } else if (is("*MESH_CFACELIST")) {
      complete = read_list(color_faces, "%*s %*d %d %d %d", "siddd", LIST_COLOR_FACES, mesh);
    } else {
      return false;
    }
    return true;
  });
  // A file that ends inside a list leaves the mesh unfinished.
  if (complete)
    finish_mesh(mesh);
  return complete;
}

void SceneTextReaderC::finish_mesh(SceneMeshC* mesh)
{
  // Finishing reads the mesh's vertices and corners and writes only its normals, which
  // nothing looks at before the read ends; the scan only adds meshes meanwhile. Their room
  // is taken here, where memory freed by earlier reads is at hand.
  mesh->reserve_normals();
  m_jobs->post([](void* m) { static_cast<SceneMeshC*>(m)->finish(); }, mesh);
}

void SceneTextReaderC::read_mesh_ref(SceneObjectC* object)
{
  block([&] {
    if (!is("*REF_TARGET"))
      return false;
    SceneItemC* target = find_item(quoted_text());
    if (target && target->get_kind() == SCENE_KIND_OBJECT)
      object->set_mesh_index(static_cast<SceneObjectC*>(target)->get_mesh_index());
    else
      debug_output("\a"); // beep
    return true;
  });
}

void SceneTextReaderC::read_morph(SceneObjectC* object)
{
  MorphTrackC* track = new MorphTrackC();
  int key_count = 0;
  block([&] {
    bool handled = false;
    if (is("*MORPH_NUMKEYS")) {
      sscanf(m_line, "%*s %d", &key_count);
      handled = true;
    }
    if (is("*MORPH_NUMVERTICES")) {
      int unused = 0;
      sscanf(m_line, "%*s %d", &unused);
      return true;
    }
    if (handled)
      return true;
    if (is("*MORPH_CONTROLER")) {
      for (int i = 0; i < key_count && !m_eof; ++i) {
        next_line();
        if (m_read_nothing)
          break;
        MorphKeyC* key = track->add_key();
        // Fields split at blanks and tabs: 1 to 3 ignored, 4 the time, 5 to 11 the seven
        // coefficients, then one weight per target. Line ends separate too: the line feed
        // that starts a line of a CR-LF file is no field of its own.
        int field = 0;
        char* save = nullptr;
        for (char* f = strtok_r(m_line, " \t\r\n", &save); f; f = strtok_r(nullptr, " \t\r\n", &save)) {
          ++field;
          if (field == 4)
            key->time = static_cast<int32_t>(strtol(f, nullptr, 10));
          else if (field >= 5 && field <= 11)
            key->m[field - 5] = strtof(f, nullptr);
          else if (field > 11)
            key->weights.push_back(strtof(f, nullptr));
        }
      }
      if (!m_eof)
        next_line();
      return true;
    }
    if (is("*MORPH_VERTEX_LIST")) {
      SceneMeshC* mesh = nullptr;
      const int32_t index = object->get_mesh_index();
      if (index > 0 && static_cast<size_t>(index) < m_scene.meshes.size())
        mesh = m_scene.meshes[static_cast<size_t>(index)];
      const int count = mesh ? mesh->get_vertex_count() : 0;
      MorphTargetC target;
      for (int i = 0; i < count && !m_eof; ++i) {
        const char* line = list_line();
        if (m_read_nothing)
          break;
        float v[3] = {0.0f, 0.0f, 0.0f};
        if (fast_scan(line, "sifff", {&v[0], &v[1], &v[2]}) == SCAN_UNSURE)
          sscanf(line, "%*s %*d %f %f %f", &v[0], &v[1], &v[2]);
        target.push_back(Vec3C(v[0], v[1], v[2]));
      }
      object->get_morph_targets().push_back(std::move(target));
      if (!m_eof)
        next_line();
      return true;
    }
    return false;
  });
  track->sort_keys();
  object->set_morph_track(track);
}

// --- Cameras and lights ------------------------------------------------------------------

void SceneTextReaderC::read_camera(SceneItemC* head)
{
  SceneCameraC* camera = new SceneCameraC();
  block([&] {
    if (is("*NODE_NAME")) {
      camera->set_name(quoted_text());
    } else if (is("*NODE_PARENT")) {
      camera->set_parent_name(quoted_text());
    } else if (is("*NODE_TM")) {
      const NodeTransformC tm = read_node_transform();
      const Affine3C matrix = node_matrix(tm.position, axis_angle(tm.rotation_axis, tm.rotation_angle), tm.scale,
                                          axis_angle(tm.scale_axis, tm.scale_axis_angle), tm.flip);
      if (tm.names_target) {
        camera->set_target(tm.position);
        camera->set_target_matrix(matrix);
      } else {
        camera->set_position(tm.position);
        camera->set_matrix(matrix);
      }
    } else if (is("*CAMERA_SETTINGS")) {
      block([&] {
        float value = 0.0f;
        if (is("*CAMERA_NEAR")) {
          if (sscanf(m_line, "%*s %f", &value) == 1)
            camera->set_near(value);
        } else if (is("*CAMERA_FAR")) {
          if (sscanf(m_line, "%*s %f", &value) == 1)
            camera->set_far(value);
        } else if (is("*CAMERA_FOV")) {
          if (sscanf(m_line, "%*s %f", &value) == 1)
            camera->set_fov(value);
        } else {
          return false;
        }
        return true;
      });
    } else if (is("*CUSTOM_ATTRIBUTES")) {
      read_custom_attributes(camera);
    } else if (is("*TM_ANIMATION")) {
      read_camera_animation(camera);
    } else {
      return false;
    }
    return true;
  });
  camera->finish_loading();
  m_scene.cameras.push_back(camera);
  CameraNodeC* node = new CameraNodeC(camera->get_name(), camera->get_parent_name(), camera->get_matrix(),
                                      static_cast<int32_t>(m_scene.cameras.size() - 1));
  attach(node, head);
}

void SceneTextReaderC::read_camera_animation(SceneCameraC* camera)
{
  bool target = false;
  block([&] {
    if (is("*NODE_NAME")) {
      target = target || strstr(quoted_text(), ".Target") != nullptr;
    } else if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      // Prepared on the job thread; replacing a track deletes it, so that waits for the
      // thread.
      Vector3TrackC* track = read_vector3_track(KEYS_POSITION, false);
      if (target ? camera->get_target_track() : camera->get_position_track())
        wait_for_tracks();
      if (target)
        camera->set_target_track(track);
      else
        camera->set_position_track(track);
      prepare_later(track);
    } else if (is("*CONTROL_FLOAT_TCB") || is("*CONTROL_FLOAT_LINEAR") || is("*CONTROL_FLOAT_SAMPLE")) {
      camera->set_roll_track(read_float_track());
    } else {
      return false;
    }
    return true;
  });
}

void SceneTextReaderC::read_light()
{
  SceneLightC* light = new SceneLightC();
  block([&] {
    if (is("*NODE_NAME")) {
      light->set_name(quoted_text());
    } else if (is("*NODE_TM")) {
      Vec3C position;
      bool target = false;
      block([&] {
        if (is("*TM_POS")) {
          float c[3] = {0.0f, 0.0f, 0.0f};
          sscanf(m_line, "%*s %f %f %f", &c[0], &c[1], &c[2]);
          position = Vec3C(c[0], c[1], c[2]);
        } else if (is("*NODE_NAME")) {
          target = target || strstr(quoted_text(), ".Target") != nullptr;
        } else {
          return false;
        }
        return true;
      });
      if (!target)
        light->position = position;
    } else if (is("*LIGHT_SETTINGS")) {
      LightGizmoC* gizmo = new LightGizmoC();
      block([&] {
        if (is("*LIGHT_COLOR")) {
          float c[3] = {0.0f, 0.0f, 0.0f};
          sscanf(m_line, "%*s %f %f %f", &c[0], &c[1], &c[2]);
          static_cast<ColorParameterC*>(gizmo->get_parameter(LightGizmoC::DIFFUSE))
              ->set_val(0, RgbaC{c[0], c[1], c[2], 1.0f});
        } else if (is("*LIGHT_INTENS")) {
          float value = 0.0f;
          sscanf(m_line, "%*s %f", &value);
          static_cast<FloatParameterC*>(gizmo->get_parameter(LightGizmoC::INTENSITY))->set_val(0, value);
        } else if (is("*CUSTOM_ATTRIBUTES")) {
          read_custom_attributes(light);
        } else {
          return false;
        }
        return true;
      });
      light->finish_loading();
      light->set_light_gizmo(gizmo);
      light->name_gizmo();
      // An animation read before the settings may still be on the job thread.
      if (light->get_position_track())
        wait_for_tracks();
      light->evaluate(0, 0);
    } else if (is("*TM_ANIMATION")) {
      read_light_animation(light);
    } else {
      return false;
    }
    return true;
  });
  m_scene.lights.push_back(light);
}

void SceneTextReaderC::read_light_animation(SceneLightC* light)
{
  bool target = false;
  block([&] {
    if (is("*NODE_NAME")) {
      target = target || strstr(quoted_text(), ".Target") != nullptr;
      return true;
    }
    if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      if (target) {
        skip_block();
      } else {
        // As a camera's tracks.
        Vector3TrackC* track = read_vector3_track(KEYS_POSITION, false);
        if (light->get_position_track())
          wait_for_tracks();
        light->set_position_track(track);
        prepare_later(track);
      }
      return true;
    }
    return false;
  });
}

template <class T>
void SceneTextReaderC::prepare_later(T* track)
{
  m_jobs->post(
      [](void* t) {
        T* prepared = static_cast<T*>(t);
        prepared->sort_keys();
        prepared->prepare(true);
      },
      track);
}

void SceneTextReaderC::wait_for_tracks()
{
  m_jobs->wait_for_jobs();
}

void SceneTextReaderC::read_object_animation(SceneObjectC* object)
{
  // A node's tracks (the long ones of a file) are prepared on the job thread. A track
  // that replaces one the node already has waits until that one is done: replacing
  // deletes it.
  block([&] {
    if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      Vector3TrackC* track = read_vector3_track(KEYS_POSITION, false);
      if (object->get_position_track())
        wait_for_tracks();
      object->set_position_track(track);
      prepare_later(track);
    } else if (is("*CONTROL_ROT_TCB") || is("*CONTROL_ROT_LINEAR") || is("*CONTROL_ROT_TRACK")) {
      RotationTrackC* track = read_rotation_track(false);
      if (object->get_rotation_track())
        wait_for_tracks();
      object->set_rotation_track(track);
    } else if (is("*CONTROL_SCALE_TCB") || is("*CONTROL_SCALE_LINEAR") || is("*CONTROL_SCALE_TRACK")) {
      Vector3TrackC* scale = nullptr;
      RotationTrackC* scale_axis = nullptr;
      read_scale_track(scale, scale_axis, false);
      if (object->get_scale_track() || object->get_scale_axis_track())
        wait_for_tracks();
      object->set_scale_track(scale);
      object->set_scale_axis_track(scale_axis);
      prepare_later(scale);
      prepare_later(scale_axis);
    } else {
      return false;
    }
    return true;
  });
}

// --- Tracks ------------------------------------------------------------------------------

namespace {

void set_tcb(TrackKeyC& key, const float* f)
{
  key.tension = f[0];
  key.continuity = f[1];
  key.bias = f[2];
  key.ease_in = f[3];
  key.ease_out = f[4];
}

// A key line of a rotation track: `line` its whole text, `fields` where its keyword ends,
// both with COPY_BLOCK bytes of room past their ends.
void add_rotation_key(RotationTrackC* track, bool fast, const char* line, const char* fields)
{
  int time = 0;
  float f[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int n = scan_padded(fast, fields, "dfffffffff", {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]});
  if (n == SCAN_UNSURE)
    n = sscanf(line, "%*s %d %f %f %f %f %f %f %f %f %f", &time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
               &f[7], &f[8]);
  RotationKeyC* key = track->add_key();
  key->time = time;
  key->axis = Vec3C(f[0], f[1], f[2]);
  key->angle = f[3];
  set_tcb(*key, f + 4);
  if (n < 10)
    track->set_interpolation(TRACK_LINEAR);
}

// The key lines of a rotation track, copied for the job thread, which reads their keys,
// then sorts and prepares the track (quaternion work) while the scan goes on.
struct RotationKeysJob {
  struct Line {
    size_t text;
    size_t fields;
  };
  RotationTrackC* track = nullptr;
  bool fast = false;
  std::vector<char> text;
  std::vector<Line> lines;

  void keep(const char* line, const char* fields)
  {
    const size_t at = text.size();
    text.insert(text.end(), line, line + strlen(line) + 1);
    lines.push_back(Line{at, at + static_cast<size_t>(fields - line)});
  }

  static void run(void* argument)
  {
    RotationKeysJob* job = static_cast<RotationKeysJob*>(argument);
    // Room past the last line for the 16-byte scans.
    job->text.resize(job->text.size() + SceneTextReaderC::COPY_BLOCK, '\0');
    const char* text = job->text.data();
    for (const Line& line : job->lines)
      add_rotation_key(job->track, job->fast, text + line.text, text + line.fields);
    job->track->sort_keys();
    job->track->prepare(true);
    delete job;
  }
};

} // namespace

// Keys with fewer numbers than their full form (linear keys, samples), short "KEY" lines
// and colour keys make the whole track linear.
Vector3TrackC* SceneTextReaderC::read_vector3_track(Vector3Keys keys, bool prepare)
{
  Vector3TrackC* track = new Vector3TrackC();
  const char* const full_keys[2][3] = {{"*CONTROL_TCB_POS_KEY", "*CONTROL_POS_KEY", "*CONTROL_POS_SAMPLE"},
                                       {"*CONTROL_TCB_POINT3_KEY", "*CONTROL_POINT3_KEY", "*CONTROL_POINT3_SAMPLE"}};
  const char* const* full_key = full_keys[keys == KEYS_POSITION ? 0 : 1];
  // A key line: `line` its whole text, `fields` where its keyword ends.
  const auto add = [&](const char* line, const char* fields, bool full) {
    int time = 0;
    float f[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int n = fast_scan(fields, "dffffffff", {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]});
    if (n == SCAN_UNSURE)
      n = sscanf(line, "%*s %d %f %f %f %f %f %f %f %f", &time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
                 &f[7]);
    Vector3KeyC* key = track->add_key();
    key->time = time;
    key->value = Vec3C(f[0], f[1], f[2]);
    if (full) {
      set_tcb(*key, f + 3);
      if (n < 9)
        track->set_interpolation(TRACK_LINEAR);
    } else {
      // The short forms carry no TCB values: the key keeps zeros.
      track->set_interpolation(TRACK_LINEAR);
    }
  };
  const auto kind = [&](const char* token, size_t length, bool& full) {
    full = token_is(token, length, full_key[0]) || token_is(token, length, full_key[1]) ||
           token_is(token, length, full_key[2]);
    const bool short_form =
        keys == KEYS_POINT3 && (token_is(token, length, "KEY") || token_is(token, length, "*CONTROL_COLOR_KEY"));
    return full || short_form;
  };
  block_in_place(
      [&](const char* line, const char* token, size_t length) {
        bool full = false;
        if (!kind(token, length, full))
          return false;
        add(line, token + length, full);
        return true;
      },
      [&] {
        bool full = false;
        if (!kind(m_token, strlen(m_token), full))
          return false;
        add(m_line, m_line + m_token_end, full);
        return true;
      });
  if (prepare) {
    track->sort_keys();
    track->prepare(true);
  }
  return track;
}

FloatTrackC* SceneTextReaderC::read_float_track()
{
  FloatTrackC* track = new FloatTrackC();
  block([&] {
    const bool full = is("*CONTROL_TCB_FLOAT_KEY") || is("*CONTROL_FLOAT_KEY");
    const bool short_form = is("KEY");
    if (!full && !short_form)
      return false;
    int time = 0;
    float f[6] = {0, 0, 0, 0, 0, 0};
    int n = fast_scan(m_line, "sdffffff", {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]});
    if (n == SCAN_UNSURE)
      n = sscanf(m_line, "%*s %d %f %f %f %f %f %f", &time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    FloatKeyC* key = track->add_key();
    key->time = time;
    key->value = f[0];
    if (full) {
      set_tcb(*key, f + 1);
      if (n < 7)
        track->set_interpolation(TRACK_LINEAR);
    } else {
      track->set_interpolation(TRACK_LINEAR);
    }
    return true;
  });
  track->sort_keys();
  track->prepare(true);
  return track;
}

RotationTrackC* SceneTextReaderC::read_rotation_track(bool prepare)
{
  RotationTrackC* track = new RotationTrackC();
  const auto is_key = [&](const char* token, size_t length) {
    return token_is(token, length, "*CONTROL_TCB_ROT_KEY") || token_is(token, length, "*CONTROL_ROT_KEY") ||
           token_is(token, length, "*CONTROL_ROT_SAMPLE");
  };
  // Without `prepare` the keys are read on the job thread too.
  RotationKeysJob* later = prepare ? nullptr : new RotationKeysJob();
  const auto add = [&](const char* line, const char* fields) {
    if (later)
      later->keep(line, fields);
    else
      add_rotation_key(track, m_fast_scan, line, fields);
  };
  block_in_place(
      [&](const char* line, const char* token, size_t length) {
        if (!is_key(token, length))
          return false;
        add(line, token + length);
        return true;
      },
      [&] {
        if (!is_key(m_token, strlen(m_token)))
          return false;
        add(m_line, m_line + m_token_end);
        return true;
      });
  if (later) {
    later->track = track;
    later->fast = m_fast_scan;
    m_jobs->post(RotationKeysJob::run, later);
  } else {
    track->sort_keys();
    track->prepare(true);
  }
  return track;
}

void SceneTextReaderC::read_scale_track(Vector3TrackC*& scale, RotationTrackC*& scale_axis, bool prepare)
{
  scale = new Vector3TrackC();
  scale_axis = new RotationTrackC();
  block([&] {
    if (!is("*CONTROL_TCB_SCALE_KEY") && !is("*CONTROL_SCALE_KEY") && !is("*CONTROL_SCALE_SAMPLE"))
      return false;
    int time = 0;
    float f[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int n = fast_scan(m_line, "sdffffffffffff",
                      {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]});
    if (n == SCAN_UNSURE)
      n = sscanf(m_line, "%*s %d %f %f %f %f %f %f %f %f %f %f %f %f", &time, &f[0], &f[1], &f[2], &f[3], &f[4],
                 &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]);
    Vector3KeyC* s = scale->add_key();
    s->time = time;
    s->value = Vec3C(f[0], f[1], f[2]);
    set_tcb(*s, f + 7);
    RotationKeyC* r = scale_axis->add_key();
    r->time = time;
    r->axis = Vec3C(f[3], f[4], f[5]);
    r->angle = f[6];
    set_tcb(*r, f + 7);
    if (n < 13) {
      scale->set_interpolation(TRACK_LINEAR);
      scale_axis->set_interpolation(TRACK_LINEAR);
    }
    return true;
  });
  if (prepare) {
    scale->sort_keys();
    scale->prepare(true);
    scale_axis->sort_keys();
    scale_axis->prepare(true);
  }
}

// --- Custom attributes -------------------------------------------------------------------

void SceneTextReaderC::warn_about_time_base()
{
  if (scene_player_initialized())
    return;
  // Command-line imports never stop for a box: the text goes to standard error.
  if (m_context && m_context->can_show_message_boxes()) {
    show_message_box(CA_WARNING_TITLE, CA_WARNING_TEXT, MESSAGE_BOX_WARNING);
  } else {
    std::string text = std::string(CA_WARNING_TITLE) + ": " + CA_WARNING_TEXT + "\n";
    debug_output(text.c_str());
  }
}

void SceneTextReaderC::read_custom_attributes(SceneItemC* item)
{
  warn_about_time_base();
  block([&] {
    if (!is("*CA_NAME"))
      return false;
    read_attribute(item, quoted_text());
    return true;
  });
}

// frame = (key time - ticks per frame x first frame) / ticks per frame, in integers; then
// the frame in document ticks at the scene's frame speed.
int SceneTextReaderC::document_time(int scene_ticks) const
{
  const int64_t per_frame = m_scene.ticks_per_frame > 0 ? m_scene.ticks_per_frame : 160;
  const int64_t speed = m_scene.frame_speed > 0 ? m_scene.frame_speed : 30;
  const int64_t frame = (static_cast<int64_t>(scene_ticks) - per_frame * m_scene.first_frame) / per_frame;
  return truncate_to_int(
      scene_time_base()->convert_to_ticks(static_cast<double>(frame), static_cast<double>(speed)));
}

void SceneTextReaderC::read_attribute(SceneItemC* item, const std::string& attribute_name)
{
  int type = CA_FLOAT;
  float value = 0.0f;
  RgbaC color{0.0f, 0.0f, 0.0f, 1.0f};
  ImportHandleC* texture = nullptr;
  std::vector<std::string> value_names;
  AnimControllerC* controller = nullptr;

  do {
    next_line();
    // The first six tests are independent of each other.
    if (is("*CA_TYPE")) {
      static const char* const types[] = {"TYPE_FLOAT", "TYPE_INT",   "TYPE_BOOL",
                                          "TYPE_COLOR", "TYPE_INODE", "TYPE_TEXMAP"};
      const char* text = quoted_text();
      for (int i = 0; i < 6; ++i) {
        if (strcasecmp(text, types[i]) == 0)
          type = i;
      }
    }
    if (is("*NODE_NAME"))
      quoted_text(); // the node an attribute of type TYPE_INODE names; not used
    if (is("*MAP_DIFFUSE")) {
      const std::string path = read_map_block();
      if (!path.empty()) {
        std::string request = path;
        if (request.find("!atx.") != std::string::npos)
          request = request.substr(0, request.find('!')) + ".atx";
        texture = file_handle(request, "NO file HANDLE!!!\n");
      }
      next_line();
    }
    if (is("*CA_VALUE"))
      sscanf(m_line, "%*s %f", &value);
    if (is("*CA_COLOR_VALUE")) {
      float c[3] = {color.r, color.g, color.b};
      sscanf(m_line, "%*s %f %f %f", &c[0], &c[1], &c[2]);
      color = RgbaC{c[0], c[1], c[2], 1.0f};
    }
    if (is("*CA_VALUE_NAMES")) {
      // The quoted text of each comma-separated piece inside the parentheses.
      std::string list = parenthesised_text();
      size_t start = 0;
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
          comma = list.size();
        const std::string piece = list.substr(start, comma - start);
        const size_t open = piece.find('"');
        const size_t close = open == std::string::npos ? open : piece.find('"', open + 1);
        value_names.push_back(close == std::string::npos ? std::string() : piece.substr(open + 1, close - open - 1));
        start = comma + 1;
      }
    }
    // The rest are alternatives.
    if (is("*CONTROL_COLOR_LINEAR")) {
      Vector3TrackC* track = read_vector3_track(KEYS_POINT3);
      release_object(controller);
      controller = new AnimControllerC(CTRL_KIND_COLOR);
      for (int i = 0; i < track->get_key_count(); ++i) {
        const Vector3KeyC* k = track->get_key(i);
        AnimKeyC* key = controller->add_key(document_time(k->time));
        key->set_flags(KEY_FLAG_LINEAR);
        const float rgba[4] = {k->value.x, k->value.y, k->value.z, 1.0f};
        static_cast<AnimTcbKeyC*>(key)->set_value(rgba);
      }
      delete track;
      controller->sort_keys();
      controller->prepare();
    } else if (is("*CONTROL_FLOAT_TCB") || is("*CONTROL_FLOAT_LINEAR") || is("*CONTROL_FLOAT_SAMPLE")) {
      const bool linear_block = is("*CONTROL_FLOAT_LINEAR");
      FloatTrackC* track = read_float_track();
      int flags = KEY_FLAG_SMOOTH;
      if (type == CA_BOOL)
        flags = KEY_FLAG_HOLD;
      else if ((type == CA_INT && !value_names.empty()) || linear_block)
        flags = KEY_FLAG_LINEAR;
      release_object(controller);
      controller = new AnimControllerC(CTRL_KIND_FLOAT);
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
      delete track;
      controller->sort_keys();
      controller->prepare();
    } else if (opens_block()) {
      skip_block();
    } else if (is("}")) {
      break;
    }
  } while (!m_eof);

  // The attribute is complete (or the file ended): its parameter, named with at most 99
  // characters.
  const std::string name = attribute_name.substr(0, 99);
  ParameterC* parameter = nullptr;
  int controller_kind = CTRL_KIND_FLOAT;
  switch (type) {
  case CA_FLOAT:
    parameter = new FloatParameterC(nullptr, name.c_str(), value, 0, 1, true, 0.0f, 0.0f, 0.01f);
    break;
  case CA_INT:
    if (!value_names.empty()) {
      IntParameterC* p = new IntParameterC(nullptr, name.c_str(), truncate_to_int(value), 0, 2, true, 1,
                                           static_cast<int>(value_names.size()), 1);
      for (size_t i = 0; i < value_names.size(); ++i)
        p->add_label(static_cast<int>(i + 1), value_names[i]);
      parameter = p;
    } else {
      parameter = new IntParameterC(nullptr, name.c_str(), truncate_to_int(value), 0, 1, true, 0, 0, 1);
    }
    break;
  case CA_BOOL: {
    IntParameterC* p = new IntParameterC(nullptr, name.c_str(), truncate_to_int(value), 0, 2, true, 0, 1, 1);
    p->add_label(0, "false");
    p->add_label(1, "true");
    parameter = p;
    break;
  }
  case CA_COLOR:
    parameter = new ColorParameterC(nullptr, name.c_str(), color, 0, 16, true);
    controller_kind = CTRL_KIND_COLOR;
    break;
  case CA_TEXMAP: {
    FileParameterC* p = new FileParameterC(nullptr, name.c_str(), SC_IMAGE, CID_NONE, 0, 8, true);
    if (texture)
      p->set_file(0, texture);
    parameter = p;
    controller_kind = CTRL_KIND_NONE; // file parameters take no value track
    break;
  }
  default: // TYPE_INODE: nothing is created
    break;
  }
  if (!parameter) {
    release_object(controller);
    return;
  }
  // A track of the wrong value kind for the attribute's type is dropped.
  if (controller && controller->get_kind() == controller_kind) {
    // The parameter's own (empty) controller gives way to the one read.
    AnimControllerC* own = parameter->get_controller();
    parameter->set_controller(controller);
    release_object(own);
    parameter->add_flags(PARAM_ANIMATED);
  } else {
    release_object(controller);
  }
  item->add_custom_attribute(parameter);
}

// --- Scene graph -------------------------------------------------------------------------

void SceneTextReaderC::attach(SceneItemC* node, SceneItemC* head)
{
  const char* parent_name = node->get_parent_name();
  SceneItemC* parent = nullptr;
  if (*parent_name) {
    if (head && head != node && strcmp(head->get_name(), parent_name) == 0)
      parent = head;
    else
      parent = find_item(parent_name);
  }
  if (parent == node)
    parent = nullptr;
  if (parent) {
    const auto level = m_levels.find(parent);
    const int depth = level != m_levels.end() ? level->second + 1 : 1;
    if (depth <= MAX_GRAPH_DEPTH) {
      parent->add_child(node);
      m_levels[node] = depth;
      return;
    }
  }
  m_scene.roots.push_back(node);
  m_levels[node] = 0;
}

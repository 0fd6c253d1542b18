#include "reader/SceneMeshReaderC.h"

#include "model/MorphTrackC.h"
#include "model/SceneDataC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "reader/SceneJobThreadC.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

const char SMOOTHING_KEYWORD[] = "*MESH_SMOOTHING";
const size_t SMOOTHING_KEYWORD_LENGTH = sizeof SMOOTHING_KEYWORD - 1;

// The first "*MESH_SMOOTHING" of a line, or null; looked for at its asterisks, of which a
// face line has few.
const char* find_smoothing_field(const char* line)
{
  for (const char* p = strchr(line, '*'); p; p = strchr(p + 1, '*')) {
    if (strncmp(p, SMOOTHING_KEYWORD, SMOOTHING_KEYWORD_LENGTH) == 0)
      return p;
  }
  return nullptr;
}

} // namespace

bool SceneMeshReaderC::read_mesh(SceneMeshC* mesh)
{
  int vertices = 0, faces = 0, texture_vertices = 0, color_vertices = 0, texture_faces = 0, color_faces = 0;
  bool complete = true;
  block([&] {
    if (is("*MESH_NUMVERTEX")) {
      scan_line("sd", {&vertices});
    } else if (is("*MESH_NUMFACES")) {
      scan_line("sd", {&faces});
    } else if (is("*MESH_VERTEX_LIST")) {
      complete = read_list(vertices, "sifff", LIST_VERTICES, mesh);
    } else if (is("*MESH_FACE_LIST")) {
      read_faces(faces, mesh);
      complete = !m_lines.at_end();
      if (complete)
        m_lines.next_line();
    } else if (is("*MESH_NUMTVERTEX")) {
      scan_line("sd", {&texture_vertices});
    } else if (is("*MESH_TVERTLIST")) {
      complete = read_list(texture_vertices, "siff", LIST_TEXTURE_VERTICES, mesh);
    } else if (is("*MESH_NUMCVERTEX")) {
      scan_line("sd", {&color_vertices});
    } else if (is("*MESH_CVERTLIST")) {
      complete = read_list(color_vertices, "sifff", LIST_COLOR_VERTICES, mesh);
    } else if (is("*MESH_NUMTVFACES")) {
      scan_line("sd", {&texture_faces});
    } else if (is("*MESH_TFACELIST")) {
      complete = read_list(texture_faces, "siddd", LIST_TEXTURE_FACES, mesh);
    } else if (is("*MESH_NUMCVFACES")) {
      scan_line("sd", {&color_faces});
    } else if (is("*MESH_CFACELIST")) {
      complete = read_list(color_faces, "siddd", LIST_COLOR_FACES, mesh);
    } else {
      return false;
    }
    return true;
  });
  // A file that ends inside a list leaves the mesh unfinished.
  if (complete)
    finish(mesh);
  return complete;
}

void SceneMeshReaderC::finish(SceneMeshC* mesh)
{
  // Finishing reads the mesh's vertices and corners and writes only its normals, which
  // nothing looks at before the read ends; the scan only adds meshes meanwhile. Their room
  // is taken here, where memory freed by earlier reads is at hand.
  mesh->reserve_normals();
  m_state.jobs->post([](void* m) { static_cast<SceneMeshC*>(m)->finish(); }, mesh);
}

bool SceneMeshReaderC::read_list(int count, const char* kinds, MeshList list, SceneMeshC* mesh)
{
  for (int i = 0; i < count; ++i) {
    if (m_lines.at_end())
      return false;
    const char* line = m_lines.list_line();
    if (m_lines.read_nothing())
      return false; // the file ended before the line
    if (list == LIST_TEXTURE_FACES || list == LIST_COLOR_FACES) {
      int f[3] = {0, 0, 0};
      scan_list_line(line, kinds, {&f[0], &f[1], &f[2]});
      const uint32_t a = static_cast<uint32_t>(f[0]), b = static_cast<uint32_t>(f[1]), c = static_cast<uint32_t>(f[2]);
      if (list == LIST_TEXTURE_FACES)
        mesh->add_texture_face(a, b, c);
      else
        mesh->add_color_face(a, b, c);
    } else {
      float v[3] = {0.0f, 0.0f, 0.0f};
      scan_list_line(line, kinds, {&v[0], &v[1], &v[2]});
      if (list == LIST_VERTICES)
        mesh->add_vertex(Vec3C(v[0], v[1], v[2]));
      else if (list == LIST_TEXTURE_VERTICES)
        mesh->add_texture_vertex(Vec2C(v[0], v[1]));
      else
        mesh->add_color_vertex(RgbaC{v[0], v[1], v[2], 1.0f});
    }
  }
  if (m_lines.at_end())
    return false;
  m_lines.next_line(); // the list's "}"
  return true;
}

void SceneMeshReaderC::read_faces(int count, SceneMeshC* mesh)
{
  uint32_t group = 0;
  for (int i = 0; i < count && !m_lines.at_end(); ++i) {
    const char* line = m_lines.list_line();
    if (m_lines.read_nothing())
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
      if (const char* at = labels[k])
        scan_text(at, nullptr, "sd", {&corner[k]});
    }
    if (const char* at = labels[3]) {
      int value = 0;
      if (scan_text(at, nullptr, "sd", {&value}) == 1)
        group = static_cast<uint32_t>(value);
    } else if (const char* field = find_smoothing_field(line)) {
      group = smoothing_mask(field + SMOOTHING_KEYWORD_LENGTH);
    }
    mesh->add_face(static_cast<uint32_t>(corner[0]), static_cast<uint32_t>(corner[1]),
                   static_cast<uint32_t>(corner[2]));
    mesh->add_smoothing_group(group);
  }
}

uint32_t SceneMeshReaderC::smoothing_mask(const char* text)
{
  // Group numbers separated by commas ("1,3"); an empty field (no group) is flat.
  const char* p = text;
  while (scan_class(*p) == SCAN_SPACE)
    ++p;
  uint32_t mask = 0;
  while (scan_class(*p) == SCAN_DIGIT) {
    long number = 0;
    for (; scan_class(*p) == SCAN_DIGIT; ++p) {
      if (number <= 32)
        number = number * 10 + (*p - '0');
    }
    if (number >= 1 && number <= 32)
      mask |= 1u << (number - 1);
    if (*p != ',')
      break;
    ++p;
  }
  return mask;
}

void SceneMeshReaderC::read_morph(SceneObjectC* object)
{
  std::unique_ptr<MorphTrackC> track = std::make_unique<MorphTrackC>();
  int key_count = 0;
  block([&] {
    bool handled = false;
    if (is("*MORPH_NUMKEYS")) {
      scan_line("sd", {&key_count});
      handled = true;
    }
    if (is("*MORPH_NUMVERTICES")) {
      int unused = 0;
      scan_line("sd", {&unused});
      return true;
    }
    if (handled)
      return true;
    if (is("*MORPH_CONTROLER")) {
      read_morph_keys(key_count, track.get());
      return true;
    }
    if (is("*MORPH_VERTEX_LIST")) {
      read_morph_targets(object);
      return true;
    }
    return false;
  });
  track->sort_keys();
  object->set_morph_track(std::move(track));
}

void SceneMeshReaderC::read_morph_keys(int count, MorphTrackC* track)
{
  for (int i = 0; i < count && !m_lines.at_end(); ++i) {
    m_lines.next_line();
    if (m_lines.read_nothing())
      break;
    MorphKeyC* key = track->add_key();
    // Fields split at blanks and tabs: 1 to 3 ignored, 4 the time, 5 to 11 the seven
    // coefficients, then one weight per target. Line ends separate too: the line feed
    // that starts a line of a CR-LF file is no field of its own.
    char text[SceneLineSourceC::LINE_LENGTH + 1];
    strcpy(text, m_lines.line());
    int field = 0;
    char* save = nullptr;
    for (char* f = strtok_r(text, " \t\r\n", &save); f; f = strtok_r(nullptr, " \t\r\n", &save)) {
      ++field;
      if (field == 4)
        key->time = static_cast<int32_t>(strtol(f, nullptr, 10));
      else if (field >= 5 && field <= 11)
        key->m[field - 5] = strtof(f, nullptr);
      else if (field > 11)
        key->weights.push_back(strtof(f, nullptr));
    }
  }
  if (!m_lines.at_end())
    m_lines.next_line();
}

void SceneMeshReaderC::read_morph_targets(SceneObjectC* object)
{
  SceneMeshC* mesh = nullptr;
  const int32_t index = object->get_mesh_index();
  if (index > 0 && static_cast<size_t>(index) < m_state.scene.meshes.size())
    mesh = m_state.scene.meshes[static_cast<size_t>(index)];
  const int count = mesh ? mesh->get_vertex_count() : 0;
  MorphTargetC target;
  for (int i = 0; i < count && !m_lines.at_end(); ++i) {
    const char* line = m_lines.list_line();
    if (m_lines.read_nothing())
      break;
    float v[3] = {0.0f, 0.0f, 0.0f};
    scan_list_line(line, "sifff", {&v[0], &v[1], &v[2]});
    target.push_back(Vec3C(v[0], v[1], v[2]));
  }
  object->get_morph_targets().push_back(std::move(target));
  if (!m_lines.at_end())
    m_lines.next_line();
}

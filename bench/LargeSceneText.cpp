/*
 * Writes a large scene text file for the read benchmarks. SceneWriter holds the open FILE and
 * prints every line through line(), which adds one tab per depth level. Its other methods build
 * whole blocks from those lines: transforms, animation tracks, materials, meshes, and geometry,
 * camera and light objects. write_large_scene_text writes a fixed header, the materials, cameras
 * and lights, then appends geometry objects until ftell reaches the asked minimum, so the file
 * usually ends up larger by part of one object.
 */
#include "LargeSceneText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Each mesh has GRID*GRID = 1600 vertices and 2*(GRID-1)*(GRID-1) = 3042 triangles.
const int GRID = 40;            // vertices per mesh side
const int TRACK_SAMPLES = 1200; // samples of every long track
// Sample i of a track sits at tick i*160, so sample 3 is at tick 480.
const int TICKS_PER_FRAME = 160;
const int MATERIALS = 24;
const int CAMERAS = 4;
const int LIGHTS = 6;

// The writer never closes m_file; write_large_scene_text opens it, checks it for errors and closes
// it.
class SceneWriter {
public:
  explicit SceneWriter(FILE* file) : m_file(file) {}

  // One line at the indentation, ended by a line feed.
  void line(int depth, const char* format, ...) __attribute__((format(printf, 3, 4)))
  {
    // Tabs, not spaces, give the depth, matching the layout the readers are measured on.
    for (int i = 0; i < depth; ++i)
      fputc('\t', m_file);
    // The variable arguments are forwarded to vfprintf, so format and arguments follow printf
    // rules, and the format attribute lets the compiler check them.
    va_list args;
    va_start(args, format);
    vfprintf(m_file, format, args);
    va_end(args);
    fputc('\n', m_file);
  }

  // Writes a rotation about z by `angle` in radians, followed by the translation (x, y, z); an
  // angle of 0 gives identity rows.
  void node_tm(int depth, const char* name, float x, float y, float z, float angle)
  {
    line(depth, "*NODE_TM {");
    line(depth + 1, "*NODE_NAME \"%s\"", name);
    line(depth + 1, "*INHERIT_POS 0 0 0");
    line(depth + 1, "*INHERIT_ROT 0 0 0");
    line(depth + 1, "*INHERIT_SCL 0 0 0");
    // Rows 0 and 1 hold cos/sin and -sin/cos, which agrees with TM_ROTAXIS 0 0 1 and TM_ROTANGLE
    // below.
    line(depth + 1, "*TM_ROW0 %.4f\t%.4f\t%.4f", std::cos(angle), std::sin(angle), 0.0);
    line(depth + 1, "*TM_ROW1 %.4f\t%.4f\t%.4f", -std::sin(angle), std::cos(angle), 0.0);
    line(depth + 1, "*TM_ROW2 0.0000\t0.0000\t1.0000");
    line(depth + 1, "*TM_ROW3 %.4f\t%.4f\t%.4f", x, y, z);
    line(depth + 1, "*TM_POS %.4f\t%.4f\t%.4f", x, y, z);
    line(depth + 1, "*TM_ROTAXIS 0.0000\t0.0000\t1.0000");
    line(depth + 1, "*TM_ROTANGLE %.4f", angle);
    line(depth + 1, "*TM_SCALE 1.0000\t1.0000\t1.0000");
    line(depth + 1, "*TM_SCALEAXIS 0.0000\t0.0000\t0.0000");
    line(depth + 1, "*TM_SCALEAXISANG 0.0000");
    line(depth, "}");
  }

  void position_track(int depth, int seed)
  {
    line(depth, "*CONTROL_POS_TRACK {");
    for (int i = 0; i < TRACK_SAMPLES; ++i) {
      // The seed shifts the phase so objects move differently. z rises 0.25 per sample from -100:
      // sample 400 is at z 0, sample 1199 at 199.75.
      const double a = 0.01 * i + seed;
      line(depth + 1, "*CONTROL_POS_SAMPLE %d\t%.4f\t%.4f\t%.4f", i * TICKS_PER_FRAME, 40.0 * std::sin(a),
           40.0 * std::cos(a * 0.7), 0.25 * i - 100.0);
    }
    line(depth, "}");
  }

  void rotation_track(int depth, int seed)
  {
    line(depth, "*CONTROL_ROT_TRACK {");
    for (int i = 0; i < TRACK_SAMPLES; ++i) {
      const double a = 0.02 * i + seed;
      const double x = std::sin(a), y = std::cos(a), z = 0.5;
      // The axis is normalised. At a = 0 the vector (0, 1, 0.5) has length about 1.1180, so the
      // axis written is 0, 0.8944, 0.4472. The angle cycles from 0.0125 to 0.0185 as i%7 runs.
      const double length = std::sqrt(x * x + y * y + z * z);
      line(depth + 1, "*CONTROL_ROT_SAMPLE %d\t%.4f\t%.4f\t%.4f\t%.4f", i * TICKS_PER_FRAME, x / length, y / length,
           z / length, 0.0125 + 0.001 * (i % 7));
    }
    line(depth, "}");
  }

  void scale_track(int depth)
  {
    line(depth, "*CONTROL_SCALE_TRACK {");
    // There are 300 samples, one every fourth frame (tick 640*i), so the last is at tick 191360.
    // The scale stays between 0.9 and 1.1.
    for (int i = 0; i < TRACK_SAMPLES / 4; ++i) {
      const double s = 1.0 + 0.1 * std::sin(0.05 * i);
      line(depth + 1, "*CONTROL_SCALE_SAMPLE %d\t%.4f\t%.4f\t%.4f\t0.0000\t0.0000\t0.0000\t0.0000",
           i * 4 * TICKS_PER_FRAME, s, s, s);
    }
    line(depth, "}");
  }

  void materials()
  {
    line(0, "*MATERIAL_LIST {");
    line(1, "*MATERIAL_COUNT %d", MATERIALS);
    for (int m = 0; m < MATERIALS; ++m) {
      // Colours ramp with the index: material 23 has r 0.89 and g 0.34.
      const double r = 0.2 + 0.03 * m, g = 0.8 - 0.02 * m, b = 0.5;
      line(1, "*MATERIAL %d {", m);
      line(2, "*MATERIAL_NAME \"Material #%d\"", m);
      line(2, "*MATERIAL_CLASS \"Standard\"");
      line(2, "*MATERIAL_AMBIENT %.4f\t%.4f\t%.4f", r * 0.2, g * 0.2, b * 0.2);
      line(2, "*MATERIAL_DIFFUSE %.4f\t%.4f\t%.4f", r, g, b);
      line(2, "*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000");
      line(2, "*MATERIAL_SHINE %.4f", 0.1 + 0.01 * m);
      line(2, "*MATERIAL_SHINESTRENGTH 0.5000");
      line(2, "*MATERIAL_TRANSPARENCY 0.0000");
      line(2, "*MATERIAL_WIRESIZE 1.0000");
      line(2, "*MATERIAL_SHADING Blinn");
      line(2, "*MATERIAL_XP_FALLOFF 0.0000");
      line(2, "*MATERIAL_SELFILLUM 0.0000");
      line(2, "*MATERIAL_FALLOFF In");
      line(2, "*MATERIAL_XP_TYPE Filter");
      line(1, "}");
    }
    line(0, "}");
  }

  void mesh(int object)
  {
    const int vertices = GRID * GRID;
    const int faces = 2 * (GRID - 1) * (GRID - 1);
    const double size = 100.0 + object;
    line(1, "*MESH {");
    line(2, "*TIMEVALUE 0");
    line(2, "*MESH_NUMVERTEX %d", vertices);
    line(2, "*MESH_NUMFACES %d", faces);
    line(2, "*MESH_VERTEX_LIST {");
    for (int v = 0; v < vertices; ++v) {
      // Vertex v lies at column v%GRID and row v/GRID, spaced size/GRID apart. z is a small bump
      // of at most 5.
      const double x = size * (v % GRID) / GRID, y = size * (v / GRID) / GRID;
      line(3, "*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f", v, x, y, 5.0 * std::sin(0.1 * x) * std::cos(0.1 * y));
    }
    line(2, "}");
    line(2, "*MESH_FACE_LIST {");
    int face = 0;
    for (int row = 0; row + 1 < GRID; ++row) {
      for (int column = 0; column + 1 < GRID; ++column) {
        // Each cell is split into triangles (a, c, d) and (d, b, a). For row 0, column 0 that
        // gives a=0, b=1, c=40, d=41.
        const int a = row * GRID + column, b = a + 1, c = a + GRID, d = c + 1;
        line(3, "*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0",
             face++, a, c, d);
        line(3, "*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0",
             face++, d, b, a);
      }
    }
    line(2, "}");
    line(2, "*MESH_NUMTVERTEX %d", vertices);
    line(2, "*MESH_TVERTLIST {");
    // Texture coordinates divide by GRID-1, so the last column maps to exactly 1.0. Positions
    // divide by GRID instead.
    for (int v = 0; v < vertices; ++v)
      line(3, "*MESH_TVERT %d\t%.4f\t%.4f\t0.0000", v, static_cast<double>(v % GRID) / (GRID - 1),
           static_cast<double>(v / GRID) / (GRID - 1));
    line(2, "}");
    line(2, "*MESH_NUMTVFACES %d", faces);
    line(2, "*MESH_TFACELIST {");
    // The counter restarts, so each texture face has the same number as its face.
    face = 0;
    for (int row = 0; row + 1 < GRID; ++row) {
      for (int column = 0; column + 1 < GRID; ++column) {
        const int a = row * GRID + column, b = a + 1, c = a + GRID, d = c + 1;
        line(3, "*MESH_TFACE %d\t%d\t%d\t%d", face++, a, c, d);
        line(3, "*MESH_TFACE %d\t%d\t%d\t%d", face++, d, b, a);
      }
    }
    line(2, "}");
    line(2, "*MESH_NUMCVERTEX 0");
    line(2, "*MESH_NORMALS {");
    face = 0;
    for (int row = 0; row + 1 < GRID; ++row) {
      for (int column = 0; column + 1 < GRID; ++column) {
        const int a = row * GRID + column, b = a + 1, c = a + GRID, d = c + 1;
        // The corners repeat the face list's order. Each face normal is followed by its three
        // vertex normals, all pointing along +z.
        const int corners[2][3] = {{a, c, d}, {d, b, a}};
        for (const auto& corner : corners) {
          line(3, "*MESH_FACENORMAL %d\t0.0000\t0.0000\t1.0000", face++);
          for (int k = 0; k < 3; ++k)
            line(4, "*MESH_VERTEXNORMAL %d\t0.0000\t0.0000\t1.0000", corner[k]);
        }
      }
    }
    line(2, "}");
    line(1, "}");
  }

  void geometry(int object)
  {
    char name[32], parent[32];
    snprintf(name, sizeof name, "Grid%03d", object);
    // The parent name is printed only when object%4 != 0, so object 0's "Grid-01" is never
    // written.
    snprintf(parent, sizeof parent, "Grid%03d", object - 1);
    line(0, "*GEOMOBJECT {");
    line(1, "*NODE_NAME \"%s\"", name);
    // Every fourth grid starts a new chain; the others hang below the grid before them.
    if (object % 4 != 0)
      line(1, "*NODE_PARENT \"%s\"", parent);
    // Each object moves 10 further along x and turns 0.1 radian more than the one before.
    node_tm(1, name, 10.0f * object, 0.0f, 0.0f, 0.1f * object);
    mesh(object);
    line(1, "*PROP_MOTIONBLUR 0");
    line(1, "*PROP_CASTSHADOW 1");
    line(1, "*PROP_RECVSHADOW 1");
    line(1, "*TM_ANIMATION {");
    line(2, "*NODE_NAME \"%s\"", name);
    position_track(2, object);
    rotation_track(2, object);
    // Only even-numbered objects get a scale track, so the file has some objects with one and some
    // without.
    if (object % 2 == 0)
      scale_track(2);
    line(1, "}");
    line(1, "*WIREFRAME_COLOR 0.6000\t0.2000\t0.4000");
    // Materials are reused in a cycle: object 25 refers to material 1.
    line(1, "*MATERIAL_REF %d", object % MATERIALS);
    line(0, "}");
  }

  void camera(int index)
  {
    // The target buffer is larger because it holds the camera name plus ".Target".
    char name[32], target[40];
    snprintf(name, sizeof name, "Camera%02d", index);
    snprintf(target, sizeof target, "%s.Target", name);
    line(0, "*CAMERAOBJECT {");
    line(1, "*NODE_NAME \"%s\"", name);
    line(1, "*CAMERA_TYPE Target");
    node_tm(1, name, -60.0f, 16.0f + index, 0.0f, 2.0f);
    node_tm(1, target, 14.0f, 28.0f, 0.0f, 0.0f);
    line(1, "*CAMERA_SETTINGS {");
    line(2, "*TIMEVALUE 0");
    line(2, "*CAMERA_NEAR 1.0000");
    line(2, "*CAMERA_FAR 1000.0000");
    line(2, "*CAMERA_FOV 0.7854");
    line(2, "*CAMERA_TDIST 166.7347");
    line(1, "}");
    line(1, "*TM_ANIMATION {");
    line(2, "*NODE_NAME \"%s\"", name);
    // Seeds 100+, 200+ and 300+ keep the camera, target and light tracks apart from each other.
    position_track(2, 100 + index);
    rotation_track(2, 100 + index);
    line(1, "}");
    line(1, "*TM_ANIMATION {");
    line(2, "*NODE_NAME \"%s\"", target);
    position_track(2, 200 + index);
    line(1, "}");
    line(0, "}");
  }

  void light(int index)
  {
    char name[32];
    snprintf(name, sizeof name, "Omni%02d", index);
    line(0, "*LIGHTOBJECT {");
    line(1, "*NODE_NAME \"%s\"", name);
    line(1, "*LIGHT_TYPE Omni");
    node_tm(1, name, 30.0f * index, -40.0f, 50.0f, 0.0f);
    line(1, "*LIGHT_SHADOWS Off");
    line(1, "*LIGHT_USELIGHT 1");
    line(1, "*LIGHT_SPOTSHAPE Circle");
    line(1, "*LIGHT_USEGLOBAL 0");
    line(1, "*LIGHT_ABSMAPBIAS 0");
    line(1, "*LIGHT_OVERSHOOT 0");
    line(1, "*LIGHT_SETTINGS {");
    line(2, "*TIMEVALUE 0");
    // Green drops 0.1 per light, from 0.9 for light 0 down to 0.4 for light 5.
    line(2, "*LIGHT_COLOR %.4f\t%.4f\t%.4f", 1.0, 0.9 - 0.1 * index, 0.8);
    line(2, "*LIGHT_INTENS 1.0000");
    line(2, "*LIGHT_ASPECT -1.0000");
    line(2, "*LIGHT_TDIST -1.0000");
    line(2, "*LIGHT_MAPBIAS 1.0000");
    line(2, "*LIGHT_MAPRANGE 4.0000");
    line(2, "*LIGHT_MAPSIZE 512");
    line(2, "*LIGHT_RAYBIAS 0.0000");
    line(1, "}");
    line(1, "*TM_ANIMATION {");
    line(2, "*NODE_NAME \"%s\"", name);
    position_track(2, 300 + index);
    line(1, "}");
    line(0, "}");
  }

private:
  FILE* m_file;
};

} // namespace

size_t write_large_scene_text(const std::string& path, size_t minimum_bytes)
{
  // Binary mode writes the line feeds unchanged.
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return 0;
  SceneWriter out(file);
  out.line(0, "*3DSMAX_ASCIIEXPORT\t200");
  out.line(0, "*COMMENT \"generated for the read benchmarks\"");
  out.line(0, "*SCENE {");
  out.line(1, "*SCENE_FILENAME \"large.max\"");
  out.line(1, "*SCENE_FIRSTFRAME 0");
  // The last frame, 1199, is the index of the last track sample.
  out.line(1, "*SCENE_LASTFRAME %d", TRACK_SAMPLES - 1);
  out.line(1, "*SCENE_FRAMESPEED 30");
  out.line(1, "*SCENE_TICKSPERFRAME %d", TICKS_PER_FRAME);
  out.line(1, "*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000");
  out.line(1, "*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000");
  out.line(0, "}");
  out.materials();
  for (int i = 0; i < CAMERAS; ++i)
    out.camera(i);
  for (int i = 0; i < LIGHTS; ++i)
    out.light(i);
  // The size is checked before each object, and ftell counts bytes still in the stdio buffer. A
  // failing ftell (negative) stops the loop. A minimum of 0 writes no geometry at all.
  for (int object = 0; ftell(file) >= 0 && static_cast<size_t>(ftell(file)) < minimum_bytes; ++object)
    out.geometry(object);
  // The size is taken before fclose and the error flag checked. A failed close, a write error or
  // an empty file all return 0.
  const long size = ftell(file);
  const bool written = !ferror(file);
  if (fclose(file) != 0 || !written || size <= 0)
    return 0;
  return static_cast<size_t>(size);
}

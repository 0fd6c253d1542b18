// Writes the show's 3D scene as a scene text file ("*3DSMAX_ASCIIEXPORT" format).
// Usage: make_show_scene <out.keo>
//
// 16 seconds at 30 frames per second: a textured planet that spins and morphs into a
// spiky star and back, a warped floor of panels, a ring of sparks (billboards), flares
// streaming up behind the planet, a dust cloud and a cage of markers; a target camera that
// circles the planet and rolls; a sun and a moving blue rim light. Textures are named with
// Windows paths in other cases than the show's files, as exports made elsewhere do.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double PI = 3.14159265358979;
// Every key in the file is in ticks, and tick() turns seconds into them, so one second at 30
// frames is 4800 ticks.
const int TICKS_PER_FRAME = 160;
// This is 16 seconds at 30 frames per second, and the latest keys, at tick(16.0) = 76800, land
// exactly on this frame.
const int LAST_FRAME = 480;

// Holds positions, texture coordinates (with z left at 0) and RGB colours alike.
struct V3 {
  double x, y, z;
};

// mesh_block writes texture faces with the vertex indices, so a non-empty uv must hold one entry
// per vertex, in the same order.
struct Mesh {
  std::vector<V3> vertices;
  std::vector<V3> uv; // u, v, 0
  std::vector<int> faces; // three vertex indices per face (texture faces use the same)
};

// main opens this before any writer runs, and every function below writes through it without
// checking it for null.
FILE* out = nullptr;

// Indents by one tab per nesting level, so depth must follow the braces the caller has opened.
void line(int depth, const std::string& text)
{
  std::fprintf(out, "%s%s\n", std::string(static_cast<size_t>(depth), '\t').c_str(), text.c_str());
}

std::string f3(double a, double b, double c)
{
  char buffer[96];
  // Always four decimals, e.g. f3(0, -230, 70) gives "0.0000 -230.0000 70.0000".
  std::snprintf(buffer, sizeof(buffer), "%.4f %.4f %.4f", a, b, c);
  return buffer;
}

int tick(double seconds)
{
  // The frame number is truncated before scaling, so keys fall on whole frames: tick(2.0) = 60 *
  // 160 = 9600, and tick(0.05) = 1 * 160 = 160 rather than 240.
  return static_cast<int>(seconds * 30.0) * TICKS_PER_FRAME;
}

// A UV sphere; `spike` pushes every other ring vertex out (the morph target).
Mesh sphere(double radius, int slices, int stacks, double spike)
{
  // Vertices run in stacks + 1 rows of slices + 1, with the last column repeating the first so
  // that u can reach 1 along the seam.
  Mesh mesh;
  for (int j = 0; j <= stacks; ++j) {
    // phi runs from 0 at the +z pole to PI at the -z pole, so each pole row is a full ring of
    // coincident vertices.
    const double phi = PI * j / stacks;
    for (int i = 0; i <= slices; ++i) {
      const double theta = 2.0 * PI * i / slices;
      // Only interior rows take the spike, on a checkerboard of i + j. With 16 slices, columns 0
      // and 16 have the same parity, so the seam's twin vertices stay together, and a spike of 1.0
      // gives the plain sphere.
      const double r = radius * (((i + j) % 2 == 0 && j > 0 && j < stacks) ? spike : 1.0);
      mesh.vertices.push_back({r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta),
                               r * std::cos(phi)});
      // v is flipped so that the +z pole row has v = 1.
      mesh.uv.push_back({static_cast<double>(i) / slices, 1.0 - static_cast<double>(j) / stacks, 0.0});
    }
  }
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      // a is vertex (i, j), b is the next slice, c is the same slice one stack down, and d is
      // diagonal from a. With 16 slices, a = 17j + i and c = a + 17.
      const int a = j * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
      mesh.faces.insert(mesh.faces.end(), {a, c, b, b, c, d});
    }
  }
  return mesh;
}

// A flat square of cells x cells quads, centred on the origin at height z; a size of 360 with 18
// cells puts vertices every 20 units from -180 to 180.
Mesh grid(double size, int cells, double z)
{
  Mesh mesh;
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      mesh.vertices.push_back({-size / 2 + size * i / cells, -size / 2 + size * j / cells, z});
      // Texture coordinates grow by a third per cell, so the texture repeats every three cells,
      // six times across an 18-cell floor.
      mesh.uv.push_back({static_cast<double>(i) / 3.0, static_cast<double>(j) / 3.0, 0.0});
    }
  }
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      // Each cell is split along its a-d diagonal into two triangles.
      mesh.faces.insert(mesh.faces.end(), {a, b, d, a, d, c});
    }
  }
  return mesh;
}

Mesh ring(double radius, int count, double z)
{
  // Points only, with no faces and no texture coordinates, so mesh_block writes zero faces and no
  // texture lists.
  Mesh mesh;
  for (int i = 0; i < count; ++i) {
    const double a = 2.0 * PI * i / count;
    // The height swings by 8 units three times around the ring; with 24 points, the points fall
    // every 15 degrees.
    mesh.vertices.push_back({radius * std::cos(a), radius * std::sin(a), z + 8.0 * std::sin(3.0 * a)});
  }
  return mesh;
}

Mesh octahedron(double size)
{
  Mesh mesh;
  // Six vertices on the axes and eight faces: four around the +z vertex (4) and four around the -z
  // vertex (5). There are no texture coordinates.
  mesh.vertices = {{size, 0, 0}, {-size, 0, 0}, {0, size, 0}, {0, -size, 0}, {0, 0, size}, {0, 0, -size}};
  mesh.faces = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  return mesh;
}

void node_tm(const std::string& name, V3 position)
{
  // Every node is written unrotated and at unit scale, so only its position differs.
  line(1, "*NODE_TM {");
  line(2, "*NODE_NAME \"" + name + "\"");
  line(2, "*TM_POS " + f3(position.x, position.y, position.z));
  line(2, "*TM_ROTAXIS 0.0 0.0 1.0");
  line(2, "*TM_ROTANGLE 0.0");
  line(2, "*TM_SCALE 1.0 1.0 1.0");
  line(2, "*TM_SCALEAXIS 0.0 0.0 0.0");
  line(2, "*TM_SCALEAXISANG 0.0");
  line(1, "}");
}

void mesh_block(const Mesh& mesh)
{
  // Indices come in triples, so the face count is their number divided by three.
  const int faces = static_cast<int>(mesh.faces.size() / 3);
  line(1, "*MESH {");
  line(2, "*TIMEVALUE 0");
  line(2, "*MESH_NUMVERTEX " + std::to_string(mesh.vertices.size()));
  line(2, "*MESH_NUMFACES " + std::to_string(faces));
  line(2, "*MESH_VERTEX_LIST {");
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    line(3, "*MESH_VERTEX " + std::to_string(i) + "\t" + f3(mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z));
  line(2, "}");
  line(2, "*MESH_FACE_LIST {");
  for (int f = 0; f < faces; ++f) {
    char buffer[160];
    // The edge flags, smoothing group 1 and material id 0 are the same on every face.
    std::snprintf(buffer, sizeof(buffer), "*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0",
                  f, mesh.faces[3 * f], mesh.faces[3 * f + 1], mesh.faces[3 * f + 2]);
    line(3, buffer);
  }
  line(2, "}");
  // Texture lists are written only for meshes with texture coordinates (the sphere and the grid),
  // and texture face f repeats the vertex indices of face f.
  if (!mesh.uv.empty()) {
    line(2, "*MESH_NUMTVERTEX " + std::to_string(mesh.uv.size()));
    line(2, "*MESH_TVERTLIST {");
    for (size_t i = 0; i < mesh.uv.size(); ++i)
      line(3, "*MESH_TVERT " + std::to_string(i) + "\t" + f3(mesh.uv[i].x, mesh.uv[i].y, 0.0));
    line(2, "}");
    line(2, "*MESH_NUMTVFACES " + std::to_string(faces));
    line(2, "*MESH_TFACELIST {");
    for (int f = 0; f < faces; ++f)
      line(3, "*MESH_TFACE " + std::to_string(f) + "\t" + std::to_string(mesh.faces[3 * f]) + "\t" +
                  std::to_string(mesh.faces[3 * f + 1]) + "\t" + std::to_string(mesh.faces[3 * f + 2]));
    line(2, "}");
  }
  line(1, "}");
}

// Custom attributes: (name, type, value text, optional extra lines).
struct Attribute {
  std::string name;
  std::string type;
  std::string value; // a *CA_... line, or empty
  // These lines are written verbatim after the value at depth 3; a leading tab in a line nests it
  // one level deeper, as in the planet's pulse track.
  std::vector<std::string> extra;
};

void attributes(const std::vector<Attribute>& list)
{
  line(1, "*CUSTOM_ATTRIBUTES {");
  for (const Attribute& a : list) {
    line(2, "*CA_NAME \"" + a.name + "\" {");
    line(3, "*CA_TYPE \"" + a.type + "\"");
    // An empty value writes no line, as for the texmap attribute, whose content lies wholly in its
    // extra lines.
    if (!a.value.empty())
      line(3, a.value);
    for (const std::string& e : a.extra)
      line(3, e);
    line(2, "}");
  }
  line(1, "}");
}

// A TCB position track.
void position_track(const std::vector<std::pair<int, V3>>& keys)
{
  // Each key is a tick, a position and five zero TCB parameters.
  line(2, "*CONTROL_POS_TCB {");
  for (const auto& key : keys)
    line(3, "*CONTROL_TCB_POS_KEY " + std::to_string(key.first) + " " + f3(key.second.x, key.second.y, key.second.z) +
                " 0.0 0.0 0.0 0.0 0.0");
  line(2, "}");
}

void geometry(const std::string& name, const Mesh& mesh, V3 position, int material, V3 wire,
              const std::vector<Attribute>& custom, void (*animation)() = nullptr, void (*morph)() = nullptr)
{
  // Blocks come in a fixed order: name, transform, mesh, the optional morph straight after the
  // mesh, material index, wireframe colour, custom attributes if any, then the optional animation.
  // The callbacks take no arguments, so each writes its own node name.
  line(0, "*GEOMOBJECT {");
  line(1, "*NODE_NAME \"" + name + "\"");
  node_tm(name, position);
  mesh_block(mesh);
  if (morph)
    morph();
  line(1, "*MATERIAL_REF " + std::to_string(material));
  line(1, "*WIREFRAME_COLOR " + f3(wire.x, wire.y, wire.z));
  if (!custom.empty())
    attributes(custom);
  if (animation)
    animation();
  line(0, "}");
}

void planet_animation()
{
  // Each rotation key holds an axis and an angle in radians, followed by five zero TCB parameters.
  line(1, "*TM_ANIMATION {");
  line(2, "*NODE_NAME \"Planet\"");
  line(2, "*CONTROL_ROT_TCB {");
  line(3, "*CONTROL_TCB_ROT_KEY 0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0");
  // Two whole turns about z over the scene.
  line(3, "*CONTROL_TCB_ROT_KEY " + std::to_string(tick(16.0)) + " 0.0 0.0 1.0 12.566371 0.0 0.0 0.0 0.0 0.0");
  line(2, "}");
  line(1, "}");
}

void planet_morph()
{
  // Both targets use the same sizes as the Planet mesh in main, so all three have 17 x 13 = 221
  // vertices in the same order; only the spiked interior vertices differ.
  const Mesh round = sphere(30.0, 16, 12, 1.0);
  const Mesh spiky = sphere(30.0, 16, 12, 1.45);
  // Each weight is the round target's share, and the spiky target gets the rest. The planet is
  // round until 4 s, spiky from 6 s to 10 s, and round again from 12 s to the end, blending in
  // between.
  const int keys[] = {0, tick(4.0), tick(6.0), tick(10.0), tick(12.0)};
  const double weights[] = {1.0, 1.0, 0.0, 0.0, 1.0};
  line(1, "*MORPH {");
  // The key count is fixed at 5 and must match the lengths of keys and weights.
  line(2, "*MORPH_NUMKEYS 5");
  line(2, "*MORPH_NUMVERTICES " + std::to_string(round.vertices.size()));
  line(2, "*MORPH_CONTROLER {");
  for (int k = 0; k < 5; ++k) {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "*MORPH_KEY x y %d 0 0 0 0 0 0 0 %.2f %.2f", keys[k], weights[k],
                  1.0 - weights[k]);
    line(3, buffer);
  }
  line(2, "}");
  // The round target comes first and the spiky one second, in the same order as the two weights on
  // each key.
  for (const Mesh* target : {&round, &spiky}) {
    line(2, "*MORPH_VERTEX_LIST {");
    for (size_t i = 0; i < target->vertices.size(); ++i)
      line(3, "*MORPH_VERTEX " + std::to_string(i) + " " +
                  f3(target->vertices[i].x, target->vertices[i].y, target->vertices[i].z));
    line(2, "}");
  }
  line(1, "}");
}

void sparks_animation()
{
  line(1, "*TM_ANIMATION {");
  line(2, "*NODE_NAME \"Sparks\"");
  line(2, "*CONTROL_ROT_TCB {");
  line(3, "*CONTROL_TCB_ROT_KEY 0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0");
  // One turn (2 pi) about -z, so the sparks turn against the planet's spin at half its rate.
  line(3, "*CONTROL_TCB_ROT_KEY " + std::to_string(tick(16.0)) + " 0.0 0.0 -1.0 6.283185 0.0 0.0 0.0 0.0 0.0");
  line(2, "}");
  line(1, "}");
}

void material(int index, const std::string& name, const std::string& bitmap, V3 diffuse, double shine,
              const std::vector<std::pair<int, double>>& opacity = {})
{
  line(1, "*MATERIAL " + std::to_string(index) + " {");
  line(2, "*MATERIAL_NAME \"" + name + "\"");
  // std::to_string writes six decimals, e.g. 0.300000.
  line(2, "*MATERIAL_SHINE " + std::to_string(shine));
  line(2, "*MATERIAL_SHINESTRENGTH 0.6");
  if (!bitmap.empty()) {
    line(2, "*MAP_DIFFUSE {");
    line(3, "*BITMAP \"" + bitmap + "\"");
    line(2, "}");
  }
  line(2, "*CONTROL_MAT_DIFFUSE {");
  line(3, "KEY 0 " + f3(diffuse.x, diffuse.y, diffuse.z));
  line(2, "}");
  line(2, "*CONTROL_MAT_AMBIENT {");
  // The diffuse colour is also used as the ambient colour.
  line(3, "KEY 0 " + f3(diffuse.x, diffuse.y, diffuse.z));
  line(2, "}");
  // Only Glow passes opacity keys: 0.2 at the start and end, and 1.0 from 3 s to 13 s.
  if (!opacity.empty()) {
    line(2, "*CONTROL_MAT_OPACITY {");
    for (const auto& key : opacity)
      line(3, "*CONTROL_TCB_FLOAT_KEY " + std::to_string(key.first) + " " + std::to_string(key.second) +
                  " 0.0 0.0 0.0 0.0 0.0");
    line(2, "}");
  }
  line(1, "}");
}

void light(const std::string& name, V3 position, V3 colour, double intensity,
           const std::vector<std::pair<int, V3>>& track = {})
{
  line(0, "*LIGHTOBJECT {");
  line(1, "*NODE_NAME \"" + name + "\"");
  // Every light is an omni light, and its transform carries only a position.
  line(1, "*LIGHT_TYPE Omni");
  line(1, "*NODE_TM {");
  line(2, "*NODE_NAME \"" + name + "\"");
  line(2, "*TM_POS " + f3(position.x, position.y, position.z));
  line(1, "}");
  line(1, "*LIGHT_SETTINGS {");
  line(2, "*TIMEVALUE 0");
  line(2, "*LIGHT_COLOR " + f3(colour.x, colour.y, colour.z));
  line(2, "*LIGHT_INTENS " + std::to_string(intensity));
  line(1, "}");
  // A light without a track gets no animation block, so it keeps its static position.
  if (!track.empty()) {
    line(1, "*TM_ANIMATION {");
    line(2, "*NODE_NAME \"" + name + "\"");
    position_track(track);
    line(1, "}");
  }
  line(0, "}");
}

void camera()
{
  line(0, "*CAMERAOBJECT {");
  line(1, "*NODE_NAME \"Orbit\"");
  line(1, "*CAMERA_TYPE Target");
  line(1, "*NODE_TM {");
  line(2, "*NODE_NAME \"Orbit\"");
  // This matches the first orbit key below, so the static transform and the animation agree at
  // tick 0.
  line(2, "*TM_POS 0.0 -230.0 70.0");
  line(1, "}");
  line(1, "*NODE_TM {");
  line(2, "*NODE_NAME \"Orbit.Target\"");
  line(2, "*TM_POS 0.0 0.0 0.0");
  line(1, "}");
  line(1, "*CAMERA_SETTINGS {");
  line(2, "*TIMEVALUE 0");
  line(2, "*CAMERA_NEAR 1.0");
  line(2, "*CAMERA_FAR 1200.0");
  line(2, "*CAMERA_FOV 0.8726646");
  line(2, "*CAMERA_TDIST 240.0");
  line(1, "}");
  // The eye circles the planet once, rising and falling; the target drifts; the roll swings.
  std::vector<std::pair<int, V3>> eye;
  for (int k = 0; k <= 8; ++k) {
    // There are nine keys, one every 2 s. a starts at -pi/2, so keys 0 and 8 both sit at (0, -230,
    // 70) and the loop closes. The height follows sin(2a) twice per orbit; key 1, at a = -pi/4, is
    // at height 30.
    const double a = -PI / 2 + 2.0 * PI * k / 8;
    eye.push_back({tick(2.0 * k), {230.0 * std::cos(a), 230.0 * std::sin(a), 70.0 + 40.0 * std::sin(2.0 * a)}});
  }
  line(1, "*TM_ANIMATION {");
  line(2, "*NODE_NAME \"Orbit\"");
  position_track(eye);
  line(2, "*CONTROL_FLOAT_TCB {");
  // Three float keys: 0 at the start, 0.35 at 8 s, and back to 0 at 16 s.
  line(3, "*CONTROL_TCB_FLOAT_KEY 0 0.0 0.0 0.0 0.0 0.0 0.0");
  line(3, "*CONTROL_TCB_FLOAT_KEY " + std::to_string(tick(8.0)) + " 0.35 0.0 0.0 0.0 0.0 0.0");
  line(3, "*CONTROL_TCB_FLOAT_KEY " + std::to_string(tick(16.0)) + " 0.0 0.0 0.0 0.0 0.0 0.0");
  line(2, "}");
  line(1, "}");
  line(1, "*TM_ANIMATION {");
  line(2, "*NODE_NAME \"Orbit.Target\"");
  // The target rises to 20 units at 8 s and returns by the end.
  position_track({{0, {0, 0, 0}}, {tick(8.0), {0, 0, 20}}, {tick(16.0), {0, 0, 0}}});
  line(1, "}");
  line(0, "}");
}

} // namespace

int main(int argc, char** argv)
{
  // Wrong arguments exit with 2, and a file that cannot be opened exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out.keo>\n", argv[0]);
    return 2;
  }
  // Binary mode keeps the newlines as written on every platform.
  out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  line(0, "*3DSMAX_ASCIIEXPORT\t200");
  line(0, "*COMMENT \"Kolvane show scene, written by make_show_scene\"");
  line(0, "*SCENE {");
  line(1, "*SCENE_FILENAME \"show.max\"");
  line(1, "*SCENE_FIRSTFRAME 0");
  line(1, "*SCENE_LASTFRAME " + std::to_string(LAST_FRAME));
  line(1, "*SCENE_FRAMESPEED 30");
  line(1, "*SCENE_TICKSPERFRAME " + std::to_string(TICKS_PER_FRAME));
  line(0, "}");

  line(0, "*MATERIAL_LIST {");
  // The count must match the four material calls, which geometry refers to by index 0 to 3.
  line(1, "*MATERIAL_COUNT 4");
  material(0, "Planet", "C:\\show\\maps\\PLANET.PNG", {1.0, 1.0, 1.0}, 0.3);
  material(1, "Panels", "D:\\Textures\\Panel.PNG", {0.7, 0.8, 1.0}, 0.1);
  material(2, "Glow", "C:\\show\\maps\\Glow.png", {1.0, 0.75, 0.35}, 0.0,
           {{0, 0.2}, {tick(3.0), 1.0}, {tick(13.0), 1.0}, {tick(16.0), 0.2}});
  material(3, "Cyan", "", {0.3, 0.9, 1.0}, 0.5);
  line(0, "}");

  // The mesh sizes must match planet_morph's round target. The pulse attribute's float track goes
  // from 0.5 to 1.5 at 8 s and back.
  geometry("Planet", sphere(30.0, 16, 12, 1.0), {0, 0, 0}, 0, {1.0, 0.6, 0.2},
           {{"pulse", "TYPE_FLOAT", "*CA_VALUE 1.0",
             {"*CONTROL_FLOAT_TCB {", "\t*CONTROL_TCB_FLOAT_KEY 0 0.5 0.0 0.0 0.0 0.0 0.0",
              "\t*CONTROL_TCB_FLOAT_KEY " + std::to_string(tick(8.0)) + " 1.5 0.0 0.0 0.0 0.0 0.0",
              "\t*CONTROL_TCB_FLOAT_KEY " + std::to_string(tick(16.0)) + " 0.5 0.0 0.0 0.0 0.0 0.0", "}"}}},
           planet_animation, planet_morph);
  geometry("warp->Floor", grid(360.0, 18, -60.0), {0, 0, 0}, 1, {0.2, 0.4, 1.0},
           {{"_function", "TYPE_INT", "*CA_VALUE 2", {}},
            {"_param01", "TYPE_FLOAT", "*CA_VALUE 9.0", {}},
            {"_param02", "TYPE_FLOAT", "*CA_VALUE 120.0", {}},
            {"_speed", "TYPE_FLOAT", "*CA_VALUE 1.5", {}}});
  geometry("billboard->Sparks", ring(75.0, 24, 0.0), {0, 0, 0}, 2, {1.0, 0.8, 0.3},
           {{"color_on", "TYPE_BOOL", "*CA_VALUE 1", {}},
            {"color_", "TYPE_COLOR", "*CA_COLOR_VALUE 1.0 0.8 0.4", {}},
            {"size_x", "TYPE_FLOAT", "*CA_VALUE 7.0", {}},
            {"size_y", "TYPE_FLOAT", "*CA_VALUE 7.0", {}},
            {"angle", "TYPE_FLOAT", "*CA_VALUE 45.0", {}}},
           sparks_animation);
  geometry("stream->Flares", octahedron(2.0), {0, 60, -40}, 2, {1.0, 0.9, 0.5},
           {{"flares", "TYPE_INT", "*CA_VALUE 24", {}},
            {"threads", "TYPE_INT", "*CA_VALUE 8", {}},
            {"speed", "TYPE_INT", "*CA_VALUE 60", {}},
            {"color_on", "TYPE_BOOL", "*CA_VALUE 1", {}},
            {"color_", "TYPE_COLOR", "*CA_COLOR_VALUE 1.0 0.7 0.3", {}},
            {"size_x", "TYPE_INT", "*CA_VALUE 4", {}},
            {"size_y", "TYPE_INT", "*CA_VALUE 4", {}},
            {"length_", "TYPE_FLOAT", "*CA_VALUE 160.0", {}},
            {"radius_", "TYPE_FLOAT", "*CA_VALUE 300.0", {}},
            {"texture", "TYPE_TEXMAP", "", {"*MAP_DIFFUSE {", "\t*BITMAP \"glow.png\"", "}"}}});
  geometry("pnoise->Dust", octahedron(1.0), {0, 0, 20}, 3, {0.6, 0.8, 1.0},
           {{"scale_x", "TYPE_INT", "*CA_VALUE 220", {}},
            {"scale_y", "TYPE_INT", "*CA_VALUE 220", {}},
            {"scale_z", "TYPE_INT", "*CA_VALUE 90", {}},
            {"density", "TYPE_INT", "*CA_VALUE 500", {}},
            {"seed", "TYPE_INT", "*CA_VALUE 7", {}},
            {"color_", "TYPE_COLOR", "*CA_COLOR_VALUE 0.6 0.8 1.0", {}}});
  geometry("crossarray->Cage", octahedron(55.0), {0, 0, 0}, 3, {0.3, 0.9, 1.0},
           {{"type_", "TYPE_INT", "*CA_VALUE 4", {}},
            {"size_", "TYPE_FLOAT", "*CA_VALUE 4.0", {}},
            {"color_", "TYPE_COLOR", "*CA_COLOR_VALUE 0.3 0.9 1.0", {}}});

  light("Sun", {160, -160, 200}, {1.0, 0.95, 0.85}, 1.0);
  // The rim light starts and ends at its static position, crossing to x 200 and rising to 120 at 8
  // s.
  light("Rim", {-200, 150, 60}, {0.3, 0.5, 1.0}, 0.9,
        {{0, {-200, 150, 60}}, {tick(8.0), {200, 150, 120}}, {tick(16.0), {-200, 150, 60}}});
  camera();
  // Output errors held back by buffering surface through fclose, so its result decides the exit
  // code.
  const bool ok = std::fclose(out) == 0;
  return ok ? 0 : 1;
}

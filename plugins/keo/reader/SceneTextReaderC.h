#pragma once
// SceneTextReaderC: reads a 3D scene text file ("*3DSMAX_ASCIIEXPORT" keyword format) in one
// pass into a SceneDataC: materials, meshes (mesh 0 stays the empty one), cameras, lights,
// the scene graph and the scene timing, with animation tracks and custom attributes.
//
// Lines end with a carriage return (which stays in the line; the line feed of a CR-LF pair
// then stands at the start of the next line, where the white-space skip passes over it) or
// with a bare line feed (removed). Longer lines are read in pieces of 1000 characters. The
// first white-space separated token of a line is its keyword; a line opens a block when it
// holds a '{'. Every block is read by one loop: handled keywords, else skip a nested block,
// else "}" ends the block, until the end of the file.
//
// Ownership: the reader owns what it read until take_scene moves it out; the import context
// is not owned. Failure: read answers false only when the file cannot be opened; malformed
// content is read as far as it goes, and what was read stays.
#include "math/Vec3C.h"
#include "model/SceneDataC.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FloatTrackC;
class ImportContextC;
class ImportHandleC;
class RotationTrackC;
class SceneCameraC;
class SceneItemC;
class SceneJobThreadC;
class SceneLightC;
class SceneMaterialC;
class SceneMeshC;
class SceneObjectC;
class Vector3TrackC;

class SceneTextReaderC {
public:
  // Characters of a line piece, of a first token and of a quoted or parenthesised text.
  static const int LINE_LENGTH = 1000;
  static const int TOKEN_LENGTH = 255;
  static const int TEXT_LENGTH = 511;
  // Deepest "*GROUP" nesting read as groups (deeper groups are skipped as blocks) and
  // deepest scene-graph level a node is attached at (deeper nodes become roots).
  static const int MAX_GROUP_DEPTH = 64;
  static const int MAX_GRAPH_DEPTH = 1000;
  // Room past the end of the line and of the read buffer for copying lines in blocks.
  static const size_t COPY_BLOCK = 16;
  // Bytes of the file read at a time.
  static const size_t READ_CHUNK = 1024 * 1024;

  SceneTextReaderC();
  SceneTextReaderC(const SceneTextReaderC&) = delete;
  SceneTextReaderC& operator=(const SceneTextReaderC&) = delete;
  ~SceneTextReaderC();

  // Reads the whole file; false (and nothing read) when it cannot be opened.
  bool read(const char* file_name, ImportContextC* context);

  // The lists and timing read so far.
  SceneDataC& get_scene() { return m_scene; }
  // Moves the five lists and the timing into `target` (whose own items are deleted first);
  // the reader is left with empty lists.
  void take_scene(SceneDataC& target);
  // Depth-first over the graph read so far, each root's subtree in pre-order; exact names.
  SceneItemC* find_item(const char* name);
  int get_format_version() const { return m_format_version; }

private:
  enum Vector3Keys { KEYS_POSITION, KEYS_POINT3 };

  // Lines and tokens.
  bool refill();
  void next_line();
  // Reads the next line as next_line does and answers its text: in place in the read buffer
  // when the whole line is there (then m_line and the keyword are left empty), else m_line.
  // For list lines, whose keywords are not looked at.
  const char* list_line();
  // The start of the next line in the read buffer when all of it is there and next_line
  // would read it unchanged, else null; take_line_in_place then reads it (its line feed
  // becomes its end).
  char* line_in_place();
  void take_line_in_place();
  // The line feed of the line line_in_place found last.
  char* m_line_feed_in_place = nullptr;
  bool is(const char* keyword) const;
  // The fast scan of SceneTextScan.h over a text (SCAN_UNSURE when it does not apply):
  // sscanf's result for the text, kinds and fields, or SCAN_UNSURE to run sscanf.
  int fast_scan(const char* text, const char* kinds, std::initializer_list<void*> fields) const;
  bool opens_block() const;
  const char* quoted_text();
  const char* parenthesised_text();
  void skip_block();
  // One line of a block: reads it, offers it to `handled` (which answers whether it took
  // it), else skips a nested block it opens; false when the line closes the block.
  template <class F>
  bool block_step(F handled);
  // Runs the block loop: block_step until the block closes or the file ends.
  template <class F>
  void block(F handled);
  // block, where a line wholly in the read buffer is first offered in place:
  // in_place(line, keyword, keyword length) answers whether it took the line (the line then
  // reads there, its keyword ends the text before the fields); otherwise the line is read by
  // next_line and goes to `handled` as in block.
  template <class P, class F>
  void block_in_place(P in_place, F handled);
  static bool token_is(const char* token, size_t length, const char* keyword);

  // Blocks.
  void read_group(const std::string& group_name, int depth);
  void read_scene_block();
  void read_material_list();
  void read_material();
  std::string read_map_block();
  void read_geometry(SceneItemC* head);
  void read_helper(const std::string& group_name, int depth, SceneItemC*& head);
  void read_camera(SceneItemC* head);
  void read_light();
  struct NodeTransformC {
    Vec3C position;
    Vec3C rotation_axis;
    float rotation_angle = 0.0f;
    Vec3C scale;
    Vec3C scale_axis;
    float scale_axis_angle = 0.0f;
    float flip = 1.0f;
    bool names_target = false;
  };
  NodeTransformC read_node_transform();
  void apply_node_transform(SceneObjectC* object);
  bool read_mesh(SceneMeshC* mesh);
  // Finishes a completely read mesh, on the job thread while the scan goes on.
  void finish_mesh(SceneMeshC* mesh);
  bool read_list(int count, const char* format, const char* kinds, int kind, SceneMeshC* mesh);
  void read_faces(int count, SceneMeshC* mesh);
  void read_mesh_ref(SceneObjectC* object);
  void read_morph(SceneObjectC* object);
  void read_object_animation(SceneObjectC* object);
  void read_camera_animation(SceneCameraC* camera);
  void read_light_animation(SceneLightC* light);
  SceneObjectC* create_node(const char* full_name);

  // Tracks.
  // Each answers the track read, its keys sorted and prepared. With `prepare` false the
  // rotation reader leaves reading its keys, sorting and preparing to the job thread, and
  // the others leave sorting and preparing to the caller (prepare_later). Until the read
  // ends (or wait_for_tracks), nothing may look at such a track or delete it.
  Vector3TrackC* read_vector3_track(Vector3Keys keys, bool prepare = true);
  FloatTrackC* read_float_track();
  RotationTrackC* read_rotation_track(bool prepare = true);
  void read_scale_track(Vector3TrackC*& scale, RotationTrackC*& scale_axis, bool prepare = true);
  // Sorts and prepares the track on the job thread while the scan goes on.
  template <class T>
  void prepare_later(T* track);
  void wait_for_tracks();

  // Custom attributes.
  void read_custom_attributes(SceneItemC* item);
  void read_attribute(SceneItemC* item, const std::string& name);
  int document_time(int scene_ticks) const;
  void warn_about_time_base();

  // Scene graph.
  void attach(SceneItemC* node, SceneItemC* head);
  ImportHandleC* file_handle(const std::string& path, const char* failure_message);

  SceneDataC m_scene;
  ImportContextC* m_context = nullptr;
  int m_format_version = 0;
  // Numbers are scanned without sscanf where that gives sscanf's results (C number forms).
  bool m_fast_scan = false;

  // The file, read a chunk at a time, and the scan over the current chunk (m_buffer, which
  // has COPY_BLOCK readable bytes past its end). A read shorter than a chunk is the last.
  FILE* m_file = nullptr;
  bool m_file_ended = false;
  std::unique_ptr<char[]> m_buffer;
  size_t m_buffer_pos = 0;
  size_t m_buffer_end = 0;
  bool m_eof = false;
  bool m_last_line_ended_with_cr = false;
  // The last read found the end of the file before any character.
  bool m_read_nothing = false;
  // Meshes are finished, and node tracks read and prepared, on this thread while the scan
  // goes on.
  std::unique_ptr<SceneJobThreadC> m_jobs;

  char m_line[LINE_LENGTH + 1 + COPY_BLOCK];
  char m_token[TOKEN_LENGTH + 1];
  // Where the first token of the line ends (before any cut).
  int m_token_end = 0;
  char m_quoted[TEXT_LENGTH + 1];
  char m_parenthesised[TEXT_LENGTH + 1];

  // The graph level of every node attached so far (roots are level 0).
  std::unordered_map<SceneItemC*, int> m_levels;
};

/*
 * Drives one pass over a scene text file. read opens the file, starts the job thread and calls
 * read_group at depth 0. read_group passes each line to read_top_level_line, which sends known
 * blocks to their readers and recurses into "*GROUP" blocks. The job thread is destroyed before
 * read returns, so every queued mesh and track is finished. take_scene then moves the results out.
 */
#include "reader/SceneTextReaderC.h"

#include "objects/SceneObjectFactory.h"
#include "reader/SceneJobThreadC.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>

// The initialisers follow the declaration order. m_state refers to m_scene, and each part refers
// only to parts declared before it, so everything it uses is already built.
SceneTextReaderC::SceneTextReaderC()
    : m_state(m_scene),
      m_tracks(m_state),
      m_materials(m_state, m_tracks),
      m_attributes(m_state, m_tracks, m_materials),
      m_meshes(m_state),
      m_nodes(m_state, m_meshes, m_tracks, m_attributes),
      m_cameras(m_state, m_tracks, m_attributes),
      m_lights(m_state, m_tracks, m_attributes)
{
}

SceneTextReaderC::~SceneTextReaderC() = default;

void SceneTextReaderC::take_scene(SceneDataC& target)
{
  // The target is cleared first, so each swap hands the reader back empty lists.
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
  // The roots now belong to the target, so the graph forgets them and find_item no longer finds
  // moved nodes.
  m_state.graph.clear();
}

SceneItemC* SceneTextReaderC::find_item(const char* name)
{
  return m_state.graph.find(name);
}

bool SceneTextReaderC::read(const char* file_name, ImportContextC* context)
{
  FILE* file = file_name ? fopen(file_name, "rb") : nullptr;
  if (!file) {
    m_result = SCENE_TEXT_NOT_OPENED;
    m_error_text = "the file cannot be opened";
    return false;
  }
  // The file is read once from start to end: the kernel may read further ahead.
  posix_fadvise(fileno(file), 0, 0, POSIX_FADV_SEQUENTIAL);
  m_state.context = context;
  m_state.fields.check_locale();
  m_state.lines.open(file);
  std::unique_ptr<SceneJobThreadC> jobs = std::make_unique<SceneJobThreadC>();
  // The parts reach the thread through this raw pointer. It is set to null once the thread is
  // gone.
  m_state.jobs = jobs.get();
  // The flag is reset for each read, so an earlier file's content does not count for this one.
  m_found_scene_text = false;
  read_group(std::string(), 0);
  // What is still being finished is done before anyone sees it.
  jobs.reset();
  m_state.jobs = nullptr;
  m_state.lines.close();
  fclose(file);
  m_state.context = nullptr;
  if (!m_found_scene_text) {
    m_result = SCENE_TEXT_NOT_SCENE;
    m_error_text = "no scene text: neither a \"*3DSMAX_ASCIIEXPORT\" line nor a block of a scene";
    return false;
  }
  m_result = SCENE_TEXT_READ;
  m_error_text.clear();
  return true;
}

void SceneTextReaderC::read_group(const std::string& group_name, int depth)
{
  SceneLineSourceC& lines = m_state.lines;
  SceneItemC* head = nullptr;
  // The top level has no line that opens it.
  if (depth > 0)
    lines.begin_block();
  do {
    lines.next_line();
    // Any handled line marks the file as scene text. An unknown line that opens a block has the
    // whole block skipped.
    if (read_top_level_line(group_name, depth, head)) {
      m_found_scene_text = true;
    } else if (lines.opens_block()) {
      lines.skip_block();
    } else if (lines.is("}") && depth > 0) {
      // A stray "}" at the top level does not end the file: what follows is still read.
      return;
    }
  } while (!lines.at_end());
}

bool SceneTextReaderC::read_top_level_line(const std::string& group_name, int depth, SceneItemC*& head)
{
  SceneLineSourceC& lines = m_state.lines;
  if (lines.is("*3DSMAX_ASCIIEXPORT")) {
    m_state.fields.scan(lines.line(), lines.keyword_end(), "sd", {&m_format_version});
  } else if (lines.is("*SCENE")) {
    read_scene_block();
  } else if (lines.is("*MATERIAL_LIST")) {
    m_materials.read_list();
  } else if (lines.is("*CAMERAOBJECT")) {
    m_cameras.read(head);
  } else if (lines.is("*LIGHTOBJECT")) {
    m_lights.read();
  } else if (lines.is("*GEOMOBJECT")) {
    m_nodes.read_geometry(head);
  } else if (lines.is("*GROUP")) {
    const std::string name = lines.quoted_text();
    // Groups nested up to 64 deep are read. Deeper ones are skipped as blocks, which bounds the
    // recursion.
    if (depth < MAX_GROUP_DEPTH)
      read_group(name, depth + 1);
    else if (lines.opens_block())
      lines.skip_block();
  } else if (lines.is("*HELPEROBJECT")) {
    // head is local to each group level and passed by reference, so a helper that becomes head is
    // seen by the nodes read after it in the same group.
    m_nodes.read_helper(group_name, depth, head);
  } else {
    return false;
  }
  return true;
}

void SceneTextReaderC::read_scene_block()
{
  SceneLineSourceC& lines = m_state.lines;
  const auto value = [&](int32_t& field) { m_state.fields.scan(lines.line(), lines.keyword_end(), "sd", {&field}); };
  lines.block([&] {
    if (lines.is("*SCENE_FIRSTFRAME"))
      value(m_scene.first_frame);
    else if (lines.is("*SCENE_LASTFRAME"))
      value(m_scene.last_frame);
    else if (lines.is("*SCENE_FRAMESPEED"))
      value(m_scene.frame_speed);
    else if (lines.is("*SCENE_TICKSPERFRAME"))
      value(m_scene.ticks_per_frame);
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

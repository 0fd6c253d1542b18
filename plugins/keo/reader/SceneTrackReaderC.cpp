/*
 * Reads the key lines of a scene text's track blocks into keyframe tracks. Each reader matches a
 * line's keyword against its accepted forms, scans the time and numbers after it, and appends a
 * key; any field the line lacks stays 0. A short form, or a line with fewer numbers than its full
 * form, switches the whole track to linear interpolation. Rotation keys can be kept as copied text
 * and then read, sorted and prepared on the job thread through RotationKeysJob. Other tracks reach
 * that thread through prepare_later, and wait_for_tracks blocks until every posted job is done.
 */
#include "reader/SceneTrackReaderC.h"

#include "reader/SceneJobThreadC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <cstring>
#include <vector>

namespace {

// The five floats in the line's own order are tension, continuity, bias, ease in and ease out;
// every key form carries them after its values.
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
void add_rotation_key(RotationTrackC* track, const SceneFieldScannerC& scanner, const char* line, const char* fields)
{
  int time = 0;
  float f[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The full form assigns ten fields: the time, the axis, the angle and the five TCB values, with
  // the keyword skipped. The key is added whatever n is, so a short line still gives a key.
  const int n = scanner.scan(line, fields, "sdfffffffff",
                             {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]});
  RotationKeyC* key = track->add_key();
  key->time = time;
  key->axis = Vec3C(f[0], f[1], f[2]);
  key->angle = f[3];
  set_tcb(*key, f + 4);
  // Fewer than ten fields makes the whole track linear, not just this key. For example, n = 5
  // covers the time, the axis and the angle.
  if (n < 10)
    track->set_interpolation(TRACK_LINEAR);
}

// The key lines of a rotation track, copied for the job thread, which reads their keys,
// then sorts and prepares the track (quaternion work) while the scan goes on.
struct RotationKeysJob {
  // Offsets into text rather than pointers, because later inserts may move the vector's storage.
  struct Line {
    size_t text;
    size_t fields;
  };
  RotationTrackC* track = nullptr;
  SceneFieldScannerC scanner;
  std::vector<char> text;
  std::vector<Line> lines;

  void keep(const char* line, const char* fields)
  {
    const size_t at = text.size();
    // Copies the line with its terminating zero. `fields` must point into `line`, so its offset
    // from the line's start carries over to the copy.
    text.insert(text.end(), line, line + strlen(line) + 1);
    lines.push_back(Line{at, at + static_cast<size_t>(fields - line)});
  }

  // Owns the job from then on.
  static void run(void* argument)
  {
    // The job owns itself from here, and it is deleted when run returns.
    const std::unique_ptr<RotationKeysJob> job(static_cast<RotationKeysJob*>(argument));
    // Room past the last line for the 16-byte scans.
    job->text.resize(job->text.size() + SceneLineSourceC::COPY_BLOCK, '\0');
    // Taken after the resize, which may move the storage; the lines stay valid because they are
    // kept as offsets.
    const char* text = job->text.data();
    for (const Line& line : job->lines)
      add_rotation_key(job->track, job->scanner, text + line.text, text + line.fields);
    // Sorting and preparing wait until every kept line has become a key.
    job->track->sort_keys();
    job->track->prepare(true);
  }
};

} // namespace

// With prepare false, the keys are left unsorted and the tangents uncomputed, for the caller to
// pass the track to prepare_later.
std::unique_ptr<Vector3TrackC> SceneTrackReaderC::read_vector3(Vector3Keys keys, bool prepare)
{
  std::unique_ptr<Vector3TrackC> track = std::make_unique<Vector3TrackC>();
  const char* const full_keys[2][3] = {{"*CONTROL_TCB_POS_KEY", "*CONTROL_POS_KEY", "*CONTROL_POS_SAMPLE"},
                                       {"*CONTROL_TCB_POINT3_KEY", "*CONTROL_POINT3_KEY", "*CONTROL_POINT3_SAMPLE"}};
  // Row 0 holds the position keywords; every other Vector3Keys value uses the point3 row.
  const char* const* full_key = full_keys[keys == KEYS_POSITION ? 0 : 1];
  // A key line: `line` its whole text, `fields` where its keyword ends.
  const auto add = [&](const char* line, const char* fields, bool full) {
    int time = 0;
    float f[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The full form assigns nine fields: the time, the three value components and the five TCB
    // values.
    const int n = scan_text(line, fields, "sdffffffff", {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]});
    Vector3KeyC* key = track->add_key();
    key->time = time;
    key->value = Vec3C(f[0], f[1], f[2]);
    if (full) {
      set_tcb(*key, f + 3);
      // For example, a line with only time and value gives n = 4, which makes the whole track
      // linear.
      if (n < 9)
        track->set_interpolation(TRACK_LINEAR);
    } else {
      // The short forms carry no TCB values: the key keeps zeros.
      track->set_interpolation(TRACK_LINEAR);
    }
  };
  // Sets `full` for the three full keywords. The short forms "KEY" and "*CONTROL_COLOR_KEY" are
  // accepted only for point3 tracks. Answers whether the line is a key line of this block.
  const auto kind = [&](const char* token, size_t length, bool& full) {
    full = SceneLineSourceC::token_is(token, length, full_key[0]) ||
           SceneLineSourceC::token_is(token, length, full_key[1]) ||
           SceneLineSourceC::token_is(token, length, full_key[2]);
    const bool short_form = keys == KEYS_POINT3 && (SceneLineSourceC::token_is(token, length, "KEY") ||
                                                    SceneLineSourceC::token_is(token, length, "*CONTROL_COLOR_KEY"));
    return full || short_form;
  };
  // Two forms of the same test. The first gets the line and its keyword in place as pointer and
  // length; the second reads the keyword, its end and the line from m_lines. Each answers false
  // for a line that is not a key of this block.
  m_lines.block_in_place(
      [&](const char* line, const char* token, size_t length) {
        bool full = false;
        if (!kind(token, length, full))
          return false;
        add(line, token + length, full);
        return true;
      },
      [&] {
        bool full = false;
        if (!kind(m_lines.keyword(), strlen(m_lines.keyword()), full))
          return false;
        add(m_lines.line(), m_lines.keyword_end(), full);
        return true;
      });
  if (prepare) {
    track->sort_keys();
    track->prepare(true);
  }
  return track;
}

// Uses the line-by-line block with is and scan_line, and always sorts and prepares before
// returning.
std::unique_ptr<FloatTrackC> SceneTrackReaderC::read_float()
{
  std::unique_ptr<FloatTrackC> track = std::make_unique<FloatTrackC>();
  block([&] {
    const bool full = is("*CONTROL_TCB_FLOAT_KEY") || is("*CONTROL_FLOAT_KEY");
    const bool short_form = is("KEY");
    if (!full && !short_form)
      return false;
    int time = 0;
    float f[6] = {0, 0, 0, 0, 0, 0};
    // The full form assigns seven fields: the time, the value and the five TCB values. Fewer than
    // seven, or any "KEY" line, makes the track linear.
    const int n = scan_line("sdffffff", {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]});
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

std::unique_ptr<RotationTrackC> SceneTrackReaderC::read_rotation(bool prepare)
{
  std::unique_ptr<RotationTrackC> track = std::make_unique<RotationTrackC>();
  const auto is_key = [&](const char* token, size_t length) {
    return SceneLineSourceC::token_is(token, length, "*CONTROL_TCB_ROT_KEY") ||
           SceneLineSourceC::token_is(token, length, "*CONTROL_ROT_KEY") ||
           SceneLineSourceC::token_is(token, length, "*CONTROL_ROT_SAMPLE");
  };
  // Without `prepare` the keys are read on the job thread too.
  std::unique_ptr<RotationKeysJob> later = prepare ? nullptr : std::make_unique<RotationKeysJob>();
  // Keeps a copy of the line for the job, or adds the key at once with the reader's own scanner.
  const auto add = [&](const char* line, const char* fields) {
    if (later)
      later->keep(line, fields);
    else
      add_rotation_key(track.get(), m_state.fields, line, fields);
  };
  m_lines.block_in_place(
      [&](const char* line, const char* token, size_t length) {
        if (!is_key(token, length))
          return false;
        add(line, token + length);
        return true;
      },
      [&] {
        if (!is_key(m_lines.keyword(), strlen(m_lines.keyword())))
          return false;
        add(m_lines.line(), m_lines.keyword_end());
        return true;
      });
  // The job gets the track pointer and a scanner assigned from the reader's only after the whole
  // block is read. release hands ownership to RotationKeysJob::run, so the caller receives the
  // track before its keys are in it.
  if (later) {
    later->track = track.get();
    later->scanner = m_state.fields;
    m_state.jobs->post(RotationKeysJob::run, later.release());
  } else {
    track->sort_keys();
    track->prepare(true);
  }
  return track;
}

void SceneTrackReaderC::read_scale(std::unique_ptr<Vector3TrackC>& scale, std::unique_ptr<RotationTrackC>& scale_axis,
                                   bool prepare)
{
  scale = std::make_unique<Vector3TrackC>();
  scale_axis = std::make_unique<RotationTrackC>();
  block([&] {
    if (!is("*CONTROL_TCB_SCALE_KEY") && !is("*CONTROL_SCALE_KEY") && !is("*CONTROL_SCALE_SAMPLE"))
      return false;
    int time = 0;
    float f[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The full form assigns thirteen fields: the time, the scale x y z, the axis x y z, the angle,
    // then the five TCB values at f[7], which both keys share.
    const int n = scan_line("sdffffffffffff",
                            {&time, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]});
    Vector3KeyC* s = scale->add_key();
    s->time = time;
    s->value = Vec3C(f[0], f[1], f[2]);
    set_tcb(*s, f + 7);
    RotationKeyC* r = scale_axis->add_key();
    r->time = time;
    r->axis = Vec3C(f[3], f[4], f[5]);
    r->angle = f[6];
    set_tcb(*r, f + 7);
    // One short line makes both tracks linear. For example, n = 4 with only the time and scale
    // also leaves that axis key with axis (0,0,0) and angle 0.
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

template <class T>
void SceneTrackReaderC::post_prepare(T* track)
{
  // The lambda captures nothing, so it converts to the job's plain function pointer, with the type
  // restored from T.
  m_state.jobs->post(
      [](void* t) {
        T* prepared = static_cast<T*>(t);
        prepared->sort_keys();
        prepared->prepare(true);
      },
      track);
}

void SceneTrackReaderC::prepare_later(Vector3TrackC* track)
{
  post_prepare(track);
}

void SceneTrackReaderC::prepare_later(RotationTrackC* track)
{
  post_prepare(track);
}

void SceneTrackReaderC::wait_for_tracks()
{
  // This also waits for rotation keys that read_rotation left to the job thread.
  m_state.jobs->wait_for_jobs();
}

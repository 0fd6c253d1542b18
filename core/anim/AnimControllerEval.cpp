#include "anim/AnimControllerC.h"

#include "anim/KeyAccess.h"
#include "math/Saturate.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Evaluation of a controller: the contiguous key times and their search, the spline
// tangents prepared per key, start and end ranges, easing and the typed values.

namespace {

// Key times per entry of the index over the contiguous times; lists of up to two blocks are
// searched directly.
const size_t TIMES_PER_BLOCK = 32;

// The first index of the sorted times[0, n) holding a time above t, or n (n >= 1). Without
// branches on the comparisons, which random times would mispredict half of the time.
size_t first_above(const int* times, size_t n, int t)
{
  const int* base = times;
  while (n > 1) {
    const size_t half = n / 2;
    base = base[half] <= t ? base + half : base;
    n -= half;
  }
  return static_cast<size_t>(base - times) + (*base <= t ? 1 : 0);
}

} // namespace

using namespace key_access;

void AnimControllerC::rebuild_times()
{
  m_segment.store(1, std::memory_order_relaxed);
  m_times.clear();
  m_block_times.clear();
  m_times.reserve(m_keys.size());
  for (AnimKeyC* key : m_keys) {
    // An unsorted list (or a null entry) is left to the search over the keys themselves.
    if (!key || (!m_times.empty() && key->time_value() < m_times.back())) {
      m_times.clear();
      return;
    }
    m_times.push_back(key->time_value());
  }
  if (m_times.size() > 2 * TIMES_PER_BLOCK) {
    m_block_times.reserve(m_times.size() / TIMES_PER_BLOCK + 1);
    for (size_t i = 0; i < m_times.size(); i += TIMES_PER_BLOCK)
      m_block_times.push_back(m_times[i]);
  }
}

size_t AnimControllerC::search_times(int t) const
{
  const size_t count = m_times.size();
  const int* times = m_times.data();
  size_t begin = 1, end = count;
  if (!m_block_times.empty()) {
    // The first block starting above t; the answer lies after the start of the block
    // before it and at most at its own start.
    const size_t block = first_above(m_block_times.data(), m_block_times.size(), t);
    if (block > 0)
      begin = std::max<size_t>(1, (block - 1) * TIMES_PER_BLOCK);
    end = std::min(count, block * TIMES_PER_BLOCK);
  }
  return begin < end ? begin + first_above(times + begin, end - begin, t) : end;
}

size_t AnimControllerC::find_segment(int t)
{
  const size_t count = m_keys.size();
  if (m_times.size() == count) {
    const int* times = m_times.data();
    const size_t remembered = m_segment.load(std::memory_order_relaxed);
    size_t i = remembered;
    if (!(i >= 1 && i < count && times[i - 1] <= t && t < times[i])) {
      // Playback mostly moves on to the following segment.
      if (i >= 1 && i + 1 < count && times[i] <= t && t < times[i + 1])
        ++i;
      else
        i = search_times(t);
    }
    // In a sorted list the segment whose keys enclose t is the only answer.
    if (i >= 1 && i < count && m_keys[i - 1]->time_value() <= t && t < m_keys[i]->time_value()) {
      if (i != remembered)
        m_segment.store(i, std::memory_order_relaxed);
      return i;
    }
  }
  // The first index i >= 1 with t < time(i); it exists because t < time(last).
  auto it = std::upper_bound(m_keys.begin() + 1, m_keys.end(), t,
                             [](int v, AnimKeyC* key) { return v < key->time_value(); });
  size_t i = static_cast<size_t>(it - m_keys.begin());
  if (i >= count)
    i = count - 1;
  return i;
}

// Kochanek-Bartels tangents of key i with neighbours p and q (wrapped in loop mode).
void AnimControllerC::tcb(int p, int i, int q)
{
  AnimTcbKeyC* key = as_tcb(m_keys[i]);
  if (!key)
    return;
  int k = get_key_count();
  long long period = static_cast<long long>(m_keys[k - 1]->get_time()) - m_keys[0]->get_time();
  long long a = m_keys[p]->get_time();
  long long b = m_keys[i]->get_time();
  long long c = m_keys[q]->get_time();
  // Wrapped neighbours in loop mode, in the stored documents' order: the next neighbour is
  // checked first, then the previous one. For the first key of a loop both move, so its
  // tangents span two periods' worth of neighbours; documents were made with that curve.
  if (c <= a)
    c += period;
  if (a >= b)
    a -= period;
  float h = static_cast<float>(c - a) / 2.0f;
  // Keys sharing one time have no extent to scale by.
  float fp = h != 0.0f ? static_cast<float>(b - a) / h : 1.0f;
  float fn = h != 0.0f ? static_cast<float>(c - b) / h : 1.0f;
  float T = key->get_tension();
  float C = key->get_continuity();
  float B = key->get_bias();
  float abs_c = std::fabs(C);
  float ap = abs_c + fp - abs_c * fp;
  float an = abs_c + fn - abs_c * fn;
  float k1 = ap * (1 - T) * (1 - C) * (1 + B) / 2;
  float k2 = ap * (1 - T) * (1 + C) * (1 - B) / 2;
  float k3 = an * (1 - T) * (1 + C) * (1 + B) / 2;
  float k4 = an * (1 - T) * (1 - C) * (1 - B) / 2;
  for (int c_index = 0; c_index < m_component_count; ++c_index) {
    float pi = key->value_at(c_index);
    float d1 = pi - value_of(m_keys[p], c_index);
    float d2 = value_of(m_keys[q], c_index) - pi;
    key->set_in_tangent_at(c_index, k1 * d1 + k2 * d2);
    key->set_out_tangent_at(c_index, k3 * d1 + k4 * d2);
  }
}

void AnimControllerC::prepare()
{
  // Callers prepare after moving keys: the contiguous times follow.
  rebuild_times();
  if (m_kind == CTRL_KIND_FILE || get_key_count() < 2)
    return;
  std::vector<std::unique_ptr<EditBracket>> brackets;
  if (m_undo) {
    for (AnimKeyC* key : m_keys)
      brackets.emplace_back(new EditBracket(key, m_undo));
  }
  const int k = get_key_count();
  const int n = m_component_count;
  auto out_tangent = [&](int i, int c) {
    AnimTcbKeyC* key = as_tcb(m_keys[i]);
    return key ? key->out_tangent_at(c) : 0.0f;
  };
  auto in_tangent = [&](int i, int c) {
    AnimTcbKeyC* key = as_tcb(m_keys[i]);
    return key ? key->in_tangent_at(c) : 0.0f;
  };
  auto set_out = [&](int i, int c, float v) {
    if (AnimTcbKeyC* key = as_tcb(m_keys[i]))
      key->set_out_tangent_at(c, v);
  };
  auto set_in = [&](int i, int c, float v) {
    if (AnimTcbKeyC* key = as_tcb(m_keys[i]))
      key->set_in_tangent_at(c, v);
  };
  auto P = [&](int i, int c) { return value_of(m_keys[i], c); };

  // 1. Two smooth keys.
  if (k == 2 && is_smooth(m_keys[0]) && is_smooth(m_keys[1])) {
    float t0 = tension_of(m_keys[0]);
    float t1 = tension_of(m_keys[1]);
    for (int c = 0; c < n; ++c) {
      set_out(0, c, (1 - t0) * (P(1, c) - P(0, c)));
      set_in(1, c, (1 - t1) * (P(1, c) - P(0, c)));
    }
    return;
  }
  // 2. Inner smooth keys.
  for (int i = 1; i <= k - 2; ++i) {
    if (is_smooth(m_keys[i]))
      tcb(i - 1, i, i + 1);
  }
  // 3. Out-tangents of keys before a smooth key.
  for (int i = 0; i <= k - 2; ++i) {
    if (!is_smooth(m_keys[i]) && is_smooth(m_keys[i + 1])) {
      float t = tension_of(m_keys[i]);
      for (int c = 0; c < n; ++c)
        set_out(i, c, (1 - t) / 2 * (3 * (P(i + 1, c) - P(i, c)) - in_tangent(i + 1, c)));
    }
  }
  // 4. First key.
  if (is_smooth(m_keys[0])) {
    if (m_start_range == RANGE_LOOP) {
      tcb(k - 2, 0, 1);
    } else {
      float t = tension_of(m_keys[0]);
      for (int c = 0; c < n; ++c)
        set_out(0, c, (1 - t) / 2 * (3 * (P(1, c) - P(0, c)) - in_tangent(1, c)));
    }
  }
  // 5. In-tangents of keys after a smooth key.
  for (int i = 1; i <= k - 1; ++i) {
    if (!is_smooth(m_keys[i]) && is_smooth(m_keys[i - 1])) {
      float t = tension_of(m_keys[i]);
      for (int c = 0; c < n; ++c)
        set_in(i, c, (1 - t) / 2 * (3 * (P(i, c) - P(i - 1, c)) - out_tangent(i - 1, c)));
    }
  }
  // 6. Last key.
  if (is_smooth(m_keys[k - 1])) {
    if (m_end_range == RANGE_LOOP) {
      tcb(k - 2, k - 1, 1);
    } else {
      float t = tension_of(m_keys[k - 1]);
      for (int c = 0; c < n; ++c)
        set_in(k - 1, c, (1 - t) / 2 * (3 * (P(k - 1, c) - P(k - 2, c)) - out_tangent(k - 2, c)));
    }
  }
}

int AnimControllerC::key_in_effect(int time)
{
  auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                             [](int t, AnimKeyC* key) { return t < key->time_value(); });
  int index = static_cast<int>(it - m_keys.begin()) - 1;
  return index < 0 ? 0 : index;
}

// Range rules before the first and after the last key. Answers the time to look up; sets
// use_first / use_last when a held end value applies.
int AnimControllerC::wrap_time(int time, bool* use_first, bool* use_last)
{
  *use_first = false;
  *use_last = false;
  long long first = m_keys.front()->get_time();
  long long last = m_keys.back()->get_time();
  long long t = time;
  long long span = last - first;
  if (t < first) {
    if (!wraps(m_start_range) || span <= 0) {
      *use_first = true;
      return time;
    }
    t = last + (t - first) % span;
  }
  if (t >= last) {
    if (!wraps(m_end_range) || span <= 0) {
      *use_last = true;
      return static_cast<int>(t);
    }
    t = first + (t - first) % span;
  }
  return static_cast<int>(t);
}

void AnimControllerC::evaluate_numeric(float* out, int n, int time)
{
  for (int c = 0; c < n; ++c)
    out[c] = 0.0f;
  if (m_keys.empty())
    return;
  if (m_keys.size() == 1) {
    copy_values(m_keys[0], out, n);
    return;
  }
  bool use_first, use_last;
  int t = wrap_time(time, &use_first, &use_last);
  AnimKeyC* first = m_keys.front();
  AnimKeyC* last = m_keys.back();
  if (use_first || t <= first->get_time()) {
    copy_values(first, out, n);
    return;
  }
  if (use_last || t >= last->get_time()) {
    copy_values(last, out, n);
    return;
  }
  const size_t i = find_segment(t);
  AnimKeyC* prev = m_keys[i - 1];
  AnimKeyC* next = m_keys[i];
  int prev_flags = prev->get_flags();
  int next_flags = next->get_flags();
  if (prev_flags & KEY_FLAG_HOLD) {
    copy_values(prev, out, n);
    return;
  }
  AnimTcbKeyC* p = as_tcb(prev);
  AnimTcbKeyC* q = as_tcb(next);
  float u = static_cast<float>(static_cast<long long>(t) - prev->get_time()) /
            static_cast<float>(static_cast<long long>(next->get_time()) - prev->get_time());
  float d = ease(u, p ? p->get_ease_out() : 0.0f, q ? q->get_ease_in() : 0.0f);
  if ((prev_flags & KEY_FLAG_LINEAR) && (next_flags & (KEY_FLAG_LINEAR | KEY_FLAG_HOLD))) {
    for (int c = 0; c < n; ++c) {
      float a = value_of(prev, c);
      out[c] = a + d * (value_of(next, c) - a);
    }
    return;
  }
  float d2 = d * d;
  float d3 = d2 * d;
  float h00 = 2 * d3 - 3 * d2 + 1;
  float h01 = -2 * d3 + 3 * d2;
  float h10 = d3 - 2 * d2 + d;
  float h11 = d3 - d2;
  for (int c = 0; c < n; ++c) {
    out[c] = h00 * value_of(prev, c) + h01 * value_of(next, c) + h10 * (p ? p->out_tangent_at(c) : 0.0f) +
             h11 * (q ? q->in_tangent_at(c) : 0.0f);
  }
}

float AnimControllerC::ease(float u, float a, float b)
{
  if (u == 0.0f || u == 1.0f)
    return u;
  float s = a + b;
  if (s > 1.0f) {
    a /= s;
    b /= s;
  }
  if (s == 0.0f)
    return u;
  float g = 1.0f / (2.0f - a - b);
  if (u < a)
    return g * u * u / a;
  if (u < 1.0f - b)
    return g * (2.0f * u - a);
  return 1.0f - g * (1.0f - u) * (1.0f - u) / b;
}

void AnimControllerC::get_file_value(int time, ImportHandleC** file, int* local_time)
{
  ImportHandleC* handle = nullptr;
  int local = 0;
  if (!m_keys.empty()) {
    bool use_first, use_last;
    int t = wrap_time(time, &use_first, &use_last);
    int index = use_first ? 0 : key_in_effect(t);
    AnimKeyC* key = m_keys[index];
    AnimFileKeyC* file_key = as_file(key);
    float scale = file_key ? file_key->get_time_scale() : 1.0f;
    long long offset = file_key ? file_key->get_time_offset() : 0;
    handle = file_key ? file_key->get_file() : nullptr;
    local = AnimFileKeyC::scaled_time(static_cast<long long>(t) + offset - key->get_time(), scale);
  }
  if (file)
    *file = handle;
  if (local_time)
    *local_time = local;
}

RgbaC AnimControllerC::get_color(int time)
{
  float v[CTRL_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
  evaluate(v, time);
  return RgbaC(v[0], v[1], v[2], v[3]);
}

Vec3C AnimControllerC::get_vector3(int time)
{
  float v[CTRL_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
  evaluate(v, time);
  return Vec3C(v[0], v[1], v[2]);
}

Vec2C AnimControllerC::get_vector2(int time)
{
  float v[CTRL_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
  evaluate(v, time);
  return Vec2C(v[0], v[1]);
}

float AnimControllerC::get_float(int time)
{
  float v[CTRL_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
  evaluate(v, time);
  return v[0];
}

int AnimControllerC::get_int(int time)
{
  return saturate_to_int(get_float(time));
}

void AnimControllerC::evaluate(float* out, int time)
{
  if (!out)
    return;
  int n = m_component_count < 0 ? 0 : std::min(m_component_count, CTRL_MAX_COMPONENTS);
  evaluate_numeric(out, n, time);
}

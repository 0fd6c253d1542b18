/*
 * Holds a morph track as time-ordered keys and turns them into per-target weights and then into
 * mesh vertex positions. The keys live in a vector of unique_ptr, so pointers from get_key and
 * add_key stay valid until that key is removed or the track is destroyed. The interval search and
 * get_start_time/get_end_time assume the keys are sorted by time. load sorts the keys itself, but
 * after add_key or a change to a key's time the caller must call sort_keys. The blend factors
 * computed for any one time always sum to 1.
 */
#include "model/MorphTrackC.h"

#include "format/KeoChunks.h"
#include "model/SceneMeshC.h"

#include <algorithm>

// Chunk id shared by save and load for one key record.
static const uint32_t CHUNK_KEY = 0x2000;

int MorphTrackC::get_key_count()
{
  return static_cast<int>(m_keys.size());
}

MorphKeyC* MorphTrackC::get_key(int index)
{
  return index >= 0 && index < get_key_count() ? m_keys[static_cast<size_t>(index)].get() : nullptr;
}

void MorphTrackC::remove_key(int index)
{
  if (index >= 0 && index < get_key_count())
    m_keys.erase(m_keys.begin() + index);
}

MorphKeyC* MorphTrackC::add_key()
{
  m_keys.push_back(std::make_unique<MorphKeyC>());
  return m_keys.back().get();
}

int MorphTrackC::get_start_time()
{
  // This is the earliest time only while the keys are sorted.
  return m_keys.empty() ? 0 : m_keys.front()->time;
}

int MorphTrackC::get_end_time()
{
  return m_keys.empty() ? 0 : m_keys.back()->time;
}

void MorphTrackC::sort_keys()
{
  // A stable sort keeps keys with equal times in the order they were added.
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const std::unique_ptr<MorphKeyC>& a, const std::unique_ptr<MorphKeyC>& b) {
                     return a->time < b->time;
                   });
}

std::vector<float> MorphTrackC::evaluate_weights(int t, int target_count)
{
  // A negative target count yields an empty result rather than a failure.
  std::vector<float> weights(static_cast<size_t>(std::max(target_count, 0)), 0.0f);
  const int n = get_key_count();
  if (n == 0) {
    // With no keys, target 0 gets full weight; for example, 3 targets give {1, 0, 0}.
    if (!weights.empty())
      weights[0] = 1.0f;
    return weights;
  }
  // The key interval: i is the key at or before t (-1 before every key), j the next one.
  int first_at_or_after = n;
  // Linear scan for the first key at or after t; this is correct only on sorted keys.
  for (int k = 0; k < n; ++k) {
    if (m_keys[static_cast<size_t>(k)]->time >= t) {
      first_at_or_after = k;
      break;
    }
  }
  // Keys at 0, 10 and 20 give: t=-5 → i=-1; t=0 → i=0; t=10 → i=0 (x comes out as 1); t=15 → i=1;
  // t=25 → i=2 (the last key).
  int i;
  if (first_at_or_after == n)
    i = n - 1;
  else if (first_at_or_after == 0 && m_keys[0]->time == t)
    i = 0;
  else
    i = first_at_or_after - 1;
  int j = -1;
  float x = 0.0f;
  if (i == n - 1) {
    j = i;
  } else if (i >= 0) {
    j = i + 1;
    const double ti = m_keys[static_cast<size_t>(i)]->time;
    const double tj = m_keys[static_cast<size_t>(j)]->time;
    // Two keys with the same time give x=0 instead of a division by zero; keys at 10 and 20 with
    // t=15 give x=0.5.
    x = tj > ti ? static_cast<float>((t - ti) / (tj - ti)) : 0.0f;
  }

  std::vector<std::pair<int, float>> factors;
  // A single factor of 1 is used before the first key (key 0), after the last key (key i), and
  // exactly at key i.
  if (n == 1 || i < 0 || j < 0 || i == j || x == 0.0f) {
    factors.emplace_back(std::max(i, 0), 1.0f);
  } else if (n == 2) {
    // Linear blend between the two keys; at x=0.5 each key contributes half.
    factors.emplace_back(i, 1.0f - x);
    factors.emplace_back(j, x);
  } else {
    const float x2 = x * x, x3 = x2 * x;
    // Cubic Hermite basis functions; at x=0.5 they are h0=0.5, h1=0.5, h2=0.125 and h3=-0.125.
    const float h0 = 2 * x3 - 3 * x2 + 1, h1 = 3 * x2 - 2 * x3, h2 = x3 - 2 * x2 + x, h3 = x3 - x2;
    // Reads coefficient m1…m7 of a key, numbered from 1.
    const auto m = [&](int key, int coefficient) { return m_keys[static_cast<size_t>(key)]->m[coefficient - 1]; };
    // There is no key before i here, so the factors spread over keys 0 to 2, and the terms in a
    // cancel, leaving a sum of h0+h1=1.
    if (i == 0) {
      const float a = (1 - m(0, 1)) * h2 / 2;
      const float d = h3 - a;
      factors.emplace_back(0, h0 - 3 * a - d * m(1, 4));
      factors.emplace_back(1, 3 * a + d * (m(1, 4) - m(1, 5)) + h1);
      factors.emplace_back(2, d * m(1, 5));
    } else if (j == n - 1) {
      const float b = (1 - m(j, 1)) * h3 / 2;
      const float d = h2 - b;
      factors.emplace_back(i - 1, -d * m(i, 6));
      factors.emplace_back(i, d * (m(i, 6) - m(i, 7)) + h0 - 3 * b);
      factors.emplace_back(j, 3 * b + d * m(i, 7) + h1);
    } else {
      // An inner interval uses four keys, i-1 to j+1; the m terms cancel in the sum, so the
      // factors still add up to 1.
      factors.emplace_back(i - 1, -m(i, 6) * h2);
      factors.emplace_back(i, (m(i, 6) - m(i, 7)) * h2 + h0 - m(j, 4) * h3);
      factors.emplace_back(j, (m(j, 4) - m(j, 5)) * h3 + m(i, 7) * h2 + h1);
      factors.emplace_back(j + 1, m(j, 5) * h3);
    }
  }
  for (const auto& factor : factors) {
    const std::vector<float>& key_weights = m_keys[static_cast<size_t>(factor.first)]->weights;
    // A key holding fewer weights than there are targets adds nothing to the targets it lacks.
    for (size_t target = 0; target < weights.size() && target < key_weights.size(); ++target)
      weights[target] += factor.second * key_weights[target];
  }
  return weights;
}

void MorphTrackC::evaluate(int t, SceneMeshC* mesh, const std::vector<MorphTargetC>& targets)
{
  if (!mesh)
    return;
  const std::vector<float> weights = evaluate_weights(t, static_cast<int>(targets.size()));
  const int count = mesh->get_vertex_count();
  for (int v = 0; v < count; ++v) {
    Vec3C sum;
    for (size_t target = 0; target < targets.size(); ++target) {
      // The blend is absolute, not a delta: each vertex becomes the weighted sum of target
      // positions, so with no usable target it becomes Vec3C().
      if (static_cast<int>(targets[target].size()) >= count)
        sum = sum + targets[target][static_cast<size_t>(v)] * weights[target];
    }
    mesh->set_vertex(v, sum);
  }
}

int MorphTrackC::save(ChunkWriterC* writer)
{
  for (const auto& key : m_keys) {
    writer->begin_chunk(CHUNK_KEY, 1);
    writer->write_u8(1);
    writer->write_i32(key->time);
    for (float coefficient : key->m)
      writer->write_f32(coefficient);
    // The weight count is stored as u16, so anything past 65,535 weights is not written.
    const size_t count = std::min<size_t>(key->weights.size(), 0xFFFF);
    writer->write_u16(static_cast<uint16_t>(count));
    for (size_t w = 0; w < count; ++w)
      writer->write_f32(key->weights[w]);
    writer->end_chunk();
  }
  return writer->get_error();
}

int MorphTrackC::load(ChunkReaderC* reader)
{
  // Chunks with another id or version are skipped. Keys are appended to those already held;
  // nothing is cleared first.
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (id != CHUNK_KEY || version != 1)
      return 0;
    uint8_t record = 0;
    int r = reader->read_u8(record);
    // A key record with a format byte other than 1 is skipped without an error.
    if (r || record != 1)
      return r;
    auto key = std::make_unique<MorphKeyC>();
    r = reader->read_i32(key->time);
    if (r == 0)
      r = read_floats(reader, key->m, 7);
    uint16_t count = 0;
    if (r == 0)
      r = reader->read_u16(count);
    if (r)
      return r;
    key->weights.resize(count);
    r = read_floats(reader, key->weights.data(), count);
    if (r)
      return r;
    // The key is added only after every field has been read; a key that fails partway is dropped.
    m_keys.push_back(std::move(key));
    return 0;
  });
  // The keys are sorted even when reading failed, so the keys that were kept stay in time order.
  sort_keys();
  return result;
}

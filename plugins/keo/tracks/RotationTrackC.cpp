/*
 * Turns axis-angle rotation keys into quaternions and evaluates them over time. prepare must run
 * before evaluate: it makes each angle positive, can move whole turns into a spin count, and fills
 * q, a and b, which evaluate reads. evaluate starts each segment from the earlier key's quaternion
 * rotated about the later key's axis, and uses a three-phase path when the later key spins.
 * write_key and read_key carry the axis, angle, spin count and TCB values.
 */
#include "tracks/RotationTrackC.h"

#include <cmath>

namespace {

const float PI_F = 3.1415927f;
const float TWO_PI_F = 6.2831853f;

QuaternionC slerp(const QuaternionC& a, const QuaternionC& b, float f)
{
  return QuaternionC::slerp(f, a, b);
}

QuaternionC negated(const QuaternionC& q)
{
  return QuaternionC(-q.x, -q.y, -q.z, -q.w);
}

} // namespace

void RotationTrackC::split_whole_turns(RotationKeyC& key)
{
  // Whole turns as floor(angle / full turn), worked in double; an angle of 7 radians gives 1 turn
  // and leaves about 0.717.
  const double turns = std::floor(static_cast<double>(key.angle) * 0.15915494309137826);
  if (turns >= 0.0 && turns <= 2147483647.0) {
    const int32_t spin = static_cast<int32_t>(turns);
    key.spin = spin;
    key.angle = static_cast<float>(key.angle - spin * 6.2831853072);
    return;
  }
  // More whole turns than a spin count holds (or no number): as many as it holds, and the
  // angle left over within one turn.
  const bool finite = std::isfinite(key.angle);
  key.spin = finite ? 2147483647 : 0;
  key.angle = finite ? static_cast<float>(std::fmod(static_cast<double>(key.angle), 6.2831853072)) : 0.0f;
}

Vec3C RotationTrackC::key_log(const RotationKeyC& key)
{
  // Half the angle; a half angle at or above a quarter turn loses a half turn, so an angle of 4
  // gives 2 - pi, about -1.14. A spinning key always uses a quarter turn.
  float h = key.angle / 2.0f;
  if (h >= 1.5707963268f)
    h -= PI_F;
  if (key.spin != 0)
    h = 1.5707964f;
  return key.axis * h;
}

void RotationTrackC::prepare(bool split_turns)
{
  const int n = get_key_count();
  for (int i = 0; i < n; ++i) {
    RotationKeyC& key = key_at(i);
    if (key.angle < 0.0f) {
      key.angle = -key.angle;
      key.axis = key.axis * -1.0f;
    }
    // The first key is never split, so its whole angle stays in its quaternion.
    if (i > 0 && split_turns)
      split_whole_turns(key);
    key.q = QuaternionC::from_axis_angle(key.axis, key.angle);
  }
  if (n < 2)
    return;
  for (int i = 0; i < n; ++i) {
    RotationKeyC& key = key_at(i);
    int prev = i - 1;
    // The ends wrap round only when looping with at least three keys; otherwise the end key has no
    // neighbour on that side and copies the other side's logarithm.
    if (i == 0)
      prev = (m_before == TRACK_RANGE_LOOP && n >= 3) ? n - 1 : -1;
    int next = i + 1;
    if (i == n - 1)
      next = (m_after == TRACK_RANGE_LOOP && n >= 3) ? 0 : -1;
    // The incoming logarithm is this key's own rotation, and the outgoing one is the next key's.
    Vec3C l_in = prev >= 0 ? key_log(key) : Vec3C();
    Vec3C l_out = next >= 0 ? key_log(key_at(next)) : Vec3C();
    if (prev < 0)
      l_in = l_out;
    if (next < 0)
      l_out = l_in;
    float fin = 1.0f, fout = 1.0f;
    if (prev >= 0 && next >= 0)
      track_speed_factors(key_at(prev).time, key.time, key_at(next).time, key.continuity, fin, fout);
    const float t = key.tension, c = key.continuity, b = key.bias;
    // TCB weighting of both logarithms; with tension, continuity and bias all 0, ts and td are
    // each the average of l_in and l_out.
    const Vec3C ts = l_in * ((1 - t) * (1 + c) * (1 + b) / 2) + l_out * ((1 - t) * (1 - c) * (1 - b) / 2);
    const Vec3C td = l_in * ((1 - t) * (1 - c) * (1 + b) / 2) + l_out * ((1 - t) * (1 + c) * (1 - b) / 2);
    key.a = key.q * QuaternionC::exp((ts * fout - l_out) * 0.5f);
    key.b = key.q * QuaternionC::exp((l_in - td * fin) * 0.5f);
  }
}

QuaternionC RotationTrackC::evaluate(int t)
{
  const TrackSegment segment = locate(t);
  if (segment.kind == TrackSegment::EMPTY)
    return QuaternionC();
  if (segment.kind == TrackSegment::HOLD)
    return key_at(segment.key).q;
  const RotationKeyC& k0 = key_at(segment.key - 1);
  const RotationKeyC& k1 = key_at(segment.key);
  const float s = segment.fraction;
  if (m_interpolation == TRACK_LINEAR)
    return slerp(k0.q, k1.q, s);
  // The segment's total rotation. A spinning key whose theta is not above 0 falls back to the
  // plain blend, which also keeps the division by theta below from reaching zero.
  const float theta = static_cast<float>(k1.spin) * TWO_PI_F + k1.angle;
  if (k1.spin == 0 || theta <= 0.0f) {
    const QuaternionC p = k0.q * QuaternionC::from_axis_angle(k1.axis, s * theta);
    const QuaternionC o = slerp(k0.a, k1.b, s);
    // The weight 2s(1 - s) is 0 at both ends and 0.5 halfway, so the tangent blend adds nothing at
    // either end of the segment.
    return slerp(p, o, 2.0f * s * (1.0f - s));
  }
  // A spinning key: ease out of the previous key over the first half turn, whole turns at
  // constant speed, ease into the key over the last half turn.
  const float w = PI_F / theta;
  if (s < w) {
    const QuaternionC p1 = k0.q * QuaternionC::from_axis_angle(k1.axis, PI_F);
    const float s1 = s / w;
    const QuaternionC nq = slerp(k0.q, p1, s1);
    const QuaternionC o = slerp(k0.a, p1, s1);
    return slerp(nq, o, 2.0f * s1 * (1.0f - s1));
  }
  if (s <= 1.0f - w) {
    const float range = 1.0f - 2.0f * w;
    const float s2 = range > 0.0f ? (s - w) / range : 0.0f;
    const float alpha = static_cast<float>(
        std::fmod(static_cast<double>((theta - TWO_PI_F) * s2) * 3.1415926536, static_cast<double>(TWO_PI_F)));
    return k0.q * QuaternionC::from_axis_angle(k1.axis, alpha);
  }
  QuaternionC p3 = k0.q * QuaternionC::from_axis_angle(k1.axis, (1.0f - w) * theta);
  // A quaternion and its negation are the same rotation; for an odd spin count p3 takes the other
  // sign before it is slerped toward k1.q and k1.b.
  if (k1.spin % 2 != 0)
    p3 = negated(p3);
  const float s3 = (s - (1.0f - w)) / w;
  const QuaternionC nq = slerp(p3, k1.q, s3);
  const QuaternionC o = slerp(p3, k1.b, s3);
  return slerp(nq, o, 2.0f * s3 * (1.0f - s3));
}

void RotationTrackC::write_key(ChunkWriterC* writer, const RotationKeyC& key)
{
  writer->write_u8(2);
  writer->write_f32(key.axis.x);
  writer->write_f32(key.axis.y);
  writer->write_f32(key.axis.z);
  writer->write_f32(key.angle);
  writer->write_i32(key.spin);
  write_tcb(writer, key);
}

int RotationTrackC::read_key(ChunkReaderC* reader, RotationKeyC& key)
{
  uint8_t version = 0;
  int result = read_key_version(reader, 2, version);
  if (result)
    return result;
  float v[4];
  result = read_floats(reader, v, 4);
  if (result)
    return result;
  key.axis = Vec3C(v);
  key.angle = v[3];
  if (version == 2) {
    // Version 1 records have no spin count, so key.spin keeps the value it already had.
    result = reader->read_i32(key.spin);
    if (result)
      return result;
  }
  return read_tcb(reader, key);
}

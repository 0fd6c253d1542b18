#pragma once
// HermiteTrackC: the float and vector tracks: linear or Hermite interpolation between key
// values, with tangents computed from tension, continuity and bias (Kochanek-Bartels) when
// the track is prepared. Value is float or Vec3C (componentwise arithmetic).
#include "tracks/KeyedTrackC.h"

template <class Key, class Value>
class HermiteTrackC : public KeyedTrackC<Key> {
public:
  // Tangents for code TRACK_TCB and at least two keys; the flag is not used here.
  void prepare(bool) override
  {
    const int n = this->get_key_count();
    if (this->m_interpolation != TRACK_TCB || n < 2)
      return;
    if (n == 2) {
      Key& k0 = this->key_at(0);
      Key& k1 = this->key_at(1);
      const Value d = k1.value - k0.value;
      k0.out = d * (1.0f - k0.tension);
      k1.in = d * (1.0f - k1.tension);
      return;
    }
    for (int i = 1; i < n - 1; ++i)
      tcb_tangents(i, i - 1, i + 1);
    Key& first = this->key_at(0);
    if (this->m_before == TRACK_RANGE_LOOP)
      tcb_tangents(0, n - 2, 1);
    else
      first.out = ((this->key_at(1).value - first.value) * 3.0f - this->key_at(1).in) * ((1.0f - first.tension) / 2.0f);
    Key& last = this->key_at(n - 1);
    if (this->m_after == TRACK_RANGE_LOOP)
      tcb_tangents(n - 1, n - 2, 1);
    else
      last.in = ((last.value - this->key_at(n - 2).value) * 3.0f - this->key_at(n - 2).out) *
                ((1.0f - last.tension) / 2.0f);
  }

  // The value at time t (zero without keys).
  virtual Value evaluate(int t)
  {
    const TrackSegment segment = this->locate(t);
    if (segment.kind == TrackSegment::EMPTY)
      return Value();
    if (segment.kind == TrackSegment::HOLD)
      return this->key_at(segment.key).value;
    const Key& a = this->key_at(segment.key - 1);
    const Key& b = this->key_at(segment.key);
    const float s = segment.fraction;
    if (this->m_interpolation == TRACK_LINEAR)
      return a.value + (b.value - a.value) * s;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h0 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h1 = 3.0f * s2 - 2.0f * s3;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = s3 - s2;
    return a.value * h0 + b.value * h1 + a.out * h2 + b.in * h3;
  }

private:
  // Tangents of key i from its neighbours p and q; times across the wrap are moved by the
  // keyed span.
  void tcb_tangents(int i, int p, int q)
  {
    Key& key = this->key_at(i);
    const Key& kp = this->key_at(p);
    const Key& kq = this->key_at(q);
    const double span = static_cast<double>(this->get_end_time()) - this->get_start_time();
    double tp = kp.time;
    const double ti = key.time;
    double tq = kq.time;
    if (tp >= tq)
      tq += span;
    if (tp >= ti)
      tp -= span;
    float fin, fout;
    track_speed_factors(tp, ti, tq, key.continuity, fin, fout);
    const float t = key.tension, c = key.continuity, b = key.bias;
    const Value d_in = key.value - kp.value;
    const Value d_out = kq.value - key.value;
    key.in = (d_out * ((1 - b) * (1 + c) * (1 - t) / 2) + d_in * ((1 + b) * (1 - c) * (1 - t) / 2)) * fin;
    key.out = (d_in * ((1 + b) * (1 + c) * (1 - t) / 2) + d_out * ((1 - b) * (1 - c) * (1 - t) / 2)) * fout;
  }
};

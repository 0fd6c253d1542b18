/*
 * Holds the easing of a segment's fraction and the speed factors that the Hermite tangents scale
 * by.
 */
#include "tracks/KeyedTrackC.h"

#include <cmath>

float track_ease(float u, float a, float b)
{
  if (u == 0.0f || u == 1.0f)
    return u;
  const float sum = a + b;
  if (sum == 0.0f)
    return u;
  if (sum > 1.0f) {
    a /= sum;
    b /= sum;
  }
  // An ease-in plus ease-out above 1 is first scaled to sum 1. For example, a = b = 0.5 gives g =
  // 1, so u = 0.25 maps to 0.125 and u = 0.5 to 0.5.
  const float g = 1.0f / (2.0f - a - b);
  if (u < a)
    return u * u * g / a;
  if (u < 1.0f - b)
    return g * (2.0f * u - a);
  const float v = 1.0f - u;
  return 1.0f - v * v * g / b;
}

void track_speed_factors(double tp, double ti, double tq, float continuity, float& fin, float& fout)
{
  if (tq == tp) {
    // Neighbours at one time: no spacing to weigh by.
    fin = 1.0f;
    fout = 1.0f;
    return;
  }
  const float c = std::fabs(continuity);
  fin = static_cast<float>(2.0 * (ti - tp) / (tq - tp));
  fout = static_cast<float>(2.0 * (tq - ti) / (tq - tp));
  // Continuity pulls both factors toward 1. For example, tp = 0, ti = 10, tq = 40 give 0.5 and
  // 1.5; with c = 0.5 they become 0.75 and 1.25.
  fin = fin + c - c * fin;
  fout = fout + c - c * fout;
}

// Composes and renders the show's music: a 40-bar piece in A minor at 128 beats per minute
// (four 256-tick divisions per beat in the show), 16-bit stereo at 44100 Hz, written as a
// WAV file for lame. Everything is synthesized here: kick, snare, clap, hats, a bass line,
// a detuned pad, an arpeggio and a lead, with side-chain ducking and a feedback delay.
//
// Sections, on bar boundaries (one bar is four beats):
//   intro  bars  0- 7  pad, arpeggio fading in, hats from bar 4
//   build  bars  8-15  kick and bass enter, a noise riser, snare roll in the last two bars
//   drop   bars 16-31  everything, the lead plays its theme twice
//   outro  bars 32-39  drums thin out, the lead echoes, the last chord rings
//
// Usage: make_show_music <out.wav> [structure.json]
// The structure file lists the tempo and the first beat of every section and bar, so that
// the show description can be checked against the music.
#include "ByteOut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int RATE = 44100;
const int TEMPO = 128;
const int BARS = 40;
const double BEAT_SECONDS = 60.0 / TEMPO;
const double STEP_SECONDS = BEAT_SECONDS / 4.0; // one sixteenth note
const double TAIL_SECONDS = 2.5;
const double PI = 3.14159265358979323846;

struct Section {
  const char* name;
  int first_bar;
};
const Section SECTIONS[] = {{"intro", 0}, {"build", 8}, {"drop", 16}, {"outro", 32}};

// Chord roots per bar (A minor: Am F C G), as MIDI notes, and their triads.
const int CHORD_ROOTS[4] = {57, 53, 48, 55};
const int CHORD_THIRDS[4] = {3, 4, 4, 4};

double midi_hz(double note)
{
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

struct Mix {
  std::vector<float> left;
  std::vector<float> right;
  std::vector<float> duck; // side-chain gain per sample, 1 = untouched
  explicit Mix(size_t frames) : left(frames, 0.0f), right(frames, 0.0f), duck(frames, 1.0f) {}
  size_t frames() const { return left.size(); }
  void add(size_t i, double value, double pan)
  {
    if (i >= left.size())
      return;
    left[i] += static_cast<float>(value * std::sqrt(0.5 * (1.0 - pan)));
    right[i] += static_cast<float>(value * std::sqrt(0.5 * (1.0 + pan)));
  }
};

// Deterministic noise: the same music on every build.
struct Noise {
  uint32_t state = 0x2545F491u;
  double next()
  {
    state = state * 1664525u + 1013904223u;
    return (static_cast<double>(state >> 8) / 8388608.0) - 1.0;
  }
};

size_t at_step(int bar, double step)
{
  return static_cast<size_t>(((bar * 16) + step) * STEP_SECONDS * RATE);
}

void kick(Mix& mix, size_t start, double gain)
{
  const size_t length = static_cast<size_t>(0.45 * RATE);
  double phase = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double frequency = 45.0 + 110.0 * std::exp(-t * 28.0);
    phase += 2.0 * PI * frequency / RATE;
    double body = std::sin(phase) * std::exp(-t * 7.0);
    double click = (n < 60) ? (1.0 - n / 60.0) * 0.4 : 0.0;
    mix.add(start + n, gain * (body + click), 0.0);
  }
}

bool kick_plays(int bar)
{
  return bar >= 8 && bar < 36;
}

// Everything ducked dips under the kick and comes back within a beat. Planned before any
// voice is rendered, so that a voice starting before a kick still ducks under it.
void plan_ducking(Mix& mix, size_t start)
{
  const size_t duck_length = static_cast<size_t>(BEAT_SECONDS * 0.9 * RATE);
  for (size_t n = 0; n < duck_length && start + n < mix.frames(); ++n) {
    double t = static_cast<double>(n) / duck_length;
    double gain_now = 0.35 + 0.65 * std::min(1.0, t * 1.6);
    mix.duck[start + n] = std::min(mix.duck[start + n], static_cast<float>(gain_now));
  }
}

void snare(Mix& mix, Noise& noise, size_t start, double gain, double pan = 0.0)
{
  const size_t length = static_cast<size_t>(0.25 * RATE);
  double low = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double white = noise.next();
    low += 0.35 * (white - low);
    double rattle = (white - low) * std::exp(-t * 18.0);
    double tone = std::sin(2.0 * PI * 185.0 * t) * std::exp(-t * 30.0);
    mix.add(start + n, gain * (0.7 * rattle + 0.5 * tone), pan);
  }
}

void clap(Mix& mix, Noise& noise, size_t start, double gain)
{
  const size_t length = static_cast<size_t>(0.2 * RATE);
  double low = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double white = noise.next();
    low += 0.2 * (white - low);
    // Three quick bursts, then the tail.
    double bursts = 0.0;
    for (int k = 0; k < 3; ++k) {
      double since = t - k * 0.011;
      if (since >= 0.0)
        bursts += std::exp(-since * 160.0);
    }
    double envelope = bursts + 0.5 * std::exp(-t * 22.0);
    mix.add(start + n, gain * (white - low) * envelope, 0.1);
  }
}

void hat(Mix& mix, Noise& noise, size_t start, double gain, double decay, double pan)
{
  const size_t length = static_cast<size_t>(0.12 * RATE);
  double previous = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double white = noise.next();
    double high = white - previous; // crude high-pass
    previous = white;
    mix.add(start + n, gain * high * std::exp(-t * decay), pan);
  }
}

// A detuned saw voice through a one-pole low-pass; cutoff in Hz may move over the note.
void saw_voice(Mix& mix, size_t start, double seconds, double note, double gain, double pan,
               double attack, double release, double cutoff_start, double cutoff_end, int voices,
               double detune_cents, bool ducked)
{
  const size_t length = static_cast<size_t>((seconds + release) * RATE);
  std::vector<double> phases(voices, 0.0);
  for (int v = 0; v < voices; ++v)
    phases[v] = 0.37 * v;
  double filtered = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double sum = 0.0;
    for (int v = 0; v < voices; ++v) {
      double spread = voices > 1 ? (v / (voices - 1.0) - 0.5) * 2.0 : 0.0;
      double frequency = midi_hz(note + spread * detune_cents / 100.0);
      phases[v] += frequency / RATE;
      phases[v] -= std::floor(phases[v]);
      sum += 2.0 * phases[v] - 1.0;
    }
    sum /= voices;
    double progress = std::min(1.0, t / std::max(seconds, 1e-3));
    double cutoff = cutoff_start + (cutoff_end - cutoff_start) * progress;
    double k = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
    filtered += k * (sum - filtered);
    double envelope = std::min(1.0, t / attack);
    if (t > seconds)
      envelope *= std::max(0.0, 1.0 - (t - seconds) / release);
    size_t i = start + n;
    double value = gain * filtered * envelope;
    if (ducked && i < mix.frames())
      value *= mix.duck[i];
    mix.add(i, value, pan);
  }
}

void square_voice(Mix& mix, size_t start, double seconds, double note, double gain, double pan, double decay)
{
  const size_t length = static_cast<size_t>(seconds * RATE);
  double phase = 0.0;
  double filtered = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    phase += midi_hz(note) / RATE;
    phase -= std::floor(phase);
    double raw = phase < 0.5 ? 1.0 : -1.0;
    filtered += 0.25 * (raw - filtered);
    double envelope = std::exp(-t * decay) * std::min(1.0, t * 400.0);
    mix.add(start + n, gain * filtered * envelope, pan);
  }
}

struct Note {
  int step;   // sixteenths from the start of the phrase
  int length; // sixteenths
  int midi;
};

// The lead's four-bar theme over Am F C G.
const Note THEME[] = {
    {0, 3, 76},  {3, 3, 74},  {6, 2, 72},  {8, 4, 69},  {12, 2, 72}, {14, 2, 74},
    {16, 3, 72}, {19, 3, 69}, {22, 2, 65}, {24, 6, 69}, {30, 2, 72},
    {32, 3, 76}, {35, 3, 79}, {38, 2, 76}, {40, 4, 72}, {44, 2, 74}, {46, 2, 76},
    {48, 4, 74}, {52, 2, 71}, {54, 2, 67}, {56, 8, 69},
};

void lead_note(Mix& mix, size_t start, double seconds, double note, double gain, double pan)
{
  const size_t length = static_cast<size_t>((seconds + 0.15) * RATE);
  double phase_a = 0.0;
  double phase_b = 0.0;
  double filtered = 0.0;
  for (size_t n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / RATE;
    double vibrato = 0.12 * std::sin(2.0 * PI * 5.5 * t) * std::min(1.0, t * 3.0);
    double frequency = midi_hz(note + vibrato);
    phase_a += frequency / RATE;
    phase_a -= std::floor(phase_a);
    phase_b += frequency * 1.004 / RATE;
    phase_b -= std::floor(phase_b);
    double raw = 0.6 * (2.0 * phase_a - 1.0) + 0.4 * (phase_b < 0.5 ? 1.0 : -1.0);
    double cutoff = 1200.0 + 3500.0 * std::exp(-t * 6.0);
    double k = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
    filtered += k * (raw - filtered);
    double envelope = std::min(1.0, t * 200.0) * (0.75 + 0.25 * std::exp(-t * 8.0));
    if (t > seconds)
      envelope *= std::max(0.0, 1.0 - (t - seconds) / 0.15);
    mix.add(start + n, gain * filtered * envelope, pan);
  }
}

void compose(Mix& mix)
{
  Noise noise;
  for (int bar = 0; bar < BARS; ++bar) {
    for (int beat = 0; kick_plays(bar) && beat < 4; ++beat)
      plan_ducking(mix, at_step(bar, beat * 4));
  }
  for (int bar = 0; bar < BARS; ++bar) {
    const int chord = bar % 4;
    const int root = CHORD_ROOTS[chord];
    const int triad[3] = {root, root + CHORD_THIRDS[chord], root + 7};
    const bool intro = bar < 8;
    const bool build = bar >= 8 && bar < 16;
    const bool drop = bar >= 16 && bar < 32;
    const bool outro = bar >= 32;

    // Pad: every bar, brighter in the drop, a long last chord.
    double pad_seconds = 16 * STEP_SECONDS;
    double pad_gain = intro ? 0.16 + 0.012 * bar : (drop ? 0.11 : 0.14);
    double cutoff_a = intro ? 300.0 + 120.0 * bar : (build ? 900.0 + 150.0 * (bar - 8) : 2200.0);
    if (outro)
      cutoff_a = 1800.0 - 150.0 * (bar - 32);
    if (bar == BARS - 1)
      pad_seconds += 1.5;
    for (int i = 0; i < 3; ++i) {
      saw_voice(mix, at_step(bar, 0), pad_seconds, triad[i], pad_gain, -0.5 + 0.5 * i, 0.25, 0.6, cutoff_a,
                cutoff_a * 1.2, 3, 14.0, !intro);
    }

    // Arpeggio: sixteenths over the chord, up two octaves, fading in through the intro.
    if (bar >= 2 && bar < 36) {
      double gain = intro ? 0.015 * (bar - 1) : (outro ? 0.05 - 0.01 * (bar - 32) : 0.06);
      for (int s = 0; s < 16; ++s) {
        int note = triad[s % 3] + 12 + ((s / 3) % 2) * 12;
        square_voice(mix, at_step(bar, s), STEP_SECONDS * 0.9, note, gain, (s % 2) ? 0.4 : -0.4, 14.0);
      }
    }

    // Hats: eighths from bar 4, sixteenths with open off-beats in the drop.
    if (bar >= 4 && bar < 38) {
      for (int s = 0; s < 16; ++s) {
        bool eighth = s % 2 == 0;
        if (!drop && !eighth)
          continue;
        bool open = s % 4 == 2;
        double gain = (intro ? 0.10 : 0.16) * (eighth ? 1.0 : 0.6);
        hat(mix, noise, at_step(bar, s), gain, open ? 18.0 : 60.0, 0.3);
      }
    }

    // Kick: four on the floor from the build; the outro drops it after bar 35.
    if (kick_plays(bar)) {
      for (int beat = 0; beat < 4; ++beat)
        kick(mix, at_step(bar, beat * 4), build ? 0.7 : 0.85);
    }

    // Snare and clap on beats 2 and 4 in the drop; a roll at the end of the build.
    if (drop || (outro && bar < 36)) {
      snare(mix, noise, at_step(bar, 4), 0.45);
      snare(mix, noise, at_step(bar, 12), 0.45);
      clap(mix, noise, at_step(bar, 12), 0.35);
    }
    if (bar == 14 || bar == 15) {
      int step_size = bar == 14 ? 4 : 1;
      for (int s = 0; s < 16; s += step_size) {
        double gain = 0.15 + 0.3 * (((bar - 14) * 16 + s) / 32.0);
        snare(mix, noise, at_step(bar, s), gain, (s % 2) ? 0.2 : -0.2);
      }
    }

    // Bass: off-beat eighths on the root in the build, a driving line in the drop.
    if (build || drop || (outro && bar < 38)) {
      for (int s = 0; s < 16; s += 2) {
        bool offbeat = s % 4 == 2;
        if (!drop && !offbeat)
          continue;
        int note = root - 24 + ((drop && s == 14) ? 12 : 0);
        double cutoff = drop ? 900.0 : 500.0;
        saw_voice(mix, at_step(bar, s), STEP_SECONDS * 1.6, note, 0.30, 0.0, 0.004, 0.05, cutoff * 2.0, cutoff, 2,
                  6.0, true);
      }
    }

    // Lead: the theme in bars 16-19 and 24-27 (up an octave the second time round
    // is too shrill, so it comes back a fifth lower in the outro as an echo).
    int phrase_bar = -1;
    double transpose = 0.0;
    double lead_gain = 0.16;
    if (bar == 16 || bar == 20 || bar == 24 || bar == 28) {
      phrase_bar = bar;
      transpose = (bar == 20 || bar == 28) ? 12.0 : 0.0;
      lead_gain = transpose > 0.0 ? 0.11 : 0.16;
    } else if (bar == 32) {
      phrase_bar = bar;
      transpose = -5.0;
      lead_gain = 0.10;
    }
    if (phrase_bar >= 0) {
      for (const Note& note : THEME) {
        lead_note(mix, at_step(phrase_bar, note.step), note.length * STEP_SECONDS * 0.92, note.midi + transpose,
                  lead_gain, 0.05);
      }
    }
  }
  // A noise riser over the last four bars of the build: opening up and getting louder.
  {
    const size_t start = at_step(12, 0);
    const size_t length = at_step(16, 0) - start;
    double low = 0.0;
    for (size_t n = 0; n < length; ++n) {
      double progress = static_cast<double>(n) / length;
      double cutoff = 300.0 + 7000.0 * progress * progress;
      double k = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
      low += k * (noise.next() - low);
      double gain = 0.02 + 0.16 * progress * progress;
      mix.add(start + n, gain * low, std::sin(progress * 12.0) * 0.5);
    }
  }
  // A crash on the first beat of the drop and of the outro.
  for (int bar : {16, 32}) {
    const size_t start = at_step(bar, 0);
    const size_t length = static_cast<size_t>(1.8 * RATE);
    double previous = 0.0;
    for (size_t n = 0; n < length; ++n) {
      double t = static_cast<double>(n) / RATE;
      double white = noise.next();
      double high = white - previous;
      previous = white;
      mix.add(start + n, 0.22 * high * std::exp(-t * 2.2), (n % 2) ? 0.3 : -0.3);
    }
  }
}

// A stereo feedback delay of three sixteenths, crossing sides, on the whole mix at a low level.
void add_delay(Mix& mix)
{
  const size_t delay = static_cast<size_t>(3 * STEP_SECONDS * RATE);
  std::vector<float> left = mix.left;
  std::vector<float> right = mix.right;
  for (size_t i = delay; i < mix.frames(); ++i) {
    left[i] += 0.28f * right[i - delay];
    right[i] += 0.28f * left[i - delay];
  }
  for (size_t i = 0; i < mix.frames(); ++i) {
    mix.left[i] = 0.8f * mix.left[i] + 0.2f * left[i];
    mix.right[i] = 0.8f * mix.right[i] + 0.2f * right[i];
  }
}

bool write_wav(const char* path, const Mix& mix)
{
  // Normalise to a peak just under full scale, with a soft limit on the rare overshoot.
  float peak = 1e-6f;
  for (size_t i = 0; i < mix.frames(); ++i)
    peak = std::max(peak, std::max(std::fabs(mix.left[i]), std::fabs(mix.right[i])));
  const double scale = 0.95 / peak;
  const uint32_t data_bytes = static_cast<uint32_t>(mix.frames() * 4);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put_u32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 2);
  put_u32(out, RATE);
  put_u32(out, RATE * 4);
  put_u16(out, 4);
  put_u16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put_u32(out, data_bytes);
  for (size_t i = 0; i < mix.frames(); ++i) {
    for (float sample : {mix.left[i], mix.right[i]}) {
      double value = std::tanh(sample * scale * 1.1) / std::tanh(1.1);
      int pcm = static_cast<int>(std::lround(value * 32767.0));
      pcm = std::max(-32768, std::min(32767, pcm));
      put_u16(out, static_cast<unsigned>(pcm) & 0xFFFF);
    }
  }
  FILE* file = std::fopen(path, "wb");
  if (!file)
    return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

bool write_structure(const char* path)
{
  std::string text = "{\n  \"tempo\": " + std::to_string(TEMPO) + ",\n  \"beats_per_bar\": 4,\n  \"bars\": " +
                     std::to_string(BARS) + ",\n  \"sections\": [";
  for (size_t i = 0; i < sizeof(SECTIONS) / sizeof(SECTIONS[0]); ++i) {
    text += std::string(i ? ", " : "") + "{\"name\": \"" + SECTIONS[i].name +
            "\", \"beat\": " + std::to_string(SECTIONS[i].first_bar * 4) + "}";
  }
  text += "],\n  \"end_beat\": " + std::to_string(BARS * 4) + "\n}\n";
  FILE* file = std::fopen(path, "wb");
  if (!file)
    return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <out.wav> [structure.json]\n", argv[0]);
    return 2;
  }
  const double seconds = BARS * 4 * BEAT_SECONDS + TAIL_SECONDS;
  Mix mix(static_cast<size_t>(seconds * RATE));
  compose(mix);
  add_delay(mix);
  if (!write_wav(argv[1], mix)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  if (argc == 3 && !write_structure(argv[2])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}

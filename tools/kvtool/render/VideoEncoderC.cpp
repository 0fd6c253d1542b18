#include "render/VideoEncoderC.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

extern char** environ;

VideoEncoderC::VideoEncoderC() : m_pid(-1), m_input(-1) {}

VideoEncoderC::~VideoEncoderC()
{
  if (m_pid > 0) {
    std::string ignored;
    wait_for_exit(ignored);
    discard();
  }
}

bool VideoEncoderC::start(const std::vector<std::string>& arguments, const std::string& format,
                          const std::string& output, std::string& error)
{
  m_output = output;
  m_temporary = output + ".part";
  std::vector<std::string> words;
  words.push_back("ffmpeg");
  words.insert(words.end(), arguments.begin(), arguments.end());
  // "file:" keeps ffmpeg from reading a name as an option or another protocol.
  words.insert(words.end(), {"-f", format, "-y", "file:" + m_temporary});
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    error = std::string("could not start ffmpeg: ") + std::strerror(errno);
    return false;
  }
  // A writer whose reader is gone gets EPIPE rather than being killed; ffmpeg itself starts
  // with the default action.
  std::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int result = posix_spawnp(&m_pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_ends[0]);
  if (result != 0) {
    close(pipe_ends[1]);
    m_pid = -1;
    error = result == ENOENT ? "writing " + output + " needs ffmpeg, which is not installed (render to a folder of PNG frames instead)"
                             : std::string("could not start ffmpeg: ") + std::strerror(result);
    return false;
  }
  m_input = pipe_ends[1];
  // A frame is about half a megabyte: a larger pipe means fewer switches between the two
  // processes (the system's default size stays when it refuses).
  fcntl(m_input, F_SETPIPE_SZ, 1 << 20);
  return true;
}

namespace {

inline uint8_t luma(const uint8_t* bgra)
{
  return static_cast<uint8_t>(((66 * bgra[2] + 129 * bgra[1] + 25 * bgra[0] + 128) >> 8) + 16);
}

// U and V of the 2 x 2 block whose pixels are a[x0], a[x1], b[x0], b[x1] (byte offsets).
inline void chroma(const uint8_t* a, const uint8_t* b, size_t x0, size_t x1, uint8_t& u, uint8_t& v)
{
  const int blue = (a[x0] + a[x1] + b[x0] + b[x1] + 2) >> 2;
  const int green = (a[x0 + 1] + a[x1 + 1] + b[x0 + 1] + b[x1 + 1] + 2) >> 2;
  const int red = (a[x0 + 2] + a[x1 + 2] + b[x0 + 2] + b[x1 + 2] + 2) >> 2;
  // The sums are kept non-negative (+ 128 * 256) so that the shifts divide.
  u = static_cast<uint8_t>((-38 * red - 74 * green + 112 * blue + 128 + 128 * 256) >> 8);
  v = static_cast<uint8_t>((112 * red - 94 * green - 18 * blue + 128 + 128 * 256) >> 8);
}

#ifdef __SSE2__
// Each 64-bit lane's two 32-bit halves added, the sums in lanes 0 and 2.
inline __m128i halves_added(__m128i v)
{
  return _mm_add_epi32(v, _mm_srli_epi64(v, 32));
}

// The four sums of halves_added: `low`'s two (lanes 0, 1), then `high`'s (lanes 2, 3).
inline __m128i pair_sums(__m128i low, __m128i high)
{
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(halves_added(low)), _mm_castsi128_ps(halves_added(high)),
                                         _MM_SHUFFLE(2, 0, 2, 0)));
}
#endif

} // namespace

void VideoEncoderC::to_yuv420p(const uint8_t* bottom_up_bgra, int width, int height, std::vector<uint8_t>& planes)
{
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t h = static_cast<size_t>(std::max(height, 0));
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  planes.resize(w * h + 2 * cw * ch);
  if (w == 0 || h == 0)
    return;
  uint8_t* y_plane = planes.data();
  uint8_t* u_plane = y_plane + w * h;
  uint8_t* v_plane = u_plane + cw * ch;
  // Row y from the top.
  const auto row = [&](size_t y) { return bottom_up_bgra + (h - 1 - y) * w * 4; };
#ifdef __SSE2__
  // The same integer arithmetic, four values at a time (every intermediate fits its lane).
  const __m128i zero = _mm_setzero_si128();
  const __m128i y_weights = _mm_setr_epi16(25, 129, 66, 0, 25, 129, 66, 0);
  const __m128i u_weights = _mm_setr_epi16(112, -74, -38, 0, 112, -74, -38, 0);
  const __m128i v_weights = _mm_setr_epi16(-18, -94, 112, 0, -18, -94, 112, 0);
  const __m128i y_round = _mm_set1_epi32(128 + 16 * 256);
  const __m128i uv_round = _mm_set1_epi32(128 + 128 * 256);
  const __m128i two = _mm_set1_epi16(2);
#endif
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* p = row(y);
    uint8_t* out = y_plane + y * w;
    size_t x = 0;
#ifdef __SSE2__
    for (; x + 4 <= w; x += 4) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x * 4));
      const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), y_weights);
      const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), y_weights);
      const __m128i values = _mm_srli_epi32(_mm_add_epi32(pair_sums(low, high), y_round), 8);
      const __m128i words = _mm_packs_epi32(values, values);
      const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      memcpy(out + x, &bytes, 4);
    }
#endif
    for (; x < w; ++x)
      out[x] = luma(p + x * 4);
  }
  for (size_t cy = 0; cy < ch; ++cy) {
    const uint8_t* a = row(2 * cy);
    const uint8_t* b = row(std::min(2 * cy + 1, h - 1));
    uint8_t* u_out = u_plane + cy * cw;
    uint8_t* v_out = v_plane + cy * cw;
    size_t cx = 0;
#ifdef __SSE2__
    // Two blocks (four pixels of each row) at a time.
    for (; 2 * cx + 4 <= w; cx += 2) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + cx * 8));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + cx * 8));
      const __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
      const __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
      // Each block's four pixels summed, then their means: B G R A of block 0, of block 1.
      const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(first, _mm_srli_si128(first, 8)),
                                              _mm_add_epi16(second, _mm_srli_si128(second, 8)));
      const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
      const __m128i u_madd = _mm_madd_epi16(means, u_weights);
      const __m128i v_madd = _mm_madd_epi16(means, v_weights);
      // Lanes 0 and 2 of each hold a block's weighted sum.
      const __m128i u_values = _mm_srli_epi32(_mm_add_epi32(halves_added(u_madd), uv_round), 8);
      const __m128i v_values = _mm_srli_epi32(_mm_add_epi32(halves_added(v_madd), uv_round), 8);
      u_out[cx] = static_cast<uint8_t>(_mm_cvtsi128_si32(u_values));
      u_out[cx + 1] = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(u_values, 8)));
      v_out[cx] = static_cast<uint8_t>(_mm_cvtsi128_si32(v_values));
      v_out[cx + 1] = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(v_values, 8)));
    }
#endif
    for (; cx < cw; ++cx)
      chroma(a, b, 2 * cx * 4, std::min(2 * cx + 1, w - 1) * 4, u_out[cx], v_out[cx]);
  }
}

bool VideoEncoderC::write_frame(const uint8_t* bottom_up_bgra, int width, int height, std::string& error)
{
  // A planar 4:2:0 frame is 1.5 bytes a pixel against 4: less to copy through the pipe,
  // and ffmpeg has no conversion left to do.
  to_yuv420p(bottom_up_bgra, width, height, m_planes);
  size_t next = 0;
  while (next < m_planes.size()) {
    const ssize_t written = write(m_input, m_planes.data() + next, m_planes.size() - next);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      std::string reason;
      wait_for_exit(reason);
      discard();
      error = "ffmpeg stopped taking frames" + (reason.empty() ? std::string() : " (" + reason + ")");
      return false;
    }
    next += static_cast<size_t>(written);
  }
  return true;
}

bool VideoEncoderC::finish(std::string& error)
{
  std::string reason;
  if (!wait_for_exit(reason)) {
    discard();
    error = "ffmpeg failed to write " + m_output + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  if (std::rename(m_temporary.c_str(), m_output.c_str()) != 0) {
    error = m_output + ": cannot put the video in place: " + std::strerror(errno);
    discard();
    return false;
  }
  return true;
}

bool VideoEncoderC::wait_for_exit(std::string& error)
{
  if (m_input >= 0) {
    close(m_input);
    m_input = -1;
  }
  if (m_pid <= 0)
    return false;
  int status = 0;
  pid_t waited;
  do
    waited = waitpid(m_pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  m_pid = -1;
  if (waited < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return true;
  error = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                            : "killed by signal " + std::to_string(WTERMSIG(status));
  return false;
}

void VideoEncoderC::discard()
{
  if (!m_temporary.empty())
    std::remove(m_temporary.c_str());
}

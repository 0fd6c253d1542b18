/*
 * Streams rendered frames into an ffmpeg child process that writes a video file. start spawns
 * ffmpeg with its standard input on a pipe and its output on a ".part" file beside the target.
 * write_frame converts each bottom-up BGRA frame to planar YUV 4:2:0 and pushes it down the pipe.
 * finish closes the pipe, waits for ffmpeg and renames the file into place. A failure reaps the
 * child and deletes the partial file, and the destructor does the same for an encoder that was
 * started but not finished.
 */
#include "VideoEncoderC.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // Writing under a temporary name means the target path only appears once finish has seen ffmpeg
  // exit with status 0.
  std::vector<std::string> words;
  words.push_back("ffmpeg");
  words.insert(words.end(), arguments.begin(), arguments.end());
  // "file:" keeps ffmpeg from reading a name as an option or another protocol.
  words.insert(words.end(), {"-f", format, "-y", "file:" + m_temporary});
  // posix_spawnp takes mutable char pointers. These point into `words`, which outlives the spawn
  // call.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  argv.push_back(nullptr);

  int pipe_ends[2];
  // Both ends are close-on-exec, so ffmpeg does not inherit the write end, which would keep it
  // from ever seeing end of input. The dup2 onto descriptor 0 gives the child a copy without that
  // flag.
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
  // Ignored signals stay ignored across exec, so the child's SIGPIPE has to be reset to its
  // default explicitly.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int result = posix_spawnp(&m_pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent keeps only the write end. Once ffmpeg exits, no reader remains, so a write fails
  // instead of blocking.
  close(pipe_ends[0]);
  // posix_spawnp returns the error number rather than setting errno. ENOENT means no ffmpeg was
  // found on the search path.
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

void VideoEncoderC::to_yuv420p(const uint8_t* bottom_up_bgra, int width, int height, std::vector<uint8_t>& planes)
{
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t h = static_cast<size_t>(std::max(height, 0));
  // Chroma planes are half size, rounded up: 641 x 361 gives 321 x 181. A 640 x 360 frame needs
  // 230400 + 2 * 57600 = 345600 bytes.
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  planes.resize(w * h + 2 * cw * ch);
  if (w == 0 || h == 0)
    return;
  uint8_t* y_plane = planes.data();
  uint8_t* u_plane = y_plane + w * h;
  uint8_t* v_plane = u_plane + cw * ch;
  // Row y from the top.
  const auto row = [&](size_t y) { return bottom_up_bgra + (h - 1 - y) * w * 4; };
  // Luma uses the BT.601 studio-range integer coefficients. Black gives (128 >> 8) + 16 = 16;
  // white gives ((56100 + 128) >> 8) + 16 = 235.
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* p = row(y);
    uint8_t* out = y_plane + y * w;
    for (size_t x = 0; x < w; ++x, p += 4)
      out[x] = static_cast<uint8_t>(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16);
  }
  for (size_t cy = 0; cy < ch; ++cy) {
    const uint8_t* a = row(2 * cy);
    // Each chroma sample averages a 2 x 2 block. On an odd last row or column the clamped index
    // repeats the edge pixel; with w = 5, the block at cx = 2 uses column 4 twice.
    const uint8_t* b = row(std::min(2 * cy + 1, h - 1));
    uint8_t* u_out = u_plane + cy * cw;
    uint8_t* v_out = v_plane + cy * cw;
    for (size_t cx = 0; cx < cw; ++cx) {
      const size_t x0 = 2 * cx * 4, x1 = std::min(2 * cx + 1, w - 1) * 4;
      const int blue = (a[x0] + a[x1] + b[x0] + b[x1] + 2) >> 2;
      const int green = (a[x0 + 1] + a[x1 + 1] + b[x0 + 1] + b[x1 + 1] + 2) >> 2;
      const int red = (a[x0 + 2] + a[x1 + 2] + b[x0 + 2] + b[x1 + 2] + 2) >> 2;
      // The sums are kept non-negative (+ 128 * 256) so that the shifts divide.
      u_out[cx] = static_cast<uint8_t>((-38 * red - 74 * green + 112 * blue + 128 + 128 * 256) >> 8);
      // For grey, the colour terms of both sums cancel, giving 128. The extremes land at 16 and
      // 240 (pure blue gives U = (28560 + 32896) >> 8 = 240), so the cast never wraps.
      v_out[cx] = static_cast<uint8_t>((112 * red - 94 * green - 18 * blue + 128 + 128 * 256) >> 8);
    }
  }
}

bool VideoEncoderC::write_frame(const uint8_t* bottom_up_bgra, int width, int height, std::string& error)
{
  // A planar 4:2:0 frame is 1.5 bytes a pixel against 4: less to copy through the pipe,
  // and ffmpeg has no conversion left to do.
  to_yuv420p(bottom_up_bgra, width, height, m_planes);
  // write may accept only part of the buffer, so the loop resumes from `next` until the whole
  // frame is in the pipe. An interrupted write is retried.
  size_t next = 0;
  while (next < m_planes.size()) {
    const ssize_t written = write(m_input, m_planes.data() + next, m_planes.size() - next);
    if (written < 0 && errno == EINTR)
      continue;
    // Zero, or an error such as EPIPE once ffmpeg has gone, ends the encoding: the child is reaped
    // for its exit reason and the partial file is removed. m_pid is then -1, so a later finish
    // reports failure.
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
  // wait_for_exit closes the pipe first. That end of input is what lets ffmpeg complete the file
  // and exit.
  if (!wait_for_exit(reason)) {
    discard();
    error = "ffmpeg failed to write " + m_output + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  if (std::rename(m_temporary.c_str(), m_output.c_str()) != 0) {
    // The message is built before discard so that errno is still the one set by rename.
    error = m_output + ": cannot put the video in place: " + std::strerror(errno);
    discard();
    return false;
  }
  return true;
}

bool VideoEncoderC::wait_for_exit(std::string& error)
{
  // Closing comes before waiting because ffmpeg reads until end of input; otherwise waitpid would
  // not return.
  if (m_input >= 0) {
    close(m_input);
    m_input = -1;
  }
  // No child (never started, or already reaped) counts as a failure with an empty reason.
  if (m_pid <= 0)
    return false;
  int status = 0;
  pid_t waited;
  do
    waited = waitpid(m_pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  // Cleared before the status is examined, so the same child is never waited for twice and the
  // destructor skips it.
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
  // m_temporary is empty only before start. A missing file or a failed removal is ignored.
  if (!m_temporary.empty())
    std::remove(m_temporary.c_str());
}

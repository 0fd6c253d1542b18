#include "VideoEncoderC.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/uio.h>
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
  // A frame is about a megabyte: a larger pipe means fewer switches between the two
  // processes (the system's default size stays when it refuses).
  fcntl(m_input, F_SETPIPE_SZ, 1 << 20);
  return true;
}

bool VideoEncoderC::write_frame(const uint8_t* bottom_up, size_t row_bytes, int rows, std::string& error)
{
  // The rows go out in reverse order straight from the picture: no flipped copy.
  std::vector<iovec> pieces(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    pieces[static_cast<size_t>(i)].iov_base = const_cast<uint8_t*>(bottom_up + row_bytes * static_cast<size_t>(rows - 1 - i));
    pieces[static_cast<size_t>(i)].iov_len = row_bytes;
  }
  size_t next = 0;
  while (next < pieces.size()) {
    const int count = static_cast<int>(std::min<size_t>(pieces.size() - next, IOV_MAX));
    const ssize_t written = writev(m_input, &pieces[next], count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      std::string reason;
      wait_for_exit(reason);
      discard();
      error = "ffmpeg stopped taking frames" + (reason.empty() ? std::string() : " (" + reason + ")");
      return false;
    }
    // Skip what went out, part of a row included.
    size_t done = static_cast<size_t>(written);
    while (done > 0 && done >= pieces[next].iov_len)
      done -= pieces[next++].iov_len;
    if (done > 0) {
      pieces[next].iov_base = static_cast<uint8_t*>(pieces[next].iov_base) + done;
      pieces[next].iov_len -= done;
    }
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

#pragma once
// VideoEncoderC: an ffmpeg process that takes raw frames on its standard input and writes
// a video file. ffmpeg is started from an argument list (no shell: file names are passed
// as they are) and writes under a temporary name beside the target; finish() renames it
// only when ffmpeg succeeded, so a failed or interrupted render leaves no half-written
// video under the target name, and an earlier file there stays as it was.
//
// Failure: start, write_frame and finish answer false with a one-line reason; after a
// failure the temporary file is removed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class VideoEncoderC {
public:
  VideoEncoderC();
  ~VideoEncoderC();
  VideoEncoderC(const VideoEncoderC&) = delete;
  VideoEncoderC& operator=(const VideoEncoderC&) = delete;

  // Starts ffmpeg for `output`; `arguments` are ffmpeg's options up to (not including)
  // the output file, `format` the muxer that writes it (the temporary name has no useful
  // extension).
  bool start(const std::vector<std::string>& arguments, const std::string& format, const std::string& output,
             std::string& error);
  // Hands one frame to ffmpeg: `width` x `height` BGRA pixels stored from the bottom row
  // up (as OpenGL reads them back), sent as planar YUV 4:2:0 from the top down (ffmpeg's
  // input "-pix_fmt yuv420p"). False when ffmpeg stopped taking input.
  bool write_frame(const uint8_t* bottom_up_bgra, int width, int height, std::string& error);
  // The conversion write_frame makes: BT.601 studio range (as ffmpeg converts RGB by
  // default), each chroma sample the mean of its 2 x 2 pixels (the last row or column
  // repeated when a side is odd); planes Y, U, V, top row first.
  static void to_yuv420p(const uint8_t* bottom_up_bgra, int width, int height, std::vector<uint8_t>& planes);
  // Ends the input, waits for ffmpeg and puts the video in place.
  bool finish(std::string& error);

private:
  // Ends the input and waits for ffmpeg; true when it exited with status 0.
  bool wait_for_exit(std::string& error);
  void discard();

  pid_t m_pid;
  int m_input;
  std::vector<uint8_t> m_planes;
  std::string m_output;
  std::string m_temporary;
};

#pragma once
// MusicStreamC: plays the show's MP3 music and is the show's clock.
//
// Owns the decoder handle, the audio device it plays on and, for music read from a file,
// a copy of the file's bytes. Music handed over as a memory block is borrowed and must
// stay valid until close(). Calls come in the order open, start, time (every frame),
// stop, close, all from one thread; the audio device decodes on a thread of its own.
//
// Failure: open() answers false when no stream could be opened. When the audio system
// cannot start, an "FMOD Error" message box names the cause. In every failure case time()
// runs on the performance counter instead (the fallback clock), so the show still plays.
#include "music/MusicClockC.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class MusicStreamC {
public:
  // Codes of the error-text table; the audio layer's failures are reported as these.
  enum ErrorCode {
    ERROR_NONE = 0,
    ERROR_INIT_FAILED = 3,   // the audio system or the output device cannot be opened
    ERROR_FORMAT = 6,        // the device refuses 16-bit stereo output
    ERROR_FILE_NOT_FOUND = 9,
    ERROR_FILE_FORMAT = 10,
    ERROR_FILE_LOAD = 11,
    ERROR_MEMORY = 12,
  };

  MusicStreamC();
  MusicStreamC(const MusicStreamC&) = delete;
  MusicStreamC& operator=(const MusicStreamC&) = delete;
  virtual ~MusicStreamC();

  // Starts the audio system and opens the music: the memory block when data is not null
  // and size is positive, otherwise the named file (then its bare name in the current
  // directory). No data and no name is a success without a stream.
  bool open(const void* data, int size, const char* file_name);
  // Opens a memory block for decoding only, without the audio system or a device: fill()
  // then hands out its frames and time() is the fallback clock. False when the block holds
  // no stream open() would accept.
  bool open_decoder(const void* data, int size);
  // Plays the stream from its start, or starts the fallback clock at this moment. The tempo
  // is the composition's; both clocks count milliseconds from 0, whatever it is.
  void start(int beats_per_minute, int beat_divisions);
  // Plays from `ms` milliseconds into the music (an editing tool's seek; the player itself
  // only starts from 0). The stream is scanned when opened, so the decoder lands on the
  // exact sample. time() then counts from `ms` and never decreases until the next seek.
  // Without a stream the fallback clock is set to `ms`.
  void play_from(int ms);
  // The sample frame the decoder will deliver next (for measuring seeks), -1 without one.
  long long get_decoder_frame();
  // Milliseconds since start(): the position of what is heard, never decreasing.
  int time();
  // Stops playback; time() then stays at what was heard.
  void stop();
  // Releases the stream, the device and the audio system.
  void close();

  // Text for an error code; "Unknown error" outside the table.
  static const char* get_error_text(int code);

  bool is_initialised() const { return m_initialised; }
  bool has_stream() const { return m_decoder != nullptr; }
  // Output sample rate of the open stream (its own rate), 0 without a stream.
  int get_sample_rate() const { return m_rate; }
  // Length of the stream in sample frames, encoder delay and padding removed.
  long long get_length_frames() const { return m_length_frames; }
  // Sample frames the device has taken from the decoder so far (silence after the end
  // of the music included), and the latency estimate subtracted from it.
  long long get_frames_delivered();
  int get_latency_frames() const { return m_latency_frames; }
  // Fills a buffer of `length` bytes with the next decoded frames, silence after the end,
  // and answers how many bytes were music: what the device's callback does while playing.
  // Call it yourself only while the device is not playing (before start or after stop).
  int fill(uint8_t* stream, int length);

private:
  struct MemorySource {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
  };

  bool open_memory(const void* data, size_t size);
  bool open_file(const char* file_name);
  bool open_device();
  void close_stream();
  void report_error(int code);
  static long long now_ms();
  static void audio_callback(void* user_data, uint8_t* stream, int length);
  static ssize_t read_memory(void* handle, void* buffer, size_t count);
  static off_t seek_memory(void* handle, off_t offset, int whence);

  bool m_initialised;
  mpg123_handle_struct* m_decoder;
  uint32_t m_device;
  int m_rate;
  long long m_length_frames;
  int m_latency_frames;
  MemorySource m_source;
  std::vector<unsigned char> m_file_data;

  // The frame the last start or seek began at (what "delivered" counts from).
  long long m_base_frames;
  // Written by the audio callback under the device lock.
  long long m_frames_delivered;
  uint64_t m_callback_counter;
  bool m_playing;
  // The play position between the device's requests.
  MusicClockC m_clock;

  // Fallback clock: the counter's time at start.
  long long m_origin_ms;
};

#include "music/MusicStreamC.h"

#include "DebugOutput.h"
#include "MessageBox.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char* const ERROR_TEXTS[] = {
  "No errors",
  "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
  "This command failed because FSOUND_Init was not called",
  "Error initializing output device.",
  "The output device is already in use and cannot be reused.",
  "Playing the sound failed.",
  "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
  "Error setting cooperative level for hardware.",
  "Error creating hardware sound buffer.",
  "File not found",
  "Unknown file format",
  "Error loading file",
  "Not enough memory ",
  "The version number of this file format is not supported",
  "An invalid parameter was passed to this function",
  "Tried to use an EAX command on a non EAX enabled channel or output.",
  "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
  "Failed to allocate a new channel",
  "Recording not supported on this device",
  "Required Mediaplayer codec is not installed",
};

const int BYTES_PER_FRAME = 4;   // stereo, signed 16-bit
// Music files larger than this are refused instead of being read into memory.
const long MAX_MUSIC_FILE_SIZE = 512L * 1024 * 1024;

bool decoder_library_ready()
{
  // Needed by older libmpg123 versions, harmless on newer ones; runs once.
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

// The file name and extension of a stored path; stored names may use either separator
// and may carry a drive letter.
std::string bare_file_name(const std::string& path)
{
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool read_whole_file(const char* file_name, std::vector<unsigned char>& bytes)
{
  std::FILE* file = std::fopen(file_name, "rb");
  if (!file)
    return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  ok = ok && size > 0 && size <= MAX_MUSIC_FILE_SIZE && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!ok)
    bytes.clear();
  return ok;
}

} // namespace

MusicStreamC::MusicStreamC()
    : m_initialised(false), m_decoder(nullptr), m_device(0), m_rate(0),
      m_length_frames(0), m_latency_frames(0), m_base_frames(0), m_frames_delivered(0), m_callback_counter(0),
      m_playing(false), m_origin_ms(now_ms())
{
}

MusicStreamC::~MusicStreamC()
{
  close();
}

const char* MusicStreamC::get_error_text(int code)
{
  if (code < 0 || code >= static_cast<int>(sizeof(ERROR_TEXTS) / sizeof(ERROR_TEXTS[0])))
    return "Unknown error";
  return ERROR_TEXTS[code];
}

void MusicStreamC::report_error(int code)
{
  show_message_box("FMOD Error", get_error_text(code), MESSAGE_BOX_ERROR);
}

long long MusicStreamC::now_ms()
{
  // The system's monotonic clock: a stream that never plays does not need SDL loaded.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool MusicStreamC::open(const void* data, int size, const char* file_name)
{
  // A second open starts from scratch rather than leaking the first stream.
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    debug_print("audio: %s\n", SDL_GetError());
    report_error(ERROR_INIT_FAILED);
    return false;
  }
  m_initialised = true;

  bool opened;
  if (data && size > 0) {
    debug_output("load music data from memory\n");
    opened = open_memory(data, static_cast<size_t>(size));
  } else if (!file_name || !*file_name) {
    return true;
  } else {
    opened = open_file(file_name);
    if (!opened) {
      std::string bare = bare_file_name(file_name);
      opened = !bare.empty() && open_file(bare.c_str());
    }
  }
  if (!opened)
    return false;
  if (!open_device()) {
    report_error(ERROR_INIT_FAILED);
    close_stream();
    return false;
  }
  return true;
}

bool MusicStreamC::open_decoder(const void* data, int size)
{
  close();
  return data && size > 0 && open_memory(data, static_cast<size_t>(size));
}

bool MusicStreamC::open_file(const char* file_name)
{
  std::vector<unsigned char> bytes;
  if (!read_whole_file(file_name, bytes))
    return false;
  m_file_data.swap(bytes);
  if (open_memory(m_file_data.data(), m_file_data.size()))
    return true;
  std::vector<unsigned char>().swap(m_file_data);
  return false;
}

ssize_t MusicStreamC::read_memory(void* handle, void* buffer, size_t count)
{
  MemorySource* source = static_cast<MemorySource*>(handle);
  size_t left = source->size - source->position;
  size_t n = std::min(count, left);
  std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  return static_cast<ssize_t>(n);
}

off_t MusicStreamC::seek_memory(void* handle, off_t offset, int whence)
{
  MemorySource* source = static_cast<MemorySource*>(handle);
  off_t base;
  if (whence == SEEK_SET)
    base = 0;
  else if (whence == SEEK_CUR)
    base = static_cast<off_t>(source->position);
  else if (whence == SEEK_END)
    base = static_cast<off_t>(source->size);
  else
    return -1;
  // Positions outside the block are refused, as a file would refuse negative ones.
  if ((offset < 0 && -offset > base) || (offset > 0 && offset > static_cast<off_t>(source->size) - base))
    return -1;
  source->position = static_cast<size_t>(base + offset);
  return static_cast<off_t>(source->position);
}

// The caller has closed any earlier stream; the block may be m_file_data.
bool MusicStreamC::open_memory(const void* data, size_t size)
{
  if (!decoder_library_ready())
    return false;
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  if (!decoder)
    return false;
  // Gapless decoding drops the encoder delay and padding, so that position 0 is the first
  // sample of the music. Quiet keeps the library's own complaints off standard error.
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // One output format: stereo, signed 16-bit, at whatever rate the stream has.
  mpg123_format_none(decoder);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(decoder, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

  m_source.data = static_cast<const unsigned char*>(data);
  m_source.size = size;
  m_source.position = 0;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  bool ok = mpg123_replace_reader_handle(decoder, read_memory, seek_memory, nullptr) == MPG123_OK &&
            mpg123_open_handle(decoder, &m_source) == MPG123_OK;
  // Scanning the whole block gives the exact length, also for files without a header.
  ok = ok && mpg123_scan(decoder) == MPG123_OK;
  ok = ok && mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK;
  ok = ok && rate > 0 && channels == 2 && encoding == MPG123_ENC_SIGNED_16;
  off_t length = ok ? mpg123_length(decoder) : 0;
  ok = ok && length > 0;
  if (!ok) {
    mpg123_delete(decoder);
    m_source = MemorySource();
    return false;
  }
  mpg123_format_none(decoder);
  mpg123_format(decoder, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  m_decoder = decoder;
  m_rate = static_cast<int>(rate);
  m_length_frames = length;
  return true;
}

bool MusicStreamC::open_device()
{
  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = m_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  // About 23 ms per buffer: short enough for a fine clock, long enough not to starve.
  wanted.samples = m_rate >= 32000 ? 1024 : 512;
  wanted.callback = audio_callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained;
  SDL_zero(obtained);
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    debug_print("audio: %s\n", SDL_GetError());
    return false;
  }
  m_device = device;
  // SDL cannot say how long a buffer takes from the callback to the speaker. When the
  // device asks for a buffer it still holds one that is playing, and the buffer just
  // filled plays after it: two buffers is the estimate.
  m_latency_frames = 2 * obtained.samples;
  return true;
}

void MusicStreamC::audio_callback(void* user_data, uint8_t* stream, int length)
{
  static_cast<MusicStreamC*>(user_data)->fill(stream, length);
}

int MusicStreamC::fill(uint8_t* stream, int length)
{
  uint64_t counter = SDL_GetPerformanceCounter();
  size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
  size_t filled = 0;
  while (m_decoder && filled < wanted) {
    size_t done = 0;
    int result = mpg123_read(m_decoder, stream + filled, wanted - filled, &done);
    filled += done;
    if (result != MPG123_OK || done == 0)
      break;
  }
  // After the end of the music the device plays silence and the clock keeps running.
  std::memset(stream + filled, 0, wanted - filled);
  m_frames_delivered += static_cast<long long>(wanted / BYTES_PER_FRAME);
  m_callback_counter = counter;
  return static_cast<int>(filled);
}

void MusicStreamC::start(int, int)
{
  // The fallback clock always starts at tick 0, so its origin is now whatever the tempo.
  play_from(0);
}

void MusicStreamC::play_from(int ms)
{
  ms = std::max(ms, 0);
  if (m_initialised && m_decoder && m_device) {
    const long long frame = static_cast<long long>(ms) * m_rate / 1000;
    SDL_LockAudioDevice(m_device);
    // Past the end the decoder has nothing more: the device plays silence and the clock
    // runs on from the requested place.
    mpg123_seek(m_decoder, static_cast<off_t>(std::min(frame, m_length_frames)), SEEK_SET);
    m_base_frames = frame;
    m_frames_delivered = 0;
    m_callback_counter = 0;
    m_clock.reset(m_rate, m_latency_frames, ms);
    SDL_UnlockAudioDevice(m_device);
    m_playing = true;
    // The stream is played unpanned.
    SDL_PauseAudioDevice(m_device, 0);
    return;
  }
  m_origin_ms = now_ms() - ms;
}

long long MusicStreamC::get_decoder_frame()
{
  if (!m_decoder)
    return -1;
  if (m_device)
    SDL_LockAudioDevice(m_device);
  const long long frame = mpg123_tell(m_decoder);
  if (m_device)
    SDL_UnlockAudioDevice(m_device);
  return frame;
}

int MusicStreamC::time()
{
  if (!(m_initialised && m_decoder && m_device)) {
    long long ms = now_ms() - m_origin_ms;
    return static_cast<int>(std::max(0LL, std::min(ms, 0x7FFFFFFFLL)));
  }
  if (!m_playing)
    return static_cast<int>(std::min(m_clock.last_ms(), 0x7FFFFFFFLL));
  SDL_LockAudioDevice(m_device);
  const long long delivered = m_frames_delivered;
  const uint64_t callback_counter = m_callback_counter;
  SDL_UnlockAudioDevice(m_device);
  const long long ms = m_clock.read(delivered, callback_counter, SDL_GetPerformanceCounter(),
                                    static_cast<double>(SDL_GetPerformanceFrequency()));
  return static_cast<int>(std::min(ms, 0x7FFFFFFFLL));
}

long long MusicStreamC::get_frames_delivered()
{
  if (!m_device)
    return 0;
  SDL_LockAudioDevice(m_device);
  long long delivered = m_frames_delivered;
  SDL_UnlockAudioDevice(m_device);
  return delivered;
}

void MusicStreamC::stop()
{
  if (m_device && m_playing) {
    time();
    m_playing = false;
    SDL_PauseAudioDevice(m_device, 1);
  }
}

void MusicStreamC::close_stream()
{
  if (m_device) {
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
  }
  if (m_decoder) {
    mpg123_delete(m_decoder);
    m_decoder = nullptr;
  }
  m_source = MemorySource();
  std::vector<unsigned char>().swap(m_file_data);
  m_playing = false;
  m_rate = 0;
  m_length_frames = 0;
  m_latency_frames = 0;
  m_base_frames = 0;
  m_frames_delivered = 0;
  m_callback_counter = 0;
  m_clock.reset(0, 0, 0);
}

void MusicStreamC::close()
{
  close_stream();
  if (!m_initialised)
    return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_initialised = false;
}

// The music stream from memory: open (which scans the whole stream for its length), then
// decode everything the device would be handed, in device-sized buffers. The decoder is
// opened without a device (a device's start and stop take a buffer's time each); one input
// in 64 goes through the full open with the dummy audio device as well.
#include "FuzzSupport.h"
#include "music/MusicStreamC.h"

#include <SDL.h>

#include <climits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz_quiet_environment();
  // Held for the whole run, so that each stream's own start and stop of the audio
  // system only counts references.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0 || size > INT_MAX)
    return 0;
  MusicStreamC music;
  const bool opened = size % 64 == 0 ? music.open(data, static_cast<int>(size), nullptr)
                                     : music.open_decoder(data, static_cast<int>(size));
  if (opened && music.has_stream()) {
    static uint8_t buffer[4096 * 4];
    // A stream of a few kilobytes decodes to seconds at most; the cap keeps a unit short.
    for (int i = 0; i < 4096; ++i)
      if (music.fill(buffer, static_cast<int>(sizeof(buffer))) < static_cast<int>(sizeof(buffer)))
        break;
  }
  music.close();
  return 0;
}

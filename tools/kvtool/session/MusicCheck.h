#pragma once
// Whether the player can play a music file, asked of the player's own decoder: the file is
// read whole and opened as MusicStreamC opens the music it plays. build warns with the
// answer, play says it and plays without sound, render refuses to mux such music into a
// video, so that a video sounds as the player would.
#include <string>

// Empty when the player plays the file; otherwise why not, as one phrase that names the
// file ("music.mp3 is a WAV file; the player plays MP3 only").
std::string music_problem(const std::string& file);
// What to do about a file the player cannot play: convert it, with an example command.
std::string music_convert_hint(const std::string& file);

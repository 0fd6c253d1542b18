#pragma once
// The module's scene time base: the document timing that custom-attribute keys of imported
// scenes are converted with. A scene player sets it when it is initialised; until then it
// holds the composition defaults (120 beats per minute, 4 divisions) and scene imports warn
// that their custom-attribute keys may land at the wrong times.
class TimeBaseC;

// The module-wide time base (never null).
TimeBaseC* scene_time_base();
// Copies the timing of a document's time base and marks a scene player as initialised.
void set_scene_time_base(TimeBaseC* time_base);
// Whether a scene player has set the time base since the module was loaded.
bool scene_player_initialized();
// Back to the defaults, with no player initialised (tests).
void reset_scene_time_base();

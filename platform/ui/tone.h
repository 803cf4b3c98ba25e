#pragma once
// A short tone of a given pitch and length, as a terminal import marks a code it could not place.
// The tone is a sine wave written to the sound card (ALSA, looked up when first needed); without a
// sound card it falls back to the console's speaker and then to the desktop's beep. Tests stand in
// for the sound with setHook.
#include <functional>

namespace Tone {

// Plays hz for ms milliseconds and returns when it has sounded (as a beep does).
void play(int hz, int ms);
void setHook(std::function<void(int hz, int ms)> hook);

}  // namespace Tone

// Message boxes of the audio code. A report made on the audio engine's
// thread waits in a queue until the game's thread next calls the audio
// object, and is shown there.
#pragma once

namespace Kestrix::audio {

// Shows the message box at once (game thread only).
void showError(const char* text);
// Keeps the text for the game thread (safe on any thread, never blocks on
// the user).
void queueError(const char* text);

} // namespace Kestrix::audio

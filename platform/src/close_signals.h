// SIGTERM and SIGINT close every window at the message loop's next turn;
// a wait of the platform layer that could keep the loop from turning asks
// these to give up in time.
#pragma once

namespace platform {

// The termination signals received so far in this process.
int closeSignalsReceived();

// Whether one has come that the message loop has not taken yet.
bool closeSignalWaiting();

} // namespace platform

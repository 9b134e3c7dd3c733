// The names under which the game shows itself to the system.
#pragma once

namespace orvale {

// Window class name and caption.
extern const char* const WINDOW_CAPTION;
// Named mutex that keeps a second instance from starting.
extern const char* const INSTANCE_MUTEX_NAME;

} // namespace orvale

/*
 * Defines both name strings once, so that every includer shares them.
 */
#include "game/framework/identity.h"

namespace orvale {

const char* const WINDOW_CAPTION = "Orvale　～ Velthimere.";
const char* const INSTANCE_MUTEX_NAME = "OVLMX";

} // namespace orvale

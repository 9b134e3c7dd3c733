// What the rest of the platform layer may ask of the shader compile calls.
#pragma once

namespace platform {

// Starts the shader compiler process now rather than at the first compile,
// so that its loading overlaps other start-up work. Does nothing when it
// already runs; a process that cannot be started is reported by the first
// compile, as without this call.
void startShaderCompilerEarly();

} // namespace platform

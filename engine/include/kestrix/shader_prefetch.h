// Shaders compiled ahead, off the frame: the compiler keeps what it has
// compiled for the run, so the create call of a stage that announced its
// shaders finds them done instead of waiting for the compiler.
#pragma once

#include <string>
#include <vector>

#include <kestrix/export.h>

namespace Kestrix {

class Direct3D11Wrapper;

// Has these pixel-shader files (entry "PS", the graphics object's shader
// model) compiled on a worker thread, one after the other, from the archive
// in use now or the folder. Nothing is made and nothing is shown: the
// createPixelShader calls that follow make the shaders and report errors as
// they always do.
KESTRIX_API void prefetchPixelShaders(const Direct3D11Wrapper& graphics, const std::vector<std::string>& paths);
// True when every shader of the last prefetchPixelShaders is compiled.
KESTRIX_API bool prefetchedShadersReady();

} // namespace Kestrix

// Shaders compiled ahead, off the frame: the compiler keeps what it has
// compiled for the run, so the create call of a stage that announced its
// shaders finds them done instead of waiting for the compiler; the
// presents of the frames after the announcement make the shaders too, one at
// a time, so that the create call only names the one made.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <kestrix/export.h>

namespace Kestrix {

class Direct3D11Wrapper;

// Has these pixel-shader files (entry "PS", the graphics object's shader
// model) compiled on a worker thread, one after the other, from the archive
// in use now or the folder. Nothing is shown: the createPixelShader calls
// that follow report errors as they always do, and make the shader
// themselves unless a present made it ahead of the same code. A new list
// lets go of what the last one left unused.
KESTRIX_API void prefetchPixelShaders(const Direct3D11Wrapper& graphics, const std::vector<std::string>& paths);
// True when every shader of the last prefetchPixelShaders is compiled.
KESTRIX_API bool prefetchedShadersReady();
// How many of the shaders compiled ahead are made already.
KESTRIX_API std::size_t prefetchedShadersMade();

} // namespace Kestrix

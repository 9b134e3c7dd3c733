// The graphics resources every scene draws with (samplers, the common
// vertex buffers, shaders with their input layouts, constant buffers) and
// the system sound effects of the menus. The scene controller makes them
// once at start-up; everything else uses them by key.
#pragma once

// The four samplers, the blend states once more, the common shaders and
// constant buffers, then "2D_ALL_VB", "BASIC_VB" and "POINT_SPRITE_VB".
void createSamplersAndCommonBuffers();
void createCommonVertexShaders();
void createCommonPixelShaders();
void createCommonGeometryShaders();
void createCommonConstantBuffers();
// "SELECT", "DECIDE", "CANCEL", "SMALL_NOISE" and "MISS".
void loadSystemSounds();

// Registration of every resource of the title screens, done once by the
// loading page. Everything registered here stays for the rest of the run;
// play also draws some of it (the warning banner, cut-in portraits, clouds,
// the scene-change pictures, smoke).
#pragma once

// The 78 title textures.
void registerTitleTextures();
// Texture-sized quads, sprite-sheet rows cut by the engine and the centred
// quads the title pages draw in 3D.
void registerTitleVertexBuffers();
// The title screens' effect pixel shaders.
void registerTitlePixelShaders();

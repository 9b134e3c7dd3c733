// Small services of the shooting scene that its objects share: sounds,
// effects added only when they exist, and the play settings' names.
#pragma once

#include <memory>
#include <string>

#include <platform/d3d11.h>

class Effect;

// Plays a sound effect at full volume without reverb, overwriting a voice
// of the same sound.
void playStgSE(const std::string& name);

// Adds an effect to an effect layer, or to an overlay layer; nothing when
// the effect was not made.
void addStgEffect(std::shared_ptr<Effect> effect, int layer);
void addStgOverlay(std::shared_ptr<Effect> effect, int overlay);

// Said by a draw that changes by itself what later frames show (it steps an
// animation or draws random numbers): a paused frame must then draw the
// field again rather than show a kept picture of it.
void fieldMovedInDraw();
// The same for a draw whose next one differs only within area (target
// pixels): a paused frame may then draw again that part of the field alone.
void fieldMovedInDrawWithin(const D3D11_RECT& area);

// The player-character name of the current play settings; empty without.
const std::string& currentPlayerName();

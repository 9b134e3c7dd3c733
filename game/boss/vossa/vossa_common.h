// Small helpers shared by the Vossa phase files.
#pragma once

#include <memory>
#include <string>

class Effect;

namespace vossa_detail {

constexpr double DEGREE = 0.017453293;

// Sound effect at the given volume, without reverb.
void playSE(const std::string& name, float volume);
void playSEOverwrite(const std::string& name);
void addEffect(std::shared_ptr<Effect> effect, int layer);
// The music master volume (1.0 without audio) and a layer's volume.
float masterBGM();
void setBGM(const std::string& key, float volume);
void cancelAllBullets();
// Places the player directly.
void placePlayer(double x, double y);

} // namespace vossa_detail

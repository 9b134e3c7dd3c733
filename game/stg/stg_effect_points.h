// The effects that the shooting scene and its items create, made through
// one function each. The scene only decides when and where an effect
// appears; what each effect shows belongs to its own class. Until a class
// is written its function returns an empty pointer, and nothing is added.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Effect;

// The difficulty plate and the point pool's water, at each new game.
std::shared_ptr<Effect> makeStgDifficulty(const std::string& difficultyName);
std::shared_ptr<Effect> makePoolWater();
// One falling piece of the scene-in wipe.
std::shared_ptr<Effect> makeChangeSceneStencil();
// The item-collection line, shown once near the start of a game.
std::shared_ptr<Effect> makeItemBorderLine(float y);
// The blur over the field while a pause page is open.
std::shared_ptr<Effect> makeBoxFilterSampling();
// The continues-left readout of the game-over screen.
std::shared_ptr<Effect> makeCredit();
// The extra-life banner.
std::shared_ptr<Effect> makeExtendString();
// The rain area and the rain title beside the gauge.
std::shared_ptr<Effect> makeRainArea(double centerX, double fullWidth);
std::shared_ptr<Effect> makeRainString(double x, double y);
// A rain drop; one that feeds the gauge or the pool adds to it on arrival.
std::shared_ptr<Effect> makeDrop(double x, double y, double speed, double angle, double scale, double bottom,
    bool toRainGauge, bool toPointPool);

// What a maker was asked for: the effect's class name and its arguments in
// order (numbers in values, a text argument in text).
struct StgEffectRequest {
    std::string kind;
    double values[6] = {};
    bool toRainGauge = false;
    bool toPointPool = false;
    std::string text;
};

// When set, every maker above hands its request here and returns what it
// gives, so that a test can see which effects the scene makes.
std::function<std::shared_ptr<Effect>(const StgEffectRequest&)>& stgEffectMakerOverride();

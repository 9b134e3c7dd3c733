#include "game/stg/stg_effect_points.h"

#include "game/framework/effect.h"

// The effect classes of the banners, the rain and the pause screens are
// made here once they exist.

std::shared_ptr<Effect> makeStgDifficulty(const std::string&)
{
    return nullptr;
}

std::shared_ptr<Effect> makePoolWater()
{
    return nullptr;
}

std::shared_ptr<Effect> makeChangeSceneStencil()
{
    return nullptr;
}

std::shared_ptr<Effect> makeItemBorderLine(float)
{
    return nullptr;
}

std::shared_ptr<Effect> makeBoxFilterSampling()
{
    return nullptr;
}

std::shared_ptr<Effect> makeCredit()
{
    return nullptr;
}

std::shared_ptr<Effect> makeExtendString()
{
    return nullptr;
}

std::shared_ptr<Effect> makeRainArea(double, double)
{
    return nullptr;
}

std::shared_ptr<Effect> makeRainString(double, double)
{
    return nullptr;
}

std::shared_ptr<Effect> makeDrop(double, double, double, double, double, double, bool, bool)
{
    return nullptr;
}

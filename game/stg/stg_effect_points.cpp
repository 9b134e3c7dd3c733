#include "game/stg/stg_effect_points.h"

#include "game/framework/effect.h"
#include "game/stg/rain_effects.h"
#include "game/stg/stg_banners.h"

// The effect classes of the banners, the rain and the pause screens are
// made here once they exist.

std::shared_ptr<Effect> makeStgDifficulty(const std::string& difficultyName)
{
    return std::make_shared<EF_stg_difficulty>(difficultyName);
}

std::shared_ptr<Effect> makePoolWater()
{
    return std::make_shared<EF_pool_water>();
}

std::shared_ptr<Effect> makeChangeSceneStencil()
{
    return nullptr;
}

std::shared_ptr<Effect> makeItemBorderLine(float y)
{
    return std::make_shared<EF_item_border_line>(y);
}

std::shared_ptr<Effect> makeBoxFilterSampling()
{
    return std::make_shared<EF_box_filter_sampling>();
}

std::shared_ptr<Effect> makeCredit()
{
    return nullptr;
}

std::shared_ptr<Effect> makeExtendString()
{
    return std::make_shared<EF_extend_string>();
}

std::shared_ptr<Effect> makeRainArea(double centerX, double fullWidth)
{
    return std::make_shared<EF_rain_area>(centerX, fullWidth);
}

std::shared_ptr<Effect> makeRainString(double x, double y)
{
    return std::make_shared<EF_rain_string>(x, y);
}

std::shared_ptr<Effect> makeDrop(double x, double y, double speed, double angle, double scale, double bottom,
    bool toRainGauge, bool toPointPool)
{
    return std::make_shared<EF_drop>(x, y, speed, angle, scale, bottom, toRainGauge, toPointPool);
}

#include "game/stg/stg_effect_points.h"

#include <initializer_list>
#include <iterator>

#include "game/framework/effect.h"

// The effect classes of the banners, the rain and the pause screens are
// made here once they exist.

std::function<std::shared_ptr<Effect>(const StgEffectRequest&)>& stgEffectMakerOverride()
{
    static std::function<std::shared_ptr<Effect>(const StgEffectRequest&)> maker;
    return maker;
}

namespace {

std::shared_ptr<Effect> request(const char* kind, std::initializer_list<double> values = {},
    bool toRainGauge = false, bool toPointPool = false, std::string text = std::string())
{
    auto& maker = stgEffectMakerOverride();
    if (!maker)
        return nullptr;
    StgEffectRequest what;
    what.kind = kind;
    std::size_t i = 0;
    for (double value : values) {
        if (i < std::size(what.values))
            what.values[i++] = value;
    }
    what.toRainGauge = toRainGauge;
    what.toPointPool = toPointPool;
    what.text = std::move(text);
    return maker(what);
}

} // namespace

std::shared_ptr<Effect> makeStgDifficulty(const std::string& difficultyName)
{
    return request("EF_stg_difficulty", {}, false, false, difficultyName);
}

std::shared_ptr<Effect> makePoolWater()
{
    return request("EF_pool_water");
}

std::shared_ptr<Effect> makeChangeSceneStencil()
{
    return request("EF_change_scene_stencil");
}

std::shared_ptr<Effect> makeItemBorderLine(float y)
{
    return request("EF_item_border_line", {y});
}

std::shared_ptr<Effect> makeBoxFilterSampling()
{
    return request("EF_box_filter_sampling");
}

std::shared_ptr<Effect> makeCredit()
{
    return request("EF_credit");
}

std::shared_ptr<Effect> makeExtendString()
{
    return request("EF_extend_string");
}

std::shared_ptr<Effect> makeRainArea(double centerX, double fullWidth)
{
    return request("EF_rain_area", {centerX, fullWidth});
}

std::shared_ptr<Effect> makeRainString(double x, double y)
{
    return request("EF_rain_string", {x, y});
}

std::shared_ptr<Effect> makeDrop(double x, double y, double speed, double angle, double scale, double bottom,
    bool toRainGauge, bool toPointPool)
{
    return request("EF_drop", {x, y, speed, angle, scale, bottom}, toRainGauge, toPointPool);
}

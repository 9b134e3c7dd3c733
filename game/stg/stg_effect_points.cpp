/*
 * Makers that build an effect first check whether a replacement maker is stored; if so, the kind
 * and arguments are packed into a request and handed to it instead. That stored function is the
 * one state shared here, and it is looked up on each call, so setting or clearing it takes effect
 * with the next effect made. Callers must be ready for an empty pointer, since the replacement's
 * answer is passed on unchanged.
 */
#include "game/stg/stg_effect_points.h"

#include <initializer_list>
#include <iterator>

#include "game/framework/effect.h"
#include "game/menu/game_over_page.h"
#include "game/stg/rain_effects.h"
#include "game/stg/stg_banners.h"

// The effect classes of the banners, the rain and the pause screens are
// made here once they exist; while a test watches, it makes them instead.

std::function<std::shared_ptr<Effect>(const StgEffectRequest&)>& stgEffectMakerOverride()
{
    // Starts empty and lives until exit. Callers get a reference, so assigning to the result
    // installs a maker, and assigning an empty function removes it.
    static std::function<std::shared_ptr<Effect>(const StgEffectRequest&)> maker;
    return maker;
}

namespace {

std::shared_ptr<Effect> request(const char* kind, std::initializer_list<double> values = {},
    bool toRainGauge = false, bool toPointPool = false, std::string text = std::string())
{
    auto& maker = stgEffectMakerOverride();
    // Calling an empty std::function would throw.
    if (!maker)
        return nullptr;
    StgEffectRequest what;
    what.kind = kind;
    std::size_t i = 0;
    for (double value : values) {
        // Values past the sixth are dropped, not written beyond the array; slots not given stay 0,
        // so {x, y} arrives as x, y, 0, 0, 0, 0.
        if (i < std::size(what.values))
            what.values[i++] = value;
    }
    what.toRainGauge = toRainGauge;
    what.toPointPool = toPointPool;
    what.text = std::move(text);
    return maker(what);
}

bool watched()
{
    return static_cast<bool>(stgEffectMakerOverride());
}

} // namespace

std::shared_ptr<Effect> makeStgDifficulty(const std::string& difficultyName)
{
    if (watched())
        return request("EF_stg_difficulty", {}, false, false, difficultyName);
    return std::make_shared<EF_stg_difficulty>(difficultyName);
}

std::shared_ptr<Effect> makePoolWater()
{
    if (watched())
        return request("EF_pool_water");
    return std::make_shared<EF_pool_water>();
}

std::shared_ptr<Effect> makeChangeSceneStencil()
{
    return request("EF_change_scene_stencil");
}

std::shared_ptr<Effect> makeItemBorderLine(float y)
{
    if (watched())
        return request("EF_item_border_line", {y});
    return std::make_shared<EF_item_border_line>(y);
}

std::shared_ptr<Effect> makeBoxFilterSampling()
{
    if (watched())
        return request("EF_box_filter_sampling");
    return std::make_shared<EF_box_filter_sampling>();
}

std::shared_ptr<Effect> makeCredit()
{
    if (watched())
        return request("EF_credit");
    return std::make_shared<EF_credit>();
}

std::shared_ptr<Effect> makeExtendString()
{
    if (watched())
        return request("EF_extend_string");
    return std::make_shared<EF_extend_string>();
}

std::shared_ptr<Effect> makeRainArea(double centerX, double fullWidth)
{
    if (watched())
        return request("EF_rain_area", {centerX, fullWidth});
    return std::make_shared<EF_rain_area>(centerX, fullWidth);
}

std::shared_ptr<Effect> makeRainString(double x, double y)
{
    if (watched())
        return request("EF_rain_string", {x, y});
    return std::make_shared<EF_rain_string>(x, y);
}

std::shared_ptr<Effect> makeDrop(double x, double y, double speed, double angle, double scale, double bottom,
    bool toRainGauge, bool toPointPool)
{
    // These six numbers fill the request's array exactly: speed arrives in values[2], bottom in
    // values[5].
    if (watched())
        return request("EF_drop", {x, y, speed, angle, scale, bottom}, toRainGauge, toPointPool);
    return std::make_shared<EF_drop>(x, y, speed, angle, scale, bottom, toRainGauge, toPointPool);
}

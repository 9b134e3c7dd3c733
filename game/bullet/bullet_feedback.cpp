#include "game/bullet/bullet_feedback.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kestrix/name_registry.h>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

namespace {

constexpr double DEGREE = 0.017453293;

const std::string GRAZE_FIRE = "GRAZE_FIRE";
const std::string BULLET_DELETE = "BULLET_DELETE";

// The strip of prefix + colour. The feedback of thousands of bullets comes
// in a handful of colours, so each colour's strip is looked up once; a bulk
// cancel makes its sparkles in runs of one colour, so the colour found last
// is tried first. Each colour's name is kept here for the whole run too, so
// that a sparkle can name its colour without a copy of its own.
class ColourStrips {
public:
    using Found = SparkleColour;

    explicit ColourStrips(std::string_view prefix)
        : prefix_(prefix)
    {
    }

    // The colour asked for last is answered here; any other in find.
    Found of(const std::string& colour)
    {
        if (last_ < known_.size() && same(*known_[last_].colour, colour))
            return known_[last_];
        return find(colour);
    }

private:
    [[gnu::noinline]] Found find(const std::string& colour)
    {
        for (std::size_t i = 0; i < known_.size(); ++i) {
            if (same(*known_[i].colour, colour)) {
                last_ = i;
                return known_[i];
            }
        }
        last_ = known_.size();
        const std::string& kept = names_.emplace_back(colour);
        known_.push_back({&kept, &keyStrip(prefix_, colour)});
        return known_.back();
    }

    // The colours are a few letters long: compared in a plain loop.
    static bool same(const std::string& known, const std::string& colour)
    {
        return Kestrix::sameName(known, colour);
    }

    std::string_view prefix_;
    // The names stay where they were put as more are added.
    std::deque<std::string> names_;
    std::vector<Found> known_;
    std::size_t last_ = 0;
};

// The cancel sparkles' strips, shared by every way a sparkle is made. Never
// destroyed: a sparkle released while the program exits still names its
// colour.
ColourStrips& bulletDeleteStrips()
{
    static ColourStrips& strips = *new ColourStrips("BULLET_DELETE_VB_");
    return strips;
}

void endFeedbackSprite(
    const D3DXMATRIX& world, const FeedbackCell& shown, const std::string& texture, RememberedTexture& foundTexture)
{
    drawFieldSprite(world, FieldBlend::Add, simpleSpritePass(), *shown.key, *shown.found, texture, foundTexture);
}

void drawFeedbackSprite(double x, double y, double size, double scale, double rotation, KeyStrip& cells, int cell,
    FeedbackCell& shown, const std::string& texture, RememberedTexture& foundTexture)
{
    if (!g_graphics)
        return;
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, y, size, size, scale, scale, rotation);
    shown.show(cells, cell);
    endFeedbackSprite(world, shown, texture, foundTexture);
}

} // namespace

// A negative cell's key is rebuilt at every draw, as the strip keeps none.
void FeedbackCell::change(KeyStrip& cells, int index)
{
    const KeyStrip::Cell shown = cells.cell(index);
    key = shown.key;
    found = shown.found;
    cell = index;
}

// The random draws run in member order: rotation, direction, cell, speed.
EF_graze_fire::EF_graze_fire(double x, double y, std::string colour)
    : x(x)
    , y(y)
    , rotation(getRandomInt(0, 360))
    , direction(getRandomInt(0, 360) * DEGREE)
    , colour(std::move(colour))
    , cell(getRandomInt(0, 3))
    , speed(getRandomInt(50, 70) * static_cast<double>(0.1f))
    , cells_(nullptr)
{
    static ColourStrips strips("GRAZE_FIRE_VB_");
    cells_ = strips.of(this->colour).cells;
}

void EF_graze_fire::update()
{
    x += std::cos(direction) * speed;
    y += std::sin(direction) * speed;
    frame += 1;
    if (frame == 10)
        dead = true;
}

void EF_graze_fire::draw()
{
    static RememberedTexture texture;
    drawFeedbackSprite(x, y, 16.0, 0.5, rotation, *cells_, cell, shown_, GRAZE_FIRE, texture);
}

// Finding the strip draws nothing at random: the turn is still the first draw.
EF_bullet_delete::EF_bullet_delete(double x, double y, const std::string& colour)
    : EF_bullet_delete(x, y, bulletDeleteStrips().of(colour))
{
}

void EF_bullet_delete::update()
{
    frame += 1;
    cell = frame / 3;
    if (frame == 24)
        dead = true;
}

// The sparkle stays where it was put: its world matrix is made once and
// made again only if the sparkle or the screen's scale has changed.
void EF_bullet_delete::draw()
{
    static RememberedTexture texture;
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    const Placement now{x, y, rotation, graphics.screenScaleX, graphics.screenScaleY};
    if (!placed_ || now != placement_) {
        // Sparkles are turned by whole degrees: the shape of each turn is
        // made once for them all.
        static std::array<SpriteShape2D, 361> turns;
        const bool inRange = rotation >= 0.0 && rotation <= 360.0;
        const int whole = inRange ? static_cast<int>(rotation) : -1;
        if (inRange && rotation == whole)
            turns[static_cast<std::size_t>(whole)].make(&world_, x, y, 32.0, 32.0, 1.0, 1.0, rotation);
        else
            graphics.createWorldMatrix2D(&world_, x, y, 32.0, 32.0, 1.0, 1.0, rotation);
        placement_ = now;
        placed_ = true;
    }
    shown_.show(*cells_, cell);
    endFeedbackSprite(world_, shown_, BULLET_DELETE, texture);
}

std::shared_ptr<EF_graze_fire> makeGrazeFire(double x, double y, const std::string& colour)
{
    return makePooled<EF_graze_fire>(x, y, colour);
}

std::shared_ptr<EF_bullet_delete> makeBulletDelete(double x, double y, const std::string& colour)
{
    return makePooled<EF_bullet_delete>(x, y, colour);
}

std::shared_ptr<ItemTamakeshi> makeItemTamakeshi(double x, double y)
{
    return makePooled<ItemTamakeshi>(x, y);
}

CancelFeedback::CancelFeedback(const std::string& colour, int layer)
    : found_(bulletDeleteStrips().of(colour))
    , layer_(layer)
{
    if (g_effectManager) {
        if (layer >= 0 && layer < EffectManager::LAYER_COUNT)
            sparkles_ = &g_effectManager->layers[static_cast<std::size_t>(layer)];
        else
            strayLayer_ = true;
    }
    if (g_items)
        items_ = g_items.get();
}

void CancelFeedback::addToStrayLayer(std::shared_ptr<Effect> sparkle) const
{
    if (g_effectManager)
        g_effectManager->add(std::move(sparkle), layer_);
}

void reserveCancelFeedback(std::size_t bullets)
{
    reservePooled<EF_bullet_delete>(bullets);
    reservePooled<ItemTamakeshi>(bullets);
}

#include "game/stg/items.h"

#include <cmath>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/stg_effect_points.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEG_TO_RAD = 0.017453293;
// Drawing limits: above them an item shows its marker at the top edge.
constexpr double PIECE_LIMIT = -3.0;
constexpr double RAIN_LIMIT = static_cast<double>(-1.333f);
constexpr double SCORE_LIMIT = 8.0;

// An item sprite: its quad and texture keys, spelled out once, and what
// they found, kept for the run.
struct ItemSprite {
    ItemSprite(const char* quad, const char* texture)
        : quad(quad)
        , texture(texture)
    {
    }
    std::string quad;
    std::string texture;
    RememberedQuad quadFound;
    RememberedTexture textureFound;
    // Items of a kind mostly share size, scale and angle.
    SpriteShape2D shape;
};

ItemSprite SCORE_SPRITE{"16X16_VB", "ITEM_SCORE"};
ItemSprite SCORE_CALLED_SPRITE{"16X16_VB", "ITEM_SCORE_Y"};
ItemSprite TAMAKESHI_SPRITE{"16X16_VB", "ITEM_TAMAKESHI"};
ItemSprite RAIN_SPRITE{"ITEM_RAIN_VB", "ITEM_RAIN"};
ItemSprite SCORE_MARKER{"ITEM_ABOVE_VB", "SCORE_ABOVE"};
ItemSprite RAIN_MARKER{"ITEM_ABOVE_VB", "RAIN_ABOVE"};
ItemSprite LIFE_MARKER{"ITEM_ABOVE_VB", "LIFE_ABOVE"};
ItemSprite BOMB_MARKER{"ITEM_ABOVE_VB", "BOMB_ABOVE"};
ItemSprite LIFE_PIECE_SPRITE{"ITEM_40X38_VB", "ITEM_LIFEPIECE"};
ItemSprite BOMB_PIECE_SPRITE{"ITEM_40X38_VB", "ITEM_BOMBPIECE"};
ItemSprite LIFE_SPRITE{"ITEM_40X38_VB", "ITEM_LIFE"};
ItemSprite BOMB_SPRITE{"ITEM_40X38_VB", "ITEM_BOMB"};

// One item sprite: views, states, world matrix and the plain sprite draw.
void drawItemSprite(
    double x, double y, double width, double height, double scale, double angle, FieldBlend blend, ItemSprite& sprite)
{
    if (!g_graphics)
        return;
    D3DXMATRIX world;
    sprite.shape.make(&world, x, y, width, height, scale, scale, angle);
    drawFieldSprite(world, blend, simpleSpritePass(), sprite.quad, sprite.quadFound, sprite.texture, sprite.textureFound);
}

// The same sprite through the point-sprite path, when configured.
void drawItemPointSprite(double x, double y, double width, double height, double scale, double angle,
    const std::string& texture)
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    graphics->setViews("DEF_SEC");
    graphics->setDepthStencilState("NOTHING");
    graphics->setBlendState("ALPHA");
    D3DXMATRIX world;
    graphics->createWorldMatrix2D(&world, x, y, width, height, scale, scale, angle);
    graphics->prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, width, height);
    drawPointSprite(1, "POINT_SPRITE_2D", "SIMPLE", "CB_GEOMETRY_POINT_SPRITE_2D", "", texture);
    graphics->setBlendState("NOTHING");
}

void drawMarkerIfAbove(const ItemBase& item, double limit, ItemSprite& marker)
{
    if (item.y < limit)
        drawItemSprite(item.x, 8.0, 32.0, 32.0, static_cast<double>(0.4f), 0.0, FieldBlend::Alpha, marker);
}

void drawPieceSized(const ItemBase& item, ItemSprite& sprite)
{
    if (item.y >= PIECE_LIMIT)
        drawItemSprite(item.x, item.y, 40.0, 38.0, 1.0, 0.0, FieldBlend::Alpha, sprite);
}

// Beyond the sides or the bottom of an item's bounds by more than `margin`.
// No upper bound: an item above the screen stays and shows its marker.
[[gnu::always_inline]] inline bool outsideField(double x, double y, double margin)
{
    return x < STG_LEFT - 8.0 - margin || x > STG_RIGHT + 80.0 + margin || y > 544.0 + margin;
}

STGScene* scene()
{
    return g_stgScene;
}

// Adds an unsigned value to the score; the high score follows.
void addToScore(std::uint64_t value)
{
    if (auto* s = scene()) {
        s->score += value;
        if (s->score > s->hiScore)
            s->hiScore = s->score;
    }
}

void gainLife()
{
    playStgSE("EXTEND");
    addStgEffect(makeExtendString(), 4);
    if (auto* s = scene())
        s->lives += 1;
}

} // namespace

double itemCollectionLine()
{
    return currentPlayerName() == "HALDE" ? 150.0 : 120.0;
}

// --- Common behaviour ---------------------------------------------------

// Both run in every item's update: kept inline there.
[[gnu::always_inline]] inline void ItemBase::attractTo(const Player& player)
{
    if (state == 2) {
        // A missed player loses every homing item.
        if (player.state == 2) {
            speed = 2.0;
            state = 0;
            autoCollected = false;
        }
        return;
    }
    if (player.y <= itemCollectionLine()) {
        autoCollected = true;
        state = 2;
        return;
    }
    const double dx = x - player.x;
    const double dy = y - player.y;
    if (player.focused && player.collectRadius * player.collectRadius > dx * dx + dy * dy)
        state = 2;
}

[[gnu::always_inline]] inline void ItemBase::moveToward(const Player* player)
{
    if (state == 2 && player) {
        if (speed < 10.0)
            speed += accel * 8.0;
        // x steps with the angle before the move, y with the angle after it.
        const double px = player->x;
        const double py = player->y;
        const double a = std::atan2(py - y, px - x);
        x += std::cos(a) * speed;
        const double a2 = std::atan2(py - y, px - x);
        y += std::sin(a2) * speed;
        return;
    }
    if (speed < 2.0)
        speed += accel;
    if (speed > 2.0)
        speed = 2.0;
    y += std::sin(angle * DEG_TO_RAD) * speed;
}

// A homing step moves an item by at most its speed along each axis. An item
// farther than that (and a margin) outside the field's sides or bottom and
// out of the player's reach must end the step outside, uncollected: a bulk
// cancel leaves many such items where lasers ran off the field, and those
// are let go at once without the step, as nothing reads their place again.
[[gnu::always_inline]] inline bool ItemBase::homingCannotReturn(const Player& player) const
{
    // Nearly every item is inside the bounds: settled by them alone.
    if (!outsideField(x, y, 0.0))
        return false;
    const double most = std::abs(speed) + std::abs(accel) * 8.0 + 1.0;
    if (!outsideField(x, y, most))
        return false;
    const double reach = std::abs(pickRadius + 5.0) + most;
    return std::abs(x - player.x) > reach || std::abs(y - player.y) > reach;
}

void ItemBase::update()
{
    const Player* player = g_player.get();
    if (player) {
        attractTo(*player);
        if (state == 2 && homingCannotReturn(*player)) {
            dead = true;
            return;
        }
    }
    moveToward(player);
    if (player) {
        const double dx = x - player->x;
        const double dy = y - player->y;
        const double reach = pickRadius + 5.0;
        if (reach * reach > dx * dx + dy * dy) {
            collect();
            dead = true;
            return;
        }
    }
    if (outsideField(x, y, 0.0))
        dead = true;
}

void ItemBase::attract()
{
    if (const Player* player = g_player.get())
        attractTo(*player);
}

void ItemBase::move()
{
    moveToward(g_player.get());
}

// --- ItemScore ----------------------------------------------------------

ItemScore::ItemScore(double x, double y)
    : ItemBase(x, y)
{
}

void ItemScore::update()
{
    if (spinLimit > spin)
        spin += spinStep;
    ItemBase::update();
}

std::uint64_t ItemScore::value() const
{
    const STGScene* s = scene();
    if (!s || s->pointPool <= 0)
        return 0;
    const double line = itemCollectionLine();
    if (autoCollected || y <= line)
        return static_cast<std::uint64_t>(s->pointPool);
    // Below the line the worth falls off smoothly with the depth: 26 / (26 +
    // depth / 10) of the pool, so half the pool at 260 pixels below it. Never
    // negative, and never more than the pool.
    const double depth = y - line;
    const double share = 26.0 / (26.0 + depth * 0.1);
    return static_cast<std::uint64_t>(std::floor(static_cast<double>(s->pointPool) * share));
}

void ItemScore::collect()
{
    addToScore(value());
    playStgSE("ITEM_GET");
}

void ItemScore::draw()
{
    if (y < SCORE_LIMIT)
        return;
    ItemSprite& sprite = (autoCollected || y <= itemCollectionLine()) ? SCORE_CALLED_SPRITE : SCORE_SPRITE;
    if (g_usePointSprites)
        drawItemPointSprite(x, y, 16.0, 16.0, 1.0, spin, sprite.texture);
    else
        drawItemSprite(x, y, 16.0, 16.0, 1.0, spin, FieldBlend::Alpha, sprite);
}

void ItemScore::drawMarker()
{
    drawMarkerIfAbove(*this, SCORE_LIMIT, SCORE_MARKER);
}

// --- ItemTamakeshi ------------------------------------------------------

void ItemTamakeshi::collect()
{
    playStgSE("ITEM_GET");
    if (auto* s = scene())
        s->addScore(static_cast<int>(s->pointPool * 0.01));
}

void ItemTamakeshi::draw()
{
    drawItemSprite(x, y, 16.0, 16.0, 1.0, 0.0, FieldBlend::Add, TAMAKESHI_SPRITE);
}

void ItemTamakeshi::drawMarker()
{
}

// --- ItemRain -----------------------------------------------------------

ItemRain::ItemRain(double x, double y)
    : ItemBase(x, y)
{
}

void ItemRain::update()
{
    ItemBase::update();
    // Once it falls, a rain drop homes on the player wherever the player is.
    if (speed >= 0.0)
        state = 2;
}

void ItemRain::collect()
{
    playStgSE("ITEM_GET");
    if (auto* s = scene())
        s->onRainItem();
}

void ItemRain::draw()
{
    if (y < RAIN_LIMIT)
        return;
    const double scale = static_cast<double>(0.35f);
    if (g_usePointSprites)
        drawItemPointSprite(x, y, 32.0, 52.0, scale, 0.0, RAIN_SPRITE.texture);
    else
        drawItemSprite(x, y, 32.0, 52.0, scale, 0.0, FieldBlend::Alpha, RAIN_SPRITE);
}

void ItemRain::drawMarker()
{
    drawMarkerIfAbove(*this, RAIN_LIMIT, RAIN_MARKER);
}

// --- Pieces, lives and bombs --------------------------------------------

ItemLifePiece::ItemLifePiece(double x, double y)
    : ItemBase(x, y)
{
}

void ItemLifePiece::collect()
{
    playStgSE("ITEM_GET");
    auto* s = scene();
    if (!s)
        return;
    if (s->lifePieces == 19) {
        gainLife();
        s->lifePieces = 0;
    } else {
        s->lifePieces += 1;
    }
}

void ItemLifePiece::draw()
{
    drawPieceSized(*this, LIFE_PIECE_SPRITE);
}

void ItemLifePiece::drawMarker()
{
    drawMarkerIfAbove(*this, PIECE_LIMIT, LIFE_MARKER);
}

ItemBombPiece::ItemBombPiece(double x, double y)
    : ItemBase(x, y)
{
}

void ItemBombPiece::collect()
{
    playStgSE("ITEM_GET");
    auto* s = scene();
    if (!s)
        return;
    if (s->bombPieces == 19) {
        playStgSE("SPELL_GET");
        s->bombs += 1;
        s->bombPieces = 0;
    } else {
        s->bombPieces += 1;
    }
}

void ItemBombPiece::draw()
{
    drawPieceSized(*this, BOMB_PIECE_SPRITE);
}

void ItemBombPiece::drawMarker()
{
    drawMarkerIfAbove(*this, PIECE_LIMIT, BOMB_MARKER);
}

ItemLife::ItemLife(double x, double y)
    : ItemBase(x, y)
{
}

void ItemLife::collect()
{
    gainLife();
}

void ItemLife::draw()
{
    drawPieceSized(*this, LIFE_SPRITE);
}

void ItemLife::drawMarker()
{
    drawMarkerIfAbove(*this, PIECE_LIMIT, LIFE_MARKER);
}

ItemBomb::ItemBomb(double x, double y)
    : ItemBase(x, y)
{
}

void ItemBomb::collect()
{
    playStgSE("SPELL_GET");
    if (auto* s = scene())
        s->bombs += 1;
}

void ItemBomb::draw()
{
    drawPieceSized(*this, BOMB_SPRITE);
}

void ItemBomb::drawMarker()
{
    drawMarkerIfAbove(*this, PIECE_LIMIT, BOMB_MARKER);
}

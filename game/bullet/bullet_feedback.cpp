#include "game/bullet/bullet_feedback.h"

#include <cmath>
#include <utility>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

namespace {

constexpr double DEGREE = 0.017453293;

const std::string GRAZE_FIRE = "GRAZE_FIRE";
const std::string BULLET_DELETE = "BULLET_DELETE";

void drawFeedbackSprite(double x, double y, double size, double scale, double rotation, KeyStrip& cells, int cell,
    const std::string& texture, RememberedTexture& foundTexture)
{
    if (!g_graphics)
        return;
    g_graphics->setViews(KEY_DEF_SEC);
    g_graphics->setDepthStencilState(KEY_NOTHING);
    placeSprite2D(x, y, size, size, scale, scale, rotation);
    g_graphics->setBlendState(KEY_ADD);
    const std::string& vertexBuffer = cells[cell];
    drawSprite(1, simpleSpritePass(), vertexBuffer, cells.found(cell), texture, foundTexture);
    g_graphics->setBlendState(KEY_NOTHING);
}

} // namespace

// The random draws run in member order: rotation, direction, cell, speed.
EF_graze_fire::EF_graze_fire(double x, double y, std::string colour)
    : x(x)
    , y(y)
    , rotation(getRandomInt(0, 360))
    , direction(getRandomInt(0, 360) * DEGREE)
    , colour(std::move(colour))
    , cell(getRandomInt(0, 3))
    , speed(getRandomInt(50, 70) * static_cast<double>(0.1f))
    , cells_(&keyStrip("GRAZE_FIRE_VB_", this->colour))
{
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
    drawFeedbackSprite(x, y, 16.0, 0.5, rotation, *cells_, cell, GRAZE_FIRE, texture);
}

EF_bullet_delete::EF_bullet_delete(double x, double y, std::string colour)
    : x(x)
    , y(y)
    , rotation(getRandomInt(0, 360))
    , colour(std::move(colour))
    , cells_(&keyStrip("BULLET_DELETE_VB_", this->colour))
{
}

void EF_bullet_delete::update()
{
    frame += 1;
    cell = frame / 3;
    if (frame == 24)
        dead = true;
}

void EF_bullet_delete::draw()
{
    static RememberedTexture texture;
    drawFeedbackSprite(x, y, 32.0, 1.0, rotation, *cells_, cell, BULLET_DELETE, texture);
}

std::shared_ptr<EF_graze_fire> makeGrazeFire(double x, double y, const std::string& colour)
{
    return std::make_shared<EF_graze_fire>(x, y, colour);
}

std::shared_ptr<EF_bullet_delete> makeBulletDelete(double x, double y, const std::string& colour)
{
    return std::make_shared<EF_bullet_delete>(x, y, colour);
}

std::shared_ptr<ItemTamakeshi> makeItemTamakeshi(double x, double y)
{
    return std::make_shared<ItemTamakeshi>(x, y);
}

/*
 * Builds and runs the player Halde: four options joined by a ring of bars, the shots that start
 * from them, and two bombs. The options place themselves from the global player and the current
 * target, the bars then read the option positions, and shoot uses the same positions as starting
 * points. The unfocused bomb adds bits and bars of its own; bombActive says that they exist, and
 * bombEnded asks updateOptions to drop them. Bars are built on plain pointers to options or bits,
 * so those are created first and released last.
 */
#include "game/player/halde.h"

#include <climits>
#include <cmath>
#include <vector>

#include <kestrix/constant_buffers.h>

#include "game/enemy/enemy_base.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/bomb_background.h"
#include "game/player/halde_bombs.h"
#include "game/player/halde_shots.h"
#include "game/player/player_shot.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double kDegToRad = 0.017453293;
constexpr double kRadToDeg = 57.29577951;

// Each name completes a texture key such as HALDE_OPTION_RED, so a change here needs the same
// change in loadTextures and releaseResources.
const char* const kOptionColours[4] = {"RED", "YELLOW", "GREEN", "BLUE"};

bool holdsSlowKey()
{
    return g_input && g_input->checkInput(7) >= 1;
}

} // namespace

// Stretches a bar 85 long between two points by giving its centre, its angle in degrees and its
// length factor. From (0, 0) to (102, 136) the distance is 170, so the centre is (51, 68), the
// angle about 53.1 and the factor 2. Two equal points give angle 0 and factor 0.
void placeHaldeBar(double ax, double ay, double bx, double by, double& x, double& y, double& angle,
    double& lengthScale)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    angle = std::atan2(dy, dx) * kRadToDeg;
    x = ax + dx * 0.5;
    y = ay + dy * 0.5;
    lengthScale = std::sqrt(dx * dx + dy * dy) / 85.0;
}

// ---------------------------------------------------------------------------

HaldeOption::HaldeOption(int index, std::string colour)
    : colour(std::move(colour))
    , baseAngle(static_cast<double>(static_cast<float>(index) * 90.0f))
{
}

// The options circle on an ellipse whose centre slides between player and target. Without the slow
// key or a target radiusY shrinks to 0, and the ellipse becomes a level line on which the options
// swing from side to side.
void HaldeOption::update()
{
    const std::shared_ptr<EnemyBase> target = findShotTarget();
    if (holdsSlowKey() && target) {
        // Each value moves by a tenth of its range per update and is set to the exact limit once
        // it has reached or passed it, so rounding errors do not build up.
        targetWeight = targetWeight < 1.0 ? targetWeight + 0.1f : 1.0;
        radiusY = radiusY < 75.0 ? radiusY + 7.5 : 75.0;
    } else {
        targetWeight = targetWeight > 0.0 ? targetWeight - 0.1f : 0.0;
        radiusY = radiusY > 0.0 ? radiusY - 7.5 : 0.0;
    }

    const double px = g_player ? g_player->x : 224.0;
    const double py = (g_player ? g_player->y : 404.0) - 30.0;
    // Without a target both ends of the blend are the player, so the centre is there at once,
    // whatever weight remains.
    const double tx = target ? target->x : px;
    const double ty = target ? target->y : py;

    // Three degrees a frame make a full turn in 120 frames, and baseAngle keeps the four options
    // 90 degrees apart.
    const double a = (static_cast<double>(static_cast<float>(frame) * 3.0f) + baseAngle) * kDegToRad;
    const double w = targetWeight;
    // The weight mixes the two centres: with w = 0.5, a player at 200 and a target at 300, the
    // options circle around 250.
    x = std::cos(a) * radiusX + (1.0 - w) * px + w * tx;
    y = std::sin(a) * radiusY + (1.0 - w) * py + w * ty;

    frame = frame < INT_MAX - 1 ? frame + 1 : 0;
}

void HaldeOption::draw() const
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 16.0, 16.0, 1.0, 1.0, 0.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_OPTION_VB", "HALDE_OPTION_" + colour);
    g_graphics->setBlendState("NOTHING");
}

// The bar does not own its ends; both options must stay alive as long as it is updated.
HaldeOptionBar::HaldeOptionBar(const HaldeOption* from, const HaldeOption* to)
    : from(from)
    , to(to)
{
}

void HaldeOptionBar::update()
{
    placeHaldeBar(from->x, from->y, to->x, to->y, x, y, angle, lengthScale);
}

void HaldeOptionBar::draw() const
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 85.0, 1.0, lengthScale, 1.0, angle);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_OPTION_BAR_VB", "HALDE_OPTION_BAR");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

PlayerHalde::PlayerHalde(STGScene* owner)
    : Player(owner)
{
    speed = 5.0;
    hitRadius = 0.5;
    grazeRadius = 50.0;
    collectRadius = 120.0;
    bombActive = false;
    bombEnded = false;

    // The class name is spelled out because virtual calls in a constructor do not reach a further
    // derived class. Textures come first, since the vertex buffers are made from their keys.
    PlayerHalde::loadTextures();
    createDotBuffers();
    PlayerHalde::createVertexBuffers();

    for (int i = 0; i < 4; ++i)
        options[static_cast<std::size_t>(i)] = std::make_unique<HaldeOption>(i, kOptionColours[i]);
    // The modulo closes the ring, with the last bar running from option 3 back to option 0. The
    // options must already exist, as their addresses are taken here.
    for (std::size_t i = 0; i < 4; ++i)
        optionBars[i] = std::make_unique<HaldeOptionBar>(options[i].get(), options[(i + 1) % 4].get());
}

// The bomb objects are released here whatever bombActive says; a second release only resets empty
// pointers. Bars go before the options they point to.
PlayerHalde::~PlayerHalde()
{
    PlayerHalde::releaseResources();
    releaseBombObjects();
    for (auto& bar : optionBars)
        bar.reset();
    for (auto& option : options)
        option.reset();
}

void PlayerHalde::loadTextures()
{
    static const char* const textures[][2] = {
        {"PLAYER_DOT", "GAMEDATA\\img\\player\\dot\\halde.png"},
        {"HALDE_OPTION_RED", "GAMEDATA\\img\\player\\attack\\bit_red.png"},
        {"HALDE_OPTION_YELLOW", "GAMEDATA\\img\\player\\attack\\bit_yellow.png"},
        {"HALDE_OPTION_GREEN", "GAMEDATA\\img\\player\\attack\\bit_green.png"},
        {"HALDE_OPTION_BLUE", "GAMEDATA\\img\\player\\attack\\bit_blue.png"},
        {"HALDE_OPTION_BAR", "GAMEDATA\\img\\player\\attack\\HaldeOptionBar.png"},
        {"HALDE_SHOT", "GAMEDATA\\img\\player\\attack\\halde_shot.png"},
        {"HALDE_STAR", "GAMEDATA\\img\\player\\attack\\star.png"},
        {"EXPLODE", "GAMEDATA\\img\\player\\attack\\explode.png"},
        {"HALDE_BOMB", "GAMEDATA\\img\\player\\attack\\halde_bomb.png"},
        {"HALDE02", "GAMEDATA\\img\\player\\stand\\halde02.png"},
        {"HALDE03", "GAMEDATA\\img\\player\\stand\\halde03.png"},
    };
    for (const auto& texture : textures)
        g_graphics->createTexture(texture[0], texture[1]);
}

void PlayerHalde::createVertexBuffers()
{
    // One buffer serves all four colours, so the other option textures need the same size as the
    // red one.
    g_graphics->createVertexBuffer2DHelper("HALDE_OPTION_RED", "HALDE_OPTION_VB");
    g_graphics->createVertexBuffer2DHelper("HALDE_OPTION_BAR", "HALDE_OPTION_BAR_VB");
    g_graphics->createVertexBuffer2DHelper("HALDE_SHOT", "HALDE_SHOT_VB");
    g_graphics->createVertexBuffer2DHelper("HALDE_STAR", "HALDE_STAR_VB");
    g_graphics->createVertexBuffer2DHelper("HALDE_BOMB", "HALDE_BOMB_VB");

    // The 2 x 2 explosion sheet, one 64-pixel quad per cell.
    const float width = static_cast<float>(g_screenScaleX) * 64.0f;
    const float height = static_cast<float>(g_screenScaleY) * 64.0f;
    for (int n = 0; n < 4; ++n) {
        // The remainder picks the column and the quotient the row: n = 2 gives u = 0 and v = 0.5,
        // the lower left cell.
        const float u = 0.5f * static_cast<float>(n % 2);
        const float v = 0.5f * static_cast<float>(n / 2);
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        quad[0].position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        quad[0].texcoord = D3DXVECTOR2(u, v);
        quad[1].position = D3DXVECTOR3(0.0f, height, 0.0f);
        quad[1].texcoord = D3DXVECTOR2(u, v + 0.5f);
        quad[2].position = D3DXVECTOR3(width, 0.0f, 0.0f);
        quad[2].texcoord = D3DXVECTOR2(u + 0.5f, v);
        quad[3].position = D3DXVECTOR3(width, height, 0.0f);
        quad[3].texcoord = D3DXVECTOR2(u + 0.5f, v + 0.5f);
        g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, "EXPLODE_VB_" + std::to_string(n));
    }
}

void PlayerHalde::releaseResources()
{
    for (const char* key : {"HALDE_OPTION_RED", "HALDE_OPTION_YELLOW", "HALDE_OPTION_GREEN", "HALDE_OPTION_BLUE",
             "HALDE_OPTION_BAR", "HALDE_SHOT", "HALDE_STAR", "EXPLODE", "HALDE_BOMB", "HALDE02", "HALDE03"})
        g_graphics->deleteTexture(key);
    for (const char* key : {"HALDE_OPTION_VB", "HALDE_OPTION_BAR_VB", "HALDE_SHOT_VB", "HALDE_STAR_VB", "HALDE_BOMB_VB"})
        g_graphics->deleteVertexBuffer(key);
    for (int n = 0; n < 4; ++n)
        g_graphics->deleteVertexBuffer("EXPLODE_VB_" + std::to_string(n));
    if (bombActive)
        releaseBombObjects();
}

// Bars are dropped before the bits whose addresses they were given.
void PlayerHalde::releaseBombObjects()
{
    for (auto& bar : bombBars)
        bar.reset();
    for (auto& bit : bombBits)
        bit.reset();
}

// The order matters: the bars take their ends from the options, so updating them first would leave
// them one frame behind.
void PlayerHalde::updateOptions()
{
    for (auto& option : options)
        option->update();
    for (auto& bar : optionBars)
        bar->update();
    if (bombActive) {
        for (auto& bit : bombBits) {
            if (bit)
                bit->update();
        }
        for (auto& bar : bombBars) {
            if (bar)
                bar->update();
        }
    }
    // The teardown waits until both loops are done, so no bit or bar is destroyed while it is
    // being updated.
    if (bombEnded) {
        releaseBombObjects();
        bombActive = false;
        bombEnded = false;
    }
}

// Bars are drawn first so that the options and bits cover their ends.
void PlayerHalde::drawOptions()
{
    for (const auto& bar : optionBars)
        bar->draw();
    for (const auto& option : options)
        option->draw();
    if (bombActive) {
        for (const auto& bar : bombBars) {
            if (bar)
                bar->draw();
        }
        for (const auto& bit : bombBits) {
            if (bit)
                bit->draw();
        }
    }
}

// Fires by the rhythm of the held count: at 2, 5, 8 and so on when focused, at 3, 7, 11 and so on
// otherwise. A count of 0 matches neither, so a released key fires nothing. shotCounter grows on
// every call, even without a shot, and delays the first volley.
void PlayerHalde::shoot()
{
    const int held = g_input->checkInput(4);
    if (focused) {
        if (g_enemyList && !g_enemyList->enemies.empty() && held % 3 == 2 && shotCounter > 12) {
            // The target is checked before the sound, so with nothing to aim at the volley is
            // silent as well as empty.
            if (const std::shared_ptr<EnemyBase> target = findShotTarget()) {
                playStgSE("PLAYERSHOT_TALK");
                for (const auto& option : options) {
                    // Each option aims from its own place, so the four stars converge on the
                    // target.
                    const double angle = std::atan2(target->y - option->y, target->x - option->x);
                    g_playerShots->push_back(std::make_shared<HaldeStar>(option->x, option->y, 10.0f, angle));
                }
            }
        }
    } else if (held % 4 == 3 && shotCounter > 3) {
        playStgSE("PLAYERSHOT_TALK");
        for (const auto& option : options)
            g_playerShots->push_back(std::make_shared<HaldeHoming>(option->x, option->y - 5.0));
    }
    ++shotCounter;
}

// Only the unfocused branch creates bits and sets bombActive; the focused one leaves everything to
// a single effect and starts its background at the player.
bool PlayerHalde::bomb()
{
    if (focused) {
        playStgSE("BOMB");
        bombTimer = 300;
        invincibleTimer = 480;
        addStgEffect(std::make_shared<EF_magic_extractor>(x, y), 8);
        addBombBack("HALDE", x, y, 300, 0.0004f);
        return true;
    }

    bombTimer = 360;
    invincibleTimer = 480;
    playStgSE("BIG_NOISE");
    static const char* const bitColours[8] = {"BLUE", "YELLOW", "GREEN", "RED", "GREEN", "YELLOW", "BLUE", "RED"};
    // The three numbers change evenly with the index: bit 0 gets 0, 2.0 and 45, and bit 7 gets
    // 472.5, 0.6875 and 360. Bit 0 alone gets the true flag.
    for (int i = 0; i < 8; ++i) {
        const float fi = static_cast<float>(i);
        bombBits[static_cast<std::size_t>(i)] = std::make_shared<Halde_bomb_bit>(
            static_cast<double>(fi * 67.5f), static_cast<double>(2.0f - fi * 0.1875f),
            static_cast<double>((fi + 1.0f) * 45.0f), i == 0, bitColours[i]);
    }
    // The pairs form two closed rings, 0-7-2-5 and 1-6-3-4. Each bit is the end of two bars, and
    // each ring holds all four colours once. The bars need a loop of their own because the very
    // first pair already uses bit 7.
    static const int barPairs[8][2] = {{0, 7}, {7, 2}, {2, 5}, {5, 0}, {1, 6}, {6, 3}, {3, 4}, {4, 1}};
    for (std::size_t k = 0; k < 8; ++k) {
        bombBars[k] = std::make_shared<HaldeBombBar>(bombBits[static_cast<std::size_t>(barPairs[k][0])].get(),
            bombBits[static_cast<std::size_t>(barPairs[k][1])].get());
    }
    addBombBack("HALDE", STG_CENTER_X, STG_CENTER_Y, 300, 0.0004f);
    bombActive = true;
    return true;
}

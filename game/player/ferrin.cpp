/*
 * Implements one player character: her resources, the four options that follow her, and her two
 * ways of shooting. The constructor loads textures, builds vertex buffers and creates the options;
 * the destructor undoes this. updateOptions moves the options between a wide and a narrow
 * formation and also runs and retires the bomb orbs. shoot fires needles when unfocused and lasers
 * when focused, with laserReady shared between it and updateOptions.
 */
#include "game/player/ferrin.h"

#include <climits>
#include <string>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/ferrin_bombs.h"
#include "game/player/ferrin_shots.h"

namespace {

constexpr int KEY_SHOT = 4;
constexpr int KEY_SLOW = 7;

int heldFrames(int key)
{
    return g_input ? g_input->checkInput(key) : 0;
}

// Offsets of the four options (and of the shots fired from them) from the
// player: x in the wide formation, and y, which is the same for the outer
// and for the inner pair.
double wideOffsetX(int index)
{
    return index * 27.0 - 40.0;
}

double wideOffsetY(int index)
{
    return (index == 0 || index == 3) ? -18.0 : -40.0;
}

} // namespace

// The narrow x offsets come to -23, -7.475, 8.05 and 23.575, computed in single precision and then
// widened.
FerrinOption::FerrinOption(int index)
    : spreadX(wideOffsetX(index))
    , focusX(static_cast<double>(static_cast<float>(index) * 15.525f - 23.0f))
    , spreadY(wideOffsetY(index))
    , focusY((index == 0 || index == 3) ? -25.0 : -35.0)
{
}

void FerrinOption::update()
{
    const double step = static_cast<double>(0.33f);
    // From 0 the weight runs 0.33, 0.66, 0.99, 1.32 and then settles at 1.0, so a change of
    // formation takes about five frames. Releasing the key runs it back the same way.
    if (heldFrames(KEY_SLOW) > 0) {
        if (focusWeight < 1.0)
            focusWeight += step;
        else
            focusWeight = 1.0;
    } else {
        if (focusWeight > 0.0)
            focusWeight -= step;
        else
            focusWeight = 0.0;
    }
    const double w = focusWeight;
    const double px = g_player ? g_player->x : 224.0;
    const double py = g_player ? g_player->y : 404.0;
    // Weight 0 is the wide formation, 1 the narrow one. At 0.33 option 0 stands at -40 * 0.67 - 23
    // * 0.33, about -34.4 from the player.
    x = spreadX * (1.0 - w) + focusX * w + px;
    y = spreadY * (1.0 - w) + focusY * w + py;
    frame = frame == INT_MAX ? 0 : frame + 1;
}

void FerrinOption::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 16.0, 16.0, 1.0, 1.0, frame * 5.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "FERRIN_OPTION_VB_0", "FERRIN_OPTION");
    g_graphics->setBlendState("NOTHING");
}

PlayerFerrin::PlayerFerrin(STGScene* owner)
    : Player(owner)
{
    speed = 4.0;
    hitRadius = static_cast<double>(0.3f);
    grazeRadius = 50.0;
    collectRadius = 80.0;
    laserReady = true;
    loadTextures();
    createDotBuffers();
    createVertexBuffers();
    for (int i = 0; i < 4; ++i)
        options[static_cast<std::size_t>(i)] = std::make_unique<FerrinOption>(i);
}

PlayerFerrin::~PlayerFerrin()
{
    releaseResources();
    for (auto& orb : bombOrbs)
        orb.reset();
    for (auto& option : options)
        option.reset();
}

// Leaves hitRadius at the value set in the constructor.
void PlayerFerrin::updateHitRadius()
{
}

void PlayerFerrin::loadTextures()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.createTexture("PLAYER_DOT", "GAMEDATA\\img\\player\\dot\\ferrin.png");
    graphics.createTexture("FERRIN_NEEDLE", "GAMEDATA\\img\\player\\attack\\ferrin_needle.png");
    graphics.createTexture("FERRIN_OPTION", "GAMEDATA\\img\\player\\attack\\ferrin_option.png");
    graphics.createTexture("FERRIN_LASER", "GAMEDATA\\img\\player\\attack\\ferrin_laser.png");
    graphics.createTexture("FERRIN_CARD", "GAMEDATA\\img\\player\\attack\\blackfuda.png");
    graphics.createTexture("FERRIN_BARRIER", "GAMEDATA\\img\\player\\attack\\ferrin_barrier.png");
    for (const char* n : {"02", "03", "04", "05"})
        graphics.createTexture(std::string("FERRIN") + n, std::string("GAMEDATA\\img\\player\\stand\\ferrin") + n + ".png");
}

void PlayerFerrin::createVertexBuffers()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.createVertexBuffer2DHelper("FERRIN_BARRIER", "FERRIN_BARRIER_VB");
    graphics.createVertexBuffer2DHelper("FERRIN_CARD", "FERRIN_CARD_VB");
    graphics.createVertexBuffer2DHelper_Array("FERRIN_OPTION", "FERRIN_OPTION_VB_", 0, 1, 2, 2, false, -1, 0, 0);
    graphics.createVertexBuffer2DHelper_Array("FERRIN_LASER", "FERRIN_LASER_VB_", 0, 0, 2, 1, false, -1, 0, 0);

    // The needle: a 90 x 16 quad over the upper half of its texture.
    const float sx = static_cast<float>(g_screenScaleX);
    const float sy = static_cast<float>(g_screenScaleY);
    Kestrix::POSITION_TEXTURE_VERTEX needle[4];
    // Corners run top left, bottom left, top right, bottom right, with the origin at the top left
    // rather than the centre. The screen scale is baked in here, so a later change of scale would
    // need a new buffer.
    const float corners[4][5] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 16.0f * sy, 0.0f, 0.0f, 0.5f},
        {90.0f * sx, 0.0f, 0.0f, 1.0f, 0.0f},
        {90.0f * sx, 16.0f * sy, 0.0f, 1.0f, 0.5f},
    };
    for (int i = 0; i < 4; ++i) {
        needle[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], corners[i][2]);
        needle[i].texcoord = D3DXVECTOR2(corners[i][3], corners[i][4]);
    }
    graphics.createVertexBuffer(needle, 4, "FERRIN_NEEDLE_VB");
}

// Keys are listed by hand: a texture or buffer added to the loading methods is freed here only if
// its key is added too.
void PlayerFerrin::releaseResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    for (const char* key : {"FERRIN_NEEDLE", "FERRIN_OPTION", "FERRIN_LASER", "FERRIN_CARD", "FERRIN_BARRIER",
             "FERRIN02", "FERRIN03", "FERRIN04", "FERRIN05"})
        graphics.deleteTexture(key);
    for (const char* key : {"FERRIN_OPTION_VB_0", "FERRIN_OPTION_VB_1", "FERRIN_NEEDLE_VB", "FERRIN_LASER_VB_0",
             "FERRIN_LASER_VB_1", "FERRIN_CARD_VB", "FERRIN_BARRIER_VB"})
        graphics.deleteVertexBuffer(key);
}

void PlayerFerrin::updateOptions()
{
    for (auto& option : options)
        if (option)
            option->update();
    if (bombActive) {
        for (auto& orb : bombOrbs)
            if (orb)
                orb->update();
    }
    // Comes after the orb updates, so an end flagged during them frees the orbs in the same call.
    if (bombEnded) {
        for (auto& orb : bombOrbs)
            orb.reset();
        bombActive = false;
        bombEnded = false;
    }
    // Rearms the laser even while the shot key is still held.
    if (state == 2)
        laserReady = true;
}

void PlayerFerrin::drawOptions()
{
    for (auto& option : options)
        if (option)
            option->draw();
    if (bombActive) {
        for (auto& orb : bombOrbs)
            if (orb)
                orb->draw();
    }
}

void PlayerFerrin::shoot()
{
    const int shotKey = heldFrames(KEY_SHOT);
    if (focused) {
        // One volley per key press: laserReady stays false until the key is released, focus is
        // dropped or updateOptions rearms it. The lasers receive offsets from the player, not
        // screen positions.
        if (shotKey > 0 && laserReady && shotCounter > 3) {
            if (g_playerShots) {
                for (int i = 0; i < 4; ++i)
                    g_playerShots->push_back(std::make_shared<FerrinLaser>(i * 15.0 - 23.0,
                        (i == 0 || i == 3) ? -25.0 : -35.0));
            }
            laserReady = false;
        } else if (shotKey <= 0) {
            laserReady = true;
        }
    } else {
        laserReady = true;
        // Fires at held frames 3, 7, 11 and so on; an idle key gives 0 and never matches. Needles
        // start 20 above the wide formation, wherever the options are just then: with the player
        // at (224, 404) the first starts at (184, 366).
        if (shotKey % 4 == 3 && shotCounter > 3) {
            if (g_audio)
                g_audio->playSE_Overwrite("PLAYERSHOT_TALK", 1.0f, false);
            if (g_playerShots) {
                for (int i = 0; i < 4; ++i)
                    g_playerShots->push_back(
                        std::make_shared<FerrinNeedle>(x + wideOffsetX(i), y + wideOffsetY(i) - 20.0));
            }
        }
    }
    // Stops at INT_MAX instead of overflowing, which would make the tests above fail.
    if (shotCounter < INT_MAX)
        shotCounter += 1;
}

/*
 * Sets up Pomelin's numbers, textures and quads, and turns the fire and bomb keys into shots and
 * effects. Shots go into g_playerShots and bombs onto the effect layers, where they run on their
 * own. The balloon keeps a raw pointer back to this player, and the two share balloonUp: bomb sets
 * it, and the balloon clears it after its last blast.
 */
#include "game/player/pomelin.h"

#include <memory>
#include <string>

#include <kestrix/constant_buffers.h>

#include "game/framework/globals.h"
#include "game/player/bomb_background.h"
#include "game/player/halde_shared.h"
#include "game/player/player_shot.h"
#include "game/player/pomelin_bombs.h"
#include "game/player/pomelin_shots.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

const char* const kMelodyColours[10] = {
    "RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "DBLUE", "PURPLE", "PINK", "WHITE"};

// Colour 5, cell 2 gives POME_MERODY_VB_BLUE_2, the note drawn in the balloon. The bomb effects
// spell out the same pattern themselves, so a change here must be made there too. The colour is
// not range-checked and must be 0 to 9.
std::string melodyBufferKey(int colour, int cell)
{
    return std::string("POME_MERODY_VB_") + kMelodyColours[colour] + "_" + std::to_string(cell);
}

} // namespace

const char* pomelinMelodyColour(int index)
{
    // An index outside the table falls back to RED instead of reading past the end.
    return index >= 0 && index < 10 ? kMelodyColours[index] : kMelodyColours[0];
}

PlayerPomelin::PlayerPomelin(STGScene* owner)
    : Player(owner)
{
    speed = 4.5;
    hitRadius = 0.5;
    grazeRadius = 75.0;
    collectRadius = 80.0;
    balloonUp = false;

    // The calls name the class because virtual dispatch inside a constructor stops at this class
    // anyway. Textures come first, as the buffer helper is given their keys.
    PlayerPomelin::loadTextures();
    createDotBuffers();
    PlayerPomelin::createVertexBuffers();
}

PlayerPomelin::~PlayerPomelin()
{
    PlayerPomelin::releaseResources();
}

void PlayerPomelin::updateHitRadius()
{
    const int lives = owner ? owner->lives : 0;
    const int bombs = owner ? owner->bombs : 0;
    // Each stock adds 0.0375 per unit up to 8, where it meets the flat 0.3, so the radius tops out
    // at 0.8. With 2 lives and 3 bombs it is 0.075 + 0.2 + 0.1125 = 0.3875; without an owner it is
    // 0.2.
    hitRadius = (lives <= 8 ? lives * 0.0375 : 0.3) + 0.2 + (bombs <= 8 ? bombs * 0.0375 : 0.3);
}

void PlayerPomelin::loadTextures()
{
    g_graphics->createTexture("PLAYER_DOT", "GAMEDATA\\img\\player\\dot\\pomelin.png");
    g_graphics->createTexture("POME_NEEDLE", "GAMEDATA\\img\\player\\attack\\pome_needle.png");
    g_graphics->createTexture("POME_NEEDLE_BIG", "GAMEDATA\\img\\player\\attack\\pome_needle_big.png");
    g_graphics->createTexture("POME_FUKIDASHI", "GAMEDATA\\img\\player\\attack\\fukidashi.png");
    g_graphics->createTexture("POME_MERODY", "GAMEDATA\\img\\player\\attack\\merody.png");
    g_graphics->createTexture("POME_CROSS", "GAMEDATA\\img\\player\\attack\\cross.png");
    for (int n = 0; n < 4; ++n) {
        g_graphics->createTexture(
            "POME_ROCK_" + std::to_string(n), "GAMEDATA\\img\\player\\attack\\rock" + std::to_string(n) + ".png");
    }
    for (int n = 2; n <= 5; ++n) {
        g_graphics->createTexture("POMELIN0" + std::to_string(n),
            "GAMEDATA\\img\\player\\stand\\pomelin0" + std::to_string(n) + ".png");
    }
}

void PlayerPomelin::createVertexBuffers()
{
    g_graphics->createVertexBuffer2DHelper("POME_NEEDLE", "POME_NEEDLE_VB");
    g_graphics->createVertexBuffer2DHelper("POME_NEEDLE_BIG", "POME_NEEDLE_BIG_VB");
    g_graphics->createVertexBuffer2DHelper("POME_FUKIDASHI", "POME_FUKIDASHI_VB");
    // One quad, made from the first rock image, is drawn with any of the four rock textures.
    g_graphics->createVertexBuffer2DHelper("POME_ROCK_0", "POME_ROCK_VB");
    g_graphics->createVertexBuffer2DHelper("POME_CROSS", "POME_CROSS_VB");

    // The melody sheet: a row per colour, four 32-pixel cells in each.
    const float width = 32.0f * static_cast<float>(g_screenScaleX);
    const float height = 32.0f * static_cast<float>(g_screenScaleY);
    for (int c = 0; c < 10; ++c) {
        for (int n = 0; n < 4; ++n) {
            // Texture coordinates are fractions of the sheet: colour 3, cell 2 covers 0.5 to 0.75
            // across and 0.3 to 0.4 down.
            const float left = static_cast<float>(n) * 0.25f;
            const float right = left + 0.25f;
            const float top = static_cast<float>(c) * 0.1f;
            const float bottom = top + 0.1f;
            Kestrix::POSITION_TEXTURE_VERTEX quad[4];
            quad[0].position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            quad[0].texcoord = D3DXVECTOR2(left, top);
            quad[1].position = D3DXVECTOR3(0.0f, height, 0.0f);
            quad[1].texcoord = D3DXVECTOR2(left, bottom);
            quad[2].position = D3DXVECTOR3(width, 0.0f, 0.0f);
            quad[2].texcoord = D3DXVECTOR2(right, top);
            quad[3].position = D3DXVECTOR3(width, height, 0.0f);
            quad[3].texcoord = D3DXVECTOR2(right, bottom);
            g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, melodyBufferKey(c, n));
        }
    }
}

void PlayerPomelin::releaseResources()
{
    for (const char* key : {"POME_NEEDLE", "POME_NEEDLE_BIG", "POME_FUKIDASHI", "POME_MERODY", "POME_CROSS"})
        g_graphics->deleteTexture(key);
    for (int n = 0; n < 4; ++n)
        g_graphics->deleteTexture("POME_ROCK_" + std::to_string(n));
    for (int n = 2; n <= 5; ++n)
        g_graphics->deleteTexture("POMELIN0" + std::to_string(n));

    // These keys and loop bounds repeat those of createVertexBuffers by hand, so a buffer added
    // there needs its deletion added here.
    for (const char* key : {"POME_NEEDLE_VB", "POME_NEEDLE_BIG_VB", "POME_FUKIDASHI_VB", "POME_ROCK_VB", "POME_CROSS_VB"})
        g_graphics->deleteVertexBuffer(key);
    for (int c = 0; c < 10; ++c) {
        for (int n = 0; n < 4; ++n)
            g_graphics->deleteVertexBuffer(melodyBufferKey(c, n));
    }
}

void PlayerPomelin::shoot()
{
    // The remainder of this value sets the firing rate: 1, 3, 5 fire unfocused and 2, 5, 8 fire
    // focused, while 0 fires in neither case. shotCounter rises on each call, fired or not, and
    // holds back shots until it has passed 3.
    const int held = g_input->checkInput(4);
    if (focused) {
        if (held % 3 == 2 && shotCounter > 3) {
            playStgSE("PLAYERSHOT_TALK");
            g_playerShots->push_back(std::make_shared<PomelinNeedleBig>(x - 8.0, y - 16.0));
            g_playerShots->push_back(std::make_shared<PomelinNeedleBig>(x + 8.0, y - 16.0));
        }
    } else if (held % 2 == 1 && shotCounter > 3) {
        playStgSE("PLAYERSHOT_TALK");
        g_playerShots->push_back(std::make_shared<PomelinNeedle>(x, y - 8.0));
    }
    ++shotCounter;
}

bool PlayerPomelin::bomb()
{
    // The balloon reads the bomb key itself, so a further press must not count as a new bomb here.
    if (balloonUp)
        return false;
    if (focused) {
        // No timer is set on this path, because each blast grants its own invincibility when it
        // fires.
        balloonUp = true;
        addStgEffect(std::make_shared<EF_pomelin_fukidashi>(this), 8);
        return true;
    }
    playStgSE("BIG_NOISE");
    bombTimer = 60;
    invincibleTimer = 240;
    callItemsIn();
    addStgEffect(std::make_shared<EF_pomelin_rock>(x, y), 4);
    addBombBack("POMELIN", x, y, 120, 0.0004f);
    return true;
}

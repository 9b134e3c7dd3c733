/*
 * Plays one stage as a timeline: updateScript acts on the current scriptFrame, spawning enemies
 * and effects, and holds that frame while a wave runs. The background is drawn in layers:
 * drawBackground paints the water bottom, effect layer 0 the floating models, and drawForeground
 * the reflecting surface over them. Script and scenery share totalFrames, which runs on through
 * holds, and scrollPeriod, which the script shortens and the scenery turns into speed and spawn
 * spacing. Graphics are registered under string keys that the load, draw and release methods must
 * spell alike.
 */
#include "game/stage/stage1.h"

#include <algorithm>
#include <memory>
#include <string>

#include <kestrix/constant_buffers.h>
#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/framework/fade_effects.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/rain_effects.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double L = STG_LEFT;
constexpr double R = STG_RIGHT;
constexpr double CX = STG_CENTER_X;
constexpr double CY = STG_CENTER_Y;

void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), layer);
}

void playSound(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

// The flags travel as 1.0 or 0.0 in the spawn record's trailing number list, where position tells
// them apart: right first, path second. The order here has to match what the enemy reads.
void fairy1_1(double x, double y, int hp, int glow, bool right, bool path)
{
    spawnEnemy({"Fairy1_1", "BLUE", x, y, hp, glow, {right ? 1.0 : 0.0, path ? 1.0 : 0.0}});
}

void fairy1_2(double x, double y, int hp, int glow, bool right, bool path)
{
    spawnEnemy({"Fairy1_2", "RED", x, y, hp, glow, {right ? 1.0 : 0.0, path ? 1.0 : 0.0}});
}

void fairy1_3(double x, double y, int hp, int glow, bool swayLeft)
{
    spawnEnemy({"Fairy1_3", "RED", x, y, hp, glow, {swayLeft ? 1.0 : 0.0}});
}

void ghost1_1(double x, double y, int hp, int glow)
{
    spawnEnemy({"Ghost1_1", "RED", x, y, hp, glow, {}});
}

void ghost1_2(double x, double y, int hp, int glow, bool movingLeft, double phase)
{
    spawnEnemy({"Ghost1_2", "BLUE", x, y, hp, glow, {movingLeft ? 1.0 : 0.0, phase}});
}

void sunflower1_1(double x, double y, int hp, int glow)
{
    spawnEnemy({"Sunflower1_1", "SUNFLOWER", x, y, hp, glow, {}});
}

void sunflower1_2(double x, double y, int hp, int glow, bool movingRight, bool rising)
{
    spawnEnemy({"Sunflower1_2", "SUNFLOWER", x, y, hp, glow, {movingRight ? 1.0 : 0.0, rising ? 1.0 : 0.0}});
}

// A ghost on the quadratic curve from a through the control point b to c.
void ghostOnCurve(double t, double ax, double ay, double bx, double by, double cx, double cy)
{
    // At t = 0 the weights are 1, 0, 0 and at t = 1 they are 0, 0, 1, so the curve meets a and c
    // exactly while b just bends it. Halfway, heights 32, 136 and 166 give 8 + 68 + 41.5 = 117.5.
    const double u = 1.0 - t;
    ghost1_1(u * u * ax + 2.0 * u * t * bx + t * t * cx, u * u * ay + 2.0 * u * t * by + t * t * cy, 4, 0);
}

// Callers test this after hold has returned false, and hold counts up first, so h starts at 1 and
// the first match comes at h = n, not at once. n must not be zero.
bool everyN(int h, int n)
{
    return h % n == 0;
}

} // namespace

Stage1::Stage1(STGScene* owner)
    : Stage(owner)
{
    loadBackground();
    loadBossResources();
    loadTalkResources();
    dropPhase = getRandomInt(1, 3);
    dropCount = getRandomInt(1, 6);
}

Stage1::~Stage1()
{
    releaseBackground();
    releaseBossResources();
    releaseTalkResources();
    if (g_graphics)
        g_graphics->deleteModels();
}

// --- Script ---------------------------------------------------------------

void Stage1::spawnMidBoss()
{
    // The umbrella boss's first attack enters from the left at (L - 86,
    // 330). Until its phases exist the fight counts as won at once, so the
    // script plays on.
    midBossDefeated = true;
}

void Stage1::spawnBossTalk()
{
    // The boss's opening conversation at (R + 86, 330) starts the boss
    // fight; without it the script goes straight on.
}

void Stage1::spawnBossBreak()
{
    // The boss's closing conversation at (-9999, 0).
}

void Stage1::updateScript()
{
    const int T = totalFrames;
    // scriptFrame rises by one per call unless a case leaves holding set, so frame numbers without
    // a case are plain waiting time. A hold of n takes n + 1 calls: n that keep the frame and one
    // that releases it and lets the script step on.
    switch (scriptFrame) {
    case 0:
        setUpBackground();
        if (g_audio) {
            g_audio->stopBGM("MAIN");
            g_audio->clearBGMHashTable();
            g_audio->loadBGM("PAUSE", "GAMEDATA\\music\\Vantrel01.ogg");
            g_audio->loadBGM("MAIN", "GAMEDATA\\music\\stage01.ogg");
        }
        if (owner)
            owner->stageCleared = false;
        break;
    case 60:
        if (g_audio)
            g_audio->playBGM("MAIN", true, 35.492);
        unlockMusicTrack(1);
        break;
    case 120:
        addEffect(std::make_shared<EF_bgm_title>(0, false), 4);
        break;
    case 150:
        // The counter passes 30, 60 and so on to 450, which makes 15 waves; waveCounter values 4,
        // 9 and 14 bring the fairy1_2 pair, the others fairy1_1. The last wave falls on the last
        // held call.
        if (!hold(450) && everyN(holdCounter, 30)) {
            if (waveCounter % 5 == 4) {
                fairy1_2(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 1, true, false);
                fairy1_2(R + 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 1, false, false);
            } else {
                fairy1_1(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 0, true, true);
                fairy1_1(R + 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 0, false, true);
            }
            waveCounter += 1;
        }
        break;
    case 510:
        addEffect(std::make_shared<EF_stage_title>(1.0f, 1.0f, 1.0f, 1), 4);
        break;
    case 900:
        if (!hold(180)) {
            const int h = holdCounter;
            if (everyN(h, 30)) {
                // Six fairies, 48 apart, from L + 32 to L + 272. This relies on the hold at 150
                // having cleared waveCounter on release; left at 15, the row would begin 720
                // farther right.
                const double x = L + 32.0 + static_cast<double>(48.0f * static_cast<float>(waveCounter));
                fairy1_3(x, 0.0, 6, 1, waveCounter % 2 == 1);
                waveCounter += 1;
            }
            if (h == 90)
                sunflower1_1(CX + 96.0, -16.0, 100, 3);
        }
        break;
    case 1020:
        if (!hold(180)) {
            const int h = holdCounter;
            if (h == 60)
                sunflower1_2(R + 32.0, 76.0, 60, 2, false, false);
            if (h == 150)
                sunflower1_2(R + 32.0, 166.0, 60, 2, false, false);
            if (h >= 90 && everyN(h, 15))
                fairy1_1(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 0, true, true);
        }
        break;
    case 1051:
        if (!hold(180)) {
            const int h = holdCounter;
            if (h == 60)
                sunflower1_2(L - 32.0, 166.0, 60, 2, true, false);
            if (h == 150)
                sunflower1_2(L - 32.0, 76.0, 60, 2, true, false);
            if (h >= 90 && everyN(h, 30))
                fairy1_2(R + 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 1, false, true);
        }
        break;
    case 1202:
        if (!hold(130)) {
            const int h = holdCounter;
            if (h == 90) {
                sunflower1_1(CX - 120.0, -16.0, 100, 3);
                sunflower1_1(CX + 120.0, -16.0, 100, 3);
            }
            if (everyN(h, 10)) {
                playSound("SMALL_NOISE");
                // Counts 10 to 130 give 13 ghosts with waveCounter 0 to 12, so t covers 0 to 1 in
                // twelfths, both ends included. Changing the hold length or the step means
                // changing the divisor too.
                ghostOnCurve(waveCounter / 12.0, L + 16.0, 32.0, L + 48.0, 136.0, R - 16.0, 166.0);
                waveCounter += 1;
            }
        }
        break;
    case 1212:
        if (!hold(130) && everyN(holdCounter, 10)) {
            playSound("SMALL_NOISE");
            ghostOnCurve(waveCounter / 12.0, R - 16.0, 32.0, R - 48.0, 136.0, L + 16.0, 166.0);
            waveCounter += 1;
        }
        break;
    case 1290:
        if (!hold(201) && everyN(holdCounter, 40)) {
            fairy1_3(CX - 150.0 * stageSin(T, 10.0f), 0.0, 6, 1, false);
            fairy1_3(CX + 150.0 * stageSin(T, 15.0f), 0.0, 6, 1, false);
        }
        break;
    case 1440:
        sunflower1_1(CX - 32.0, -16.0, 130, 3);
        sunflower1_1(CX + 32.0, -16.0, 130, 3);
        break;
    case 1860:
        spawnMidBoss();
        break;
    // The hold runs its 1500 calls whatever the mid-boss does: a late fall just leaves fewer
    // fairies, since waves start at the fall and stop with the hold.
    case 1861:
        // Fairies follow only once the mid-boss has fallen.
        if (!hold(1500) && midBossDefeated && everyN(holdCounter, 15)) {
            // Even waves enter from the left and odd ones from the right. The path flag is set for
            // w = 0, 4, 8 and so on at the left and, as w must be odd and a multiple of 3, for w =
            // 3, 9, 15 and so on at the right.
            const int w = waveCounter;
            if (w % 2 == 0)
                fairy1_1(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 0, true, w % 4 == 0);
            else
                fairy1_1(R + 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 0, false, w % 3 == 0);
            waveCounter += 1;
        }
        break;
    // Catches a mid-boss still alive after the 1500 calls; the frame repeats until the flag is
    // set. holding is assigned both ways, so the same case also releases itself.
    case 1880:
        holding = !midBossDefeated;
        break;
    case 1881:
        // The background speeds up after the mid-boss.
        scrollPeriod -= static_cast<double>(0.0044f);
        // The period shrinks on every call of this case, the releasing one too: 181 times 0.0044,
        // about 0.796 in all. A longer hold would therefore also make the background faster, and
        // the period must stay above zero for the scenery's speed and intervals.
        hold(180);
        break;
    case 1882:
        if (!hold(810)) {
            const int h = holdCounter;
            const int w = waveCounter;
            // This gives six ghosts from the left at counts 60 to 360, the next branch seven from
            // the right at 420 to 780. w was read before the increment, so 5 and 12 pick the last
            // ghost of each side for the glow of 2.
            if (h < 405 && everyN(h, 60)) {
                ghost1_2(L - 16.0, 60.0 * stageSin(T, 25.0f) + 196.0, 6, w == 5 ? 2 : 0, false,
                    180.0 * stageSin(T, 45.0f) + 180.0);
                waveCounter += 1;
            } else if (h < 810 && everyN(h, 60)) {
                ghost1_2(R + 16.0, 60.0 * stageSin(T, 25.0f) + 196.0, 6, w == 12 ? 2 : 0, true,
                    180.0 * stageSin(T, 45.0f) + 180.0);
                waveCounter += 1;
            }
            if (h >= 315 && h <= 569 && everyN(h, 45))
                fairy1_2(L - 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 1, true, false);
            if (h == 585) {
                sunflower1_2(R + 32.0, CY, 60, 2, false, true);
                sunflower1_2(L - 32.0, CY, 60, 2, true, true);
            } else if (h == 360) {
                for (int i = 0; i < 5; ++i)
                    fairy1_3(CX + 32.0 * i, 0.0, 6, 1, false);
            } else if (h == 720) {
                for (int i = 0; i < 5; ++i)
                    fairy1_3(CX - 32.0 * i, 0.0, 6, 1, true);
            }
        }
        break;
    case 1883:
        if (!hold(630)) {
            const int h = holdCounter;
            const int w = waveCounter;
            if (h <= 240 && everyN(h, 30)) {
                ghost1_2(R + 16.0, 60.0 * stageSin(T, 25.0f) + 136.0, 6, w == 7 ? 3 : 0, true,
                    180.0 * stageSin(T, 22.5f) + 180.0);
                waveCounter += 1;
            } else if (h <= 480 && everyN(h, 30)) {
                ghost1_2(L - 16.0, 60.0 * stageSin(T, 25.0f) + 136.0, 6, w == 15 ? 3 : 0, false,
                    180.0 * stageSin(T, 22.5f) + 180.0);
                waveCounter += 1;
            }
            if (h == 270) {
                sunflower1_2(R + 32.0, CY - 120.0, 60, 2, false, true);
                sunflower1_2(L - 32.0, CY - 120.0, 60, 2, true, true);
            } else if (h == 135) {
                for (int i = 0; i < 5; ++i)
                    fairy1_3(CX - 64.0 + 32.0 * i, 0.0, 6, 1, false);
            } else if (h == 360) {
                for (int i = 0; i < 5; ++i) {
                    fairy1_3(CX + 32.0 * i, 0.0, 6, 1, true);
                    fairy1_3(CX - 32.0 * i, 0.0, 6, 1, false);
                }
            }
            if (h >= 420 && h <= 630 && everyN(h, 30)) {
                // A ring of six ghosts, wider and turned by 30 degrees each time.
                playSound("SMALL_NOISE");
                // From a count of 0 the eight rings, at 420 to 630, grow from radius 30 to 82.5 in
                // steps of 7.5. ghostRingCount is separate because waveCounter is still counting
                // the ghosts above until 480.
                const double a0 = ghostRingCount % 2 == 0 ? 0.0 : 30.0;
                const double r = static_cast<double>(7.5f * static_cast<float>(ghostRingCount) + 30.0f);
                for (int i = 0; i < 6; ++i)
                    ghost1_1(CX + r * degCos(60.0 * i + a0), 121.0 + r * degSin(60.0 * i + a0), 4, 0);
                ghostRingCount += 1;
            }
            if (h == 525)
                sunflower1_1(CX, -16.0, 100, 3);
        }
        break;
    case 2360:
        if (g_bulletManager)
            g_bulletManager->cancelAll();
        break;
    case 2480:
        spawnBossTalk();
        break;
    // Both frames wait for the list to empty, the first before the closing talk is due at 2620 and
    // the second before the clear banner at 2680. With no enemy list the script passes straight
    // through.
    case 2500:
    case 2621:
        holding = g_enemyList && !g_enemyList->enemies.empty();
        break;
    case 2620:
        spawnBossBreak();
        break;
    case 2680:
        addEffect(std::make_shared<EF_stage_clear>(1), 4);
        addEffect(std::make_shared<EF_bgm_fadeout>("MAIN", 30), 6);
        break;
    case 2770:
        addEffect(std::make_shared<EF_fadeIO>(211, 1, 0), 1);
        break;
    case 2980:
        addEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 151, true), 1);
        addEffect(std::make_shared<EF_load_string>(151, false), 1);
        break;
    case 3130:
        addEffect(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
        if (owner)
            owner->nextStageRequested = true;
        // Leaving early skips both counters, so the script stays at 3130 and a further call would
        // repeat this case.
        return;
    default:
        break;
    }
    totalFrames += 1;
    if (!holding)
        scriptFrame += 1;
}

// --- Boss and talk resources ----------------------------------------------

void Stage1::loadBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.createTexture("TARROW_DOT", "GAMEDATA\\img\\boss\\dot\\tarrow.png");
    graphics.createTexture("TARROW_CUTIN", "GAMEDATA\\img\\boss\\cutin\\tarrow.png");
    graphics.createTexture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage1_spell.png");
    // The buffers are made only for a registered texture, so a picture that failed to load leaves
    // out its buffers too. The nine cells are numbered 0 to 8, the range releaseBossResources
    // deletes.
    if (hasTexture("SPELL_NAME"))
        graphics.createVertexBuffer2DHelper_Array("SPELL_NAME", "SPELL_NAME_VB_", 0, 0, 9, 1, false, -1, 0.0, 0.0);
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\spell\\kasa_aka.obj", "KASA_RED");
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\spell\\kasa_midori.obj", "KASA_GREEN");
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_midori.obj", "KASA_HONE_GREEN");
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_aka.obj", "KASA_HONE_RED");
    createBossCells("TARROW_DOT", 100.0f, 100.0f, true);
    graphics.createTexture("SPELLBACK1", "GAMEDATA\\img\\back\\stage1\\spell\\back01.png");
    graphics.createTexture("SPELLBACK2", "GAMEDATA\\img\\back\\stage1\\spell\\back02.png");
    if (hasTexture("SPELLBACK1"))
        graphics.createVertexBuffer2DHelper("SPELLBACK1", "SPELLBACK1_VB");
    if (hasTexture("SPELLBACK2"))
        graphics.createVertexBuffer2DHelper("SPELLBACK2", "SPELLBACK2_VB");
}

void Stage1::releaseBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    for (const char* key : {"TARROW_DOT", "TARROW_CUTIN", "SPELL_NAME"})
        graphics.deleteTexture(key);
    deleteVertexBufferRange("SPELL_NAME_VB_", 0, 8);
    for (const char* key : {"KASA_RED", "KASA_GREEN", "KASA_HONE_GREEN", "KASA_HONE_RED"}) {
        // A mesh loaded from an OBJ file is held as a vertex buffer under the plain key and a
        // texture under the key with 0 appended, so KASA_RED also means KASA_RED0.
        graphics.deleteTexture(std::string(key) + "0");
        graphics.deleteVertexBuffer(key);
    }
    deleteBossCells("TARROW_DOT", true);
    graphics.deleteTexture("SPELLBACK1");
    graphics.deleteTexture("SPELLBACK2");
    graphics.deleteVertexBuffer("SPELLBACK1_VB");
    graphics.deleteVertexBuffer("SPELLBACK2_VB");
}

void Stage1::loadTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    const std::string name = owner ? owner->playerName() : std::string();
    std::string suffix;
    int playerRows = 3;
    if (name == "FERRIN") {
        suffix = "fe";
    } else if (name == "HALDE") {
        suffix = "ha";
    } else if (name == "POMELIN") {
        suffix = "po";
        playerRows = 4;
    }
    // Another name has no balloons of its own: the talks then show none.
    if (!suffix.empty()) {
        graphics.createTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage1\\talk_b_" + suffix + ".png");
        graphics.createTexture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage1\\talk_b_en_" + suffix + ".png");
        if (hasTexture("TALK_PLAYER"))
            graphics.createVertexBuffer2DHelper_Array(
                "TALK_PLAYER", "TALK_PLAYER_VB_", 0, 0, 7, 1, false, playerRows, 0.0, 0.0);
    }
    graphics.createTexture("TARROW01", "GAMEDATA\\img\\boss\\stand\\tarrow01.png");
    graphics.createTexture("TARROW02", "GAMEDATA\\img\\boss\\stand\\tarrow02.png");
    createTextureQuad("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage1\\talk_name_tarrow.png", "ENEMY_TALK_NAME_VB");
    if (hasTexture("TALK_ENEMY"))
        graphics.createVertexBuffer2DHelper_Array("TALK_ENEMY", "TALK_ENEMY_VB_", 0, 0, 7, 1, false, 2, 0.0, 0.0);
}

void Stage1::releaseTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    for (const char* key : {"TALK_PLAYER", "TALK_ENEMY", "TARROW01", "TARROW02", "ENEMY_TALK_NAME"})
        graphics.deleteTexture(key);
    graphics.deleteVertexBuffer("ENEMY_TALK_NAME_VB");
    // Covers the largest row count, 4, so the release need not know which player the textures were
    // loaded for; for smaller sets it asks for some indices that were not made.
    for (int n = 0; n <= 3; ++n) {
        graphics.deleteVertexBuffer("TALK_PLAYER_VB_" + std::to_string(n));
        graphics.deleteVertexBuffer("TALK_ENEMY_VB_" + std::to_string(n));
    }
}

// --- Background -----------------------------------------------------------

namespace {

// x of a floating object: a random integer times 0.1 and 1.5 in single
// precision, across the stream.
double randomAcross(int low, int high)
{
    // The range -50 to 50 becomes -7.5 to 7.5 before the division by the screen scale, and -4 to 4
    // becomes -0.6 to 0.6.
    const float value = static_cast<float>(getRandomInt(low, high)) * 0.1f * 1.5f;
    return static_cast<double>(value) / g_screenScaleX;
}

const Stage1* currentStage1()
{
    return dynamic_cast<const Stage1*>(g_stage.get());
}

// The cloud sprites mirrored by the water surface: x, y, rotation.
constexpr double REFLECTED_CLOUDS[6][3] = {
    {-1.7, -1.5, 90.0},
    {-1.25, 1.5, 60.0},
    {-2.5, 0.75, 120.0},
    {-2.0, 2.0, 225.0},
    {-2.0, 2.75, 0.0},
    {-1.0, 0.25, 135.0},
};

} // namespace

void Stage1::loadBackground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\stage\\lotus.obj", "BACK_LOTUS");
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\stage\\plant.obj", "BACK_PLANT");
    graphics.createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage1\\stage\\bridge.obj", "BACK_BRIDGE");
    graphics.createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\stageback\\WaterBottom.hlsl", "WATER_BOTTOM_PS");
    graphics.createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\stageback\\WaterTop.hlsl", "WATER_TOP_PS");
}

void Stage1::releaseBackground()
{
    if (!g_graphics)
        return;
    for (const char* key : {"BACK_LOTUS", "BACK_PLANT", "BACK_BRIDGE"})
        deleteModelResources(key);
    g_graphics->deletePixelShader("WATER_BOTTOM_PS");
    g_graphics->deletePixelShader("WATER_TOP_PS");
}

void Stage1::setUpBackground()
{
    cameraEye = D3DXVECTOR4(0.0f, -2.0f, -4.5f, 0.0f);
    createStageProjection(projection.get());
    for (int i = 0; i < 5; ++i) {
        // Gives -3, 1.125, 5.25, 9.375 and 13.5: evenly 4.125 apart, with the top one at the
        // height where updateBackground adds later bridges. The stream thus starts filled instead
        // of scrolling in from above.
        const float startY = (static_cast<float>(i) * 2.75f - 2.0f) * 1.5f;
        addEffect(std::make_shared<EF_back_bridge>(static_cast<double>(startY) / g_screenScaleY), 0);
    }
    for (int i = 0; i < 8 + 24; ++i) {
        const float startY = static_cast<float>(getRandomInt(-20, 70)) * 0.1f * 1.5f;
        const double y = static_cast<double>(startY) / g_screenScaleY;
        if (i < 8)
            addEffect(std::make_shared<EF_back_lotus>(y), 0);
        else
            addEffect(std::make_shared<EF_back_plant>(y), 0);
    }
}

void Stage1::updateBackground()
{
    if (scriptFrame >= 2980)
        return;
    if (g_graphics) {
        g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
            D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        g_graphics->prepareCBBothCamera("CB_BOTH_PHONG_CAMERA", cameraEye);
        g_graphics->prepareCBPixelDirectionalLight("CB_PIXEL_DIRECTIONAL_LIGHT", D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f), 0.75);
    }

    // A bridge that comes late after a shortened period starts farther up.
    bridgeCounter += 1;
    // Interval and model speed both follow scrollPeriod, one in proportion and the other
    // inversely, so the gap between bridges stays about the same when the stream speeds up. The
    // test for a positive threshold also guards the division below.
    const int threshold = static_cast<int>(bridgeInterval * scrollPeriod);
    if (threshold > 0 && bridgeCounter >= threshold) {
        // With a threshold of 100 and the counter at 110, the bridge is 10% late and starts at
        // 14.85 instead of 13.5. This happens when the shrinking period pulls the threshold below
        // the count.
        const double startY =
            (static_cast<double>(bridgeCounter - threshold) / threshold * 13.5 + 13.5) / g_screenScaleY;
        addEffect(std::make_shared<EF_back_bridge>(startY), 0);
        bridgeCounter = 0;
    }

    // The interval is a modulus on totalFrames, not a delay from the last lotus: with 90 one comes
    // at frame 89, and if 80 is drawn next the following one comes at 159, 70 frames later.
    if (lotusInterval > 0 && totalFrames % lotusInterval == lotusInterval - 1) {
        addEffect(std::make_shared<EF_back_lotus>(10.5 / g_screenScaleY), 0);
        // At least 1, because the test above is skipped for an interval of 0 and lotuses would
        // then stop for good.
        lotusInterval = std::max(1, static_cast<int>(getRandomInt(75, 105) * scrollPeriod));
    }
    if (plantInterval > 0 && totalFrames % plantInterval == plantInterval - 1) {
        addEffect(std::make_shared<EF_back_plant>(10.5 / g_screenScaleY), 0);
        addEffect(std::make_shared<EF_back_plant>(10.5 / g_screenScaleY), 0);
        plantInterval = std::max(1, static_cast<int>(getRandomInt(30, 60) * scrollPeriod));
    }

    const bool spellBack = owner && owner->spellBackActive;
    // The new phase can fall in the same group of five: a batch at frame 11 with phase 1 that
    // draws phase 3 is followed by another at 13. While the spell background is active the phase
    // is kept, and drops resume with it.
    if (!spellBack && totalFrames % 5 == dropPhase) {
        for (int i = 0; i < dropCount; ++i) {
            const double angle = 100.0 + getRandomInt(-5, 5);
            const double x = STG_CENTER_X + getRandomInt(-192, 250);
            addEffect(std::make_shared<EF_drop>(x, 12.0, static_cast<double>(9.8f), angle, 0.5, 468.0), 2);
        }
        dropPhase = getRandomInt(1, 3);
        dropCount = getRandomInt(1, 6);
    }
}

void Stage1::drawBackground()
{
    if (!g_graphics)
        return;
    // The water bottom; the alpha buffer carries the shader's time.
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(STG_CENTER_X - 32.0, STG_CENTER_Y - 16.0, 384.0, 448.0, 1.0, 1.0, 0.0);
    // The integer division makes the value step by one every third script call: 1 for frames 0 to
    // 2, 2 for 3 to 5.
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", static_cast<double>(totalFrames / 3 + 1));
    drawSprite(1, "2D", "WATER_BOTTOM", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_STG_VB", "");
}

void Stage1::drawForeground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // Clouds into the reflection target...
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("STG_SECOND");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");
    const bool small = g_screenScaleX < 1.25;
    const double s = small ? 5.25 : 3.5;
    const double k = small ? 0.5 : 1.0;
    D3DXMATRIX world;
    for (const auto& cloud : REFLECTED_CLOUDS) {
        graphics.createWorldMatrix3D(&world, cloud[0] * k, cloud[1], 0.0, s, s, 1.0, 0.0, 0.0, cloud[2]);
        graphics.prepareCBVertex3D("CB_VERTEX_3D", &world, view.get(), projection.get());
        drawSprite(1, "3D", "SIMPLE", "CB_VERTEX_3D", "", "BASIC_VB", "CLOUD_01");
    }
    // ...then the water surface that mirrors them, behind the parts of the
    // models above the water.
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    graphics.createWorldMatrix3D(&world, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    graphics.prepareCBVertex3D("CB_VERTEX_3D", &world, view.get(), projection.get());
    // Radians: one degree per script call, a full turn in 360 calls.
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", totalFrames * 0.017453293);
    // STG_SECOND is now read as a texture, which is why the views were switched above: Direct3D 11
    // does not let one resource be render target and shader input at once.
    drawSprite(1, "3D", "WATER_TOP", "CB_VERTEX_3D", "CB_PIXEL_ALPHA", "3D_STG_VB", "STG_SECOND");
    graphics.setBlendState("NOTHING");
    graphics.setViewport("DEFAULT");
}

EF_back_model::EF_back_model(double startY, const char* modelKey, double lowerLimit, bool bridge)
    : y(startY)
    , modelKey_(modelKey)
    , lowerLimit_(lowerLimit)
    , bridge_(bridge)
{
}

EF_back_bridge::EF_back_bridge(double startY)
    : EF_back_model(startY, "BACK_BRIDGE", -6.0, true)
{
    x = randomAcross(-4, 4);
    z = static_cast<double>(-0.1f);
    angle = getRandomInt(-10, 10);
}

EF_back_lotus::EF_back_lotus(double startY)
    : EF_back_model(startY, "BACK_LOTUS", -4.5, false)
{
    x = randomAcross(-50, 50);
    z = static_cast<double>(getRandomInt(0, 1) == 0 ? 0.05f : -0.05f);
    angle = getRandomInt(0, 360);
}

EF_back_plant::EF_back_plant(double startY)
    : EF_back_model(startY, "BACK_PLANT", -4.5, false)
{
    x = randomAcross(-50, 50);
    // Runs from -0.75 to 0.25, so plants stand at mixed depths, 8 of the 11 choices on the
    // camera's side of the water surface at z = 0.
    z = static_cast<double>(static_cast<float>(getRandomInt(-5, 5)) * 0.1f - 0.25f);
    angle = getRandomInt(0, 360);
}

void EF_back_model::update()
{
    const Stage1* stage = currentStage1();
    // Removes the model as soon as another stage is in place, and guards the stage pointer used
    // below.
    if (!g_stgScene || g_stgScene->stageIndex != 0 || !stage) {
        dead = true;
        return;
    }
    frame += 1;
    // A period of 1 moves the model down about 0.015 per update, and 0.5 about twice that. The
    // step is divided by the screen scale just as the start height and the limit are, so the
    // number of updates a model lives does not depend on it.
    y -= approximateReciprocal(stage->scrollPeriod) * static_cast<double>(0.015f) / g_screenScaleY;
    if (y < lowerLimit_ / g_screenScaleY)
        dead = true;
}

void EF_back_model::draw()
{
    if (!g_graphics || !g_stage)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    D3DXMATRIX world;
    if (bridge_)
        graphics.createWorldMatrix3D(&world, x, y, z, 3.0, 2.0, 2.0, 0.0, 0.0, angle);
    else
        graphics.createWorldMatrix3D(&world, x, y, z, 1.0, 1.0, 1.0, 0.0, 0.0, angle);
    graphics.prepareCBVertex3DWorld("CB_VERTEX_3D_WORLD", &world, g_stage->view.get(), g_stage->projection.get());
    graphics.setVertexBuffer<Kestrix::NORMAL_VERTEX>(modelKey_);
    graphics.setVertexShader("3D_PHONG_VS");
    graphics.setPixelShader("SIMPLE_PHONG_PS");
    graphics.setInputLayout("3D_PHONG_LAYOUT");
    // Slot 0 is shared by both shader stages; slot 1 holds the world matrices for the vertex
    // shader and the light for the pixel shader, which do not clash because each stage has its own
    // slots.
    graphics.constantBufferToAllShader("CB_BOTH_PHONG_CAMERA", 0, false);
    graphics.constantBufferToVertexShader("CB_VERTEX_3D_WORLD", 1);
    graphics.constantBufferToPixelShader("CB_PIXEL_DIRECTIONAL_LIGHT", 1);
    const double third = bridge_ ? 0.5 : 1.0;
    // The callback gives each material its own contents of the one constant buffer in slot 2, so
    // it has to run before that part's draw call.
    drawModelSubsets(modelKey_, [&](Kestrix::OBJModel::MATERIAL_TYPE* material) {
        graphics.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", material, 1.0, 1.0, third, 5.0, 1.0, true,
            D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
        graphics.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 2);
    });
    graphics.setViewport("DEFAULT");
}

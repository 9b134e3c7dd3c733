/*
 * Runs the second stage: a timed script of enemy waves and two boss meetings, a stream of orbs
 * beside it, the textures for both, and a ground seen through drifting clouds. updateScript runs
 * the step for scriptFrame, then the orb stream, then advances the clocks; a step that holds stops
 * scriptFrame but not totalFrames or the stream. When the boss fight is over the script sets
 * cloudsParting. From then on updateBackground counts partingFrames, new clouds leave a growing
 * gap, older ones slide outwards and drawBackground changes from fog to plain ground.
 */
#include "game/stage/stage2.h"

#include <cmath>
#include <memory>
#include <string>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/lisket/lisket.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double AMPLITUDE = 60.0;
constexpr double HEIGHT = 136.0;
// The single-precision 0.1 widened to double, so it differs slightly from a literal 0.1. An
// integer from 75 to 100 becomes a speed of about 7.5 to 10 per frame.
const double TENTH = static_cast<double>(0.1f);

// Without an effect manager the effect is dropped, so callers need no check of their own.
void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), layer);
}

void kedama(const char* colour, double x, double y, int hp, int glow, bool startsLeft)
{
    spawnEnemy({"Kedama2_1", colour, x, y, hp, glow, {startsLeft ? 1.0 : 0.0}});
}

void onmyou2(const char* colour, double x, double y, int hp, int glow)
{
    spawnEnemy({"Onmyou2_2", colour, x, y, hp, glow, {}});
}

void onmyou3(double x, double y, int hp, int glow, bool swingsLeft)
{
    spawnEnemy({"Onmyou2_3", "GREEN", x, y, hp, glow, {swingsLeft ? 1.0 : 0.0}});
}

// The sunflowers place their own x.
void sunflower(const char* kind, double y, int hp, int glow, bool fromRight)
{
    spawnEnemy({kind, "SUNFLOWER", 0.0, y, hp, glow, {fromRight ? 1.0 : 0.0}});
}

void karasu(double x, double y, int hp, int glow, bool side)
{
    spawnEnemy({"Karasu2_1", "", x, y, hp, glow, {side ? 1.0 : 0.0}});
}

void ice(double x, double y, int hp, int glow)
{
    spawnEnemy({"Ice2_1", "", x, y, hp, glow, {}});
}

// The three wandering paths of the orbs.
double pathY(int t)
{
    // Swings between 76 and 196. The orb paths share this height and differ only in x.
    return HEIGHT + AMPLITUDE * stageSin(t, 44.0f);
}

double p1X(int t)
{
    // Swings between 40 and 200 to the right of the left edge.
    return STG_LEFT + 120.0 + 80.0 * stageSin(t, 34.0f);
}

double p2X(int t)
{
    // Moves in the same direction as p1X, and reaches 8 beyond the right edge at its widest.
    return STG_RIGHT - 72.0 + 80.0 * stageSin(t, 34.0f);
}

double p3X(int t)
{
    // The mirror image of p1X: its distance from the right edge equals that of p1X from the left
    // one at the same t.
    return STG_RIGHT - 120.0 - 80.0 * stageSin(t, 34.0f);
}

void clearField()
{
    // Breaks only the enemies that carry the flag; the others stay in the list.
    if (g_enemyList)
        g_enemyList->breakFlaggedEnemies();
    if (g_bulletManager)
        g_bulletManager->cancelAll();
}

void cloud(double x, double y, double speed, float scale, int layer = 0)
{
    // The scale is widened from float, so 0.6f keeps its single-precision value. The layer
    // defaults to 0, and the curtain before the mid-boss passes 10.
    addEffect(std::make_shared<EF_back_cloud>(x, y, speed, static_cast<double>(scale)), layer);
}

} // namespace

Stage2::Stage2(STGScene* owner)
    : Stage(owner)
{
    // The talk pictures depend on the owner's player name, so the base class must have been given
    // the owner before these loads run.
    loadBackground();
    loadBossResources();
    loadTalkResources();
    unusedDropPhase = getRandomInt(1, 3);
    unusedDropCount = getRandomInt(1, 6);
}

Stage2::~Stage2()
{
    // Counterparts of the three loads in the constructor. A key added to one of those methods
    // needs its delete in the matching release method.
    releaseBackground();
    releaseBossResources();
    releaseTalkResources();
    if (g_graphics)
        g_graphics->deleteModels();
}

// --- Script ---------------------------------------------------------------

void Stage2::spawnMidBoss()
{
    // The umbrella boss arrives with its talk at (STG_CENTER_X,
    // STG_CENTER_Y).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<TarrowM2_begintalk>(STG_CENTER_X, STG_CENTER_Y));
}

// She starts above the field as an entry of the enemy list, which is what the step at frame 3760
// waits on.
void Stage2::spawnBoss()
{
    // Lisket arrives with her talk at (STG_CENTER_X + 96, -164).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Lisket_begintalk>(STG_CENTER_X + 96.0, -164.0));
}

// Added at frame 3880, so that the wait at 3881 finds the talk in the enemy list.
void Stage2::spawnBossBreak()
{
    // Lisket's defeat talk at (-10000, 0), far outside the field.
    if (g_enemyList)
        g_enemyList->enemies.push_back(
            std::make_shared<Lisket_break>(static_cast<double>(-10000.0f), static_cast<double>(0.0f)));
}

// Fills the sky at once with 60 clouds, spread over the height that later clouds have to drift
// through.
void Stage2::makeInitialClouds()
{
    struct Group {
        int count;
        int speedLow, speedHigh, yLow, yHigh, xLow, xHigh;
        float scale;
    };
    // Each row doubles the count while size and speed shrink: 4 large clouds move 7.5 to 10 per
    // frame, 32 small ones 0.5 to 2.5. The difference in speed gives the depth.
    static constexpr Group groups[] = {
        {4, 75, 100, -112, 592, -96, 544, 1.0f},
        {8, 50, 75, -61, 541, -45, 493, 0.6f},
        {16, 25, 50, -22, 502, -6, 454, 0.3f},
        {32, 5, 25, -3, 483, 13, 435, 0.15f},
    };
    for (const Group& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            // One draw per statement, because C++ does not fix the order in which function
            // arguments are evaluated. Drawing inside the call could give other clouds from the
            // same random sequence.
            const double speed = getRandomInt(group.speedLow, group.speedHigh) * TENTH;
            const double y = getRandomInt(group.yLow, group.yHigh);
            const double x = getRandomInt(group.xLow, group.xHigh);
            cloud(x, y, speed, group.scale);
        }
    }
}

void Stage2::spawnStreamOrbs(float heightRate)
{
    const int t = totalFrames;
    const int n = orbStreamCount;
    // Even waves get glow 1 and odd ones 0. The tests below then replace this for some: wave 10 is
    // even but ends with 2, and wave 20 ends with 3.
    int glow = n % 2 == 0 ? 1 : 0;
    if (n == 5 || n == 10 || n == 15)
        glow = 2;
    if (n == 20)
        glow = 3;
    spawnEnemy({"Onmyou2_1", "RED", STG_CENTER_X + 160.0 * stageSin(t, 27.0f), HEIGHT + AMPLITUDE * stageSin(t, heightRate),
        12, glow, {}});
    // The two hardest settings add a second orb on its own sine rates. It shares the glow and does
    // not advance the count, so the glow pattern is the same on every difficulty.
    const std::string difficulty = getDifficulty();
    if (difficulty == "LUNATIC" || difficulty == "ABYSS")
        spawnEnemy({"Onmyou2_1", "RED", STG_CENTER_X + 160.0 * stageSin(t, 45.0f),
            HEIGHT + AMPLITUDE * stageSin(t, 33.0f), 12, glow, {}});
    orbStreamCount += 1;
}

// Picks its rhythm from scriptFrame but counts its own calls, so orbs keep coming while a wave
// step holds the script. In the gaps between the windows nothing is added.
void Stage2::runOrbStream()
{
    const int f = scriptFrame;
    // The reset comes before the window test, so frame 639 still spawns wave 0 in the same call
    // and leaves both the timer and the count at 1.
    if (f == 639) {
        orbStreamTimer = 0;
        orbStreamCount = 0;
    }
    if ((f >= 160 && f < 640) || (f >= 1235 && f < 1620)) {
        if (orbStreamTimer % 97 == 0)
            spawnStreamOrbs(22.0f);
        orbStreamTimer += 1;
    } else if (f >= 640 && f < 785) {
        // A short burst after 180 calls of waiting, most of which pass while the step at 640
        // holds. The count enters at 1, so waves 1 to 6 follow, 15 calls apart.
        if (orbStreamWait >= 180 && orbStreamCount <= 6) {
            if (orbStreamTimer % 15 == 0)
                spawnStreamOrbs(22.0f);
            orbStreamTimer += 1;
        }
        orbStreamWait += 1;
    } else if (f >= 1626 && f < 3380) {
        // Twice as dense as the first windows. Timer and count are not reset after frame 1620, so
        // the glow pattern continues from there.
        if (orbStreamTimer % 49 == 0)
            spawnStreamOrbs(35.0f);
        orbStreamTimer += 1;
    }
}

void Stage2::updateScript()
{
    const int t = totalFrames;
    // References, not copies: counting k or k2 up changes the member, and the value is still there
    // on the next pass of a held step.
    int& k = waveCounter;
    int& k2 = waveCounter2;
    switch (scriptFrame) {
    case 0:
        makeInitialClouds();
        if (g_audio) {
            // The old music is stopped and the table emptied before loading; clearing afterwards
            // would throw away the two new entries.
            g_audio->stopBGM("MAIN");
            g_audio->clearBGMHashTable();
            g_audio->loadBGM("PAUSE", "GAMEDATA\\music\\Vantrel01.ogg");
            g_audio->loadBGM("MAIN", "GAMEDATA\\music\\stage02.ogg");
        }
        if (owner)
            owner->stageCleared = false;
        break;
    case 60:
        if (g_audio)
            g_audio->playBGM("MAIN", true, 27.321);
        unlockMusicTrack(3);
        break;
    case 120:
        addEffect(std::make_shared<EF_bgm_title>(2, false), 4);
        break;
    case 280:
        if (!hold(181) && holdCounter % 30 == 0)
            kedama("BLUE", STG_RIGHT - 16.0, 0.0, 6, 0, false);
        break;
    case 340:
        if (!hold(181) && holdCounter % 30 == 0)
            kedama("GREEN", STG_LEFT + 16.0, 0.0, 6, 1, true);
        break;
    case 400:
        if (!hold(121) && holdCounter % 10 == 0) {
            // Relies on k starting at 0: the sixth and twelfth orbs are green with glow 2.
            if (k == 5 || k == 11)
                onmyou2("GREEN", p1X(t), pathY(t), 6, 2);
            else
                onmyou2("BLUE", p1X(t), pathY(t), 6, 1);
            k += 1;
        }
        break;
    case 401:
        // Frame 401 follows straight after the hold at 400 ends, so neighbouring frame numbers
        // play as waves one after another.
        if (!hold(181) && holdCounter % 30 == 0)
            kedama("BLUE", STG_LEFT + 16.0, 0.0, 6, 0, true);
        break;
    case 460:
        if (!hold(121) && holdCounter % 10 == 0) {
            if (k == 5)
                onmyou2("GREEN", p2X(t), pathY(t), 6, 2);
            else if (k == 11)
                onmyou2("RED", p2X(t), pathY(t), 6, 3);
            else
                onmyou2("BLUE", p2X(t), pathY(t), 6, 1);
            k += 1;
        }
        break;
    case 461:
        sunflower("Sunflower2_1", 136.0, 130, 3, false);
        break;
    case 640:
        // This hold also gives the orb stream the time for its 180 calls of waiting in the window
        // that begins here.
        if (!hold(181) && holdCounter % 30 == 0) {
            kedama("BLUE", STG_RIGHT - 16.0, 0.0, 6, 0, false);
            kedama("GREEN", STG_LEFT + 16.0, 0.0, 6, 1, true);
        }
        break;
    case 790:
    case 1620:
        clearField();
        break;
    case 850:
        addEffect(std::make_shared<EF_stage_title>(0.0f, 0.0f, 1.0f, 2), 4);
        // Starts the stream's next window, at 1235, from wave 0 again.
        orbStreamTimer = 0;
        orbStreamCount = 0;
        break;
    case 1240:
        sunflower("Sunflower2_2", 86.0, 130, 3, false);
        break;
    case 1420:
        sunflower("Sunflower2_2", 146.0, 130, 3, true);
        break;
    case 1480:
        if (!hold(181) && holdCounter % 30 == 0) {
            // Climbs by 60 per orb: k = 0 is 120 below the centre, k = 2 at the centre, k = 3 is
            // 60 above it.
            onmyou3(STG_CENTER_X, STG_CENTER_Y + 120.0 - static_cast<double>(60.0f * static_cast<float>(k)), 6, 1, false);
            k += 1;
        }
        break;
    case 1481:
        if (!hold(121) && holdCounter % 10 == 0)
            onmyou2("BLUE", p1X(t), pathY(t), 6, 0);
        break;
    case 1482:
        sunflower("Sunflower2_1", 106.0, 130, 3, true);
        break;
    case 1483:
        if (!hold(181) && holdCounter % 30 == 0) {
            // One orb starts above the centre and moves down, the other mirrors it from below. At
            // k = 2 both appear at the centre and swing to opposite sides.
            const double step = static_cast<double>(60.0f * static_cast<float>(k));
            onmyou3(STG_CENTER_X, STG_CENTER_Y - 120.0 + step, 6, 1, false);
            onmyou3(STG_CENTER_X, STG_CENTER_Y + 120.0 - step, 6, 0, true);
            k += 1;
        }
        break;
    case 1621:
        // A curtain of large clouds before the mid-boss.
        if (!hold(181)) {
            // Two clouds on each pass of the hold, all at the same starting height.
            for (int i = 0; i < 2; ++i) {
                const double speed = getRandomInt(75, 100) * TENTH;
                const double x = getRandomInt(-96, 544);
                cloud(x, static_cast<double>(-112.0f), speed, 1.3f, 10);
            }
        }
        break;
    case 1623:
        spawnMidBoss();
        break;
    case 1624:
    case 3881:
        // Set anew on each pass: the script waits while any enemy is left, and goes on at once
        // when there is no list. The orb stream is silent from 1620 to 1625, so it adds nothing
        // that would prolong the first of these waits.
        holding = g_enemyList && !g_enemyList->enemies.empty();
        break;
    case 1625: {
        const int every = getDifficulty() == "EASY" ? 20 : 10;
        if (!hold(480) && holdCounter % every == 0) {
            // Uses the hold's own counter instead of totalFrames, so the two columns, 192 apart,
            // sway the same way however long the mid-boss lasted.
            const int h = holdCounter;
            karasu(STG_CENTER_X - 96.0 + 96.0 * stageSin(h, 27.5f), -16.0, 6, 0, false);
            karasu(STG_CENTER_X + 96.0 + 96.0 * stageSin(h, 27.5f), -16.0, 6, 0, true);
        }
        break;
    }
    case 2140:
        sunflower("Sunflower2_1", 136.0, 130, 3, false);
        sunflower("Sunflower2_1", 136.0, 130, 3, true);
        break;
    case 2360:
        if (!hold(301) && holdCounter % 30 == 0) {
            const double step = static_cast<double>(30.0f * static_cast<float>(k));
            onmyou3(320.0, 120.0 + step, 6, 1, false);
            kedama("GREEN", 48.0 + step, 0.0, 6, 1, true);
            k += 1;
        }
        break;
    case 2540:
        sunflower("Sunflower2_2", 76.0, 130, 3, false);
        break;
    case 2720:
        if (!hold(301)) {
            // Two rhythms run in one hold, every 10 and every 30 passes, so each needs its own
            // counter.
            if (holdCounter % 10 == 0) {
                if (k2 == 5)
                    onmyou2("GREEN", p2X(t), pathY(t), 6, 2);
                else if (k2 == 11)
                    onmyou2("RED", p2X(t), pathY(t), 6, 3);
                else
                    onmyou2("BLUE", p2X(t), pathY(t), 6, 1);
                k2 += 1;
            }
            if (holdCounter % 30 == 0) {
                onmyou3(STG_CENTER_X - 96.0, 120.0 + static_cast<double>(30.0f * static_cast<float>(k)), 12, 0, true);
                k += 1;
            }
        }
        break;
    case 2900:
        sunflower("Sunflower2_2", 166.0, 130, 3, false);
        break;
    case 3080:
    case 3230:
        if (!hold(61) && holdCounter % 5 == 0)
            onmyou2("BLUE", p1X(t), pathY(t), 6, 0);
        break;
    case 3170:
    case 3260:
        if (!hold(61) && holdCounter % 5 == 0) {
            // Only the orb that appears while k is 10 gets glow 2.
            onmyou2("BLUE", p3X(t), pathY(t), 6, k == 10 ? 2 : 0);
            k += 1;
        }
        break;
    case 3380:
        // The orb stream's last window ends just before this frame, so only the ice is added here,
        // three pieces every 5 passes.
        if (!hold(480) && holdCounter % 5 == 0) {
            ice(128.0 + 96.0 * stageSin(t, 75.0f), -112.0, 1, 1);
            ice(320.0 + 96.0 * stageSin(t, 45.0f), -112.0, 1, 1);
            ice(320.0 + 96.0 * stageSin(t, 92.0f), -112.0, 1, 1);
        }
        break;
    case 3740:
        spawnBoss();
        break;
    case 3760:
        // The clouds are released on the pass that finds the list empty. scriptFrame then moves to
        // 3761, which is the condition EF_back_cloud::update tests to push older clouds aside.
        holding = g_enemyList && !g_enemyList->enemies.empty();
        if (!holding)
            cloudsParting = true;
        break;
    case 3880:
        spawnBossBreak();
        break;
    case 3940:
        addEffect(std::make_shared<EF_stage_clear>(2), 4);
        addEffect(std::make_shared<EF_bgm_fadeout>("MAIN", 30), 6);
        break;
    case 4030:
        addEffect(std::make_shared<EF_fadeIO>(31, 1, 0), 6);
        break;
    case 4060:
        addEffect(std::make_shared<EF_fadeIO>(31, 0, 0), 6);
        if (owner)
            owner->nextStageRequested = true;
        // Skips the orb stream and both clocks, so the script stays on this frame.
        return;
    default:
        break;
    }
    // Runs before the clocks advance, so the stream sees the same scriptFrame and totalFrames as
    // the step above, including a counter reset made in it.
    runOrbStream();
    totalFrames += 1;
    if (!holding)
        scriptFrame += 1;
}

// --- Boss and talk resources ----------------------------------------------

void Stage2::loadBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.createTexture("TARROW_DOT", "GAMEDATA\\img\\boss\\dot\\tarrow.png");
    graphics.createTexture("TARROW_CUTIN", "GAMEDATA\\img\\boss\\cutin\\tarrow.png");
    graphics.createTexture("LISKET_DOT", "GAMEDATA\\img\\boss\\dot\\lisket.png");
    graphics.createTexture("LISKET_CUTIN", "GAMEDATA\\img\\boss\\cutin\\lisket.png");
    graphics.createTexture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage2_spell.png");
    // Cutting needs the sheet, so a picture that failed to load leaves no quads. The 13 cells
    // match the range 0 to 12 deleted in releaseBossResources.
    if (hasTexture("SPELL_NAME"))
        graphics.createVertexBuffer2DHelper_Array("SPELL_NAME", "SPELL_NAME_VB_", 0, 0, 13, 1, false, -1, 0.0, 0.0);
    // The last flag differs between the two bosses and must be the same in the matching
    // deleteBossCells call.
    createBossCells("TARROW_DOT", 100.0f, 100.0f, true);
    createBossCells("LISKET_DOT", 96.0f, 104.0f, false);
    graphics.createTexture("SPELLBACK1", "GAMEDATA\\img\\back\\stage1\\spell\\back01.png");
    graphics.createTexture("SPELLBACK2", "GAMEDATA\\img\\back\\stage1\\spell\\back02.png");
    if (hasTexture("SPELLBACK1"))
        graphics.createVertexBuffer2DHelper("SPELLBACK1", "SPELLBACK1_VB");
    if (hasTexture("SPELLBACK2"))
        graphics.createVertexBuffer2DHelper("SPELLBACK2", "SPELLBACK2_VB");
    createTextureQuad("SPELLBACK3", "GAMEDATA\\img\\back\\stage2\\spell\\back01.png", "SPELLBACK3_VB");
}

void Stage2::releaseBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    for (const char* key : {"TARROW_DOT", "TARROW_CUTIN", "LISKET_DOT", "LISKET_CUTIN", "SPELL_NAME"})
        graphics.deleteTexture(key);
    deleteVertexBufferRange("SPELL_NAME_VB_", 0, 12);
    deleteBossCells("TARROW_DOT", true);
    deleteBossCells("LISKET_DOT", false);
    graphics.deleteTexture("SPELLBACK1");
    graphics.deleteTexture("SPELLBACK2");
    graphics.deleteVertexBuffer("SPELLBACK1_VB");
    graphics.deleteVertexBuffer("SPELLBACK2_VB");
    deleteTextureQuad("SPELLBACK3", "SPELLBACK3_VB");
}

void Stage2::loadTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    const std::string name = owner ? owner->playerName() : std::string();
    // The names select one sheet under a common key, so the rest of the talk code need not know
    // the player. An unknown name loads nothing.
    if (name == "FERRIN")
        graphics.createTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage2\\talk_m_fe.png");
    else if (name == "HALDE")
        graphics.createTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage2\\talk_m_ha.png");
    else if (name == "POMELIN")
        graphics.createTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage2\\talk_m_po.png");
    graphics.createTexture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage2\\talk_m_en.png");
    createTextureQuad("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage2\\talk_name_lisket.png", "ENEMY_TALK_NAME_VB");
    graphics.createTexture("TARROW01", "GAMEDATA\\img\\boss\\stand\\tarrow01.png");
    // The fixed 0 in the key and path works for single digits only. releaseTalkResources repeats
    // the same range of 1 to 6.
    for (int n = 1; n <= 6; ++n)
        graphics.createTexture(
            "LISKET0" + std::to_string(n), "GAMEDATA\\img\\boss\\stand\\lisket0" + std::to_string(n) + ".png");
    // Without a known player there is no player balloon sheet to cut.
    if (hasTexture("TALK_PLAYER"))
        graphics.createVertexBuffer2DHelper_Array("TALK_PLAYER", "TALK_PLAYER_VB_", 0, 0, 7, 1, false, 2, 0.0, 0.0);
    if (hasTexture("TALK_ENEMY"))
        graphics.createVertexBuffer2DHelper_Array("TALK_ENEMY", "TALK_ENEMY_VB_", 0, 0, 7, 1, false, 1, 0.0, 0.0);
}

void Stage2::releaseTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.deleteTexture("TALK_PLAYER");
    graphics.deleteTexture("TALK_ENEMY");
    graphics.deleteTexture("TARROW01");
    for (int n = 1; n <= 6; ++n)
        graphics.deleteTexture("LISKET0" + std::to_string(n));
    graphics.deleteTexture("ENEMY_TALK_NAME");
    graphics.deleteVertexBuffer("ENEMY_TALK_NAME_VB");
    // Seven cells per sheet, as cut in loadTalkResources. The player's cells are passed even if no
    // player sheet was loaded, so the wrapper has to accept a key it does not hold.
    for (int n = 0; n <= 6; ++n) {
        graphics.deleteVertexBuffer("TALK_PLAYER_VB_" + std::to_string(n));
        graphics.deleteVertexBuffer("TALK_ENEMY_VB_" + std::to_string(n));
    }
}

// --- Background -----------------------------------------------------------

void Stage2::loadBackground()
{
    if (!g_graphics)
        return;
    // Both branches of drawBackground draw this picture and quad; the fog shader serves only the
    // first.
    createTextureQuad("STAGE_BACK", "GAMEDATA\\img\\back\\stage2\\stage\\ground.png", "STAGE_BACK_VB");
    g_graphics->createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\stageback\\UniformFog.hlsl", "UNIFORM_FOG_PS");
}

void Stage2::releaseBackground()
{
    if (!g_graphics)
        return;
    deleteTextureQuad("STAGE_BACK", "STAGE_BACK_VB");
    g_graphics->deletePixelShader("UNIFORM_FOG_PS");
}

void Stage2::updateBackground()
{
    // A new interval is drawn after each batch but tested against the running frame count, so the
    // wait is not the interval itself: after a batch at frame 7, an interval of 10 fires at frame
    // 9. The test for zero guards the remainder. A full batch is 15 clouds.
    if (partingFrames < 180 && cloudInterval > 0 && totalFrames % cloudInterval == cloudInterval - 1) {
        // Once the clouds part, each batch leaves a wider gap in the middle.
        const double f = static_cast<double>(static_cast<float>(partingFrames) * 1.66f);
        // Large clouds may appear anywhere across the width, so they stop as soon as the parting
        // starts; the pairs below can leave a gap.
        if (!cloudsParting) {
            const double speed = getRandomInt(75, 100) * TENTH;
            cloud(getRandomInt(-96, 544), -112.0, speed, 1.0f);
        }
        // One cloud on each side of x = 224, the middle of the ranges used here. After 60 parting
        // frames f is 99.6, so the left one starts no further right than 123.4 and the right one
        // no further left than 324.6.
        auto pair = [&](int speedLow, int speedHigh, double y, int leftLow, int rightHigh, float scale) {
            // Drawn in a statement of its own before the call, so the order of the random draws is
            // fixed.
            double speed = getRandomInt(speedLow, speedHigh) * TENTH;
            cloud(getRandomInt(leftLow, 223) - f, y, speed, scale);
            speed = getRandomInt(speedLow, speedHigh) * TENTH;
            cloud(getRandomInt(225, rightHigh) + f, y, speed, scale);
        };
        pair(50, 75, -61.0, -45, 493, 0.6f);
        for (int i = 0; i < 2; ++i)
            pair(25, 50, -22.0, -6, 454, 0.3f);
        for (int i = 0; i < 4; ++i)
            pair(5, 25, -3.0, 13, 435, 0.15f);
        cloudInterval = getRandomInt(1, 10);
    }
    // Runs on to 300, past the 180 at which new clouds stop, because drawBackground uses the
    // remaining 120 frames for the plain ground.
    if (cloudsParting && partingFrames < 300)
        partingFrames += 1;
}

void Stage2::drawBackground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    // Set before the branch, as both ways of drawing use the same placement.
    placeSprite2D(STG_CENTER_X, STG_CENTER_Y, 384.0, 448.0, 1.0, 1.0, 0.0);
    if (partingFrames < 180) {
        // The fog pulses through its fourth colour component.
        const float w = 1.375f
            - 0.5f * static_cast<float>(std::sin(static_cast<double>(static_cast<float>(totalFrames) * 0.25f) * 0.017453293));
        // The fourth component swings between 0.875 and 1.875 over 1440 frames. The last value
        // falls from 1 at the start of the parting to about 0.016 at frame 179, just before the
        // other branch takes over.
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.5f, 0.5f, 0.5f, w),
            static_cast<double>(1.0f - static_cast<float>(partingFrames) * 0.0055f));
        drawSprite(1, "2D", "UNIFORM_FOG", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "STAGE_BACK_VB", "STAGE_BACK");
    } else {
        // The fourth component begins again at 0 and ends at 0.192, since partingFrames stops at
        // 300.
        graphics.prepareCBPixelColor(
            "CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 1.0f, 1.0f, static_cast<float>(partingFrames - 180) * 0.0016f));
        drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "STAGE_BACK_VB", "STAGE_BACK");
    }
}

// Empty because the ground is drawn in drawBackground and the clouds draw themselves as effects.
void Stage2::drawForeground() {}

EF_back_cloud::EF_back_cloud(double x, double y, double speed, double scale)
    : x(x)
    , y(y)
    , alpha(0.0)
    , speed(speed)
    , scale(scale)
{
    // One of CLOUD_01 to CLOUD_08; the fixed 0 in the key allows single digits only.
    textureKey = "CLOUD_0" + std::to_string(getRandomInt(1, 8));
    // Between 0.5 and 1.0, replacing the 0.0 from the initialiser list.
    alpha = static_cast<double>(static_cast<float>(getRandomInt(50, 100)) * 0.01f);
}

void EF_back_cloud::update()
{
    // Stage indices count from 0, so 1 is this stage. Clouds left over in any other stage end
    // themselves.
    if (!g_stgScene || g_stgScene->stageIndex != 1) {
        dead = true;
        return;
    }
    y += speed;
    // For a cloud of scale 1.0 the top edge is then at 592 - 128 = 464.
    if (y >= 592.0)
        dead = true;
    if (g_stage && g_stage->scriptFrame > 3760) {
        // The same 1.66 per frame by which updateBackground widens the gap for new clouds, so old
        // and new ones part together. A cloud exactly at the centre goes right. There is no limit
        // on x: a cloud pushed out sideways lives on until y ends it.
        const double step = static_cast<double>(1.66f);
        if (x < STG_CENTER_X)
            x -= step;
        else
            x += step;
    }
}

namespace {

// The pixel width and height of the quad of "CLOUD_VB": that of the texture
// "CLOUD_01" it was cut from, times the screen scale. False when there is
// no such texture.
bool cloudQuadSize(const Kestrix::Direct3D11Wrapper& graphics, double* width, double* height)
{
    const auto found = graphics.textures.find("CLOUD_01");
    if (found == graphics.textures.end() || !found->second)
        return false;
    ID3D11Resource* resource = nullptr;
    // GetResource adds a reference, which has to be released here on every path once the pointer
    // is set.
    found->second->GetResource(&resource);
    if (!resource)
        return false;
    ID3D11Texture2D* texture = nullptr;
    const HRESULT hr = resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
    // The texture pointer holds a reference of its own, so the resource can go before the result
    // is checked, and the failure return below leaks nothing.
    resource->Release();
    if (FAILED(hr) || !texture)
        return false;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    texture->Release();
    *width = desc.Width * graphics.screenScaleX;
    *height = desc.Height * graphics.screenScaleY;
    return true;
}

} // namespace

// The tests are ordered by cost: the right and bottom edges of the target need only the sprite's
// corner, and the texture is queried only for sprites that begin beyond the left or top edge.
bool EF_back_cloud::onScreen() const
{
    if (!g_graphics)
        return false;
    const Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // Both ways of drawing put the sprite's top-left corner at (x, y) less
    // half of 256 x 256, times the scale; the point sprite is 256 x 256, the
    // quad as large as the texture it was cut from. A sprite wholly off the
    // target sets no pixel. One pixel of slack against rounding in the
    // matrices.
    const double left = graphics.screenScaleX * (x - 128.0 * scale);
    const double top = graphics.screenScaleY * (y - 128.0 * scale);
    if (left >= graphics.screenWidth + 1.0 || top >= graphics.screenHeight + 1.0)
        return false;
    // The far edges were ruled out above, so a corner inside the near ones means that the sprite
    // shows.
    if (left > -1.0 && top > -1.0)
        return true;
    // Only a sprite that starts above or left of the target needs its size.
    double width = 256.0 * graphics.screenWidth / 640.0;
    double height = 256.0 * graphics.screenHeight / 480.0;
    // Without the sheet's size nothing is left out.
    if (!g_usePointSprites && !cloudQuadSize(graphics, &width, &height))
        return true;
    // At a screen scale of 1, a new large cloud at y = -112 has its top at -240 and, being 256
    // high, its bottom at 16, so it is drawn.
    return left + scale * width > -1.0 && top + scale * height > -1.0;
}

void EF_back_cloud::draw()
{
    // Leaves before any graphics state is changed, so a hidden cloud costs only the test.
    if (!g_graphics || !onScreen())
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");
    graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.625f, 0.625f, 0.625f, 1.0f), alpha);
    D3DXMATRIX world;
    graphics.createWorldMatrix2D(&world, x, y, 256.0, 256.0, scale, scale, 0.0);
    // Both ways use the same matrix, colour and alpha; only the source of the sprite's corners
    // differs.
    if (g_usePointSprites) {
        graphics.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 256.0, 256.0);
        drawPointSprite(
            1, "POINT_SPRITE_2D", "SIMPLE_COLOR_ALPHA", "CB_GEOMETRY_POINT_SPRITE_2D", "CB_PIXEL_COLOR_ALPHA", textureKey);
    } else {
        graphics.prepareCBVertex2D("CB_VERTEX_2D", &world);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "CLOUD_VB", textureKey);
    }
    // Blending is switched off again so that it does not carry over to what is drawn next.
    graphics.setBlendState("NOTHING");
}

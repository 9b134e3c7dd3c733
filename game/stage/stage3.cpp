/*
 * Runs the third stage from loading to the return to the title. The constructor loads the ground
 * model, boss pictures and talk pictures, and the destructor gives them back. In between,
 * updateScript() spawns waves and bosses by scriptFrame, updateBackground() moves the ground, haze
 * and camera, and drawBackground() paints the scene in passes that feed one another. The parts
 * meet in shared members: the script sets mistClearing for the drawing, midBossDefeated releases
 * the script, and scriptFrame tells the background when the boss fight begins. Frame 0 of the
 * script must run before the first drawing, since it sets up the camera and clears the wave map.
 */
#include "game/stage/stage3.h"

#include <memory>
#include <string>

#include <kestrix/constant_buffers.h>
#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/vossa/vossa.h"
#include "game/bullet/node_laser.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/scene_manager.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double CX = STG_CENTER_X;

// Takes over the effect by moving it into the manager. Without a manager the effect is simply
// dropped, so callers need no check of their own.
void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), layer);
}

// Lets a spawn take either a fixed position or one of the moving paths worked out in
// updateScript().
struct Point {
    double x;
    double y;
};

void fairy1(const char* colour, Point p, int hp, int glow, bool towardLeft)
{
    spawnEnemy({"Fairy3_1", colour, p.x, p.y, hp, glow, {towardLeft ? 1.0 : 0.0}});
}

void fairy2(Point p, int hp, int glow)
{
    spawnEnemy({"Fairy3_2", "RED", p.x, p.y, hp, glow, {}});
}

void fairy3(Point p, int hp, int glow)
{
    spawnEnemy({"Fairy3_3", "BLUE", p.x, p.y, hp, glow, {}});
}

void karasu(Point p, int hp, int glow, bool facingLeft)
{
    spawnEnemy({"Karasu3_1", "", p.x, p.y, hp, glow, {facingLeft ? 1.0 : 0.0}});
}

// The two flags go into the enemy's number list by position, fromLeft first and turnSense second,
// so swapping them would change the enemy's behaviour without any compile error.
void sunflower1(Point p, int hp, int glow, bool fromLeft, bool turnSense)
{
    spawnEnemy({"Sunflower3_1", "SUNFLOWER", p.x, p.y, hp, glow, {fromLeft ? 1.0 : 0.0, turnSense ? 1.0 : 0.0}});
}

void sunflower2(Point p, int hp, int glow, bool flag)
{
    spawnEnemy({"Sunflower3_2", "SUNFLOWER", p.x, p.y, hp, glow, {flag ? 1.0 : 0.0}});
}

void sunflower3(Point p, int hp, int glow, bool fromLeft)
{
    spawnEnemy({"Sunflower3_3", "SUNFLOWER", p.x, p.y, hp, glow, {fromLeft ? 1.0 : 0.0}});
}

// Enemies are broken before the bullets are cancelled, so that bullets added by a breaking enemy
// would already be there for cancelAll(). Either manager may be null and is then skipped.
void clearField()
{
    if (g_enemyList)
        g_enemyList->breakFlaggedEnemies();
    if (g_bulletManager)
        g_bulletManager->cancelAll();
}

// The tile length of the ground and its scroll step follow the window size.
bool smallWindow()
{
    return g_screenScaleX < 1.25;
}

// The two tests split the scale into three classes: 1.0 is small, 1.5 is middle, and 1.875 or more
// is neither, which callers treat as large.
bool middleWindow()
{
    return !smallWindow() && g_screenScaleX < 1.875;
}

// Draws the source texture unchanged over the current target. It sets no placement itself, so
// placeWholeWindow() has to have run earlier.
void copyPass(const char* source)
{
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", source);
}

// A height of 480 centred on 240 covers y from 0 to 480 in the 640 by 480 layout, whatever the
// real window size.
void placeWholeWindow()
{
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
}

} // namespace

// Covers the two boss tracks only; the stage's own "MAIN" track is stopped separately by the
// caller.
void stopBossBGM()
{
    if (!g_audio)
        return;
    g_audio->stopBGM("NEREL");
    g_audio->stopBGM("VOSSA");
}

// The scroll step is fixed here, while drawBackground() picks the tile length with the same window
// tests. The two belong together: in a small window 100 steps of 0.0725 make 7.25, and in a large
// one 100 steps of 0.0375 make 3.75, each exactly one tile, so changing one means changing the
// other.
Stage3::Stage3(STGScene* owner)
    : Stage(owner)
{
    loadBackground();
    loadBossResources();
    loadTalkResources();
    if (smallWindow())
        groundScrollStep = static_cast<double>(0.0725f);
    else if (middleWindow())
        groundScrollStep = static_cast<double>(0.0505f);
    else
        groundScrollStep = static_cast<double>(0.0375f);
}

// The resources known by key go first, while their owners in the graphics wrapper are untouched,
// and deleteModels() comes last.
Stage3::~Stage3()
{
    releaseBackground();
    releaseBossResources();
    releaseTalkResources();
    if (g_graphics)
        g_graphics->deleteModels();
}

// --- Script ---------------------------------------------------------------

void Stage3::spawnMidBoss()
{
    // The fish boss's spell card enters off the left edge at (STG_LEFT -
    // 86, 330).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<NerelM_spell1>(STG_LEFT - 86.0, 330.0, 0, 0));
}

void Stage3::spawnBoss()
{
    // The fish boss's opening talk at (-9999, -9999) starts the final fight.
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Nerel_begintalk>(-9999.0, -9999.0));
}

void Stage3::spawnBossBreak()
{
    // The wave boss's defeat talk at (-9999, 0).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Vossa_break>(-9999.0, 0.0));
}

// Runs the case for the current scriptFrame, then moves the clocks. The paths are worked out on
// every call from totalFrames, which never stops, so spawns within one held case still start from
// different places.
void Stage3::updateScript()
{
    const int T = totalFrames;
    auto s = [T](float k) { return stageSin(T, k); };
    // P1 and P2 stay between y = -120 and y = 0, so their enemies start at or above y = 0, up to
    // 160 either side of the centre.
    const Point P1{CX - 160.0 * s(24.0f), 60.0 * s(30.0f) - 60.0};
    const Point P2{CX + 160.0 * s(47.0f), -60.0 - 60.0 * s(20.0f)};
    // Q1 and Q2 share the x of P1 and P2 but start exactly at y = 0.
    const Point Q1{P1.x, 0.0};
    const Point Q2{P2.x, 0.0};
    const Point K{CX + 160.0 * s(32.0f), 0.0};
    // E lies 66 to 126 beyond the right edge and W equally far beyond the left one, both at
    // heights from 76 to 256. Their rates are swapped, so the two sides do not move alike.
    const Point E{STG_RIGHT + 96.0 + 30.0 * s(24.0f), 166.0 + 90.0 * s(45.0f)};
    const Point W{STG_LEFT - 96.0 + 30.0 * s(45.0f), 166.0 + 90.0 * s(24.0f)};
    // References to the base counters, so the steps last across the calls of a held case.
    int& a1 = waveCounter;
    int& a2 = waveCounter2;

    switch (scriptFrame) {
    case 0:
        // The camera and the wave map must be in place before the background is first drawn.
        setUpBackground();
        if (g_audio) {
            // Everything is stopped and the table cleared before the new tracks are loaded;
            // clearing afterwards would throw away the two tracks just put in.
            g_audio->stopBGM("MAIN");
            stopBossBGM();
            g_audio->clearBGMHashTable();
            g_audio->loadBGM("PAUSE", "GAMEDATA\\music\\Vantrel01.ogg");
            g_audio->loadBGM("MAIN", "GAMEDATA\\music\\stage03.ogg");
        }
        if (owner)
            owner->stageCleared = false;
        break;
    case 60:
        if (g_audio)
            g_audio->playBGM("MAIN", true, 11.364);
        // Stands outside the audio check, so the track is unlocked even when there is no sound.
        unlockMusicTrack(5);
        break;
    case 120:
        addEffect(std::make_shared<EF_bgm_title>(4, false), 4);
        break;
    case 240:
        if (!hold(300)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                // One fairy on each path glows 3, at different times: the P1 one at count 90 and
                // the P2 one at 210. Both counts must stay multiples of 30, or this branch would
                // never see them.
                fairy2(P1, 6, h == 90 ? 3 : 1);
                fairy2(P2, 6, h == 210 ? 3 : 1);
            }
            if (h % 15 == 0)
                karasu(K, 6, 0, true);
        }
        break;
    case 360:
        addEffect(std::make_shared<EF_stage_title>(0.5f, 0.5f, 1.0f, 3), 4);
        break;
    case 750:
        // The pair mirrors about x = 224, with opposite sides and opposite turn senses.
        sunflower1({32.0, 336.0}, 100, 3, true, true);
        sunflower1({416.0, 336.0}, 100, 3, false, false);
        break;
    case 870:
        if (!hold(360)) {
            const int h = holdCounter;
            // The first row walks right in steps of 48 (32, 80, 128) and the second walks left in
            // steps of 32 (416, 384, 352). Between counts 120 and 240 both are active, which is
            // why each has its own counter.
            if (h <= 240 && h % 30 == 0) {
                fairy1("BLUE", {32.0 + 48.0 * a1, 0.0}, 6, 0, true);
                a1 += 1;
            }
            if (h >= 120 && h % 20 == 0) {
                fairy1("BLUE", {416.0 - 32.0 * a2, 0.0}, 6, 0, false);
                a2 += 1;
            }
        }
        break;
    case 930:
    case 1440:
        sunflower2({CX, -48.0}, 120, 3, true);
        break;
    case 1110:
        if (!hold(300)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                fairy3(P1, 6, 1);
                fairy3(P2, 6, 1);
            }
            if (h % 20 == 0)
                karasu(K, 6, 0, true);
        }
        break;
    case 1230:
        if (!hold(360)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                fairy1("RED", Q1, 6, 0, false);
                fairy1("RED", Q2, 6, 0, true);
            }
            if (h % 15 == 0)
                fairy2({CX + 60.0 * s(36.0f), 60.0 * s(30.0f) - 60.0}, 12, 1);
            // A single spawn in the middle of the wave, tied to an exact count instead of a
            // spacing.
            if (h == 240)
                sunflower1({416.0, 240.0}, 90, 3, false, false);
        }
        break;
    case 1290:
        sunflower2({128.0, -48.0}, 120, 3, true);
        break;
    case 1560:
        if (!hold(180) && holdCounter % 45 == 0)
            sunflower3(E, 30, 2, false);
        break;
    case 1620:
        if (!hold(360)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                fairy1("RED", Q1, 6, 0, false);
                fairy1("BLUE", Q2, 6, 0, true);
            }
            if (h == 180)
                sunflower2({CX, -48.0}, 120, 3, false);
        }
        break;
    case 1680:
        if (!hold(360)) {
            const int h = holdCounter;
            if (h % 20 == 0) {
                fairy3(P1, 6, 1);
                fairy3(P2, 6, 1);
            }
            // The remainder 119 puts the sunflowers at counts 119, 239 and 359, one count before
            // the fairies that come at 120, 240 and 360.
            if (h % 120 == 119) {
                sunflower3(E, 30, 2, false);
                sunflower3(W, 30, 2, true);
            }
        }
        break;
    case 1740:
    case 2380:
        // Both frames sweep the field, but only the later one, ahead of the final boss, also
        // starts the mist clearing.
        if (scriptFrame == 2380)
            mistClearing = true;
        clearField();
        break;
    case 1830:
        spawnMidBoss();
        break;
    case 1831:
        // The follow-up waves come only once the mid-boss has fallen.
        if (!hold(1800) && midBossDefeated) {
            const int h = holdCounter;
            if (h % 20 == 0) {
                fairy2(P1, 6, 1);
                fairy2(P2, 6, 1);
            }
            if (h % 120 == 119) {
                // The parity of a1 makes the sunflowers alternate: an even count sends one from
                // the right, an odd count one from the left.
                if (a1 % 2 == 0)
                    sunflower3(E, 30, 2, false);
                else
                    sunflower3(W, 30, 2, true);
                a1 += 1;
            }
        }
        break;
    case 1840:
        // Catches a fight that outlasts the 1800 counts of the previous hold. The flag is worked
        // out again on each call, so the script goes on by itself once midBossDefeated is set.
        holding = !midBossDefeated;
        break;
    case 1841:
        // Reached only after the wait at 1840, so the mist begins to lift when the mid-boss is
        // gone.
        mistClearing = true;
        break;
    case 1930:
        sunflower2({320.0, -48.0}, 120, 3, false);
        break;
    case 2060:
        if (!hold(750)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                fairy1("RED", Q1, 6, 0, true);
                fairy1("BLUE", Q2, 6, 0, false);
            }
            if (h == 300) {
                sunflower3({-64.0, 300.0}, 30, 2, true);
            } else if (h == 450) {
                sunflower2({128.0, -48.0}, 120, 3, true);
            } else if (h == 600) {
                sunflower3({-64.0, 240.0}, 30, 2, true);
                sunflower3({512.0, 240.0}, 30, 2, false);
            } else if (h == 750) {
                sunflower1({32.0, 180.0}, 90, 3, true, true);
            }
        }
        break;
    case 2061:
        if (!hold(1050)) {
            const int h = holdCounter;
            // The fairies switch from a narrow, slow sway of 96 to a wide, faster one of 192 at
            // count 450. As 450 is not a multiple of 20, the last narrow one comes at 440 and the
            // first wide one at 460.
            if (h < 450 && h % 20 == 0)
                fairy3({CX + 96.0 * s(5.0f), 60.0 * s(10.0f) - 60.0}, 6, 1);
            else if (h >= 450 && h % 20 == 0)
                fairy3({CX + 192.0 * s(27.5f), 60.0 * s(10.0f) - 60.0}, 6, 0);
            // The sunflowers come at exact counts beside the fairies above. A break in here leaves
            // only this inner switch, not the case around it.
            switch (h) {
            case 300:
                sunflower1({416.0, 180.0}, 90, 3, false, false);
                sunflower1({32.0, 300.0}, 90, 3, true, false);
                break;
            case 450:
                sunflower2({CX, -48.0}, 120, 3, true);
                break;
            case 600:
                sunflower3({-64.0, 180.0}, 30, 2, true);
                sunflower3({512.0, 180.0}, 30, 2, false);
                break;
            case 750:
                sunflower2({176.0, -48.0}, 120, 3, false);
                sunflower2({272.0, -48.0}, 120, 3, true);
                break;
            case 900:
                sunflower1({416.0, 300.0}, 90, 3, false, true);
                sunflower1({32.0, 180.0}, 90, 3, true, false);
                sunflower3({-64.0, 330.0}, 30, 2, true);
                sunflower3({512.0, 330.0}, 30, 2, false);
                break;
            case 1050:
                sunflower2({128.0, -48.0}, 120, 3, true);
                sunflower2({320.0, -48.0}, 120, 3, false);
                break;
            default:
                break;
            }
        }
        break;
    case 2500:
        spawnBoss();
        break;
    case 2520:
    case 2641:
        // The boss joined the list at 2500 and the defeat talk at 2640, so these waits begin after
        // something is there to wait for. Without a list the result is false and the script moves
        // on.
        holding = g_enemyList && !g_enemyList->enemies.empty();
        break;
    case 2640:
        spawnBossBreak();
        break;
    case 2700:
        addEffect(std::make_shared<EF_stage_clear>(3), 4);
        // All three tracks are faded, as this frame does not check which of them is playing.
        for (const char* key : {"MAIN", "NEREL", "VOSSA"})
            addEffect(std::make_shared<EF_bgm_fadeout>(key, 30), 6);
        break;
    case 2790:
        addEffect(std::make_shared<EF_fadeIO>(211, 1, 0), 1);
        break;
    case 3000:
        // The player still moves but can neither shoot nor bomb.
        if (g_player)
            g_player->canAct = false;
        addEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 151, true), 1);
        addEffect(std::make_shared<EF_load_string>(151, false), 1);
        break;
    case 3150:
        // The end of the game: records, then back to the title.
        if (owner) {
            // The records are saved before the scene change is requested, while this scene still
            // holds them. They are saved even when the scene has no manager to switch with.
            owner->saveRecords();
            if (owner->owner)
                owner->owner->changeScene(0);
        }
        addEffect(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
        break;
    default:
        break;
    }
    totalFrames += 1;
    // A held case keeps its frame number and is entered again on the next call, while totalFrames
    // has already moved on above.
    if (!holding)
        scriptFrame += 1;
}

// --- Boss and talk resources ----------------------------------------------

namespace {

// The set-laser strips every node laser of this stage draws with: the
// sunflowers fire yellow (red on "ABYSS"), the wave boss's line is white.
// All of them are made whatever the difficulty, so that no laser that can
// hit goes undrawn.
constexpr const char* NODE_LASER_COLOURS[] = {"RED", "YELLOW", "WHITE"};

} // namespace

// Goes through the same colour array as releaseNodeLaserBuffers(), so a colour added there is both
// made and freed.
void Stage3::loadNodeLaserBuffers()
{
    for (const char* colour : NODE_LASER_COLOURS)
        createNodeLaserVertexBuffer("SET", colour);
}

void Stage3::releaseNodeLaserBuffers()
{
    for (const char* colour : NODE_LASER_COLOURS)
        deleteNodeLaserVertexBuffer("SET", colour);
}

// Pictures are loaded first and vertex buffers cut afterwards, with hasTexture() guarding the cuts
// that refer to a picture by its key. Whatever is added here needs its counterpart in
// releaseBossResources(), which lists keys and index ranges by hand.
void Stage3::loadBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    loadNodeLaserBuffers();
    graphics.createTexture("NEREL_DOT", "GAMEDATA\\img\\boss\\dot\\nerel.png");
    graphics.createTexture("NEREL_CUTIN", "GAMEDATA\\img\\boss\\cutin\\nerelwyn.png");
    graphics.createTexture("VOSSA_DOT", "GAMEDATA\\img\\boss\\dot\\vossa.png");
    graphics.createTexture("VOSSA_CUTIN", "GAMEDATA\\img\\boss\\cutin\\vossa.png");
    graphics.createTexture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage3_spell.png");
    // Cuts 21 pieces side by side, numbered 0 to 20; the release uses the same range.
    if (hasTexture("SPELL_NAME"))
        graphics.createVertexBuffer2DHelper_Array("SPELL_NAME", "SPELL_NAME_VB_", 0, 0, 21, 1, false, -1, 0.0, 0.0);

    // Dot sheets: four columns, six rows of 0.1666.
    for (int column = 0; column < 4; ++column) {
        const float uA = static_cast<float>(column) * 0.25f;
        for (int row = 0; row < 3; ++row) {
            // Cells are numbered along the rows although the loop goes column by column. Column 2
            // of row 1 becomes cell 6, with u from 0.5 to 0.75 and v from 0.1666 to 0.3332; its
            // attack twin lies half a sheet lower, from 0.6666 to 0.8332.
            const std::string cell = std::to_string(column + 4 * row);
            const float vA = static_cast<float>(row) * 0.1666f;
            createDotCell("NEREL_DOT_NORMAL_VB_" + cell, 88.0f, 100.0f, uA, uA + 0.25f, vA, vA + 0.1666f);
            createDotCell("NEREL_DOT_ATTACK_VB_" + cell, 88.0f, 100.0f, uA, uA + 0.25f, vA + 0.5f, vA + 0.6666f);
        }
    }
    for (int column = 0; column < 4; ++column) {
        const float uA = static_cast<float>(column) * 0.25f;
        // This sheet is split differently: two rows of normal cells on top, one row each for left
        // and right, then two rows of attack cells. Column 1 of row 1 is cell 5, and its attack
        // cell has v from 0.8332 to 0.9998.
        for (int row = 0; row < 2; ++row) {
            const std::string cell = std::to_string(column + 4 * row);
            const float vA = static_cast<float>(row) * 0.1666f;
            createDotCell("VOSSA_DOT_NORMAL_VB_" + cell, 88.0f, 88.0f, uA, uA + 0.25f, vA, vA + 0.1666f);
            createDotCell("VOSSA_DOT_ATTACK_VB_" + cell, 88.0f, 88.0f, uA, uA + 0.25f, vA + 0.6666f, vA + 0.8332f);
        }
    }
    // Only three of the four columns are used for the sideways cells, so the release range ends at
    // 2.
    for (int n = 0; n < 3; ++n) {
        const float uA = static_cast<float>(n) * 0.25f;
        createDotCell("VOSSA_DOT_LEFT_VB_" + std::to_string(n), 88.0f, 88.0f, uA, uA + 0.25f, 0.3333f, 0.5f);
        createDotCell("VOSSA_DOT_RIGHT_VB_" + std::to_string(n), 88.0f, 88.0f, uA, uA + 0.25f, 0.5f, 0.6666f);
    }

    for (int n = 1; n <= 3; ++n)
        graphics.createTexture("SPELLBACK" + std::to_string(n),
            "GAMEDATA\\img\\back\\stage3\\spell\\back0" + std::to_string(n) + ".png");
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "SPELLBACK" + std::to_string(n);
        if (hasTexture(key))
            graphics.createVertexBuffer2DHelper(key, key + "_VB");
    }

    // Pairs the resource key with the file name. The two do not always match: WAR_TALK1 comes from
    // war_talk and WAR_TALK_FRAME from talkframe, so the path cannot be built from the key.
    static const char* const effectImages[][2] = {
        {"WAR_AREA", "war_area"},
        {"WAR_AREA2", "war_area2"},
        {"WAR_AREA3", "war_area3"},
        {"WAR_TALK1", "war_talk"},
        {"WAR_TALK2", "war_talk2"},
        {"WAR_TALK3", "war_talk3"},
        {"WAR_TALK4", "war_talk4"},
        {"WAR_TALK5", "war_talk5"},
        {"WAR_TALK6", "war_talk6"},
        {"WAR_TALK_FRAME", "talkframe"},
        {"POME_CIRCLE", "pome_circle"},
    };
    for (const auto& image : effectImages)
        createTextureQuad(image[0], std::string("GAMEDATA\\img\\boss\\effect\\") + image[1] + ".png",
            std::string(image[0]) + "_VB");

    for (int n = 1; n <= 4; ++n)
        graphics.createTexture("INFO_MESSAGE_3_" + std::to_string(n),
            "GAMEDATA\\img\\boss\\effect\\info3_" + std::to_string(n) + ".png");
    for (int n = 1; n <= 4; ++n) {
        // The buffer key is the texture key with "_VB" added, the pattern that the joint release
        // of texture and quad relies on.
        const std::string key = "INFO_MESSAGE_3_" + std::to_string(n);
        if (hasTexture(key))
            graphics.createVertexBuffer2DHelper(key, key + "_VB");
    }
    createTextureQuad("TORCH", "GAMEDATA\\img\\boss\\effect\\torch.png", "TORCH_VB");
}

// Undoes loadBossResources() key by key. It does not know which loads succeeded, so it names every
// key, including buffers that were skipped for want of a texture.
void Stage3::releaseBossResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    releaseNodeLaserBuffers();
    for (const char* key : {"NEREL_DOT", "NEREL_CUTIN", "VOSSA_DOT", "VOSSA_CUTIN", "SPELL_NAME"})
        graphics.deleteTexture(key);
    // The ranges include both ends: 0 to 20 covers the 21 spell names, 0 to 11 the four columns by
    // three rows of one boss, and 0 to 7 the four by two of the other.
    deleteVertexBufferRange("SPELL_NAME_VB_", 0, 20);
    deleteVertexBufferRange("NEREL_DOT_NORMAL_VB_", 0, 11);
    deleteVertexBufferRange("NEREL_DOT_ATTACK_VB_", 0, 11);
    deleteVertexBufferRange("VOSSA_DOT_NORMAL_VB_", 0, 7);
    deleteVertexBufferRange("VOSSA_DOT_ATTACK_VB_", 0, 7);
    deleteVertexBufferRange("VOSSA_DOT_LEFT_VB_", 0, 2);
    deleteVertexBufferRange("VOSSA_DOT_RIGHT_VB_", 0, 2);
    for (int n = 1; n <= 3; ++n)
        graphics.deleteTexture("SPELLBACK" + std::to_string(n));
    for (int n = 1; n <= 3; ++n)
        graphics.deleteVertexBuffer("SPELLBACK" + std::to_string(n) + "_VB");
    for (const char* key : {"WAR_AREA", "WAR_AREA2", "WAR_AREA3", "WAR_TALK1", "WAR_TALK2", "WAR_TALK3", "WAR_TALK4",
             "WAR_TALK5", "WAR_TALK6", "WAR_TALK_FRAME", "POME_CIRCLE", "INFO_MESSAGE_3_1", "INFO_MESSAGE_3_2",
             "INFO_MESSAGE_3_3", "INFO_MESSAGE_3_4", "TORCH"})
        deleteTextureQuad(key, std::string(key) + "_VB");
}

// Chooses the balloon sheets by the player's name, then loads the name plates and standing
// pictures, which are the same for everyone.
void Stage3::loadTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    const std::string name = owner ? owner->playerName() : std::string();
    std::string suffix;
    // Handed to the strip helper as its limit for a sheet cut seven across; FERRIN's sheets use 6
    // instead of 7.
    int end = 7;
    if (name == "FERRIN") {
        suffix = "fe";
        end = 6;
    } else if (name == "HALDE") {
        suffix = "ha";
    } else if (name == "POMELIN") {
        suffix = "po";
    }
    // An unknown name, or a stage without an owner, leaves no suffix, so no balloon sheet is
    // loaded or cut and the rest still loads.
    if (!suffix.empty()) {
        graphics.createTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage3\\talk_b_" + suffix + "_1.png");
        graphics.createTexture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage3\\talk_b_en_" + suffix + "_1.png");
        if (hasTexture("TALK_PLAYER"))
            graphics.createVertexBuffer2DHelper_Array("TALK_PLAYER", "TALK_PLAYER_VB_", 0, 0, 7, 1, false, end, 0.0, 0.0);
        if (hasTexture("TALK_ENEMY"))
            graphics.createVertexBuffer2DHelper_Array("TALK_ENEMY", "TALK_ENEMY_VB_", 0, 0, 7, 1, false, end, 0.0, 0.0);
    }
    graphics.createTexture("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage3\\talk_name_nerel.png");
    graphics.createTexture("ENEMY_TALK_NAME2", "GAMEDATA\\img\\talk\\stage3\\talk_name_vossa.png");
    // Of the two name plates only the first gets a vertex buffer, which is why the release deletes
    // just one.
    if (hasTexture("ENEMY_TALK_NAME"))
        graphics.createVertexBuffer2DHelper("ENEMY_TALK_NAME", "ENEMY_TALK_NAME_VB");
    for (int n = 1; n <= 5; ++n)
        graphics.createTexture(
            "NEREL0" + std::to_string(n), "GAMEDATA\\img\\boss\\stand\\nerel0" + std::to_string(n) + ".png");
    for (int n = 1; n <= 4; ++n)
        graphics.createTexture(
            "VOSSA0" + std::to_string(n), "GAMEDATA\\img\\boss\\stand\\vossa0" + std::to_string(n) + ".png");
}

// Does not look at the player's name again, so it behaves the same even if the owner's answer has
// changed since loading.
void Stage3::releaseTalkResources()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.deleteTexture("TALK_PLAYER");
    graphics.deleteTexture("TALK_ENEMY");
    for (int n = 1; n <= 5; ++n)
        graphics.deleteTexture("NEREL0" + std::to_string(n));
    for (int n = 1; n <= 4; ++n)
        graphics.deleteTexture("VOSSA0" + std::to_string(n));
    graphics.deleteTexture("ENEMY_TALK_NAME");
    graphics.deleteTexture("ENEMY_TALK_NAME2");
    graphics.deleteVertexBuffer("ENEMY_TALK_NAME_VB");
    // Covers all seven possible pieces for every player, so some of these keys may never have been
    // made, for instance after loading without a known name.
    for (int n = 0; n <= 6; ++n) {
        graphics.deleteVertexBuffer("TALK_PLAYER_VB_" + std::to_string(n));
        graphics.deleteVertexBuffer("TALK_ENEMY_VB_" + std::to_string(n));
    }
}

// --- Background -----------------------------------------------------------

void Stage3::loadBackground()
{
    // The key "BACK_GROUND" ties the model together: the drawing binds its vertex buffer and walks
    // its materials by this name, and the release uses it too.
    if (g_graphics)
        g_graphics->createMeshFromOBJ_Texture("GAMEDATA\\img\\back\\stage3\\stage\\ground.obj", "BACK_GROUND");
}

void Stage3::releaseBackground()
{
    deleteModelResources("BACK_GROUND");
}

// Called from script frame 0. The camera stands at cameraHeight, 3.5 in front of the origin, and
// looks at the origin with y pointing up.
void Stage3::setUpBackground()
{
    // The wave map feeds on its own last state, so it has to start from a plain, known colour or
    // old waves would run on into this stage.
    if (g_graphics)
        g_graphics->clearViews("SAVED", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    cameraLookAt = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    cameraEye = D3DXVECTOR4(0.0f, static_cast<float>(cameraHeight), -3.5f, 0.0f);
    if (g_graphics) {
        g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
            D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
    createStageProjection(projection.get());
    // Gets the same eye position as the view matrix above; the two must agree for the bump shading
    // to fit the view.
    if (g_graphics)
        g_graphics->prepareCBVertexBump("CB_VERTEX_BUMP", cameraEye, D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f));
}

// Moves the ground, haze and camera by one frame. Nothing is drawn here; drawBackground() reads
// the values left behind.
void Stage3::updateBackground()
{
    // Stays between 0 and 99. Going back to 0 hides the jump by letting the next tile take the
    // place of the first.
    groundPhase += 1;
    if (groundPhase >= 100)
        groundPhase = 0;
    // The level climbs or falls by one per call and stays within 0 to 90, so a change of fogRising
    // halfway turns the haze around smoothly from where it is.
    if (fogRising) {
        if (fogLevel < 90)
            fogLevel += 1;
    } else if (fogLevel > 0) {
        fogLevel -= 1;
    }
    // From the boss fight on the camera follows its height.
    if (scriptFrame >= 2500) {
        // The matrix and the shader's eye position are rebuilt on each call, because cameraHeight
        // can change during the fight. Before that the values from setUpBackground() stay in
        // force.
        cameraEye = D3DXVECTOR4(0.0f, static_cast<float>(cameraHeight), -3.5f, 0.0f);
        if (g_graphics) {
            g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
                D3DXVECTOR3(0.0f, 1.0f, 0.0f));
            g_graphics->prepareCBVertexBump("CB_VERTEX_BUMP", cameraEye, D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f));
        }
    }
}

// Each pass uses what the one before left behind: waves, then the parallax map made from them,
// then the ground that reads that map, then haze and mist over the picture. "THIRD" serves first
// as the parallax map and later as a copy of the frame, so the ground must be drawn before the
// haze.
void Stage3::drawBackground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setDepthStencilState("NOTHING");

    // The wave map: two simulation steps, each fed a random point and amount.
    for (int step = 0; step < 2; ++step) {
        // The old state is copied to "SAVED2" first, because Direct3D cannot read a texture in the
        // same pass that writes to it. The update then reads the copy and writes back to "SAVED".
        graphics.setViews("SAVED2");
        placeWholeWindow();
        copyPass("SAVED");
        graphics.setViews("SAVED");
        const double hundredth = static_cast<double>(0.01f);
        // The point lies between 0.2 and 0.75 in one direction and 0 and 1 in the other, with an
        // amount from -0.5 to 0.5. The two fixed numbers sent along are 1/640 and 1/480, one pixel
        // of the layout.
        const double a = getRandomInt(20, 75) * hundredth;
        const double b = getRandomInt(0, 100) * hundredth;
        const double c = getRandomInt(-50, 50) * hundredth;
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
            D3DXVECTOR4(0.0015625f, 0.0020833334f, static_cast<float>(a), static_cast<float>(b)), c);
        drawSprite(1, "2D", "WAVE_MAP_UPDATE", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "SAVED2");
    }

    // The parallax map.
    graphics.setViews("THIRD");
    // The same 1/640 and 1/480, scaled up by the window, so the strength follows the window size.
    graphics.prepareCBPixel2Param("CB_PIXEL_2PARAM", g_screenScaleX * static_cast<double>(0.0015625f),
        g_screenScaleY * static_cast<double>(0.0020833334f));
    drawSprite(1, "2D", "MAKE_PARALLAX_MAP", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", "2D_ALL_VB", "SAVED");

    // The ground: three scrolling tiles of the bump-mapped model.
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("DEF_SEC");
    // Depth is switched on for the model alone and back to "NOTHING" afterwards, as the flat
    // passes rely on drawing order.
    graphics.setDepthStencilState("DEPTH_ONLY");
    graphics.setVertexBuffer<Kestrix::NORMAL_VERTEX>("BACK_GROUND");
    graphics.setVertexShader("BUMP_VS");
    graphics.setPixelShader("BUMP_PS");
    graphics.setInputLayout("BUMP_LAYOUT");
    graphics.constantBufferToVertexShader("CB_VERTEX_BUMP", 0);
    // The parallax map just made goes into slot 1 for the bump shader; from here until the tiles
    // are drawn it must not become a target again.
    graphics.textureToPixelShader("THIRD", 1);
    // Uses the same window classes as the scroll step chosen in the constructor.
    const double tile = smallWindow() ? 7.25 : middleWindow() ? static_cast<double>(4.975f) : 3.75;
    D3DXMATRIX world;
    for (int i = 0; i < 3; ++i) {
        // In a small window at phase 50 the tiles sit at -3.625, 3.625 and 10.875. After 100 steps
        // the second would stand exactly at 0, where the first began, so the wrap does not show.
        graphics.createWorldMatrix3D(
            &world, 0.0, i * tile - groundPhase * groundScrollStep, 0.0, 2.0, 2.0, 1.0, 90.0, 0.0, 0.0);
        graphics.prepareCBVertex3DWorldInverse("CB_VERTEX_3D_WORLD_INV", &world, view.get(), projection.get());
        graphics.constantBufferToVertexShader("CB_VERTEX_3D_WORLD_INV", 1);
        drawModelSubsets("BACK_GROUND", [&](Kestrix::OBJModel::MATERIAL_TYPE* material) {
            // The material constants are filled and bound for each subset in turn, since one
            // buffer is reused for all of them.
            graphics.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", material, 1.0, 2.0, 0.0, 0.0, 1.0, true,
                D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
            graphics.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 0);
        });
    }
    // Only the ground is limited to the play field; the haze and mist cover the whole window
    // again.
    graphics.setViewport("DEFAULT");
    graphics.setDepthStencilState("NOTHING");

    // The orange haze over a copy of the frame so far.
    graphics.setViews("THIRD");
    placeWholeWindow();
    copyPass("SECOND");
    graphics.setViews("DEF_SEC");
    // The strength grows with fogLevel, from 0 up to 90 * 0.011 = 0.99, so even the thickest haze
    // lets a little of the picture through.
    graphics.prepareCBPixelColorAlpha(
        "CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.5f, 0.35f, 0.0f, static_cast<float>(fogLevel) * 0.011f), -1.0);
    drawSprite(1, "2D", "DUMMY_FOG", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "THIRD");

    // The white mist, until it has cleared.
    if (mistClearFrames < 240) {
        graphics.setViews("THIRD");
        // A fresh copy is needed because the haze has changed the picture since the last one. The
        // whole-window placement set for the haze still applies.
        copyPass("SECOND");
        graphics.setViews("DEF_SEC");
        const float m = static_cast<float>(mistClearFrames);
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.675f - m * 0.0028125f),
            static_cast<double>(1.0f - m * 0.0041f));
        drawSprite(1, "2D", "DUMMY_FOG2", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "THIRD");
        // Advances here and not in updateBackground(), so the mist clears at the pace of drawing.
        // Until the script sets mistClearing it stays at full strength.
        if (mistClearing)
            mistClearFrames += 1;
    }
}

// This stage puts nothing in front of the field; its whole scenery is painted by drawBackground().
void Stage3::drawForeground() {}

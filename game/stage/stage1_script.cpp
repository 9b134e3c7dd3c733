/*
 * Plays the first stage as a timeline: each call of updateScript runs the step for the current
 * scriptFrame, which spawns enemies, effects or a boss, and then advances the clocks. Long steps
 * stop scriptFrame through holding and time their waves by holdCounter, while totalFrames runs on
 * and keeps the spawn positions and the background moving. The bosses join the enemy list as
 * ordinary entries, and later steps wait for midBossDefeated or for that list to empty. The last
 * step asks the owner for the next stage.
 */
#include "game/stage/stage1.h"

#include <memory>
#include <string>

#include "game/boss/tarrow/tarrow.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/stage/stage2.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_resources.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double L = STG_LEFT;
constexpr double R = STG_RIGHT;
constexpr double CX = STG_CENTER_X;
constexpr double CY = STG_CENTER_Y;

// The enemy takes its options as a list of numbers, so the flags travel as 1.0 or 0.0 and their
// order in the list matters. The helpers below follow the same pattern.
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
    // The weights u * u, 2ut and t * t add up to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so
    // heights 32, 136 and 166 give 8 + 68 + 41.5 = 117.5.
    const double u = 1.0 - t;
    ghost1_1(u * u * ax + 2.0 * u * t * bx + t * t * cx, u * u * ay + 2.0 * u * t * by + t * t * cy, 4, 0);
}

// Also true for h = 0; n must not be zero.
bool everyN(int h, int n)
{
    return h % n == 0;
}

} // namespace

// Without an enemy list no boss can fall, so the flag is set here; otherwise the step at frame
// 1880 would hold the script for good.
void Stage1::spawnMidBoss()
{
    // The umbrella boss's first attack enters from the left at (L - 86,
    // 330).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<TarrowM_attack1>(STG_LEFT - 86.0, 330.0, 0, 0));
    else
        midBossDefeated = true;
}

// The talk is itself an entry of the enemy list, so the wait at frame 2500 lasts at least as long
// as it stays there.
void Stage1::spawnBossTalk()
{
    // The boss's opening conversation at (R + 86, 330) starts the boss
    // fight.
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Tarrow_begintalk>(STG_RIGHT + 86.0, 330.0));
    // Opened while the talk runs, for the fight it starts.
    prefetchMusic({"GAMEDATA\\music\\boss01.ogg"});
}

// The position is far outside the field. As an entry of the enemy list, the talk keeps the wait at
// frame 2621 going.
void Stage1::spawnBossBreak()
{
    // The boss's closing conversation at (-9999, 0).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Tarrow_break>(-9999.0, 0.0));
}

// A step that holds is entered again on each call until it lets scriptFrame move on, so its body
// has to test holdCounter to avoid spawning on every pass.
void Stage1::updateScript()
{
    const int T = totalFrames;
    switch (scriptFrame) {
    case 0:
        setUpBackground();
        startStageMusic(MUSIC);
        break;
    case 60:
        playStageMusic(35.492, 1);
        break;
    case 120:
        addStgEffect(std::make_shared<EF_bgm_title>(0, false), 4);
        break;
    case 150:
        if (!hold(450) && everyN(holdCounter, 30)) {
            // Waves 0 to 3 are blue pairs and wave 4 is a red pair, then the cycle repeats. The
            // two sides use different sine rates, so their heights drift apart.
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
        addStgEffect(std::make_shared<EF_stage_title>(1.0f, 1.0f, 1.0f, 1), 4);
        break;
    case 900:
        if (!hold(180)) {
            const int h = holdCounter;
            if (everyN(h, 30)) {
                // Each fairy enters 48 to the right of the last: waveCounter 0 gives L + 32 and 3
                // gives L + 176. The odd ones sway left.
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
            // Fairies join only from 90 on, between the two sunflowers at 60 and 150.
            if (h >= 90 && everyN(h, 15))
                fairy1_1(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 0, true, true);
        }
        break;
    case 1051:
        if (!hold(180)) {
            const int h = holdCounter;
            // The previous step mirrored: the sunflowers come from the left, the lower one first,
            // and red fairies come from the right at half the rate.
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
                playStgSE("SMALL_NOISE");
                // Relies on waveCounter starting at 0: t runs from 0 at the upper left to 1 when
                // the counter reaches 12, one ghost further along the curve each time.
                ghostOnCurve(waveCounter / 12.0, L + 16.0, 32.0, L + 48.0, 136.0, R - 16.0, 166.0);
                waveCounter += 1;
            }
        }
        break;
    case 1212:
        if (!hold(130) && everyN(holdCounter, 10)) {
            playStgSE("SMALL_NOISE");
            // The same curve with left and right exchanged.
            ghostOnCurve(waveCounter / 12.0, R - 16.0, 32.0, R - 48.0, 136.0, L + 16.0, 166.0);
            waveCounter += 1;
        }
        break;
    case 1290:
        if (!hold(201) && everyN(holdCounter, 40)) {
            // The pair is symmetric about CX only when the two sines agree, as their rates are 10
            // and 15.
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
    case 1861:
        // Fairies follow only once the mid-boss has fallen.
        if (!hold(1500) && midBossDefeated && everyN(holdCounter, 15)) {
            // Even waves come from the left and odd ones from the right. The path flag is set for
            // 0, 4, 8 on the left and for 3, 9, 15 on the right.
            const int w = waveCounter;
            if (w % 2 == 0)
                fairy1_1(L - 16.0, 60.0 * stageSin(T, 10.0f) + 136.0, 6, 0, true, w % 4 == 0);
            else
                fairy1_1(R + 16.0, 60.0 * stageSin(T, 20.0f) + 136.0, 6, 0, false, w % 3 == 0);
            waveCounter += 1;
        }
        break;
    case 1880:
        // Evaluated anew on each pass, so the script stays at 1880 until the mid-boss sets the
        // flag, even if the fairy step before it has run out.
        holding = !midBossDefeated;
        break;
    // One reduction per pass while the script is held: 180 passes take scrollPeriod from 1.0 to
    // about 0.208, which cuts the bridge threshold in updateBackground from 285 to 59 frames and
    // speeds the models up to match.
    case 1881:
        // The background speeds up after the mid-boss.
        scrollPeriod -= static_cast<double>(0.0044f);
        hold(180);
        break;
    case 1882:
        if (!hold(810)) {
            const int h = holdCounter;
            const int w = waveCounter;
            // Ghosts come from the left up to 360 and from the right from 420 on. The counter runs
            // on across both halves, so the values 5 and 12 pick one ghost with glow 2 in each.
            if (h < 405 && everyN(h, 60)) {
                ghost1_2(L - 16.0, 60.0 * stageSin(T, 25.0f) + 196.0, 6, w == 5 ? 2 : 0, false,
                    180.0 * stageSin(T, 45.0f) + 180.0);
                waveCounter += 1;
            } else if (h < 810 && everyN(h, 60)) {
                ghost1_2(R + 16.0, 60.0 * stageSin(T, 25.0f) + 196.0, 6, w == 12 ? 2 : 0, true,
                    180.0 * stageSin(T, 45.0f) + 180.0);
                waveCounter += 1;
            }
            // Gives six fairies, at 315, 360, 405, 450, 495 and 540, across the change of sides of
            // the ghosts.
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
            // As in the step before, but from the right first. The shared counter puts glow 3 on
            // one ghost per side, at 7 and at 15.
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
                // Two rows spread from the centre. Both have a fairy at CX for i = 0, and these
                // two sway in opposite directions.
                for (int i = 0; i < 5; ++i) {
                    fairy1_3(CX + 32.0 * i, 0.0, 6, 1, true);
                    fairy1_3(CX - 32.0 * i, 0.0, 6, 1, false);
                }
            }
            if (h >= 420 && h <= 630 && everyN(h, 30)) {
                // A ring of six ghosts, wider and turned by 30 degrees each time.
                playStgSE("SMALL_NOISE");
                // The offset alternates between 0 and 30 degrees, half the 60 degree spacing, so
                // each ring's ghosts face the gaps of the ring before.
                const double a0 = ghostRingCount % 2 == 0 ? 0.0 : 30.0;
                // The radius grows by 7.5 per ring: 30, 37.5, 45, and 52.5 for the fourth.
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
        // Clears the bullets left from the waves before the boss talk begins at 2480.
        if (g_bulletManager)
            g_bulletManager->cancelAll();
        break;
    case 2480:
        spawnBossTalk();
        break;
    case 2500:
    case 2621:
        // Frame 2500 waits out the boss talk and the fight it starts, 2621 the closing talk added
        // one frame earlier.
        waitForEmptyEnemyList();
        break;
    case 2620:
        spawnBossBreak();
        break;
    case 2680:
        // Stage 2's pictures are decoded, its shader compiled, its music
        // opened and its pipelines drawn while the clear shows.
        prefetchImages(Stage2::images(owner ? owner->playerName() : std::string()));
        prefetchShaders(Stage2::shaders());
        prefetchMusic({PAUSE_MUSIC, Stage2::MUSIC});
        prefetchPipelines(Stage2::PIPELINES);
        addStgEffect(std::make_shared<EF_stage_clear>(1), 4);
        addStgEffect(std::make_shared<EF_bgm_fadeout>("MAIN", 30), 6);
        break;
    case 2770:
        addStgEffect(std::make_shared<EF_fadeIO>(211, 1, 0), 1);
        break;
    // From this frame on updateBackground returns at once, so no more floating objects or rain
    // drops are added.
    case 2980:
        addStgEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 151, true), 1);
        addStgEffect(std::make_shared<EF_load_string>(151, false), 1);
        break;
    case 3130:
        addStgEffect(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
        if (owner)
            owner->nextStageRequested = true;
        // Leaves both clocks where they are, so the script never runs past this frame.
        return;
    default:
        break;
    }
    // Advances even while the script is held. The sines and the background's spawn periods read
    // it, and would freeze during long waves otherwise.
    totalFrames += 1;
    if (!holding)
        scriptFrame += 1;
}

/*
 * Plays stage 2 as a timed script: a call of updateScript() runs what belongs to the current
 * scriptFrame, lets the orb stream add its own enemies, then moves the clocks on. Two clocks
 * matter: totalFrames drives the wandering paths and keeps running during a hold, while
 * scriptFrame stands still as long as holding is set, so one case can run for many calls. Small
 * helpers turn positions and flags into spawnEnemy() requests, while bosses go straight into
 * g_enemyList and a later case waits for that list to empty. Near the end the script readies stage
 * 3 and asks the owner for it.
 */
#include "game/stage/stage2.h"

#include <memory>
#include <string>

#include "game/boss/lisket/lisket.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/stage/stage3.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_resources.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

// With a sine between -1 and 1, heights built from these two constants stay between 76 and 196.
constexpr double AMPLITUDE = 60.0;
constexpr double HEIGHT = 136.0;

// The flag travels as 1.0 or 0.0 because an enemy's extra parameters are numbers. Callers that
// start at STG_LEFT pass true and those that start at STG_RIGHT pass false.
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
    return HEIGHT + AMPLITUDE * stageSin(t, 44.0f);
}

// Swings 80 either side of its middle, from STG_LEFT + 40 to STG_LEFT + 200. The rate differs from
// that of pathY(), so x and y do not move in step.
double p1X(int t)
{
    return STG_LEFT + 120.0 + 80.0 * stageSin(t, 34.0f);
}

// Runs from STG_RIGHT - 152 to STG_RIGHT + 8, so an orb can start slightly beyond the right edge.
double p2X(int t)
{
    return STG_RIGHT - 72.0 + 80.0 * stageSin(t, 34.0f);
}

// The mirror image of p1X(): for the same t the two always add up to STG_LEFT + STG_RIGHT.
double p3X(int t)
{
    return STG_RIGHT - 120.0 - 80.0 * stageSin(t, 34.0f);
}

} // namespace

void Stage2::spawnMidBoss()
{
    // The umbrella boss arrives with its talk at (STG_CENTER_X,
    // STG_CENTER_Y).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<TarrowM2_begintalk>(STG_CENTER_X, STG_CENTER_Y));
}

void Stage2::spawnBoss()
{
    // Lisket arrives with her talk at (STG_CENTER_X + 96, -164).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Lisket_begintalk>(STG_CENTER_X + 96.0, -164.0));
    // Opened while the talk runs, for the fight it starts.
    prefetchMusic({"GAMEDATA\\music\\boss02.ogg"});
}

void Stage2::spawnBossBreak()
{
    // Lisket's defeat talk at (-10000, 0), far outside the field.
    if (g_enemyList)
        g_enemyList->enemies.push_back(
            std::make_shared<Lisket_break>(static_cast<double>(-10000.0f), static_cast<double>(0.0f)));
}

void Stage2::spawnStreamOrbs(float heightRate)
{
    const int t = totalFrames;
    const int n = orbStreamCount;
    // Even counts glow 1 and odd counts 0, then the special counts overwrite that: 10 is even, yet
    // ends with 2, and 20 ends with 3. The order of the tests matters for this reason.
    int glow = n % 2 == 0 ? 1 : 0;
    if (n == 5 || n == 10 || n == 15)
        glow = 2;
    if (n == 20)
        glow = 3;
    spawnEnemy({"Onmyou2_1", "RED", STG_CENTER_X + 160.0 * stageSin(t, 27.0f), HEIGHT + AMPLITUDE * stageSin(t, heightRate),
        12, glow, {}});
    // The second orb keeps the glow of the first but follows fixed rates of its own, so heightRate
    // does not affect it.
    const Difficulty difficulty = playDifficulty();
    if (difficulty == Difficulty::Lunatic || difficulty == Difficulty::Abyss)
        spawnEnemy({"Onmyou2_1", "RED", STG_CENTER_X + 160.0 * stageSin(t, 45.0f),
            HEIGHT + AMPLITUDE * stageSin(t, 33.0f), 12, glow, {}});
    // Counts calls, not orbs: a pair on the two hardest settings still adds one, which keeps the
    // glow pattern the same on each difficulty.
    orbStreamCount += 1;
}

// Adds orbs beside the scripted waves. The windows are chosen by scriptFrame but spaced by
// orbStreamTimer, which advances on every call inside a window, so the stream keeps flowing while
// a wave holds the script.
void Stage2::runOrbStream()
{
    const int f = scriptFrame;
    // Frame 639 still lies in the first window, so the reset is followed at once by one orb. The
    // next window thus starts with both the timer and the count at 1.
    if (f == 639) {
        orbStreamTimer = 0;
        orbStreamCount = 0;
    }
    if ((f >= 160 && f < 640) || (f >= 1235 && f < 1620)) {
        if (orbStreamTimer % 97 == 0)
            spawnStreamOrbs(22.0f);
        orbStreamTimer += 1;
    } else if (f >= 640 && f < 785) {
        // The first 180 calls here only wait, which the hold at frame 640 leaves room for. Orbs
        // then come when the timer reaches 15, 30 and so on; starting from a count of 1, six more
        // bring it to 7 and end the burst.
        if (orbStreamWait >= 180 && orbStreamCount <= 6) {
            if (orbStreamTimer % 15 == 0)
                spawnStreamOrbs(22.0f);
            orbStreamTimer += 1;
        }
        orbStreamWait += 1;
    } else if (f >= 1626 && f < 3380) {
        // Nothing resets the timer or the count before this window, so both go on from where the
        // 1235 to 1619 window left them.
        if (orbStreamTimer % 49 == 0)
            spawnStreamOrbs(35.0f);
        orbStreamTimer += 1;
    }
}

void Stage2::updateScript()
{
    const int t = totalFrames;
    // References to the members, so that a count raised in one call is still there in the next
    // while the case is held.
    int& k = waveCounter;
    int& k2 = waveCounter2;
    switch (scriptFrame) {
    case 0:
        // Decoded ahead for the boss's opening talk.
        prefetchImages(Lisket_begintalk::images());
        makeInitialClouds();
        startStageMusic(MUSIC);
        break;
    case 60:
        playStageMusic(27.321, 3);
        break;
    case 120:
        addStgEffect(std::make_shared<EF_bgm_title>(2, false), 4);
        break;
    case 280:
        // hold() comes first in the test so that it runs on each pass of the case; holdCounter
        // then spaces the spawns, here one in every 30 counts.
        if (!hold(181) && holdCounter % 30 == 0)
            kedama("BLUE", STG_RIGHT - 16.0, 0.0, 6, 0, false);
        break;
    case 340:
        if (!hold(181) && holdCounter % 30 == 0)
            kedama("GREEN", STG_LEFT + 16.0, 0.0, 6, 1, true);
        break;
    case 400:
        if (!hold(121) && holdCounter % 10 == 0) {
            if (k == 5 || k == 11)
                onmyou2("GREEN", p1X(t), pathY(t), 6, 2);
            else
                onmyou2("BLUE", p1X(t), pathY(t), 6, 1);
            k += 1;
        }
        break;
    // A separate frame number gives this wave a hold of its own: it begins only when the hold at
    // 400 has let the script move on.
    case 401:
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
        if (!hold(181) && holdCounter % 30 == 0) {
            kedama("BLUE", STG_RIGHT - 16.0, 0.0, 6, 0, false);
            kedama("GREEN", STG_LEFT + 16.0, 0.0, 6, 1, true);
        }
        break;
    case 790:
    case 1620:
        clearStageField();
        break;
    case 850:
        addStgEffect(std::make_shared<EF_stage_title>(0.0f, 0.0f, 1.0f, 2), 4);
        // A fresh start for the window that opens at 1235, so its glow pattern counts from the
        // beginning.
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
            // Each orb starts 60 higher than the one before: k = 0 gives STG_CENTER_Y + 120, k = 1
            // gives + 60 and k = 2 the centre.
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
            // The same step moves one orb down from the top and the other up from the bottom, so
            // the pair meets at the centre when k is 2 and crosses after that.
            const double step = static_cast<double>(60.0f * static_cast<float>(k));
            onmyou3(STG_CENTER_X, STG_CENTER_Y - 120.0 + step, 6, 1, false);
            onmyou3(STG_CENTER_X, STG_CENTER_Y + 120.0 - step, 6, 0, true);
            k += 1;
        }
        break;
    case 1621:
        // A curtain of large clouds before the mid-boss.
        if (!hold(181))
            addCloudCurtain();
        break;
    case 1623:
        spawnMidBoss();
        break;
    // The boss joined the list one frame earlier, so the list is not yet empty when the wait
    // begins. The orb stream has no window at either frame and cannot prolong the wait.
    case 1624:
    case 3881:
        waitForEmptyEnemyList();
        break;
    case 1625: {
        const int every = playDifficulty() == Difficulty::Easy ? 20 : 10;
        if (!hold(480) && holdCounter % every == 0) {
            // These paths follow the hold's own counter, not totalFrames, so the wave has the same
            // shape however long the mid-boss took. One column covers the left 192 units up to the
            // centre, the other the right 192.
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
            if (holdCounter % 10 == 0) {
                // Two counters are needed as the groups run at different paces: k2 picks the
                // colour every 10 counts, while k lowers the other orbs by 30 every 30 counts.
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
            onmyou2("BLUE", p3X(t), pathY(t), 6, k == 10 ? 2 : 0);
            k += 1;
        }
        break;
    case 3380:
        if (!hold(480) && holdCounter % 5 == 0) {
            ice(128.0 + 96.0 * stageSin(t, 75.0f), -112.0, 1, 1);
            ice(320.0 + 96.0 * stageSin(t, 45.0f), -112.0, 1, 1);
            ice(320.0 + 96.0 * stageSin(t, 92.0f), -112.0, 1, 1);
        }
        break;
    case BOSS_FRAME:
        spawnBoss();
        break;
    case 3760:
        waitForEmptyEnemyList();
        // Read after the wait, so the clouds part only on the pass that finds the wait over.
        if (!holding)
            cloudsParting = true;
        break;
    case 3880:
        spawnBossBreak();
        break;
    case 3940:
        // Stage 3's pictures are decoded, its models read, its music opened
        // and its pipelines drawn while the clear shows.
        prefetchImages(Stage3::images(owner ? owner->playerName() : std::string()));
        prefetchModels(Stage3::models());
        prefetchMusic({PAUSE_MUSIC, Stage3::MUSIC});
        prefetchPipelines(Stage3::PIPELINES);
        addStgEffect(std::make_shared<EF_stage_clear>(2), 4);
        addStgEffect(std::make_shared<EF_bgm_fadeout>("MAIN", 30), 6);
        break;
    case 3941:
    case 3942:
    case 3943:
        // Stage 3's node laser strips, a colour a frame, so that its first
        // frame does not make them all.
        Stage3::makeNodeLaserStripsAhead(scriptFrame - 3941);
        break;
    case 4030:
        addStgEffect(std::make_shared<EF_fadeIO>(31, 1, 0), 6);
        break;
    case 4060:
        addStgEffect(std::make_shared<EF_fadeIO>(31, 0, 0), 6);
        // The Stage2 destructor reads this flag to keep the strips made at 3941 to 3943. The
        // return then skips the orb stream and both clocks.
        if (owner)
            owner->nextStageRequested = true;
        return;
    default:
        break;
    }
    // Runs before the clocks move, so the stream sees the same scriptFrame and totalFrames as the
    // case above.
    runOrbStream();
    totalFrames += 1;
    if (!holding)
        scriptFrame += 1;
}

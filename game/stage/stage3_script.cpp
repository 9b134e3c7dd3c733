#include "game/stage/stage3.h"

#include <memory>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/vossa/vossa.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/scene_manager.h"
#include "game/player/player.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_resources.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double CX = STG_CENTER_X;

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

} // namespace
void stopBossBGM()
{
    if (!g_audio)
        return;
    g_audio->stopBGM("NEREL");
    g_audio->stopBGM("VOSSA");
}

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
    // Opened while the talk runs: the three layers of the final fight.
    prefetchMusic({"GAMEDATA\\music\\boss03_1.ogg", "GAMEDATA\\music\\boss03_2.ogg", "GAMEDATA\\music\\boss03_3.ogg"});
}

void Stage3::spawnBossBreak()
{
    // The wave boss's defeat talk at (-9999, 0).
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Vossa_break>(-9999.0, 0.0));
}

void Stage3::updateScript()
{
    const int T = totalFrames;
    auto s = [T](float k) { return stageSin(T, k); };
    const Point P1{CX - 160.0 * s(24.0f), 60.0 * s(30.0f) - 60.0};
    const Point P2{CX + 160.0 * s(47.0f), -60.0 - 60.0 * s(20.0f)};
    const Point Q1{P1.x, 0.0};
    const Point Q2{P2.x, 0.0};
    const Point K{CX + 160.0 * s(32.0f), 0.0};
    const Point E{STG_RIGHT + 96.0 + 30.0 * s(24.0f), 166.0 + 90.0 * s(45.0f)};
    const Point W{STG_LEFT - 96.0 + 30.0 * s(45.0f), 166.0 + 90.0 * s(24.0f)};
    int& a1 = waveCounter;
    int& a2 = waveCounter2;

    switch (scriptFrame) {
    case 0:
        // Decoded ahead for the defeat talk.
        prefetchImages(Vossa_break::images());
        setUpBackground();
        startStageMusic(MUSIC, stopBossBGM);
        break;
    case 60:
        playStageMusic(11.364, 5);
        break;
    case 120:
        addStgEffect(std::make_shared<EF_bgm_title>(4, false), 4);
        break;
    case 240:
        if (!hold(300)) {
            const int h = holdCounter;
            if (h % 30 == 0) {
                fairy2(P1, 6, h == 90 ? 3 : 1);
                fairy2(P2, 6, h == 210 ? 3 : 1);
            }
            if (h % 15 == 0)
                karasu(K, 6, 0, true);
        }
        break;
    case 360:
        addStgEffect(std::make_shared<EF_stage_title>(0.5f, 0.5f, 1.0f, 3), 4);
        break;
    case 750:
        sunflower1({32.0, 336.0}, 100, 3, true, true);
        sunflower1({416.0, 336.0}, 100, 3, false, false);
        break;
    case 870:
        if (!hold(360)) {
            const int h = holdCounter;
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
            if (h % 120 == 119) {
                sunflower3(E, 30, 2, false);
                sunflower3(W, 30, 2, true);
            }
        }
        break;
    case 1740:
    case 2380:
        if (scriptFrame == 2380)
            mistClearing = true;
        clearStageField();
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
                if (a1 % 2 == 0)
                    sunflower3(E, 30, 2, false);
                else
                    sunflower3(W, 30, 2, true);
                a1 += 1;
            }
        }
        break;
    case 1840:
        holding = !midBossDefeated;
        break;
    case 1841:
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
            if (h < 450 && h % 20 == 0)
                fairy3({CX + 96.0 * s(5.0f), 60.0 * s(10.0f) - 60.0}, 6, 1);
            else if (h >= 450 && h % 20 == 0)
                fairy3({CX + 192.0 * s(27.5f), 60.0 * s(10.0f) - 60.0}, 6, 0);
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
        waitForEmptyEnemyList();
        break;
    case 2640:
        spawnBossBreak();
        break;
    case 2700:
        addStgEffect(std::make_shared<EF_stage_clear>(3), 4);
        for (const char* key : {"MAIN", "NEREL", "VOSSA"})
            addStgEffect(std::make_shared<EF_bgm_fadeout>(key, 30), 6);
        break;
    case 2790:
        addStgEffect(std::make_shared<EF_fadeIO>(211, 1, 0), 1);
        break;
    case 3000:
        // The player still moves but can neither shoot nor bomb.
        if (g_player)
            g_player->canAct = false;
        addStgEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 151, true), 1);
        addStgEffect(std::make_shared<EF_load_string>(151, false), 1);
        break;
    case 3150:
        // The end of the game: records, then back to the title.
        if (owner) {
            owner->saveRecords();
            if (owner->owner)
                owner->owner->changeScene(0);
        }
        addStgEffect(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
        break;
    default:
        break;
    }
    totalFrames += 1;
    if (!holding)
        scriptFrame += 1;
}

/*
 * Gives the stages their shared start and end steps: loading and freeing graphics, swapping the
 * music, and holding the script while enemies live. The load and release steps dispatch to the
 * concrete stage's overrides.
 */
#include "game/stage/stage.h"

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/stage/stage_resources.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"

void Stage::loadResources()
{
    loadBackground();
    loadBossResources();
    loadTalkResources();
}

void Stage::releaseResources()
{
    releaseBackground();
    releaseBossResources();
    releaseTalkResources();
    if (g_graphics)
        g_graphics->deleteModels();
}

void Stage::startStageMusic(const char* stageMusic, void (*stopMore)())
{
    if (g_audio) {
        g_audio->stopBGM("MAIN");
        if (stopMore)
            stopMore();
        // The old MAIN is stopped before the table is emptied, and both loads come after, or the
        // clearing would drop them.
        g_audio->clearBGMHashTable();
        g_audio->loadBGM("PAUSE", PAUSE_MUSIC);
        g_audio->loadBGM("MAIN", stageMusic);
    }
    if (owner)
        owner->stageCleared = false;
}

void Stage::playStageMusic(double loopStart, int track)
{
    if (g_audio)
        g_audio->playBGM("MAIN", true, loopStart);
    unlockMusicTrack(track);
}

void Stage::waitForEmptyEnemyList()
{
    holding = g_enemyList && !g_enemyList->enemies.empty();
}

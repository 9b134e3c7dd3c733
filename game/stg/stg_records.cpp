// The play records and the ranking entry of a game.
#include "game/framework/save_data.h"
#include "game/stg/stg_scene.h"

void STGScene::loadHighScore()
{
    ::loadHighScore(characterIndex(playerName()), difficultyIndex(difficulty), hiScore);
}

bool STGScene::registerScore()
{
    const int slowdown = (owner && owner->playSettings) ? owner->playSettings->slowdownPercent : 0;
    // A place whose entry could not be written has no name to enter.
    return ::registerScore(characterIndex(playerName()), difficultyIndex(difficulty), score, stageIndex, slowdown,
               currentScoreDate()) == ScoreRegistration::Ranked;
}

void STGScene::computeSlowdownRate()
{
    const int percent = ::computeSlowdownRate(startTime, currentTime100ns(), playedFrames);
    if (owner && owner->playSettings)
        owner->playSettings->slowdownPercent = percent;
}

void STGScene::savePlayCount()
{
    ::savePlayCount(stageIndex);
}

void STGScene::saveClearCount()
{
    // Only a stage index past the last stage counts as a clear.
    ::saveClearCount(stageIndex >= 5);
}

void STGScene::savePlayTime()
{
    ::savePlayTime(elapsedMilliseconds(startTime, currentTime100ns()));
}

void STGScene::saveRecords()
{
    computeSlowdownRate();
    savePlayCount();
    saveClearCount();
    savePlayTime();
}

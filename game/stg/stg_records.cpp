// The play records and the ranking entry of a game.
#include "game/framework/application.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_scene.h"

void STGScene::loadHighScore()
{
    ::loadHighScore(characterIndex(playerName()), indexOf(difficulty), hiScore);
}

bool STGScene::registerScore()
{
    const int slowdown = (owner && owner->playSettings) ? owner->playSettings->slowdownPercent : 0;
    const ScoreRegistration result = ::registerScore(characterIndex(playerName()), indexOf(difficulty), score,
        stageIndex, slowdown, currentScoreDate());
    // A place whose entry could not be written has no name to enter, but the
    // player is told that the ranking was not saved.
    if (result == ScoreRegistration::WriteFailed)
        showErrorMessage(RANKING_SAVE_FAILED_MESSAGE);
    return result == ScoreRegistration::Ranked;
}

void STGScene::computeSlowdownRate()
{
    const int percent = ::computeSlowdownRate(startTime, currentTime100ns(), playedFrames);
    if (owner && owner->playSettings)
        owner->playSettings->slowdownPercent = percent;
}

bool STGScene::savePlayCount()
{
    return ::savePlayCount(stageIndex);
}

bool STGScene::saveClearCount()
{
    return ::saveClearCount(true);
}

bool STGScene::savePlayTime()
{
    return ::savePlayTime(elapsedMilliseconds(startTime, currentTime100ns()));
}

bool STGScene::recordPlay(bool cleared)
{
    computeSlowdownRate();
    bool written = savePlayCount();
    if (cleared)
        written = saveClearCount() && written;
    written = savePlayTime() && written;
    if (!written)
        showErrorMessage(RECORDS_SAVE_FAILED_MESSAGE);
    return written;
}

void STGScene::saveRecords()
{
    // The end of the last stage is the end of a cleared game.
    recordPlay(stageIndex == LAST_STAGE_INDEX);
}

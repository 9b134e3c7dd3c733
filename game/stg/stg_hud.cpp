// The status panel around the playfield: frame, labels, scores, lives,
// bombs and pieces, the rain gauge, the point pool, the warning banner and
// the numbers. The scene calls these in its draw order; each draws its part
// of the panel once it is written.
#include "game/stg/stg_scene.h"

void STGScene::drawFrame()
{
}

void STGScene::drawFrameLines()
{
}

void STGScene::drawFrameStrings()
{
}

void STGScene::drawScores()
{
}

void STGScene::drawRainGauge()
{
}

void STGScene::drawPointPool()
{
}

void STGScene::drawWarning()
{
}

void STGScene::drawNumbers()
{
}

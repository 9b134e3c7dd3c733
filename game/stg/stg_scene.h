// The shooting scene, and at the same time the game status that every game
// object reads and writes: score and high score, point pool, lives, bombs
// and their pieces, continues, the rain gauge and rain area, and the talk,
// pause, restart and stage-clear flags. One instance lives for the whole
// run, in scene slot 1 of the scene controller; g_stgScene points at it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <platform/d3d11.h>

#include "game/framework/scene_manager.h"
#include "game/stg/play_difficulty.h"

class EF_box_filter_sampling;
class PausePageTable;
class SpellBackBase;

class STGScene : public GameScene {
public:
    // Makes the enemy list, the bullet manager, the player-shot and item
    // lists and the pause pages.
    explicit STGScene(SceneManager* owner);
    ~STGScene() override;

    // Registers the scene's assets on the first call; every call starts a
    // new game at stage 1.
    void enter() override;
    void update() override;
    void draw() override;
    bool showsPausePages() const override { return paused; }

    // The new-game reset, then lives, bombs, continues, high score and the
    // first stage.
    void reset();
    void startGame();
    // Replaces the stage with the next one.
    void nextStage();
    // Game over's continue: refilled lives and bombs, score back to 0; the
    // stage goes on where it stood.
    void continueGame();
    // The playfield's buffers, render targets and viewport, made once.
    void createRenderTargets();
    // Shows or drops a spell-card background.
    void setSpellBack(bool on, std::shared_ptr<SpellBackBase> back);
    // Adds to the score and raises the high score with it.
    void addScore(int points);

    // Scoring and the rain special.
    void addGrazeScore();
    void startRain();
    void spawnRainDrops();
    void onRainItem();
    // What an arriving rain drop adds: one to the gauge, or 20 to the pool
    // (40 for "POMELIN"), each within its cap.
    void feedRainGauge();
    void feedPointPool();

    // Play records and the ranking. The writers return false when their
    // file could not be written; registerScore tells the player when a
    // score that ranked could not be saved (and then returns false: there
    // is no entry to name).
    void loadHighScore();
    bool registerScore();
    void computeSlowdownRate();
    bool savePlayCount();
    // Counts one cleared game and sets the all-clear flag.
    bool saveClearCount();
    bool savePlayTime();
    // The records of the end of the third stage: a cleared game.
    void saveRecords();

    // The third and last stage.
    static constexpr std::int32_t LAST_STAGE_INDEX = 2;

    // The status panel.
    void drawFrame();
    void drawFrameLines();
    void drawFrameStrings();
    void drawScores();
    void drawRainGauge();
    void drawPointPool();
    void drawWarning();
    void drawNumbers();

    // The play settings' player-character name; empty without settings.
    const std::string& playerName() const;

    // The pause blur lying first over the field while the game is paused;
    // null otherwise.
    EF_box_filter_sampling* blurOverField() const;

    std::int32_t stageIndex = 0;
    // Set from the play settings' name at each new game.
    Difficulty difficulty = Difficulty::Unknown;
    // System time in 100-ns ticks since 1970 at the game start or the last
    // continue.
    std::int64_t startTime = 0;
    std::int32_t playedFrames = 0;
    std::uint64_t hiScore = 0;
    std::uint64_t score = 0;
    std::int32_t pointPool = 10000;
    std::uint16_t pointPoolMax = 50000;
    // Lives left; -1 means game over.
    std::int32_t lives = 0;
    std::int32_t lifePieces = 0;
    std::int32_t bombs = 0;
    std::int32_t bombPieces = 0;
    std::int32_t poolDecayCounter = 0;
    std::int32_t continues = 5;
    std::uint16_t rainGaugeMax = 300;
    std::int32_t rainGauge = 0;
    bool raining = false;
    // Seconds of rain left.
    double rainTime = 0.0;
    double rainCenterX = 0.0;
    double rainWidth = 0.0;
    // Decorative drops fall when frame % 5 equals dropPhase (1..3), dropCount
    // (1..2) at a time.
    std::int32_t dropPhase = 0;
    std::int32_t dropCount = 0;
    bool spellBackActive = false;
    std::shared_ptr<SpellBackBase> spellBack;
    bool talkActive = false;
    bool nextStageRequested = false;
    bool paused = false;
    std::unique_ptr<PausePageTable> pausePages;
    // Set by the pause pages' restarts; no scene-in wipe then.
    bool restarted = false;
    // A boss was defeated; the point pool stands still until the next stage.
    bool stageCleared = false;
    // Counts what may change the picture of the field: every update that
    // plays, enemies and a stage arriving during a pause, and every draw
    // that moves something by itself (fieldMovedInDraw).
    std::uint32_t fieldChanges = 0;
    // Of those draws, the ones that moved something within a known part of
    // the field (fieldMovedInDrawWithin), and the union of those parts in
    // target pixels since the field's bullets were last drawn.
    std::uint32_t fieldMovesWithin = 0;
    D3D11_RECT fieldMovedArea{};
    // The last draw of the field moved nothing by itself.
    bool fieldDrawnStill = false;
    // The last draw of the field drew again only this part of it, over its
    // picture after fieldRedrawnSince changes; empty when it drew it whole.
    D3D11_RECT fieldRedrawnPart{};
    std::uint32_t fieldRedrawnSince = 0;

private:
    // What lies under the pause blur: the background up to effect layer 10.
    void drawField();
    void openPauseMenu();
    void gameOver();
    // The slow-down rate, the play count, the clear (when cleared) and the
    // play time, in this order; one message when any could not be written.
    bool recordPlay(bool cleared);
    void openPausePage(int index);
};

// The name of the play's difficulty; empty before the first game and for a
// name that is none of the five.
std::string getDifficulty();

// Pauses or resumes the stage-3 boss music once it has started.
void pauseBossBGM(bool pause);

class PlayerShot;

// Update passes over the scene's object lists under way. A pass visits each
// object through a plain pointer instead of taking a share of it, which
// would cost two atomic counts per object and frame; an object that leaves
// its list while a pass is under way (the lists emptied by a restart) is
// therefore kept until the outermost pass ends.
class ObjectListWalk {
public:
    ObjectListWalk();
    ~ObjectListWalk();
    ObjectListWalk(const ObjectListWalk&) = delete;
    ObjectListWalk& operator=(const ObjectListWalk&) = delete;

    static bool underWay();
    // Holds an object let go during a pass until the outermost one ends.
    static void keep(std::shared_ptr<void> object);
};

// Empties a list of game objects but keeps its reserved room; inside an
// update pass the objects are kept until the pass ends.
template <class T>
void releaseObjectList(std::vector<std::shared_ptr<T>>& list)
{
    if (ObjectListWalk::underWay()) {
        for (auto& object : list)
            ObjectListWalk::keep(std::move(object));
    }
    list.clear();
}

// One update pass over a list of game objects, then the dead are erased in
// order. Elements appended during the pass wait for the next one; the list
// may reallocate meanwhile, so it is indexed afresh at every step.
template <class T>
void updateObjectList(std::vector<std::shared_ptr<T>>& list)
{
    {
        const ObjectListWalk walk;
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count && i < list.size(); ++i) {
            if (T* object = list[i].get())
                object->update();
        }
    }
    const bool nested = ObjectListWalk::underWay();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && !list[i]->dead) {
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        } else if (nested && list[i]) {
            // The dead one may be what an outer pass is updating.
            ObjectListWalk::keep(std::move(list[i]));
        }
    }
    list.resize(kept);
}

// The same pass over the player's shots.
void updatePlayerShotList(std::vector<std::shared_ptr<PlayerShot>>& list);

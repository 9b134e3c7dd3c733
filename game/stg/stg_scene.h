// The shooting scene, and at the same time the game status that every game
// object reads and writes: score and high score, point pool, lives, bombs
// and their pieces, continues, the rain gauge and rain area, and the talk,
// pause, restart and stage-clear flags. One instance lives for the whole
// run, in scene slot 1 of the scene controller; g_stgScene points at it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/framework/scene_manager.h"
#include "game/menu/pause_pages.h"

class SpellBackBase;

class STGScene : public GameScene {
public:
    // Makes the enemy list, the bullet manager, the player-shot and item
    // lists and the pause pages.
    explicit STGScene(SceneManager* owner);
    ~STGScene() override;

    void enter() override;
    void update() override;
    void draw() override;

    // The playfield's buffers, render targets and viewport, made once.
    void createRenderTargets();
    // Shows or drops a spell-card background.
    void setSpellBack(bool on, std::shared_ptr<SpellBackBase> back);
    // Adds to the score and raises the high score with it.
    void addScore(int points);

    std::int32_t stageIndex = 0;
    std::string difficulty;
    // System time in 100-ns ticks since 1970 at the game start or the last
    // continue.
    std::int64_t startTime = 0;
    std::int32_t playedFrames = 0;
    std::uint64_t hiScore = 0;
    std::uint64_t score = 0;
    std::int32_t pointPool = 10000;
    std::uint16_t pointPoolMax = 50000;
    std::int32_t lives = 0;
    std::int32_t lifePieces = 0;
    std::int32_t bombs = 0;
    std::int32_t bombPieces = 0;
    std::int32_t poolDecayCounter = 0;
    std::int32_t continues = 5;
    std::uint16_t rainGaugeMax = 300;
    std::int32_t rainGauge = 0;
    bool raining = false;
    double rainTime = 0.0;
    double rainCenterX = 0.0;
    double rainWidth = 0.0;
    std::int32_t dropPhase = 0;
    std::int32_t dropCount = 0;
    bool spellBackActive = false;
    std::shared_ptr<SpellBackBase> spellBack;
    bool talkActive = false;
    bool nextStageRequested = false;
    bool paused = false;
    std::unique_ptr<PausePageTable> pausePages;
    bool restarted = false;
    bool stageCleared = false;
};

// A copy of the current difficulty name; empty before the first game.
std::string getDifficulty();

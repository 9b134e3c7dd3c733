// Base of the three stages: a script run once per frame, a background
// updated and drawn every frame, and the graphics of the stage's bosses and
// conversations. Exactly one stage exists while a game runs, held by
// g_stage.
#pragma once

#include <memory>

#include <platform/d3dx.h>

class STGScene;

class Stage {
public:
    explicit Stage(STGScene* owner)
        : owner(owner)
    {
    }
    virtual ~Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    virtual void updateScript() = 0;
    virtual void updateBackground() = 0;
    virtual void drawBackground() = 0;
    // Second background pass, after effect layer 0.
    virtual void drawForeground() = 0;
    virtual void loadBackground() = 0;
    virtual void releaseBackground() = 0;
    virtual void loadBossResources() = 0;
    virtual void loadTalkResources() = 0;
    virtual void releaseBossResources() = 0;
    virtual void releaseTalkResources() = 0;

    // What every concrete constructor and destructor does with the stage's
    // graphics: background, boss and talk resources in this order, released
    // in the same order, after which the model registry is emptied.
    void loadResources();
    void releaseResources();

    // Script frame 0 of every stage: the stage music stopped (then whatever
    // `stopMore` stops), the music table emptied, the game-over music and
    // `stageMusic` loaded, and the stage-clear flag cleared.
    void startStageMusic(const char* stageMusic, void (*stopMore)() = nullptr);
    // Script frame 60: the stage music played, looping from `loopStart`
    // seconds, and its track unlocked in the music room.
    void playStageMusic(double loopStart, int track);
    // A waiting case: the script stays at its frame while the live enemy
    // list holds anyone.
    void waitForEmptyEnemyList();

    // One step of a hold of the script: false while it holds, true (and the
    // hold and wave counters cleared) once the frames have passed.
    bool hold(int frames)
    {
        if (holdCounter < frames) {
            holdCounter += 1;
            holding = true;
            return false;
        }
        holding = false;
        holdCounter = 0;
        waveCounter = 0;
        waveCounter2 = 0;
        return true;
    }

    STGScene* owner;
    // Script calls made so far, holds included.
    int totalFrames = 0;
    // The script's position; stands still while holding.
    int scriptFrame = 0;
    int holdCounter = 0;
    bool holding = false;
    int waveCounter = 0;
    int waveCounter2 = 0;
    bool midBossDefeated = false;
    // Camera of the 3D background; the pointers never change while the
    // stage lives.
    std::unique_ptr<D3DXMATRIX> view = std::make_unique<D3DXMATRIX>();
    std::unique_ptr<D3DXMATRIX> projection = std::make_unique<D3DXMATRIX>();
    D3DXVECTOR3 cameraLookAt{0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 cameraEye{0.0f, 0.0f, 0.0f, 0.0f};
};

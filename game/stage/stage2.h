// The second stage: a flight through streams of clouds above a fogged
// ground, with the umbrella boss as mid-boss and Lisket as boss. The clouds
// part once the boss is defeated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/framework/effect.h"
#include "game/stage/stage.h"

class Stage2 : public Stage {
public:
    explicit Stage2(STGScene* owner);
    ~Stage2() override;

    void updateScript() override;
    void updateBackground() override;
    void drawBackground() override;
    void drawForeground() override;
    void loadBackground() override;
    void releaseBackground() override;
    void loadBossResources() override;
    void loadTalkResources() override;
    void releaseBossResources() override;
    void releaseTalkResources() override;

    // The image files the stage reads when it is made, for the player
    // character of that name: announced ahead by the stage before.
    static std::vector<std::string> images(const std::string& playerName);
    // The pixel shaders the stage compiles when it is made, likewise
    // announced.
    static std::vector<std::string> shaders();
    // The stage's music, started as it begins.
    static constexpr char MUSIC[] = "GAMEDATA\\music\\stage02.ogg";
    // The name the stage's pipelines are kept under between runs: recorded
    // while it plays, drawn ahead while the stage before ends.
    static constexpr char PIPELINES[] = "STAGE2";
    // The script frame at which Lisket arrives. Her water screens read the
    // field's picture far past the field, in their frame and the one before.
    static constexpr int BOSS_FRAME = 3740;

    // Drawn like stage 1's rain pair to keep the random sequence; unused.
    std::int32_t unusedDropPhase = 0;
    std::int32_t unusedDropCount = 0;
    std::int32_t cloudInterval = 5;
    // The stream of red yin-yang orbs that runs beside the timeline.
    std::int32_t orbStreamCount = 0;
    std::int32_t orbStreamTimer = 0;
    std::int32_t orbStreamWait = 0;
    bool cloudsParting = false;
    std::int32_t partingFrames = 0;

private:
    // The clouds of this frame's field are limited to it and its margin.
    bool cloudsClipped_ = false;
    void makeInitialClouds();
    // Two large clouds of the curtain before the mid-boss.
    void addCloudCurtain();
    void runOrbStream();
    void spawnStreamOrbs(float heightRate);
    // The places where the boss fights enter the script.
    void spawnMidBoss();
    void spawnBoss();
    void spawnBossBreak();
};

// One cloud sprite of the stage-2 sky, falling by `speed` pixels a frame;
// it slides away from the centre line once the boss is defeated.
class EF_back_cloud : public Effect {
public:
    EF_back_cloud(double x, double y, double speed, double scale);
    void update() override;
    void draw() override;
    // Whether any part of the sprite lies on the render target; a cloud
    // wholly beside or below it is not drawn.
    bool onScreen() const;

    double x;
    double y;
    double alpha;
    double speed;
    double scale;
    std::string textureKey;
};

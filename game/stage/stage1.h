// The first stage: over water seen at a slant, with floating bridges,
// lotus leaves and water plants, rain, and the umbrella boss as mid-boss
// and boss.
#pragma once

#include <cstdint>

#include "game/framework/effect.h"
#include "game/stage/stage.h"

class Stage1 : public Stage {
public:
    explicit Stage1(STGScene* owner);
    ~Stage1() override;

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

    // Camera, projection and the first floating objects (script frame 0).
    void setUpBackground();

    // The stage's music, started as it begins.
    static constexpr char MUSIC[] = "GAMEDATA\\music\\stage01.ogg";
    // The name the stage's pipelines are kept under between runs: recorded
    // while it plays, drawn ahead while the title starts the game.
    static constexpr char PIPELINES[] = "STAGE1";

    std::int32_t lotusInterval = 90;
    std::int32_t plantInterval = 45;
    std::int32_t bridgeInterval = 285;
    // Frame phase (mod 5) and size of the next burst of rain drops.
    std::int32_t dropPhase = 0;
    std::int32_t dropCount = 0;
    // Time scale of the background: spawn periods are multiplied by it and
    // model speeds divided by it.
    double scrollPeriod = 1.0;
    std::int32_t bridgeCounter = 0;
    // Ghost rings made by the script's second wave block.
    std::int32_t ghostRingCount = 0;

private:
    // The places where the boss fights enter the script.
    void spawnMidBoss();
    void spawnBossTalk();
    void spawnBossBreak();
};

// The floating objects of the stage-1 water, on effect layer 0. Each is
// made from its start y (already divided by the vertical screen scale) and
// dies once it has drifted past the bottom, or at once on any other stage.
class EF_back_model : public Effect {
public:
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double angle = 0.0;

protected:
    // lowerLimit is the world y below which the object dies; the bridge is
    // drawn stretched and with a duller highlight.
    EF_back_model(double startY, const char* modelKey, double lowerLimit, bool bridge);

private:
    const char* modelKey_;
    double lowerLimit_;
    bool bridge_;
};

class EF_back_bridge : public EF_back_model {
public:
    explicit EF_back_bridge(double startY);
};

class EF_back_lotus : public EF_back_model {
public:
    explicit EF_back_lotus(double startY);
};

class EF_back_plant : public EF_back_model {
public:
    explicit EF_back_plant(double startY);
};

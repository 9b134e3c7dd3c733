// The third stage: a ground seen through a rippling wave surface under an
// orange haze and, until the mid-boss falls, a white mist; the fish boss
// Nerelwyn as mid-boss and, with the wave boss Vossa, as the final fight.
// Its bosses move the camera and the ground through the fields below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrix/obj_model.h>

#include "game/stage/stage.h"

class Stage3 : public Stage {
public:
    explicit Stage3(STGScene* owner);
    ~Stage3() override;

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
    // The models the stage reads when it is made, likewise announced.
    static std::vector<Kestrix::OBJModelFile> models();
    // Makes the node laser strips of the stage's colour number colour (0 to
    // 2) ahead of the stage: the stage before makes one colour a frame
    // while its clear shows, and the stage keeps what it finds made. False
    // past the last colour.
    static bool makeNodeLaserStripsAhead(int colour);
    // Lets the strips made ahead go when the stage does not follow.
    static void releaseNodeLaserStripsMadeAhead();
    // The stage's music, started as it begins.
    static constexpr char MUSIC[] = "GAMEDATA\\music\\stage03.ogg";
    // The name the stage's pipelines are kept under between runs: recorded
    // while it plays, drawn ahead while the stage before ends.
    static constexpr char PIPELINES[] = "STAGE3";

    // Wave map, camera, projection and bump buffer (script frame 0).
    void setUpBackground();

    // Scroll phase of the ground, 0..99.
    std::int32_t groundPhase = 0;
    // Frames of mist clearing; the mist is gone at 240.
    std::int32_t mistClearFrames = 0;
    bool mistClearing = false;
    // Ground movement per phase step; chosen by the window size.
    double groundScrollStep = 0.0;
    // y of the camera eye.
    double cameraHeight = -1.2;
    // Set once the boss conversation has started the boss music ("NEREL",
    // "VOSSA").
    bool bossTalkStarted = false;
    // Whether the haze level climbs (to 90) or falls (to 0).
    bool fogRising = true;
    std::int32_t fogLevel = 90;

private:
    // The places where the boss fights enter the script.
    void spawnMidBoss();
    void spawnBoss();
    void spawnBossBreak();
    // The ground's scroll step for the window size.
    static double groundScrollStepForWindow();
};

// Stops the two boss music keys of stage 3.
void stopBossBGM();

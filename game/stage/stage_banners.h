// The two banners that frame a stage: the stage name over its cloud early
// in the stage, and the stage-clear caption with the clear bonus, which is
// booked into the score when the banner is made.
#pragma once

#include <cstdint>
#include <vector>

#include "game/framework/effect.h"

class EF_stage_title : public Effect {
public:
    EF_stage_title(float red, float green, float blue, int stageNumber);
    ~EF_stage_title() override;
    void update() override;
    void draw() override;

    double cloudX = 0.0;
    double cloudY = 0.0;
    double titleX = 0.0;
    double titleY = 0.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    double alpha = 0.0;
    std::int32_t leaveFrame = 0;
    double titleWidth = 0.0;
    double titleHeight = 0.0;
};

class EF_stage_clear : public Effect {
public:
    explicit EF_stage_clear(int multiplier);
    void update() override;
    void draw() override;

    double alpha = 0.0;
    // The bonus from its units digit up; -99 marks a thousands separator.
    std::vector<int> entries;
    double numberWidth = 0.0;
    double numberRight = 0.0;
};

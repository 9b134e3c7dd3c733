// The panels around the player data page's lists: the character and
// difficulty shown, the play statistics, the key guide and the four
// selection arrows. Each fades in, and folds away when the page closes.
#pragma once

#include "game/framework/effect.h"

class PlayerDataPage;

// The character (kind 0..2) or difficulty (kind 0..3) panel; it leaves as
// soon as the page's selection moves on.
class EF_result_character : public Effect {
public:
    EF_result_character(double x, double y, int kind, PlayerDataPage* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    PlayerDataPage* page;
    int kind;
    double scaleX = 0.0;
    double scaleY = 0.5;
    bool leaving = false;
    int watchedValue;

protected:
    EF_result_character(double x, double y, int kind, PlayerDataPage* page, double scaleY, int watchedValue,
        double step);
    virtual int currentValue() const;
    double step = 0.1;
};

class EF_result_difficulty : public EF_result_character {
public:
    EF_result_difficulty(double x, double y, int kind, PlayerDataPage* page);
    void draw() override;

protected:
    int currentValue() const override;
};

class EF_result_guide : public Effect {
public:
    EF_result_guide(double x, double y, PlayerDataPage* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    PlayerDataPage* page;
    int fadeCounter = 0;
    double scaleY = 0.5;
};

class EF_result_info : public Effect {
public:
    EF_result_info(double x, double y, PlayerDataPage* page, int playCount, int clearCount, int hours, int minutes,
        int seconds);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    PlayerDataPage* page;
    double scaleX = 0.0;
    double scaleY = 0.4;
    double penX = 0.0;
    double glyphWidth = 31.0;
    double glyphHeight = 27.1428;
    double glyphScale = 0.75;
    int playCount;
    int clearCount;
    int hours;
    int minutes;
    int seconds;

private:
    // Digits of value drawn units first, the pen moving left.
    void drawValue(int value, double lineY);
};

class EF_tri_icon : public Effect {
public:
    EF_tri_icon(double x, double y, int direction, PlayerDataPage* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    PlayerDataPage* page;
    int direction;
    int fadeCounter = 0;
    double popScale = 1.0;
    double foldScale = 1.0;
};

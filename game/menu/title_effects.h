// The pieces the title screen is assembled from: the drifting clouds, the
// game logo, the subtitle, the portrait, the two small title images, one
// animated entry per main-menu row, and the header plate with its backing
// that most title pages put up. Each watches the page that made it (its
// closing flag and cursor) and never writes it.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"

class TitlePage;
class TitleScene;

// A cloud drifting right behind the title pages.
class EF_cloud : public Effect {
public:
    EF_cloud(TitleScene* owner, double x);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha;
    double speed;
    std::string texture;
    TitleScene* owner;
};

// The game logo: drops in, bounces and fades with the main menu.
class EF_title_logo : public Effect {
public:
    explicit EF_title_logo(TitlePage* page);
    void update() override;
    void draw() override;

    double x = 320.0;
    double y = -110.0;
    double homeX = 320.0;
    double homeY = 80.0;
    double alpha = 1.0;
    std::int32_t fadeCounter = 0;
    TitlePage* page;
};

class EF_subtitle_logo : public Effect {
public:
    explicit EF_subtitle_logo(TitlePage* page);
    void update() override;
    void draw() override;

    double x = 320.0;
    double y = 160.0;
    double alpha = 0.0;
    TitlePage* page;
};

// The character portrait: rises from below, bobs, and swings out to the
// left while the main menu is left.
class EF_title_ferrin : public Effect {
public:
    explicit EF_title_ferrin(TitlePage* page);
    void update() override;
    void draw() override;

    double x = 150.0;
    double y = 648.0;
    double baseX = 0.0;
    double baseY = 648.0;
    TitlePage* page;
    std::int32_t slideCounter = 0;
};

// The trial caption and the version number under the menu.
class EF_taiken_logo : public Effect {
public:
    explicit EF_taiken_logo(TitlePage* page);
    void update() override;
    void draw() override;

    double x = 320.0;
    double y = 430.0;
    double secondY = 150.0;
    double alpha = 0.0;
    TitlePage* page;
};

// One main-menu row; the row under the cursor slides left and casts a
// shadow.
class EF_title_menu : public Effect {
public:
    EF_title_menu(int row, TitlePage* page);
    void update() override;
    void draw() override;

    double homeX;
    double homeY;
    double alpha = 0.0;
    double highlight = 0.0;
    std::int32_t row;
    std::string vertexBuffer;
    TitlePage* page;
    std::int32_t sway = 0;
};

// The header plate of a page: it stretches open and shrinks away 15 frames
// after its page starts closing.
class EF_topic : public Effect {
public:
    EF_topic(int cell, bool tilt, TitlePage* page);
    void update() override;
    void draw() override;

    std::int32_t stretch = 0;
    TitlePage* page;
    bool tilt;
    std::int32_t cell;
};

// The backing behind the header plate, revealed by a sweeping angle.
class EF_topic_back : public Effect {
public:
    explicit EF_topic_back(TitlePage* page);
    void update() override;
    void draw() override;

    std::int32_t sweep = 0;
    TitlePage* page;
};

// The header pair that a page puts up on entering, on effect layer 2.
void addPageHeader(TitlePage* page, int cell, bool tilt);

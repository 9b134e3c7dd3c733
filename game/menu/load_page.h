// Title page 0, the first screen of every run: the loading picture with its
// caption, fade-in and water ripple for 270 frames, then the registration of
// every title resource in one go and the hand-over to the main menu.
#pragma once

#include "game/menu/title_scene.h"

class LoadPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 0;
    // The frame at which the title resources are registered and the main
    // menu takes over.
    static constexpr int HAND_OVER_FRAME = 270;
    static constexpr int RIPPLE_FRAME = 30;

    explicit LoadPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;
    // Effect layer 0, the loading lettering, then effect layer 1.
    void draw() override;

    void drawScreenString();

private:
    void handOver();
};

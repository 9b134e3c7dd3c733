// The in-game manual: an index of thirteen entries and one image per
// manual page. The same logic serves the title (page 10) and the pause
// pages; the effects read the page through ManualInterface, so one pair of
// effect classes serves both sides.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_scene.h"

// What the manual effects read of the page that made them.
class ManualInterface {
public:
    static constexpr int PAGE_COUNT = 13;

    ManualInterface() = default;
    virtual ~ManualInterface() = default;
    ManualInterface(const ManualInterface&) = delete;
    ManualInterface& operator=(const ManualInterface&) = delete;

    // The owning page's closing flag.
    virtual bool isClosing() const = 0;
    virtual bool isPageOpen() const { return pageOpen; }
    // The owning page's cursor: the manual page number 0..12.
    virtual int getCursor() const = 0;

    // True while a manual image (not the index) is shown.
    bool pageOpen = false;
};

// Title page 10: the manual, entered from the main menu and left back to it.
class ManualPage : public TitlePage, public ManualInterface {
public:
    static constexpr int PAGE_NUMBER = 10;

    explicit ManualPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;

    bool isClosing() const override { return closing; }
    int getCursor() const override { return cursor; }
};

// Pause page 4: the manual, entered from the pause menu and left back to
// its manual line. Its effects live on overlay layer 0, which the shooting
// scene updates and draws.
class PauseManualPage : public PausePage, public ManualInterface {
public:
    explicit PauseManualPage(PausePageTable* owner)
        : PausePage(owner)
    {
    }

    void enter(int cursor, int frame) override;
    void update() override;

    bool isClosing() const override { return closing; }
    int getCursor() const override { return cursor; }
};

// One entry of the manual index; it slides in from 100 to the right of its
// rest x and falls away when the index closes or an image opens.
class EF_manual_index : public Effect {
public:
    EF_manual_index(double restX, double y, std::string textureName, int row, const ManualInterface* manual);
    void update() override;
    void draw() override;

    double x;
    double y;
    double restX;
    std::int32_t row;
    double alpha = 0.0;
    std::string textureName;
    std::string vertexBufferName;
    const ManualInterface* manual;
    std::int32_t pulse = 0;
};

// One manual image. It reads the keys itself to know which way to leave:
// upward for the next page, downward for the previous one or a cancel.
class EF_manual_page : public Effect {
public:
    EF_manual_page(double x, double y, int pageNumber);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    std::int32_t pageNumber;
    bool forward = false;
    bool backward = false;
};

// The rows of the two configuration pages: a cell of the page's row sheet
// that fades with its page and is shaded unless the cursor is on it, with
// what the page shows beside it (a stored volume, a key's input, a help
// note). The pages describe their rows in a table; creating and drawing
// them is written once here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "game/framework/effect.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/menu/title_scene.h"

// Where a row stands and the help note it shows.
struct ConfigRowLayout {
    double x;
    double y;
    // Cell of "KEYCONFIG_MENU_HELP"; none when negative.
    int helpCell = -1;
};

// The y of a row line: lines 38.2 apart (in single precision) from 163.6.
constexpr double configRowY(int line)
{
    return 163.6 + static_cast<double>(38.2f * static_cast<float>(line));
}

class ConfigRowEffect : public Effect {
public:
    ConfigRowEffect(double x, double y, std::string textureName, int row, TitlePage* page);
    // In over 30 frames while the page is open, out while it closes; the
    // row never dies.
    void update() override;
    // The row's cell, then the page's own additions in the same tint.
    void draw() override;

    double x;
    double y;
    std::int32_t row;
    double alpha = 0.0;
    std::string textureName;
    std::string vertexBufferName;
    TitlePage* page;

protected:
    virtual void drawDetails() = 0;
};

// One row effect for each row of the table, added to effect layer 1; row i
// shows cell i of texture.
template <class Row, class Page>
void addConfigRows(std::span<const ConfigRowLayout> rows, const std::string& texture, Page* page)
{
    for (std::size_t row = 0; row < rows.size(); ++row)
        g_effectManager->add(std::make_shared<Row>(rows[row].x, rows[row].y, texture, static_cast<int>(row), page), 1);
}

// A number in "CONFIG_NUMBER" digits, ones at rightX, leftwards.
void drawConfigNumber(int value, double rightX, double y);

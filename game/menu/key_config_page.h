// Title page 12: the game pad's stick directions and buttons given to the
// ten game keys. A press on a row gives that input to the row's game key
// (the key that had it takes the row's old input); leaving writes the table
// into the key-configuration file of the pad kind in use. Without a pad the
// page only shows its table.
#pragma once

#include <array>
#include <string>

#include "game/menu/config_rows.h"
#include "game/menu/title_scene.h"

class KeyConfigPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 12;
    static constexpr int KEY_COUNT = 10;
    static constexpr int ROW_COUNT = 12;
    static constexpr int DEFAULTS_ROW = 10;
    static constexpr int BACK_ROW = 11;
    static constexpr std::array<int, KEY_COUNT> DEFAULT_TABLE = {100, 101, 102, 103, 0, 1, 2, 3, 4, 5};
    static constexpr char DIRECT_INPUT_FILE[] = "cfgdata\\keyconfig_DI.cfg";
    static constexpr char XINPUT_FILE[] = "cfgdata\\keyconfig_XI.cfg";

    using TitlePage::TitlePage;

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;

    // Exchanges the entries of the cursor's game key and of gameKey, in the
    // page's table and in the input object.
    void swapAssignment(int gameKey);
    // The page's copy only; the input object keeps its table.
    void resetDefaults();
    // Rewrites the controller table of an existing file; false (with the
    // message shown) when it cannot be opened or written.
    bool saveKeyConfig(const std::string& path);

    std::array<int, KEY_COUNT> assignments{};
    // Set by an assignment; cleared on the next frame without a fresh press.
    int assignmentGuard = 0;

private:
    // False when the key did nothing on the cursor's row.
    bool act(int gameKey);
    void assign(int gameKey);
};

// One row of the key configuration: the row's name, a help note on some
// rows, and the code assigned to the game key.
class EF_keyconfig_menu : public ConfigRowEffect {
public:
    EF_keyconfig_menu(double x, double y, std::string textureName, int row, KeyConfigPage* page);

private:
    void drawDetails() override;
};

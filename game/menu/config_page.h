// Title page 11: the music and sound-effect volumes (0 to 100 in steps of
// 5, stored at once in SAVEDATA\data.svd and applied at once), the way to
// the key configuration, a reset of both volumes, and back.
#pragma once

#include <cstdint>

#include "game/menu/config_rows.h"
#include "game/menu/title_scene.h"

class ConfigPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 11;
    static constexpr int ROW_COUNT = 5;
    static constexpr int MUSIC_ROW = 0;
    static constexpr int SOUND_ROW = 1;
    static constexpr int KEY_CONFIG_ROW = 2;
    static constexpr int RESET_ROW = 3;
    static constexpr int BACK_ROW = 4;
    static constexpr int DEFAULT_VOLUME = 50;

    using TitlePage::TitlePage;

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;

    // Step the volume of the row under the cursor (rows 0 and 1 only). The
    // audio object gets both volumes even when the file cannot be written;
    // false when the stored values could not be written.
    bool volumeUp();
    bool volumeDown();
    // Both volumes 50.
    bool resetVolumes();

    std::int32_t previewCounter = 0;

private:
    void readKeys();
    void decideRow();
    bool stepVolume(int step);
    // Tells the player that the volumes could not be stored.
    static void reportWriteFailure(bool written);
};

// One row of the configuration page; the two volume rows also show the
// stored value.
class EF_config_menu : public ConfigRowEffect {
public:
    using ConfigRowEffect::ConfigRowEffect;

private:
    void drawDetails() override;
};

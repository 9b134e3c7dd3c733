// The wave boss's cards on the generated data set: the report line that runs
// under the information plate at the top left keeps clear of the lettering
// of every card name of the stage, which rests at the top of the field in
// the same rows.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "game/boss/spell_declaration_effects.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_effects.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/player/player.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/game_on_generated_data.h"

namespace {

using testing_support::GeneratedGameData;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<stbi_uc> rgba;

    // The first and last column, within rows top..bottom, holding a pixel
    // that shows; first > last when none does.
    std::pair<int, int> letteredColumns(int top, int bottom) const
    {
        int first = width, last = -1;
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = 0; x < width; ++x)
                if (rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] > 32) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
};

Picture load(const std::string& gamePath)
{
    Picture picture;
    const std::string file = (GeneratedGameData::get().folder() / datagen::diskPath(gamePath)).string();
    int channels = 0;
    if (stbi_uc* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4)) {
        picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
        stbi_image_free(data);
    }
    return picture;
}

template <typename T>
T* effectIn(int layer)
{
    for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)])
        if (auto* found = dynamic_cast<T*>(effect.get()))
            return found;
    return nullptr;
}

class CardNameClear : public testing_support::GameOnGeneratedData {
protected:
    // Plays the card from its declaration until its information plate has
    // shown its report a while; the report's right end on the screen, at
    // its furthest, and where the name plate came to rest.
    void playCard(const std::function<std::shared_ptr<EnemyBase>()>& make, double& reportRight, double& reportTop,
        double& reportBottom, double& nameX, double& nameY)
    {
        g_enemyList->enemies.push_back(make());
        reportRight = 0.0;
        const Picture* message = nullptr;
        Picture loaded;
        int shownFrames = 0;
        for (int frame = 0; frame < 900 && shownFrames < 90; ++frame) {
            if (g_player)
                g_player->invincibleTimer = std::max(g_player->invincibleTimer, 2);
            ASSERT_TRUE(game().step());
            const auto* info = effectIn<EF_information>(10);
            if (!info || info->right <= info->left)
                continue;
            if (!message) {
                const std::string key = info->text; // "INFO_MESSAGE_3_n"
                loaded = load("GAMEDATA\\img\\boss\\effect\\info3_" + key.substr(key.size() - 1) + ".png");
                ASSERT_FALSE(loaded.rgba.empty()) << key;
                message = &loaded;
            }
            // The strip is drawn at half size, centred on textX; the shader
            // shows the columns between left and right.
            const auto [first, last] = message->letteredColumns(0, message->height);
            const double shownTo = std::min(info->right, static_cast<double>(last + 1) / message->width);
            if (shownTo > static_cast<double>(first) / message->width)
                reportRight = std::max(reportRight, info->textX - info->textWidth / 4.0 + shownTo * info->textWidth / 2.0);
            reportTop = info->textY - 6.5;
            reportBottom = info->textY + 6.5;
            ++shownFrames;
        }
        ASSERT_GT(shownFrames, 0) << "the information plate never showed its report";
        const auto* name = effectIn<EF_spellname>(9);
        ASSERT_NE(name, nullptr);
        nameX = name->x;
        nameY = name->y;
        for (auto& enemy : g_enemyList->enemies)
            enemy->dead = true;
        game().stepFrames(60);
    }
};

TEST_F(CardNameClear, TheInformationReportKeepsClearOfEveryCardName)
{
    std::string why;
    ASSERT_TRUE(testing_support::startGameAs(game(), "HALDE", "LUNATIC", why)) << why;
    ASSERT_TRUE(testing_support::skipToStage(game(), 3));
    game().stepFrames(5);

    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;
    const auto sheetRow = std::find_if(rows.begin(), rows.end(),
        [](const datagen::ManifestRow& row) { return row.path == "GAMEDATA\\img\\stage\\stage3_spell.png"; });
    ASSERT_NE(sheetRow, rows.end());
    const Picture names = load(sheetRow->path);
    ASSERT_FALSE(names.rgba.empty());
    const std::vector<std::string> labels = datagen::splitList(sheetRow->text);

    // The first card's report and the one shared by the last three.
    const struct {
        const char* card;
        std::function<std::shared_ptr<EnemyBase>()> make;
    } cards[] = {
        {"first card", [] { return std::make_shared<Vossa_spell1>(224.0, 136.0, 0, 0); }},
        {"last card", [] { return std::make_shared<Vossa_spell3>(224.0, 136.0, 0, 0); }},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.card);
        double reportRight = 0, reportTop = 0, reportBottom = 0, nameX = 0, nameY = 0;
        ASSERT_NO_FATAL_FAILURE(playCard(card.make, reportRight, reportTop, reportBottom, nameX, nameY));
        // Each name is drawn at its cell's size, centred where the plate rests.
        const double cellHeight = static_cast<double>(names.height) / sheetRow->rows;
        const double cellLeft = nameX - names.width / 2.0;
        ASSERT_LT(nameY - cellHeight / 2.0, reportBottom) << "the name no longer shares the report's rows";
        ASSERT_GT(nameY + cellHeight / 2.0, reportTop) << "the name no longer shares the report's rows";
        std::vector<std::string> under;
        for (int row = 0; row < sheetRow->rows; ++row) {
            const auto top = static_cast<int>(row * cellHeight);
            const auto bottom = static_cast<int>((row + 1) * cellHeight);
            const double start = cellLeft + names.letteredColumns(top, bottom).first;
            if (start <= reportRight)
                under.push_back("\"" + (row < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(row)] : "") +
                    "\" starts at x " + std::to_string(static_cast<int>(start)));
        }
        EXPECT_TRUE(under.empty()) << "card names under the report, which runs to x " << reportRight << ":"
                                   << testing_support::listed(under);
    }
}

} // namespace

// The generated umbrella models against the draw of the stage-1 boss's last
// spell card: through the camera the card leaves, on the field's viewport,
// the umbrella must stand whole inside the field, large and round (seen
// along its shaft as it turns), as the models it stands for do.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/direct3d11_wrapper.h>

#include "game/boss/tarrow/tarrow.h"
#include "game/boss/tarrow/umbrella_effects.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/player/player.h"
#include "game/stage/stage.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "tests/tools/game_on_generated_data.h"

namespace {

using testing_support::GeneratedGameData;

// The positions of an OBJ file as the game's reader stores them (x turned).
std::vector<D3DXVECTOR3> positionsOf(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<D3DXVECTOR3> positions;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) != 0)
            continue;
        std::istringstream values(line.substr(2));
        float x = 0, y = 0, z = 0;
        values >> x >> y >> z;
        positions.emplace_back(-x, y, z);
    }
    return positions;
}

// The field-viewport box, in pixels of the 384 x 448 field, that a model's
// positions cover under world, view and projection; outside is set when a
// position lies off the field or behind the eye.
struct Footprint {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool outside = false;

    void add(const std::vector<D3DXVECTOR3>& positions, const D3DXMATRIX& world)
    {
        D3DXMATRIX worldView;
        D3DXMATRIX toClip;
        D3DXMatrixMultiply(&worldView, &world, g_stage->view.get());
        D3DXMatrixMultiply(&toClip, &worldView, g_stage->projection.get());
        for (const D3DXVECTOR3& p : positions) {
            float clip[4];
            for (UINT c = 0; c < 4; ++c)
                clip[c] = p.x * toClip(0, c) + p.y * toClip(1, c) + p.z * toClip(2, c) + toClip(3, c);
            if (clip[3] <= 0.0f) {
                outside = true;
                continue;
            }
            const double x = (clip[0] / clip[3] + 1.0) * 0.5 * 384.0;
            const double y = (1.0 - clip[1] / clip[3]) * 0.5 * 448.0;
            outside = outside || x < 0.0 || x > 384.0 || y < 0.0 || y > 448.0;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
};

class GeneratedModels : public testing_support::GameOnGeneratedData {
};

TEST_F(GeneratedModels, TheLastCardsUmbrellaStandsWholeLargeAndRoundInTheField)
{
    std::string why;
    ASSERT_TRUE(testing_support::startGameAs(game(), "HALDE", "LUNATIC", why)) << why;
    game().stepFrames(60);
    g_enemyList->enemies.clear();
    g_enemyList->enemies.push_back(std::make_shared<Tarrow_spell2>(224.0, 136.0, 0, 0));

    const std::filesystem::path spell = GeneratedGameData::get().folder() / "GAMEDATA/img/back/stage1/spell";
    // The canopy and the ribs of each colour; the effect draws the colour of
    // the difficulty, and both colours the same way.
    const std::vector<D3DXVECTOR3> canopies[] = {positionsOf(spell / "kasa_midori.obj"), positionsOf(spell / "kasa_aka.obj")};
    const std::vector<D3DXVECTOR3> ribs[] = {positionsOf(spell / "kasa_hone_midori.obj"), positionsOf(spell / "kasa_hone_aka.obj")};
    for (int colour = 0; colour < 2; ++colour) {
        ASSERT_FALSE(canopies[colour].empty());
        ASSERT_FALSE(ribs[colour].empty());
    }

    // Once the camera has settled (180 frames), as the umbrella swings.
    int looked = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        if (g_player)
            g_player->invincibleTimer = 100;
        game().step();
        if (frame < 200 || frame % 100 != 0)
            continue;
        const EF_tarrow_kasa* umbrella = nullptr;
        for (const auto& effect : g_effectManager->layers[6])
            if (const auto* found = dynamic_cast<const EF_tarrow_kasa*>(effect.get()))
                umbrella = found;
        ASSERT_NE(umbrella, nullptr) << "frame " << frame;
        ++looked;
        for (int colour = 0; colour < 2; ++colour) {
            SCOPED_TRACE("frame " + std::to_string(frame) + (colour ? ", red" : ", green"));
            // As the effect places its two models.
            D3DXMATRIX canopyWorld;
            D3DXMATRIX ribsWorld;
            g_graphics->createWorldMatrix3D(&canopyWorld, umbrella->x, umbrella->y,
                umbrella->z - static_cast<double>(0.05f), 1.75, 1.75, 1.75, 0.0, 0.0, umbrella->rotation);
            g_graphics->createWorldMatrix3D(&ribsWorld, umbrella->x, umbrella->y, umbrella->z, 1.75, 1.75, 1.75, 0.0,
                0.0, umbrella->rotation);
            Footprint seen;
            seen.add(canopies[colour], canopyWorld);
            seen.add(ribs[colour], ribsWorld);
            EXPECT_FALSE(seen.outside) << "the umbrella reaches past the field: " << seen.left << ".." << seen.right
                                       << " x " << seen.top << ".." << seen.bottom;
            const double width = seen.right - seen.left;
            const double height = seen.bottom - seen.top;
            EXPECT_GT(width, 384.0 * 0.5) << "a small umbrella";
            EXPECT_NEAR(width / height, 1.0, 0.2) << "not seen along its shaft";
        }
    }
    EXPECT_EQ(looked, 5);
}

} // namespace

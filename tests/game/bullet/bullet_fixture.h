// The shooting scene of the scene tests with a player standing still, a few
// bullet kinds in the kind tables, stand-in sprites for the bullets, lasers
// and their sparks, and the sounds the bullets play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "tests/game/stg/hud_draws.h"
#include "tests/support/audio_files.h"

namespace bullet_test {

using stg_test::SeenQuad;

// Gives each bullet test a started game with known player geometry, and helpers to read what the
// bullets did. SetUp builds the scene through its base class first, then fills the global tables,
// textures, vertex buffers and sounds that are looked up by name. Tests update bullets directly or
// through the scene, then pick objects of one class out of the global managers. The pointers the
// helpers return are borrowed: they stay good only while a manager or another owner still holds
// the object.
class BulletTest : public stg_test::HudDrawTest {
protected:
    static constexpr double PLAYER_X = 224.0;
    static constexpr double PLAYER_Y = 400.0;

    void SetUp() override
    {
        HudDrawTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here; going on would use a scene and player that may not exist.
        if (HasFatalFailure())
            return;
        startGameQuietly();
        player()->x = PLAYER_X;
        player()->y = PLAYER_Y;
        player()->hitRadius = 2.0;
        player()->grazeRadius = 20.0;
        scene->pointPool = 10000; // a graze then pays 25

        // Sizes are width then height and match the quads added below. With the player's hit
        // radius of 2, a KOME hits when its centre comes nearer than 3 + 2 = 5.
        g_shotSizeTable["KOME"] = {10.0, 16.0};
        g_shotRadiusTable["KOME"] = 3.0;
        g_shotSizeTable["TSUBU"] = {8.0, 8.0};
        g_shotRadiusTable["TSUBU"] = 2.0;
        g_shotSizeTable["SET"] = {26.0, 256.0};
        g_shotSizeTable["SHOOT"] = {16.0, 256.0};

        for (const char* name : {"B_KOME", "B_TSUBU", "GRAZE_FIRE", "BULLET_DELETE", "L_SET", "L_SHOOT",
                 "SHINE_BALL", "LASER_TOP"})
            addBlankTexture(name);
        // Buffer names end in the colour, plus a cell number for animated sprites, such as
        // B_KOME_VB_RED3. A test that draws another colour must add its own buffers.
        for (const char* colour : {"RED", "WHITE", "YELLOW"}) {
            const std::string c = colour;
            addSquare("B_KOME_VB_" + c, 10.0f, 16.0f);
            addSquare("B_TSUBU_VB_" + c, 8.0f, 8.0f);
            for (int cell = 0; cell < 5; ++cell)
                addSquare("B_KOME_VB_" + c + std::to_string(cell), 10.0f, 16.0f);
            for (int cell = 0; cell < 4; ++cell)
                addSquare("GRAZE_FIRE_VB_" + c + std::to_string(cell), 16.0f, 16.0f);
            for (int cell = 0; cell < 8; ++cell)
                addSquare("BULLET_DELETE_VB_" + c + std::to_string(cell), 32.0f, 32.0f);
            addSquare("L_SET_VB_" + c, 26.0f, 256.0f);
            addSquare("L_SHOOT_VB_" + c, 16.0f, 256.0f);
            addSquare("LASER_TOP_VB_" + c, 20.0f, 20.0f);
        }
        addSquare("32X32_VB", 32.0f, 32.0f);

        const auto wav = audio_test::makeWav(1, 44100, 16, audio_test::silence(0.1, 44100, 1));
        for (const char* name : {"MISS", "GRAZE", "KATA", "SET_LASER", "SMALL_NOISE", "BOSS_BREAK_MID", "BELL"}) {
            const std::string path = std::string("se/") + name + ".wav";
            audio_test::writeFile(path, wav);
            g_audio->loadSE(name, path.data());
        }
        // Comes last so that nothing logged during set-up is counted among a test's draws.
        platform::resetFrameLog();
    }

    static std::size_t voices(const std::string& name) { return g_audio->countSEVoices(name, true); }

    // Effects of one class in an effect layer.
    template <class T>
    static std::vector<T*> effectsIn(int layer)
    {
        std::vector<T*> found;
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)]) {
            // The cast also accepts classes derived from T, so a count taken from the result
            // includes them. The order of the layer is kept.
            if (auto* e = dynamic_cast<T*>(effect.get()))
                found.push_back(e);
        }
        return found;
    }

    // Bullets of one class waiting in the pending queue, or in a layer.
    template <class T>
    static std::vector<T*> pendingOf()
    {
        std::vector<T*> found;
        // Each entry pairs a bullet with the layer it is bound for; the layer is ignored, so
        // bullets for different layers come back together.
        for (const auto& [bullet, layer] : g_bulletManager->pending) {
            if (auto* b = dynamic_cast<T*>(bullet.get()))
                found.push_back(b);
        }
        return found;
    }
    template <class T>
    static std::vector<T*> layerOf(int n)
    {
        std::vector<T*> found;
        for (const auto& bullet : *g_bulletManager->layer(n)) {
            if (auto* b = dynamic_cast<T*>(bullet.get()))
                found.push_back(b);
        }
        return found;
    }

    // A quad of the given size with its top-left corner at the origin.
    static void addSquare(const std::string& name, float width, float height)
    {
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        // Top-left, bottom-left, top-right, bottom-right: the order in which a four-vertex
        // triangle strip covers the whole rectangle.
        const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, height}, {width, 0.0f}, {width, height}};
        for (int i = 0; i < 4; ++i) {
            quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
            quad[i].texcoord = D3DXVECTOR2(0.0f, 0.0f);
        }
        g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, name);
    }
};

} // namespace bullet_test

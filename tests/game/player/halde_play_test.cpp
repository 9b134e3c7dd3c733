// Halde and Pomelin made by the new game and played through the shooting
// scene's own update and draw.
#include <gtest/gtest.h>

#include "game/player/halde.h"
#include "game/player/halde_shots.h"
#include "game/player/pomelin.h"
#include "game/player/pomelin_shots.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Plays both characters through a whole scene: startWith builds a real game, playHoldingShot feeds
// the shot key and runs scene updates, and drawsOf counts quads in the frame log by vertex buffer.
// Textures have to be registered before the game starts, because the characters make their quads
// from them. The log must be reset just before the draw being counted.
class HaldePlayTest : public stg_test::StgSceneTest {
protected:
    // A new game with the game's own character maker; stand-in images so
    // that the character's quads exist.
    void startWith(const std::string& name, std::initializer_list<const char*> textures)
    {
        for (const char* texture : textures)
            addBlankTexture(texture);
        stgFactories().player = defaultStgFactories().player;
        setPlaySettings(name, "NORMAL");
        startGameQuietly();
    }

    // Frames of play with the shot key held from the first of them.
    void playHoldingShot(int frames)
    {
        // The held count restarts at 1 on each call, so a second call acts as a new press of the
        // key.
        for (int held = 1; held <= frames; ++held) {
            g_input->resetInput(4, held);
            scene->update();
        }
    }

    // Reads the whole log, so draws left from earlier frames would be counted too.
    static std::size_t drawsOf(const std::string& vertexBuffer)
    {
        std::size_t count = 0;
        for (const auto& draw : platform::frameLog().draws())
            count += effect_checks::vertexBuffer(draw) == vertexBuffer;
        return count;
    }
};

TEST_F(HaldePlayTest, HaldeFiresHomingShotsFromHerOptionsAndDrawsThem)
{
    startWith("HALDE", {"HALDE_OPTION_RED", "HALDE_OPTION_BAR", "HALDE_SHOT"});
    ASSERT_NE(dynamic_cast<PlayerHalde*>(g_player.get()), nullptr);
    auto enemy = std::make_shared<player_test::StillEnemy>();
    enemy->x = 224.0;
    enemy->y = 100.0;
    enemy->hp = enemy->maxHp = 1000;
    enemy->shotRadius = 16.0;
    g_enemyList->enemies.push_back(enemy);

    playHoldingShot(7);
    std::size_t homing = 0;
    for (const auto& shot : *g_playerShots)
        homing += dynamic_cast<HaldeHoming*>(shot.get()) != nullptr;
    EXPECT_EQ(homing, 4u);

    platform::frameLog().reset();
    scene->draw();
    EXPECT_EQ(drawsOf("HALDE_OPTION_VB"), 4u);
    EXPECT_EQ(drawsOf("HALDE_OPTION_BAR_VB"), 4u);
    EXPECT_EQ(drawsOf("HALDE_SHOT_VB"), 4u);

    // The enemy never moves, so only the shots' own flight can bring about the damage.
    playHoldingShot(40);
    EXPECT_LT(enemy->hp, 1000);
}

TEST_F(HaldePlayTest, PomelinFiresNeedlesAndItsRadiusFollowsTheStock)
{
    startWith("POMELIN", {"POME_NEEDLE"});
    ASSERT_NE(dynamic_cast<PlayerPomelin*>(g_player.get()), nullptr);
    scene->lives = 2;
    scene->bombs = 3;
    playHoldingShot(5);
    // With two lives and three bombs this is 0.075 + 0.2 + 0.1125 = 0.3875. The stock was changed
    // after the start, so the radius has to be worked out again during play.
    EXPECT_NEAR(g_player->hitRadius, 2 * 0.0375 + 0.2 + 3 * 0.0375, 1e-12);
    // Stops here when no shot exists, since front() on an empty list is undefined.
    ASSERT_FALSE(g_playerShots->empty());
    EXPECT_NE(dynamic_cast<PomelinNeedle*>(g_playerShots->front().get()), nullptr);

    platform::frameLog().reset();
    scene->draw();
    EXPECT_EQ(drawsOf("POME_NEEDLE_VB"), g_playerShots->size());
}

} // namespace

// Lisket's water over the screen inside the running program: the passes of
// the drop screen and of the pool and its sway, their targets and inputs,
// and their end with the spell card that made them.
#include <gtest/gtest.h>

#include <platform/frame_log.h>

#include "game/boss/lisket/lisket.h"
#include "game/boss/lisket/lisket_water_effects.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/headless_game.h"

namespace boss_test {
namespace {

// One draw as the test reads it.
struct Pass {
    std::string shader;
    std::vector<std::string> targets;
    std::string texture0;
    std::string texture1;
};

class LisketWaterTest : public ::testing::Test {
protected:
    void start(const std::string& difficulty)
    {
        ASSERT_TRUE(game.start());
        auto settings = std::make_shared<ReplayData>();
        settings->playerName = "FERRIN";
        settings->difficultyName = difficulty;
        game.sceneManager().playSettings = settings;
        stgFactories().stage = [this](int index, STGScene* owner) -> std::unique_ptr<Stage> {
            return std::make_unique<stg_test::RecordingStage>(owner, &log, index);
        };
        game.addSprite("POOL_WATER", "POOL_WATER_VB", 384, 520);
        game.sceneManager().changeScene(1);
        game.stepFrames(2);
        // A stand-in for the noise picture, which the data does not hold.
        game.addTexture("NOISE_MAP", 256, 256);
    }
    void TearDown() override { stgFactories() = defaultStgFactories(); }

    template <class T>
    static T* effectIn(int layer)
    {
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)]) {
            if (auto* typed = dynamic_cast<T*>(effect.get()))
                return typed;
        }
        return nullptr;
    }
    // Steps until an effect of class T is in the layer; false after limit.
    template <class T>
    bool stepUntil(int layer, int limit = 1200)
    {
        for (int i = 0; i < limit && !effectIn<T>(layer); ++i)
            game.step();
        return effectIn<T>(layer) != nullptr;
    }
    // The draws of the last pass of the main loop, in order.
    std::vector<Pass> passes(std::uint64_t frame) const
    {
        std::vector<Pass> out;
        for (const platform::DrawRecord* draw : game.frameLog().drawsOfFrame(frame)) {
            Pass pass{draw->ps.shader.name, {}, draw->texture(0), draw->texture(1)};
            for (const auto& target : draw->renderTargets)
                pass.targets.push_back(target.name);
            out.push_back(pass);
        }
        return out;
    }
    static std::vector<Pass> withShader(const std::vector<Pass>& all, const std::string& shader)
    {
        std::vector<Pass> found;
        for (const Pass& pass : all) {
            if (pass.shader == shader)
                found.push_back(pass);
        }
        return found;
    }
    static bool targets(const Pass& pass, const std::string& name)
    {
        return std::find(pass.targets.begin(), pass.targets.end(), name) != pass.targets.end();
    }

    stg_test::Log log;
    testing_support::HeadlessGame game;
};

TEST_F(LisketWaterTest, TheDropScreenSplashesSimulatesAndRefractsThePictureDrawnSoFar)
{
    start("NORMAL");
    auto card = std::make_shared<Lisket_spell1>(224.0, 181.0, 0, 0);
    g_enemyList->enemies.push_back(card);
    ASSERT_TRUE(stepUntil<EF_drop_screen>(10));

    // Its first update, in the frame that made it, splashes 40 drops into
    // SAVED and runs one step.
    const auto frame = game.frameLog().frame() - 1;
    const auto all = passes(frame);
    const auto drops = withShader(all, "ADD_DROP_PS");
    ASSERT_EQ(drops.size(), 40u);
    EXPECT_TRUE(targets(drops[0], "SAVED"));
    const auto steps = withShader(all, "UPDATE_DROP_PS");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(targets(steps[0], "SAVED"));
    EXPECT_TRUE(targets(steps[0], "SAVED2"));
    EXPECT_EQ(steps[0].texture0, "THIRD");
    EXPECT_EQ(steps[0].texture1, "NOISE_MAP");

    // Every drawn frame: blur, normal map, and the refracted picture.
    const auto blur = withShader(all, "DROP_BLUR_PS");
    ASSERT_EQ(blur.size(), 1u);
    EXPECT_TRUE(targets(blur[0], "THIRD"));
    EXPECT_EQ(blur[0].texture0, "FOURTH");
    const auto normals = withShader(all, "MAKE_NORMAL_MAP_PS");
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_TRUE(targets(normals[0], "FOURTH"));
    EXPECT_EQ(normals[0].texture0, "THIRD");
    const auto shaded = withShader(all, "DROP_SHADER_PS");
    ASSERT_EQ(shaded.size(), 1u);
    EXPECT_TRUE(targets(shaded[0], "SECOND"));
    EXPECT_EQ(shaded[0].texture0, "THIRD");
    EXPECT_EQ(shaded[0].texture1, "FOURTH");

    // The next frame is no simulation frame; the picture is still refracted.
    game.step();
    const auto next = passes(game.frameLog().frame() - 1);
    EXPECT_TRUE(withShader(next, "UPDATE_DROP_PS").empty());
    EXPECT_EQ(withShader(next, "DROP_SHADER_PS").size(), 1u);

    // The card ends: the screen goes with it.
    card->dead = true;
    game.stepFrames(2);
    EXPECT_EQ(effectIn<EF_drop_screen>(10), nullptr);
}

TEST_F(LisketWaterTest, ThePoolRisesAndThePictureSwaysThroughItUntilTheCardEnds)
{
    start("HARD");
    auto card = std::make_shared<Lisket_spell1>(224.0, 181.0, 0, 0);
    g_enemyList->enemies.push_back(card);
    ASSERT_TRUE(stepUntil<EF_aquarium_wave>(10));
    auto* pool = effectIn<EF_aquarium>(10);
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(effectIn<EF_aquarium_wave>(10)->ramped);

    game.step();
    const auto all = passes(game.frameLog().frame() - 1);
    // The status panel draws its own water too: the pool is the extra one.
    const auto water = withShader(all, "POOL_WATER_PS");
    ASSERT_FALSE(water.empty());
    EXPECT_TRUE(targets(water.back(), "SECOND"));
    EXPECT_EQ(water.back().texture0, "POOL_WATER");
    const auto sway = withShader(all, "AQUARIUM_PS");
    ASSERT_EQ(sway.size(), 1u);
    EXPECT_TRUE(targets(sway[0], "THIRD"));
    EXPECT_EQ(sway[0].texture0, "SECOND");
    // SECOND is made equal to the screen again from THIRD.
    bool copiedBack = false;
    for (const Pass& pass : withShader(all, "SIMPLE_SINGLE_PS"))
        copiedBack = copiedBack || (targets(pass, "SECOND") && pass.texture0 == "THIRD");
    EXPECT_TRUE(copiedBack);

    card->dead = true;
    game.stepFrames(2);
    EXPECT_EQ(withShader(passes(game.frameLog().frame() - 1), "POOL_WATER_PS").size(), water.size() - 1);
    EXPECT_EQ(effectIn<EF_aquarium>(10), nullptr);
    EXPECT_EQ(effectIn<EF_aquarium_wave>(10), nullptr);
}

TEST(LisketWaterEffectTest, TheRisenPoolStandsTheFadedPoolStopsShortOfOpaqueAndTheRampStops)
{
    // Owners that outlive the effects without a running game.
    struct Owner : EnemyBase {
        void update() override {}
        void draw() override {}
        void animate() override {}
        void breakWithoutDrops() override {}
        void onBreak() override {}
    } owner;

    EF_aquarium2 faded(&owner);
    EF_aquarium_wave ramp(&owner, true);
    EF_aquarium_wave gentle(&owner, false);
    for (int i = 0; i < 400; ++i) {
        faded.update();
        ramp.update();
        gentle.update();
    }
    EXPECT_EQ(faded.frame, 330);
    EXPECT_EQ(ramp.rampFrames, 180);
    EXPECT_EQ(gentle.rampFrames, 0);
    EXPECT_FALSE(faded.dead);

    owner.dead = true;
    faded.update();
    ramp.update();
    EXPECT_TRUE(faded.dead);
    EXPECT_TRUE(ramp.dead);
}

} // namespace
} // namespace boss_test

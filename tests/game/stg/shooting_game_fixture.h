// The whole program on the null backends, driven by the main loop and the
// keyboard, with recording stand-ins for the stage and the player of the
// shooting scene, on a character and difficulty of the test's choosing.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_scene.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/headless_game.h"

namespace stg_test {

class ShootingGameTest : public ::testing::Test {
protected:
    explicit ShootingGameTest(std::string playerName = "FERRIN", std::string difficultyName = "NORMAL")
        : playerName_(std::move(playerName))
        , difficultyName_(std::move(difficultyName))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        auto settings = std::make_shared<ReplayData>();
        settings->playerName = playerName_;
        settings->difficultyName = difficultyName_;
        game.sceneManager().playSettings = settings;
        stgFactories().player = [this](const std::string& name, STGScene* owner) -> std::unique_ptr<Player> {
            return std::make_unique<RecordingPlayer>(owner, &log, name);
        };
        stgFactories().stage = [this](int index, STGScene* owner) -> std::unique_ptr<Stage> {
            return std::make_unique<RecordingStage>(owner, &log, index);
        };
    }

    void TearDown() override { stgFactories() = defaultStgFactories(); }

    // Starts a game: the scene manager makes the shooting scene current.
    void enterShootingScene()
    {
        game.sceneManager().changeScene(SceneManager::STG_SCENE);
        scene = g_stgScene;
        ASSERT_NE(scene, nullptr);
    }

    Log log;
    testing_support::HeadlessGame game;
    STGScene* scene = nullptr;

private:
    std::string playerName_;
    std::string difficultyName_;
};

} // namespace stg_test

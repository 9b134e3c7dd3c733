// A game entered on the shooting scene with the real stages, a stand-in
// player character and a recording enemy maker: every enemy a stage script
// asks for is logged with the script clock of its call and made as a
// stand-in that stays in the enemy list only when a test wants it to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/enemy/enemy_base.h"
#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/stage/stage.h"
#include "game/stage/stage_support.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_scene.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"
#include "tests/support/headless_game.h"
#include "tests/support/test_images.h"

namespace stage_test {

struct SpawnRecord {
    EnemySpawn spawn;
    int totalFrames;
    int scriptFrame;
};

// An enemy that does nothing; the stage's waits see it until it is killed.
class IdleEnemy : public EnemyBase {
public:
    void update() override {}
    void draw() override {}
    void animate() override {}
    void breakWithoutDrops() override {}
    void onBreak() override { dead = true; }
};

class StageGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        auto settings = std::make_shared<ReplayData>();
        settings->playerName = playerName();
        settings->difficultyName = "NORMAL";
        game.sceneManager().playSettings = settings;
        stgFactories().player = [this](const std::string& name, STGScene* owner) -> std::unique_ptr<Player> {
            return std::make_unique<stg_test::RecordingPlayer>(owner, &log, name);
        };
        stageEnemyMaker() = [this](const EnemySpawn& spawn) -> std::shared_ptr<EnemyBase> {
            spawns.push_back({spawn, g_stage ? g_stage->totalFrames : -1, g_stage ? g_stage->scriptFrame : -1});
            if (keepEnemies)
                return std::make_shared<IdleEnemy>();
            return nullptr;
        };
    }

    void TearDown() override
    {
        stgFactories() = defaultStgFactories();
        stageEnemyMaker() = defaultStageEnemyMaker();
    }

    virtual std::string playerName() const { return "POMELIN"; }

    void enterGame() { game.sceneManager().changeScene(1); }

    // Data files in the game's folder, for loads that tests look at.
    void writeImage(const std::string& gamePath, int width = 64, int height = 64)
    {
        game.writeFile(gamePath, testing_support::makePng(width, height));
    }
    void writeMusic(const std::string& gamePath)
    {
        const auto bytes = audio_test::makeOgg(2, 44100, audio_test::silence(0.5, 44100, 2));
        game.writeFile(gamePath, std::string(bytes.begin(), bytes.end()));
    }
    // One textured triangle with its material file and texture beside it.
    void writeModel(const std::string& objPath)
    {
        const std::string base = objPath.substr(0, objPath.size() - 4);
        game.writeFile(objPath,
            "mtllib " + base + ".mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 -1\n"
            "usemtl skin\nf 1/1/1 2/2/1 3/3/1\n");
        game.writeFile(base + ".mtl", "newmtl skin\nKa 1 1 1\nKd 1 1 1\nKs 1 1 1\nmap_Kd " + base + "_tex.png\n");
        writeImage(base + "_tex.png");
    }

    // Steps frames until the current stage's script stands at `frame`.
    void runToScriptFrame(int frame, int limit = 20000)
    {
        for (int i = 0; i < limit && g_stage && g_stage->scriptFrame < frame; ++i)
            game.step();
        ASSERT_TRUE(g_stage);
        ASSERT_EQ(g_stage->scriptFrame, frame);
    }

    // Asks the scene for the stage after the current one and steps into it.
    void advanceStage()
    {
        g_stgScene->nextStageRequested = true;
        game.step();
    }

    std::vector<SpawnRecord> spawnsOf(const std::string& kind) const
    {
        std::vector<SpawnRecord> found;
        for (const auto& record : spawns)
            if (record.spawn.kind == kind)
                found.push_back(record);
        return found;
    }

    template <class T>
    int countEffects(int layer) const
    {
        int count = 0;
        for (const auto& effect : g_effectManager->layers[layer])
            if (dynamic_cast<T*>(effect.get()))
                ++count;
        return count;
    }

    static bool hasBuffer(const std::string& key) { return g_graphics->vertexBuffers.count(key) != 0; }

    stg_test::Log log;
    std::vector<SpawnRecord> spawns;
    bool keepEnemies = false;
    testing_support::HeadlessGame game;
};

} // namespace stage_test

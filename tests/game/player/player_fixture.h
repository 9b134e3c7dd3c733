// A shooting scene on the null backends with a plain test character in
// place of the real ones: it counts its shots and bombs, so that tests of
// the player base see exactly what the base asks of a character.
#pragma once

#include <memory>
#include <string>

#include "game/player/player.h"
#include "tests/game/stg/stg_fixture.h"

namespace player_test {

class TestCharacter : public Player {
public:
    explicit TestCharacter(STGScene* owner)
        : Player(owner)
    {
        speed = 4.0;
        hitRadius = 0.5;
    }
    void updateHitRadius() override {}
    void loadTextures() override {}
    void createVertexBuffers() override {}
    void releaseResources() override {}
    void updateOptions() override {}
    void drawOptions() override {}
    void shoot() override { ++shots; }
    bool bomb() override
    {
        ++bombs;
        return bombStarts;
    }

    int shots = 0;
    int bombs = 0;
    bool bombStarts = true;
};

class PlayerTest : public stg_test::StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        stgFactories().player = [](const std::string&, STGScene* owner) -> std::unique_ptr<Player> {
            return std::make_unique<TestCharacter>(owner);
        };
        startGameQuietly();
        for (int key = 0; key < 10; ++key)
            releaseKey(key);
    }

    TestCharacter& character() { return *static_cast<TestCharacter*>(g_player.get()); }
};

} // namespace player_test

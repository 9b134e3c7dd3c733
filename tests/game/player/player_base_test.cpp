// The player base inside the shooting scene: movement and focus, the hit
// with its last-moment bomb, the miss and the respawn.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/stg/enemy_list.h"
#include "tests/game/player/player_fixture.h"

namespace player_test {
namespace {

// Runs the player base inside real scene updates with a character that only counts its calls.
// Tests set key counts, run frames and read the result; hits are made by writing state 1 directly
// instead of by a collision. From state 1 a bomb within nine frames leads back to 0, otherwise the
// ninth frame turns the hit into a miss and state 2, the respawn, which ends in state 0 again.
// These constants are the key numbers the fixture's key helpers take.
constexpr int UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, BOMB = 5, SLOW = 7;

TEST_F(PlayerTest, MovesByKeysWithUpAndLeftWinningAndDiagonalsScaled)
{
    struct Case {
        std::vector<int> keys;
        double dx, dy;
        int leftFrames, rightFrames;
    };
    // The divisor has to be the same float constant widened to double. With an exact square root
    // of two the result would differ by about 5e-8, far more than the 1e-12 allowed below.
    const double diag = 4.0 / static_cast<double>(1.4142135f);
    const double slowDiag = 2.0 / static_cast<double>(1.4142135f);
    // Opposite keys do not cancel out: up beats down and left beats right, and only the winning
    // side's frame counter runs. The slow key halves the speed from 4 to 2 before the diagonal is
    // scaled.
    const Case cases[] = {
        {{UP}, 0.0, -4.0, 0, 0},
        {{UP, DOWN}, 0.0, -4.0, 0, 0},
        {{LEFT, RIGHT}, -4.0, 0.0, 1, 0},
        {{RIGHT}, 4.0, 0.0, 0, 1},
        {{DOWN, RIGHT}, diag, diag, 0, 1},
        {{UP, LEFT, SLOW}, -slowDiag, -slowDiag, 1, 0},
    };
    // One character serves all cases, so position, counters and keys must be put back each time or
    // a case would inherit the last one's.
    for (const Case& c : cases) {
        Player& p = character();
        p.x = 200.0;
        p.y = 300.0;
        p.leftFrames = p.rightFrames = 0;
        for (int key = 0; key < 10; ++key)
            releaseKey(key);
        for (int key : c.keys)
            holdKey(key, 5);
        runFrames(1);
        EXPECT_NEAR(p.x - 200.0, c.dx, 1e-12) << c.keys.size();
        EXPECT_NEAR(p.y - 300.0, c.dy, 1e-12) << c.keys.size();
        EXPECT_EQ(p.leftFrames, c.leftFrames);
        EXPECT_EQ(p.rightFrames, c.rightFrames);
    }
    EXPECT_NEAR(diag, 2.8284, 1e-4);
}

TEST_F(PlayerTest, StaysInsideItsBounds)
{
    Player& p = character();
    // Even on the diagonal this gives about 35 pixels a frame, some 700 in twenty frames, more
    // than the field measures either way.
    p.speed = 50.0;
    holdKey(UP, 3);
    holdKey(LEFT, 3);
    runFrames(20);
    EXPECT_EQ(p.x, 47.0);
    EXPECT_EQ(p.y, 41.0);
    // Up and left have to be released first, because they would win over down and right.
    releaseKey(UP);
    releaseKey(LEFT);
    holdKey(DOWN, 3);
    holdKey(RIGHT, 3);
    runFrames(20);
    EXPECT_EQ(p.x, 403.0);
    EXPECT_EQ(p.y, 439.0);
}

TEST_F(PlayerTest, FocusShowsTheHitBoxWhichGoesAwayAfterRelease)
{
    Player& p = character();
    // A value other than zero, so that the reset on a change of focus can be seen.
    p.shotCounter = 7;
    holdKey(SLOW, 1);
    runFrames(1);
    EXPECT_TRUE(p.focused);
    EXPECT_EQ(p.shotCounter, 0);
    // The pointer argument only carries the type to look for and is never read, so null will do.
    // Effects already marked dead are left out even if the layer still holds them.
    const auto countIn = [](int layer, auto* type) {
        int n = 0;
        for (const auto& e : g_effectManager->layers[static_cast<std::size_t>(layer)])
            n += dynamic_cast<decltype(type)>(e.get()) != nullptr && !e->dead;
        return n;
    };
    EXPECT_EQ(countIn(2, static_cast<EF_hitbox_circle*>(nullptr)), 2);
    EXPECT_EQ(countIn(4, static_cast<EF_hitbox_point*>(nullptr)), 1);

    // Held on, no further rings.
    holdKey(SLOW, 2);
    // A held count of 2 is no longer a press, and only the press makes rings.
    runFrames(6);
    EXPECT_EQ(countIn(2, static_cast<EF_hitbox_circle*>(nullptr)), 2);

    // Released: the rings die at once, the dot shrinks from 5 one step a frame.
    releaseKey(SLOW);
    runFrames(1);
    EXPECT_FALSE(p.focused);
    EXPECT_EQ(countIn(2, static_cast<EF_hitbox_circle*>(nullptr)), 0);
    EXPECT_EQ(countIn(4, static_cast<EF_hitbox_point*>(nullptr)), 1);
    runFrames(3);
    EXPECT_EQ(countIn(4, static_cast<EF_hitbox_point*>(nullptr)), 1);
    // The fifth frame since the release, counting the release frame itself, takes the dot from 1
    // to 0.
    runFrames(1);
    EXPECT_EQ(countIn(4, static_cast<EF_hitbox_point*>(nullptr)), 0);
}

TEST_F(PlayerTest, BombKeyBombsOnlyWhenAllowed)
{
    TestCharacter& p = character();
    scene->bombs = 2;
    pressKey(BOMB);
    runFrames(1);
    // p.bombs counts calls of bomb(), while scene->bombs is the stock.
    EXPECT_EQ(p.bombs, 1);
    EXPECT_EQ(scene->bombs, 1);

    // Held on, no second bomb; a running bomb timer, talk, canAct false or
    // an empty stock block the press.
    holdKey(BOMB, 2);
    runFrames(1);
    EXPECT_EQ(p.bombs, 1);
    struct Block {
        int timer;
        bool talk;
        bool canAct;
        int stock;
    };
    // Each case breaks exactly one condition and leaves the others fulfilled, so each of the four
    // is shown to block by itself.
    for (const Block& b : {Block{1, false, true, 1}, Block{0, true, true, 1}, Block{0, false, false, 1},
             Block{0, false, true, 0}}) {
        p.bombTimer = b.timer;
        scene->talkActive = b.talk;
        p.canAct = b.canAct;
        scene->bombs = b.stock;
        pressKey(BOMB);
        runFrames(1);
        EXPECT_EQ(p.bombs, 1);
    }
    scene->talkActive = false;
    p.canAct = true;

    // A press that only reaches a running bomb keeps the stock.
    p.bombStarts = false;
    // bomb() now returns false: the base still calls it, but takes from the stock only when it
    // returns true.
    scene->bombs = 2;
    pressKey(BOMB);
    runFrames(1);
    EXPECT_EQ(p.bombs, 2);
    EXPECT_EQ(scene->bombs, 2);
}

TEST_F(PlayerTest, LastMomentBombOnTheNinthFrameStillSaves)
{
    TestCharacter& p = character();
    scene->bombs = 2;
    p.state = 1;
    runFrames(8);
    EXPECT_EQ(p.state, 1);
    // hitFrames is not cleared by the rescue below, which is what shortens the second hit.
    EXPECT_EQ(p.hitFrames, 8);
    pressKey(BOMB);
    runFrames(1);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.bombs, 1);
    EXPECT_EQ(scene->bombs, 1);
    // The window is not given back: a second hit has only one frame left.
    releaseKey(BOMB);
    p.state = 1;
    runFrames(1);
    EXPECT_EQ(p.state, 2);
}

TEST_F(PlayerTest, MissRespawnAndInvincibility)
{
    TestCharacter& p = character();
    p.x = 100.0;
    p.y = 200.0;
    scene->lives = 2;
    scene->bombs = 1;
    // Set so that the miss can be seen to clear it.
    p.focused = true;
    p.state = 1;

    auto breakable = std::make_shared<stg_test::RecordingEnemy>(&log, "small");
    auto boss = std::make_shared<stg_test::RecordingEnemy>(&log, "boss");
    boss->breakable = false;
    g_enemyList->enemies = {breakable, boss};

    runFrames(8);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.x, 100.0); // frozen while hit
    runFrames(1);
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.missX, 100.0);
    EXPECT_EQ(p.missY, 200.0);
    EXPECT_EQ(p.x, 224.0);
    EXPECT_EQ(p.y, 516.0);
    EXPECT_FALSE(p.focused);
    // The miss sets 300 and the same frame already counts one down.
    EXPECT_EQ(p.invincibleTimer, 299);
    EXPECT_EQ(scene->lives, 1);
    // The miss fills the stock up to three; a larger stock is left alone, as the next test shows.
    EXPECT_EQ(scene->bombs, 3);
    int bursts = 0;
    for (const auto& e : g_effectManager->layers[3])
        bursts += dynamic_cast<EF_inverse_parent*>(e.get()) != nullptr;
    EXPECT_EQ(bursts, 1);

    // No bomb and no movement while respawning.
    pressKey(BOMB);
    holdKey(UP, 3);
    runFrames(59);
    EXPECT_EQ(p.bombs, 0);
    EXPECT_EQ(p.y, 516.0);
    EXPECT_FALSE(breakable->dead);
    runFrames(1); // respawn frame 60 clears the breakable enemies
    EXPECT_TRUE(breakable->dead);
    EXPECT_FALSE(boss->dead);
    EXPECT_EQ(p.y, 516.0);
    runFrames(60);
    EXPECT_EQ(p.state, 2);
    // The player waits below the field for 60 frames and then rises for 60, by about 112 pixels.
    // The float step is widened as it is, since 1.866 as a double would be off by more than 1e-9
    // after 60 steps.
    EXPECT_NEAR(p.y, 516.0 - 60 * static_cast<double>(1.866f), 1e-9);
    EXPECT_NEAR(p.y, 404.0, 0.05);
    // Both keys are let go before control returns, so that the last frame neither moves nor bombs.
    releaseKey(UP);
    releaseKey(BOMB);
    runFrames(1);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.respawnCounter, 0);
    // One frame of the miss, 120 of the respawn and the one that ends it make 122.
    EXPECT_EQ(p.invincibleTimer, 300 - 122);
}

TEST_F(PlayerTest, MissKeepsALargerBombStockAndCanEndTheGame)
{
    TestCharacter& p = character();
    scene->lives = 0;
    scene->bombs = 5;
    p.state = 1;
    runFrames(9);
    EXPECT_EQ(scene->bombs, 5);
    // The count goes below zero when the last life is lost.
    EXPECT_EQ(scene->lives, -1);
}

TEST_F(PlayerTest, SpriteBlinksWhileInvincible)
{
    TestCharacter& p = character();
    for (int timer = 0; timer < 12; ++timer) {
        p.invincibleTimer = timer;
        platform::FrameLog& frames = platform::frameLog();
        frames.setEnabled(true);
        frames.reset();
        p.drawPlayer();
        const bool drawn = !frames.draws().empty();
        // Over these twelve values the sprite shows at 0, 3 to 5 and 9 to 11, and is hidden at 1,
        // 2 and 6 to 8. drawPlayer is called without an update, so the timer stays as set.
        EXPECT_EQ(drawn, timer == 0 || timer % 6 >= 3) << timer;
    }
}

} // namespace
} // namespace player_test

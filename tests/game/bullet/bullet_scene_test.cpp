// Bullets inside the running shooting scene: updated before the player,
// drawn with the scene, and removed once they leave the field.
#include <memory>

#include "game/bullet/common_shots.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

using BulletSceneTest = BulletTest;

TEST_F(BulletSceneTest, ABulletFlyingIntoThePlayerHitsItInTheSceneFrame)
{
    player()->invincibleTimer = 0;
    auto shot = std::make_shared<CommonShot_Normal>(ShotArgs{
        .x = PLAYER_X, .y = PLAYER_Y - 40.0, .speed = 4.0, .angle = 90, .kind = "KOME", .colour = "RED"});
    g_bulletManager->add(shot, 0);
    int frames = 0;
    while (voices("MISS") == 0 && frames < 20) {
        runFrames(1);
        ++frames;
    }
    // 40 - 4n < 3 + 2 first at n = 9; it grazed on the way in.
    EXPECT_EQ(frames, 9);
    EXPECT_NE(player()->state, 0);
    EXPECT_EQ(player()->grazeCount, 1);
    EXPECT_FALSE(shot->dead);

    auto quads = quadsOf([&] { scene->draw(); });
    const auto bullets = withBuffer(quads, "B_KOME_VB_RED");
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_NEAR(bullets[0].y, shot->y, 1e-3);
}

TEST_F(BulletSceneTest, ABulletLeavingTheFieldIsRemovedInTheSameFrame)
{
    auto shot = std::make_shared<CommonShot_Normal>(
        ShotArgs{.x = 100, .y = 505, .speed = 5.0, .angle = 90, .kind = "KOME", .colour = "RED"});
    g_bulletManager->add(shot, 0);
    runFrames(1);
    EXPECT_TRUE(shot->dead);
    EXPECT_TRUE(g_bulletManager->layers[0].empty());
}

} // namespace
} // namespace bullet_test

// The wave emitters and the scale bullets of their bands.
#include <cmath>
#include <memory>

#include "game/bullet/common_shots.h"
#include "game/bullet/wave_bullets.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Steps bullet parents and their scale-shaped children with no real play around them, and checks
// where, when and how many bullets appear. The parent cases go through the global manager, which
// updates a parent, takes the children it drops into layer 0 and moves them on in later updates;
// the child cases call update on the child directly. The fixture registers a radius for the one
// kind used and puts the player far off, so that a hit happens only where a case moves the player.
// Updates count from frame 0, so n updates run frames 0 to n - 1.
class WaveBulletTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on to use a player and scene that may not be there.
        if (HasFatalFailure())
            return;
        g_shotRadiusTable["UROKO"] = 3.0;
        player()->x = 400.0;
        player()->y = 460.0;
        scene->difficulty = Difficulty::Easy;
    }

    static ShotArgs parentArgs(double x, double y, double speed, double angle)
    {
        return {.x = x, .y = y, .speed = speed, .angle = angle, .kind = "", .colour = ""};
    }
};

TEST_F(WaveBulletTest, ParentDropsTenPairsAtWholeXAcrossItsBandEverySixthFrame)
{
    auto parent = std::make_shared<Shot_wave_parent>(parentArgs(100.7, 50, 0, 90), Shot_wave_parent::Params{10.0});
    g_bulletManager->add(parent, 0);
    g_bulletManager->update();

    // Straight into layer 0, behind the parent, not moved in this frame.
    auto children = layerOf<Shot_wave_child>(0);
    ASSERT_EQ(children.size(), 20u);
    EXPECT_TRUE(g_bulletManager->pending.empty());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Shot_wave_child* child = children[i];
        EXPECT_EQ(child->colour(), i % 2 == 0 ? "BLUE" : "WHITE");
        EXPECT_EQ(child->x, std::trunc(child->x));
        // The band is 10 wide around the whole part of 100.7, which gives 100 - 5 = 95 to 100 + 5
        // = 105.
        EXPECT_GE(child->x, 95.0);
        EXPECT_LE(child->x, 105.0);
        EXPECT_EQ(child->frame, 0);
        EXPECT_TRUE(child->erasable);
        EXPECT_EQ(child->shrinkFrames, 90);
    }
    for (int i = 0; i < 5; ++i)
        g_bulletManager->update();
    // Six updates have run frames 0 to 5 and only frame 0 dropped bullets. The next one is frame 6
    // and brings the second twenty.
    EXPECT_EQ(layerOf<Shot_wave_child>(0).size(), 20u);
    g_bulletManager->update();
    EXPECT_EQ(layerOf<Shot_wave_child>(0).size(), 40u);
}

TEST_F(WaveBulletTest, ChildSwellsThenShrinksAndDiesAtItsLastFrame)
{
    auto child = std::make_shared<Shot_wave_child>(
        ShotArgs{.x = 224, .y = 100, .kind = "UROKO", .colour = "BLUE", .scaleX = 0, .scaleY = 0},
        Shot_wave_child::Params{30});
    for (int i = 0; i < 30; ++i)
        child->update();
    // Growth is 0.05 an update, so 30 updates from scale 0 give 1.5.
    EXPECT_NEAR(child->scaleX, 1.5, 1e-9);
    for (int i = 0; i < 30; ++i)
        child->update();
    EXPECT_FALSE(child->dead);
    child->update(); // frame 60 = 30 + 30
    EXPECT_TRUE(child->dead);
    EXPECT_LT(child->scaleX, 0.0);
}

TEST_F(WaveBulletTest, ChildHitsOnlyWhileLargerThanAThird)
{
    // The player stands on the child's path from the start.
    player()->x = 224.0;
    player()->y = 100.0;
    Shot_wave_child child({.x = 224, .y = 100, .kind = "UROKO", .colour = "BLUE", .scaleX = 0, .scaleY = 0}, {30});
    for (int i = 0; i < 11; ++i)
        child.update();
    // The child sits right on the player, so distance plays no part and only its size decides. The
    // twelfth update brings the scale to 0.60, the first at which it hits.
    EXPECT_EQ(player()->state, 0); // scale 0.55: not yet
    child.update();
    EXPECT_EQ(player()->state, 1);
}

TEST_F(WaveBulletTest, SecondParentLeavesUnerasableShortLivedChildren)
{
    scene->difficulty = Difficulty::Abyss;
    auto parent = std::make_shared<Shot_wave_parent2>(parentArgs(224, -16, 1.5, 90), Shot_wave_parent2::Params{384});
    g_bulletManager->add(parent, 0);
    for (int i = 0; i < 6; ++i)
        g_bulletManager->update();
    auto children = layerOf<Shot_wave_child>(0);
    ASSERT_EQ(children.size(), 20u);
    EXPECT_FALSE(children[0]->erasable);
    // The first parent's children carry 90 here; these shrink over 30 frames and cannot be erased.
    EXPECT_EQ(children[0]->shrinkFrames, 30);
    EXPECT_TRUE(layerOf<CommonShot_Normal>(0).empty()); // nothing thrown backwards
}

TEST_F(WaveBulletTest, BackwardScalesByClassAndDifficulty)
{
    struct Case {
        const char* difficulty;
        bool third;
        int frames;
        // Total after the given number of frames, two for each throw. The frame counts stop on the
        // update that makes the second throw: ABYSS runs frames 0 to 5 and throws at 0 and 3,
        // which makes 4.
        std::size_t backward;
    } cases[] = {
        {"EASY", false, 60, 0},
        {"ABYSS", false, 6, 4},    // frames 0 and 3
        {"NORMAL", false, 26, 4},  // frames 0 and 25
        {"LUNATIC", true, 11, 4},  // frames 0 and 10
        {"OTHER", false, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        // Bullets of the case before would otherwise be counted again. Nothing is cleared after
        // the last case, and the check below the loop reads what it left, so the unknown
        // difficulty has to stay the last row.
        g_bulletManager->clearLayers();
        std::shared_ptr<Shot> parent;
        if (c.third)
            parent = std::make_shared<Shot_wave_parent3>(parentArgs(224, 100, 0.5, 45), Shot_wave_parent3::Params{96});
        else
            parent = std::make_shared<Shot_wave_parent>(parentArgs(224, 100, 0.5, 90), Shot_wave_parent::Params{96});
        g_bulletManager->add(parent, 0);
        for (int i = 0; i < c.frames; ++i)
            g_bulletManager->update();
        EXPECT_EQ(layerOf<CommonShot_Normal>(0).size(), c.backward);
    }
    // An unknown difficulty stops even the pairs of the first parent.
    EXPECT_TRUE(layerOf<Shot_wave_child>(0).empty());
}

} // namespace
} // namespace bullet_test

// Straight lasers: the set laser's warning, opening, holding and closing,
// the four-corner areas, grazing every third frame, the shot laser coming
// out of its origin, the lane wall, and the sparkles of a cancel.
#include <cmath>
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/laser.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

using LaserTest = BulletTest;

LaserArgs setArgs(double x, double y, double angle)
{
    return {.x = x, .y = y, .angle = angle, .kind = "SET", .colour = "RED"};
}

TEST_F(LaserTest, ASetLaserWarnsOpensHoldsAndCloses)
{
    // Vertical through the player.
    SetLaser_Normal laser(setArgs(PLAYER_X, 300, 90), {.waitFrames = 60, .growFrames = 20, .holdFrames = 60});
    EXPECT_EQ(laser.shrinkFrames, 20);
    EXPECT_FALSE(laser.active);
    std::vector<int> hitFrames;
    int updates = 0;
    while (!laser.dead && updates < 500) {
        const int f = laser.frame;
        laser.update();
        ++updates;
        if (f == 60) {
            EXPECT_EQ(voices("SET_LASER"), 1u);
        }
        if (f == 79) {
            EXPECT_NEAR(laser.widthScale, 1.0, 1e-9);
        }
        if (player()->state == 1)
            hitFrames.push_back(f);
        player()->state = 0;
        player()->invincibleTimer = 0;
    }
    EXPECT_EQ(updates, 161);
    EXPECT_EQ(laser.frame, 160);
    EXPECT_NEAR(laser.widthScale, 0.0, 1e-9);
    ASSERT_FALSE(hitFrames.empty());
    EXPECT_EQ(hitFrames.front(), 75);
    EXPECT_EQ(hitFrames.back(), 154);
    EXPECT_EQ(hitFrames.size(), 80u);
    EXPECT_EQ(voices("MISS"), 1u);
}

TEST_F(LaserTest, TheAreasRunAlongTheBeamInStripOrder)
{
    // Horizontal at (224, 240), full width 1: hit half-width 26 * 0.5 * 0.5.
    SetLaser_Normal laser(setArgs(224, 240, 0), {.waitFrames = 0, .growFrames = 4, .holdFrames = 100});
    for (int i = 0; i < 4; ++i)
        laser.update();
    const float s = 6.5f;
    const float expected[4][2] = {{96, 240 + s}, {96, 240 - s}, {352, 240 + s}, {352, 240 - s}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(laser.hitQuad[i][0], expected[i][0], 1e-3);
        EXPECT_NEAR(laser.hitQuad[i][1], expected[i][1], 1e-3);
    }
    EXPECT_NEAR(laser.grazeQuad[0][1], 240 + s * 2.25, 1e-3);

    // The player's hit circle against the hit area; touching alone is no hit.
    struct Case {
        double x, y;
        int state;
    };
    for (const Case& c : {Case{224, 240 + 6.5 + 1.9, 1}, Case{224, 240 + 6.5 + 2.0, 0}, Case{350, 240, 1},
             Case{356, 240, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        player()->x = c.x;
        player()->y = c.y;
        player()->state = 0;
        laser.frame = 1; // no graze
        laser.hitTest();
        EXPECT_EQ(player()->state, c.state);
    }
}

TEST_F(LaserTest, StandingInTheGrazeAreaGrazesEveryThirdFrame)
{
    SetLaser_Normal laser(setArgs(224, 240, 0), {.waitFrames = 0, .growFrames = 4, .holdFrames = 100});
    player()->x = 224;
    player()->y = 240 + 12.0; // outside 6.5 + 2, inside 6.5 * 2.25 + 2
    for (int i = 0; i < 10; ++i)
        laser.update();
    // Frames 3 (the first active one), 6 and 9.
    EXPECT_EQ(player()->grazeCount, 3);
    EXPECT_EQ(player()->state, 0);
    EXPECT_EQ(effectsIn<EF_graze_fire>(2).size(), 3u);
}

TEST_F(LaserTest, AShotLaserComesOutOfItsOriginThenTravels)
{
    ShootLaser_Normal laser({.x = 224, .y = 100, .speed = 4, .angle = 90, .kind = "SHOOT", .colour = "YELLOW"});
    // The head at the origin, the beam behind it.
    EXPECT_NEAR(laser.y, 100 - 128, 1e-6);
    int updates = 0;
    std::vector<SeenQuad> quads;
    while (laser.extension < 1.0 && updates < 200) {
        laser.update();
        quads = quadsOf([&] { laser.draw(); });
        ++updates;
        if (updates == 1) {
            ASSERT_EQ(quads.size(), 3u);
            EXPECT_EQ(quads[0].pixelShader, "DL_BOTTOM");
            EXPECT_EQ(quads[1].texture, "SHINE_BALL");
            EXPECT_NEAR(quads[1].y, 100.0, 1e-3);
            EXPECT_EQ(quads[2].vertexBuffer, "LASER_TOP_VB_YELLOW");
        }
    }
    EXPECT_EQ(updates, 64);
    quads = quadsOf([&] { laser.draw(); });
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].pixelShader, "SIMPLE");
    EXPECT_EQ(quads[0].vertexBuffer, "L_SHOOT_VB_YELLOW");

    // Out, the hit area is the middle 0.7 of the length.
    laser.rebuildGeometry();
    const double centre = laser.y;
    struct Case {
        double dy;
        int state;
    };
    for (const Case& c : {Case{0, 1}, Case{86, 1}, Case{-86, 1}, Case{95, 0}, Case{-95, 0}}) {
        SCOPED_TRACE(c.dy);
        player()->x = 224;
        player()->y = centre + c.dy;
        player()->state = 0;
        laser.frame = 1;
        laser.hitTest();
        EXPECT_EQ(player()->state, c.state);
    }

    // It ends once its centre is more than half its length past the field.
    int more = 0;
    while (!laser.dead && more < 500) {
        laser.update();
        ++more;
    }
    EXPECT_GT(laser.y, 464.0 + 128.0);
    EXPECT_LE(laser.y, 464.0 + 128.0 + 4.0);
}

TEST_F(LaserTest, ACancelLeavesSparklesAlongTheBeamInsideTheField)
{
    struct Case {
        const char* name;
        double x, scaleY;
        bool drop;
        std::size_t sparkles;
    };
    const Case cases[] = {
        {"length 256 in the middle", 224, 1.0, true, 16},
        {"length 256 near the left edge", 64, 1.0, false, 10}, // t 8..24 to the left, all 8 to the right
        {"length 0", 224, 0.0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_effectManager->layers[4].clear();
        g_items->clear();
        LaserArgs args = setArgs(c.x, 240, 0);
        args.scaleY = c.scaleY;
        SetLaser_Normal laser(args, {});
        laser.erase(c.drop);
        EXPECT_EQ(effectsIn<EF_bullet_delete>(4).size(), c.sparkles);
        EXPECT_EQ(g_items->size(), c.drop ? c.sparkles : 0u);
    }

    // A turned beam: at each step the forward sparkle, then the backward
    // one, exactly on the beam's line.
    g_effectManager->layers[4].clear();
    SetLaser_Normal turned(setArgs(224, 240, 30), {});
    turned.erase(false);
    const auto along = effectsIn<EF_bullet_delete>(4);
    ASSERT_EQ(along.size(), 16u);
    const double degree = 0.017453293;
    for (std::size_t i = 0; i < along.size(); ++i) {
        const double t = 8.0 + 16.0 * static_cast<double>(i / 2);
        const double way = (i % 2 == 0 ? 30.0 : 210.0) * degree;
        EXPECT_EQ(along[i]->x, 224.0 + t * std::cos(way)) << i;
        EXPECT_EQ(along[i]->y, 240.0 + t * std::sin(way)) << i;
    }

    // A shot laser still coming out leaves sparkles only where it is out.
    g_effectManager->layers[4].clear();
    ShootLaser_Normal coming({.x = 224, .y = 100, .speed = 4, .angle = 90, .kind = "SHOOT", .colour = "RED"});
    for (int i = 0; i < 10; ++i) {
        coming.update();
        coming.draw();
    }
    coming.erase(false);
    const auto sparkles = effectsIn<EF_bullet_delete>(4);
    // 40 out, between the origin (y 100) and the head (y 140).
    ASSERT_EQ(sparkles.size(), 2u);
    for (const auto* sparkle : sparkles) {
        EXPECT_GT(sparkle->y, 100.0);
        EXPECT_LT(sparkle->y, 140.0);
    }
}

TEST_F(LaserTest, AWallFollowsTheLaneLevelsOfItsPhase)
{
    struct Phase : stg_test::RecordingEnemy {
        using RecordingEnemy::RecordingEnemy;
        double laneLevels[5] = {0.75, 0.75, 0.5, 0.75, 0.75};
    };
    stg_test::Log log;
    auto phase = std::make_unique<Phase>(&log);
    SetLaser_Wall wall({.laneLevels = {phase.get(), phase->laneLevels}, .leftLane = 0, .rightLane = 1},
        {.x = 32 + 76.8, .angle = 90, .kind = "SET", .colour = "DBLUE", .hitWidth = 0.5, .grazeWidth = 4.0,
            .erasable = false});
    EXPECT_DOUBLE_EQ(wall.widthScale, 1.0);
    wall.update();
    EXPECT_NEAR(wall.scaleY * 256.0, static_cast<double>(0.0677f) * 256.0, 1e-9);
    EXPECT_DOUBLE_EQ(wall.y, 0.75 * 384 + 16);

    SetLaser_Wall step({.laneLevels = {phase.get(), phase->laneLevels}, .leftLane = 1, .rightLane = 2},
        {.x = 32 + 153.6, .angle = 90, .kind = "SET", .colour = "DBLUE", .hitWidth = 0.5, .grazeWidth = 4.0,
            .erasable = false});
    step.update();
    EXPECT_NEAR(step.y, 0.5 * 384 + 16 + 48, 1e-9);
    EXPECT_NEAR(step.scaleY * 256.0, 96 * 1.5 / 384 * 256 + 0.0677f * 256, 1e-4);

    // Once the phase is gone the wall keeps its last shape.
    phase.reset();
    step.update();
    EXPECT_NEAR(step.y, 0.5 * 384 + 16 + 48, 1e-9);
}

TEST_F(LaserTest, ASetLaserIsDrawnAsOneStretchedSprite)
{
    SetLaser_Normal laser(setArgs(224, 240, 90), {.waitFrames = 10});
    auto quads = quadsOf([&] { laser.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].vertexBuffer, "L_SET_VB_RED");
    EXPECT_EQ(quads[0].texture, "L_SET");
    EXPECT_EQ(quads[0].blend, blendState("ADD"));
    EXPECT_NEAR(quads[0].width, 2.6, 1e-3); // the warning line
    EXPECT_NEAR(quads[0].height, 256.0, 1e-3);
}

} // namespace
} // namespace bullet_test

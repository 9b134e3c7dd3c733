// Node lasers: the strip buffers by kind and colour, the per-node hit and
// graze, the cancel at every node, and the turning laser's sweeping window.
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/node_laser.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

class NodeLaserTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        if (HasFatalFailure())
            return;
        createNodeLaserVertexBuffer("SET", "WHITE");
        scene->difficulty = Difficulty::Hard;
    }

    // A flick laser pointing right from (100, 200), 100 nodes.
    static SetLaser_Node_flick flick(SetLaser_Node_flick::Params params)
    {
        return SetLaser_Node_flick({.x = 100, .y = 200, .angle = 0, .kind = "SET", .colour = "WHITE"}, params);
    }
};

// A laser whose nodes stay where a test puts them.
struct StillNodes : SetLaser_Node {
    explicit StillNodes(int count)
        : SetLaser_Node({.x = 0, .y = 0, .kind = "SET", .colour = "WHITE", .nodeCount = count})
    {
    }
    void update() override {}
    void layoutNodes() override {}
};

TEST_F(NodeLaserTest, StripBuffersAreMadeAndReleasedByKindAndColour)
{
    for (int n : {0, 37, 99})
        EXPECT_TRUE(g_graphics->vertexBuffers.contains("NODE_SET_VB_WHITE" + std::to_string(n))) << n;
    EXPECT_FALSE(g_graphics->vertexBuffers.contains("NODE_SET_VB_WHITE100"));

    // Strip 37 of the white column, read back from a draw.
    StillNodes laser(100);
    auto quads = quadsOf([&] { laser.draw(); });
    ASSERT_EQ(quads.size(), 100u);
    EXPECT_EQ(quads[37].vertexBuffer, "NODE_SET_VB_WHITE37");
    EXPECT_EQ(quads[37].texture, "L_SET");
    EXPECT_EQ(quads[37].pixelShader, "SIMPLE_COLOR_ALPHA");
    std::vector<const platform::DrawRecord*> records;
    platform::resetFrameLog();
    laser.draw();
    for (const auto& draw : platform::frameLog().draws())
        records.push_back(&draw);
    ASSERT_EQ(records.size(), 100u);
    const auto* vertices = records[37]->vertexBuffer(0);
    ASSERT_NE(vertices, nullptr);
    const auto first = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(0);
    const auto last = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(3 * sizeof(Kestrix::POSITION_TEXTURE_VERTEX));
    EXPECT_NEAR(first.texcoord.x, 0.9f, 1e-6);
    EXPECT_NEAR(first.texcoord.y, 0.37f, 1e-6);
    EXPECT_NEAR(last.texcoord.x, 1.0f, 1e-6);
    EXPECT_NEAR(last.texcoord.y, 0.38f, 1e-6);
    EXPECT_NEAR(last.position.x, 26.0f, 1e-6);
    EXPECT_NEAR(last.position.y, 2.56f, 1e-6);

    // A colour outside the ten takes the first column; a kind other than
    // "SET" is 16 wide.
    createNodeLaserVertexBuffer("SHOOT", "MAUVE");
    EXPECT_TRUE(g_graphics->vertexBuffers.contains("NODE_SHOOT_VB_MAUVE99"));

    deleteNodeLaserVertexBuffer("SET", "WHITE");
    for (int n : {0, 37, 99})
        EXPECT_FALSE(g_graphics->vertexBuffers.contains("NODE_SET_VB_WHITE" + std::to_string(n))) << n;
    EXPECT_TRUE(g_graphics->vertexBuffers.contains("NODE_SHOOT_VB_MAUVE0"));
    deleteNodeLaserVertexBuffer("SHOOT", "MAUVE");
}

// Nodes that share a shape, and nodes that do not, each get the world
// matrix their own width, length and turn make, to the bit: a node after
// a different one, and a laser whose nodes change between draws, are not
// drawn with a shape kept from before.
TEST_F(NodeLaserTest, EveryNodeIsPlacedWithItsOwnShape)
{
    struct Shape {
        double x, y, angle, widthScale, lengthScale;
    };
    const Shape first[] = {{10, 20, 0, 1, 3}, {30, 40, 0, 1, 3}, {50, 60, 30, 1, 3}, {70, 80, 0, 1, 3},
        {90, 100, 0, 0.5, 3}, {110, 120, 0, 0.5, -0.0}};
    const Shape second[] = {{10, 20, 0, 0.5, 3}, {30, 40, 0, 0.5, 3}, {50, 60, 45, 0.5, 3}, {70, 80, 45, 0.5, 3},
        {90, 100, 45, 0.5, 3}, {110, 120, 0, 0.0, 3}};
    StillNodes laser(6);
    for (const auto* shapes : {first, second}) {
        for (std::size_t i = 0; i < 6; ++i) {
            auto& node = *laser.nodes[i];
            node.x = shapes[i].x;
            node.y = shapes[i].y;
            node.angle = shapes[i].angle;
            node.widthScale = shapes[i].widthScale;
            node.lengthScale = shapes[i].lengthScale;
        }
        platform::resetFrameLog();
        laser.draw();
        const auto& draws = platform::frameLog().draws();
        ASSERT_EQ(draws.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const Shape& s = shapes[i];
            // "SET" is 26 x 256, parted among the six nodes.
            D3DXMATRIX expected;
            g_graphics->createWorldMatrix2D(
                &expected, s.x, s.y, 26.0, 256.0 / 6.0, s.widthScale, s.lengthScale, s.angle + 90.0);
            const platform::LoggedBuffer* world = draws[i].vs.constantBuffer(0);
            ASSERT_NE(world, nullptr);
            // Stored transposed: row r, column c at float c * 4 + r.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const float seen = world->as<float>(static_cast<std::size_t>(c * 4 + r) * sizeof(float));
                    const float* rows = expected;
                    EXPECT_EQ(std::memcmp(&seen, &rows[r * 4 + c], sizeof seen), 0) << r << " " << c;
                }
        }
    }
}

TEST_F(NodeLaserTest, OnlyHittingNodesCountAndAGrazeComesOncePerThreeFrames)
{
    // Three nodes across the player's column, one of which cannot hit.
    StillNodes laser(3);
    for (int i = 0; i < 3; ++i) {
        auto& node = *laser.nodes[static_cast<std::size_t>(i)];
        node.x = PLAYER_X;
        node.y = PLAYER_Y - 14.0 + i * 2.0; // 10 to 14 away: grazing, not hitting
        node.angle = 0.0;
        node.widthScale = 1.0;
        node.lengthScale = 10.0;
        node.canHit = i != 1;
    }
    laser.rebuildGeometry();
    for (int f = 0; f < 7; ++f) {
        laser.frame = f;
        laser.hitTest();
    }
    // Frames 0, 3, 6: one graze each however many nodes touch.
    EXPECT_EQ(player()->grazeCount, 3);
    EXPECT_EQ(player()->state, 0);

    // Move the player onto the nodes: a hit.
    player()->y = PLAYER_Y - 8.0;
    laser.frame = 1;
    laser.hitTest();
    EXPECT_EQ(player()->state, 1);
    EXPECT_EQ(voices("MISS"), 1u);

    // The node that cannot hit does not, alone.
    player()->state = 0;
    for (int i : {0, 2})
        laser.nodes[static_cast<std::size_t>(i)]->canHit = false;
    laser.hitTest();
    EXPECT_EQ(player()->state, 0);
}

TEST_F(NodeLaserTest, ABentLaserShapesEveryNodeByItsOwnTurn)
{
    // Runs of equal turns and single ones, -0 among them: each node's hit
    // and graze areas must be the ones it has in a laser that is straight
    // at its own turn.
    const double turns[] = {0.0, 30.0, 30.0, -0.0, 45.0, 45.0, 45.0, 0.0};
    constexpr int COUNT = static_cast<int>(std::size(turns));
    const auto lay = [](StillNodes& laser, int i, double turn) {
        auto& node = *laser.nodes[static_cast<std::size_t>(i)];
        node.x = 100.0 + 7.0 * i;
        node.y = 200.0 - 3.0 * i;
        node.angle = turn;
        node.widthScale = 0.5 + 0.25 * i;
        node.lengthScale = 2.0;
    };
    StillNodes bent(COUNT);
    for (int i = 0; i < COUNT; ++i)
        lay(bent, i, turns[i]);
    bent.rebuildGeometry();
    for (int i = 0; i < COUNT; ++i) {
        StillNodes straight(COUNT);
        for (int j = 0; j < COUNT; ++j)
            lay(straight, j, turns[i]);
        straight.rebuildGeometry();
        const auto& want = *straight.nodes[static_cast<std::size_t>(i)];
        const auto& got = *bent.nodes[static_cast<std::size_t>(i)];
        EXPECT_EQ(0, std::memcmp(got.hitQuad, want.hitQuad, sizeof want.hitQuad)) << i;
        EXPECT_EQ(0, std::memcmp(got.grazeQuad, want.grazeQuad, sizeof want.grazeQuad)) << i;
    }
    // The turns do tell: a node at 30 degrees does not lie flat.
    const auto& flat = bent.nodes[0]->hitQuad;
    const auto& turned = bent.nodes[1]->hitQuad;
    EXPECT_FLOAT_EQ(flat[0][1] - flat[2][1], 0.0f);
    EXPECT_GT(std::abs(turned[0][1] - turned[2][1]), 1.0f);
}

// Each node is drawn with its own colour and opacity, across runs of
// nodes that share them, changes of the colour alone or of the opacity
// alone, and from one laser's draw to the next one's.
TEST_F(NodeLaserTest, EveryNodeIsTintedWithItsOwnColourAndOpacity)
{
    struct Tint {
        D3DXVECTOR4 colour;
        double alpha;
    };
    const D3DXVECTOR4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const D3DXVECTOR4 blue(0.0f, 0.0f, 1.0f, 0.5f);
    const Tint tints[] = {{red, 0.25}, {red, 0.25}, {red, 1.0}, {red, 1.0}, {blue, 1.0}, {blue, 1.0}, {red, 1.0},
        {red, 0.25}, {blue, 0.0}, {blue, -0.0}};
    constexpr std::size_t COUNT = std::size(tints);
    StillNodes laser(static_cast<int>(COUNT));
    for (std::size_t i = 0; i < COUNT; ++i) {
        laser.nodes[i]->colour = tints[i].colour;
        laser.nodes[i]->alpha = tints[i].alpha;
    }
    // Another laser, all of it in one tint that its first node has not.
    StillNodes other(3);
    for (const auto& node : other.nodes) {
        node->colour = blue;
        node->alpha = 0.25;
    }
    platform::resetFrameLog();
    laser.draw();
    other.draw();
    laser.draw();
    const auto& draws = platform::frameLog().draws();
    ASSERT_EQ(draws.size(), 2 * COUNT + 3);
    for (std::size_t d = 0; d < draws.size(); ++d) {
        SCOPED_TRACE(d);
        const bool ours = d < COUNT || d >= COUNT + 3;
        const Tint want = ours ? tints[d < COUNT ? d : d - COUNT - 3] : Tint{blue, 0.25};
        const platform::LoggedBuffer* tint = draws[d].ps.constantBuffer(0);
        ASSERT_NE(tint, nullptr);
        const float seen[5] = {tint->as<float>(0), tint->as<float>(4), tint->as<float>(8), tint->as<float>(12),
            tint->as<float>(16)};
        const float wanted[5] = {want.colour.x, want.colour.y, want.colour.z, want.colour.w,
            static_cast<float>(want.alpha)};
        EXPECT_EQ(std::memcmp(seen, wanted, sizeof seen), 0);
    }
}

TEST_F(NodeLaserTest, ACancelLeavesASparkleAtEveryNodeEvenOutsideTheField)
{
    auto laser = flick({.waitFrames = 10, .growFrames = 10, .holdFrames = 10});
    // 768 long from x 100: most nodes lie beyond the right edge.
    EXPECT_GT(laser.nodes.back()->x, 416.0);
    laser.erase(true);
    EXPECT_EQ(effectsIn<EF_bullet_delete>(4).size(), 100u);
    EXPECT_EQ(g_items->size(), 100u);
}

TEST_F(NodeLaserTest, TheFlickLaserTurnsDriftsAndSweepsItsWindow)
{
    auto laser = flick({.waitFrames = 60, .growFrames = 40, .holdFrames = 100});
    EXPECT_EQ(laser.shrinkFrames, 40);
    EXPECT_NEAR(laser.nodes[1]->x - laser.nodes[0]->x, 7.68, 1e-5);
    for (int f = 0; f <= 60; ++f) {
        laser.update();
        for (const auto& node : laser.nodes) {
            ASSERT_FALSE(node->canHit) << f;
            ASSERT_DOUBLE_EQ(node->alpha, 1.0) << f;
        }
    }
    EXPECT_EQ(voices("SET_LASER"), 1u);
    EXPECT_NEAR(laser.angle, 61 * 0.5, 1e-4);
    EXPECT_NEAR(laser.y, 200 + 61 * 0.5, 1e-9);

    while (laser.frame < 130)
        laser.update();
    laser.update(); // frame 130: the window holds k 6..29, indices 5..28
    for (std::size_t i = 0; i < laser.nodes.size(); ++i) {
        const bool inWindow = i >= 5 && i <= 28;
        EXPECT_EQ(laser.nodes[i]->canHit, inWindow) << i;
        EXPECT_DOUBLE_EQ(laser.nodes[i]->alpha, inWindow ? 1.0 : 0.25) << i;
    }

    // Closing: no node hits from three quarters of the closing on, then the end.
    while (laser.frame <= 200 + 30)
        laser.update();
    for (const auto& node : laser.nodes)
        EXPECT_FALSE(node->canHit);
    int updates = 0;
    while (!laser.dead && updates < 100) {
        laser.update();
        ++updates;
    }
    EXPECT_EQ(laser.frame, 240);
}

// A turning laser makes the areas of its hitting nodes alone; those are
// the areas every node would have, as the window sweeps, turns and grows
// and nodes that could not hit come into it.
TEST_F(NodeLaserTest, TheSweepingWindowHitsWithTheAreasOfItsNodesNow)
{
    auto laser = flick({.waitFrames = 10, .growFrames = 20, .holdFrames = 300});
    while (laser.frame < 20)
        laser.update();
    int hitting = 0;
    for (int f = 20; f < 200; ++f) {
        laser.update();
        if (f % 7 != 0)
            continue;
        SCOPED_TRACE(f);
        std::vector<Laser_Node::Node> now;
        for (const auto& node : laser.nodes)
            now.push_back(*node);
        laser.rebuildGeometry();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!now[i].canHit)
                continue;
            ++hitting;
            const auto& all = *laser.nodes[i];
            EXPECT_EQ(0, std::memcmp(now[i].hitQuad, all.hitQuad, sizeof all.hitQuad)) << i;
            EXPECT_EQ(0, std::memcmp(now[i].grazeQuad, all.grazeQuad, sizeof all.grazeQuad)) << i;
        }
    }
    EXPECT_GT(hitting, 24 * 10);
}

TEST_F(NodeLaserTest, TheTurnRateFollowsTheDifficultyAndItsSense)
{
    struct Case {
        const char* difficulty;
        bool back;
        double turn;
    };
    for (const Case& c : {Case{"EASY", false, 0.3}, Case{"NORMAL", true, -0.4}, Case{"LUNATIC", false, 0.6},
             Case{"", false, 0.6}}) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        auto laser = flick({.turnBack = c.back, .waitFrames = 10, .growFrames = 10, .holdFrames = 10});
        laser.update();
        EXPECT_NEAR(laser.angle, c.turn, 1e-6);
        EXPECT_NEAR(laser.nodes[3]->angle, c.turn, 1e-6);
    }
}

} // namespace
} // namespace bullet_test

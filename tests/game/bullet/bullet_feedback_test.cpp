// The cancel sparkle keeps what its draws found between frames; what it
// draws must still follow where it is and the screen's scale. The feedback
// made in numbers shares recycled storage without one object spoiling
// another.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/bullet/bullet_feedback.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

using FeedbackTest = BulletTest;

// Sparkles of one turn share the matrix of their shape; each must still
// draw the very floats its own place and turn make.
TEST_F(FeedbackTest, SparklesOfOneTurnDrawTheirOwnMatrixToTheBit)
{
    const auto worldOf = [](const std::function<void()>& draw) {
        platform::resetFrameLog();
        draw();
        const platform::DrawRecord* last = platform::frameLog().lastDraw();
        const platform::LoggedBuffer* buffer = last ? last->vs.constantBuffer(0) : nullptr;
        return buffer ? buffer->bytes : std::vector<std::uint8_t>{};
    };
    for (const double turn : {0.0, 1.0, 90.0, 359.0, 360.0, 12.5, -30.0}) {
        for (const double x : {123.25, -7.0}) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << " at " << x);
            EF_bullet_delete sparkle(x, 77.5, "WHITE");
            sparkle.rotation = turn;
            const auto drawn = worldOf([&] { sparkle.draw(); });
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn, worldOf([&] {
                placeSprite2D(x, 77.5, 32.0, 32.0, 1.0, 1.0, turn);
                g_graphics->draw(4);
            }));
        }
    }
}

TEST_F(FeedbackTest, SparkleDrawnAgainFollowsItsPlaceCellAndTheScreenScale)
{
    EF_bullet_delete sparkle(50.0, 60.0, "WHITE");
    // What a sparkle drawn for the first time shows in the same state.
    auto fresh = [&] {
        EF_bullet_delete first(sparkle.x, sparkle.y, "WHITE");
        first.rotation = sparkle.rotation;
        first.cell = sparkle.cell;
        auto quads = quadsOf([&] { first.draw(); });
        EXPECT_EQ(quads.size(), 1u);
        return quads.empty() ? SeenQuad{} : quads[0];
    };
    auto expectSameAsFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto quads = quadsOf([&] { sparkle.draw(); });
        ASSERT_EQ(quads.size(), 1u);
        const SeenQuad expected = fresh();
        EXPECT_EQ(quads[0].vertexBuffer, expected.vertexBuffer);
        EXPECT_NEAR(quads[0].x, expected.x, 1e-4);
        EXPECT_NEAR(quads[0].y, expected.y, 1e-4);
        EXPECT_NEAR(quads[0].width, expected.width, 1e-4);
        EXPECT_NEAR(quads[0].height, expected.height, 1e-4);
    };

    expectSameAsFresh("first draw");
    const double firstX = quadsOf([&] { sparkle.draw(); })[0].x;
    for (int i = 0; i < 4; ++i)
        sparkle.update();
    expectSameAsFresh("next cell");
    sparkle.x = 150.0;
    sparkle.y = 200.0;
    expectSameAsFresh("moved");
    EXPECT_GT(quadsOf([&] { sparkle.draw(); })[0].x, firstX);
    sparkle.rotation += 90.0;
    expectSameAsFresh("turned");
    const double scaleX = g_graphics->screenScaleX;
    const double scaleY = g_graphics->screenScaleY;
    g_graphics->screenScaleX = scaleX * 2.0;
    g_graphics->screenScaleY = scaleY * 2.0;
    expectSameAsFresh("screen scaled");
    g_graphics->screenScaleX = scaleX;
    g_graphics->screenScaleY = scaleY;
    expectSameAsFresh("scale restored");
}

// A cancel of a mixed field makes its sparkles in runs of one colour broken
// by others, and the sparks of a graze come likewise: each draws its own
// colour's cells, whichever colour was made before it.
TEST_F(FeedbackTest, MixedColoursMadeInOneFrameKeepTheirOwnColours)
{
    // LBLUE, DBLUE, GREEN and WHITE share their length; BLUE and PINK too.
    const std::vector<std::string> colours = {"RED", "RED", "WHITE", "YELLOW", "YELLOW", "RED", "WHITE", "WHITE",
        "RED", "YELLOW", "RED", "LBLUE", "DBLUE", "LBLUE", "GREEN", "DBLUE", "BLUE", "PINK", "BLUE"};
    for (const char* colour : {"LBLUE", "DBLUE", "GREEN", "BLUE", "PINK"}) {
        for (int cell = 0; cell < 4; ++cell)
            addSquare("GRAZE_FIRE_VB_" + std::string(colour) + std::to_string(cell), 16.0f, 16.0f);
        addSquare("BULLET_DELETE_VB_" + std::string(colour) + "0", 32.0f, 32.0f);
    }
    std::vector<std::shared_ptr<EF_bullet_delete>> sparkles;
    std::vector<std::shared_ptr<EF_graze_fire>> sparks;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        sparkles.push_back(makeBulletDelete(10.0 * static_cast<double>(i), 50.0, colours[i]));
        sparks.push_back(makeGrazeFire(10.0 * static_cast<double>(i), 90.0, colours[i]));
    }
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < colours.size(); ++i)
        expected.push_back("BULLET_DELETE_VB_" + colours[i] + "0");
    for (std::size_t i = 0; i < colours.size(); ++i)
        expected.push_back("GRAZE_FIRE_VB_" + colours[i] + std::to_string(sparks[i]->cell));

    const auto quads = quadsOf([&] {
        for (const auto& sparkle : sparkles)
            sparkle->draw();
        for (const auto& spark : sparks)
            spark->draw();
    });
    std::vector<std::string> drawn;
    for (const SeenQuad& quad : quads)
        drawn.push_back(quad.vertexBuffer);
    EXPECT_EQ(drawn, expected);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(sparkles[i]->colour, colours[i]);
        EXPECT_EQ(sparks[i]->colour, colours[i]);
    }
}

// A sparkle names its colour after the string it was made from has changed
// or is gone, however many colours are found after it, short names and
// long ones alike.
TEST_F(FeedbackTest, SparkleKeepsItsColourAfterTheStringItWasMadeFromChanges)
{
    std::string colour = "RED";
    const auto first = makeBulletDelete(1.0, 2.0, colour);
    CancelFeedback feedback(colour, 4);
    colour = "YELLOW";
    feedback.leave(3.0, 4.0, false);
    std::vector<std::string> names;
    std::vector<std::shared_ptr<EF_bullet_delete>> more;
    for (int i = 0; i < 40; ++i) {
        names.push_back((i % 2 ? "A_COLOUR_LONGER_THAN_A_SHORT_STRING_" : "C") + std::to_string(i));
        more.push_back(makeBulletDelete(0.0, 0.0, std::string(names.back())));
    }
    colour.clear();
    EXPECT_EQ(first->colour, "RED");
    const auto left = effectsIn<EF_bullet_delete>(4);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->colour, "RED");
    for (std::size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(more[i]->colour, names[i]);
}

// A laser's cancel leaves its sparkles and items through CancelFeedback;
// each must be what the sparkle and item made one by one would be: the same
// turn drawn from the engine, colour, cell strip, layer and item, in the
// same order. Feedback of different colours is interleaved so that a strip
// found earlier is still the right one later.
TEST_F(FeedbackTest, CancelFeedbackLeavesWhatTheSparkleAndItemMadeOneByOneWould)
{
    struct Leave {
        int feedback;
        double x;
        double y;
        bool dropItem;
    };
    struct Kind {
        std::string colour;
        int layer;
    };
    const std::vector<Kind> kinds = {{"RED", 4}, {"WHITE", 2}, {"YELLOW", 4}};
    const std::vector<Leave> leaves = {{0, 10.0, 20.0, true}, {0, 11.5, 21.0, true}, {1, -3.0, 400.0, false},
        {2, 200.0, 0.0, true}, {0, 12.0, 22.0, false}, {1, 5.0, 6.0, true}, {2, 201.0, 1.0, false}};

    struct Seen {
        std::vector<std::vector<std::string>> layers; // layers 2 and 4: colour, turn and place, in order
        std::vector<std::pair<double, double>> items;
        std::vector<std::string> drawn;
    };
    const auto seen = [&] {
        Seen s;
        for (const int layer : {2, 4}) {
            std::vector<std::string> entries;
            for (auto* sparkle : effectsIn<EF_bullet_delete>(layer))
                entries.push_back(sparkle->colour + " " + std::to_string(sparkle->rotation) + " "
                    + std::to_string(sparkle->x) + " " + std::to_string(sparkle->y));
            s.layers.push_back(entries);
        }
        for (const auto& item : *g_items) {
            auto* cancelItem = dynamic_cast<ItemTamakeshi*>(item.get());
            EXPECT_NE(cancelItem, nullptr);
            if (cancelItem) {
                EXPECT_EQ(cancelItem->state, 2);
                s.items.emplace_back(cancelItem->x, cancelItem->y);
            }
        }
        const auto quads = quadsOf([&] {
            for (const int layer : {2, 4})
                for (auto* sparkle : effectsIn<EF_bullet_delete>(layer))
                    sparkle->draw();
        });
        for (const SeenQuad& quad : quads)
            s.drawn.push_back(quad.vertexBuffer);
        return s;
    };
    const auto reset = [] {
        g_effectManager->clear();
        g_items->clear();
        g_random.seed(4321);
    };

    reset();
    for (const Leave& leave : leaves) {
        const Kind& kind = kinds[static_cast<std::size_t>(leave.feedback)];
        g_effectManager->add(makeBulletDelete(leave.x, leave.y, kind.colour), kind.layer);
        if (leave.dropItem)
            g_items->push_back(makeItemTamakeshi(leave.x, leave.y));
    }
    const Seen oneByOne = seen();
    const auto drawAfter = g_random();

    reset();
    std::vector<CancelFeedback> feedback;
    for (const Kind& kind : kinds)
        feedback.emplace_back(kind.colour, kind.layer);
    for (const Leave& leave : leaves)
        feedback[static_cast<std::size_t>(leave.feedback)].leave(leave.x, leave.y, leave.dropItem);
    const Seen together = seen();

    EXPECT_EQ(g_random(), drawAfter);
    EXPECT_EQ(together.layers, oneByOne.layers);
    EXPECT_EQ(together.items, oneByOne.items);
    EXPECT_EQ(together.drawn, oneByOne.drawn);
    EXPECT_EQ(oneByOne.items.size(), 4u);
    ASSERT_EQ(oneByOne.layers.size(), 2u);
    EXPECT_EQ(oneByOne.layers[0].size(), 2u);
    EXPECT_EQ(oneByOne.layers[1].size(), 5u);
}

// Waves of sparkles, sparks and cancel items made and released out of
// order, as bulk cancels do: every survivor keeps what it was made with.
TEST(FeedbackStorage, ObjectsMadeInWavesKeepTheirOwnState)
{
    struct Made {
        std::shared_ptr<EF_bullet_delete> sparkle;
        std::shared_ptr<EF_graze_fire> spark;
        std::shared_ptr<ItemTamakeshi> item;
        double x;
    };
    std::vector<Made> live;
    int serial = 0;
    auto makeWave = [&](int count) {
        for (int i = 0; i < count; ++i, ++serial) {
            const double x = serial;
            live.push_back({makeBulletDelete(x, -x, "RED"), makeGrazeFire(x, x, "BLUE"), makeItemTamakeshi(x, 2 * x),
                x});
        }
    };
    auto releaseEvery = [&](std::size_t step) {
        std::vector<Made> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % step != 0)
                kept.push_back(std::move(live[i]));
        }
        live.swap(kept);
    };
    makeWave(700);
    releaseEvery(2);
    makeWave(500);
    releaseEvery(3);
    makeWave(300);
    ASSERT_EQ(live.size(), 866u);
    for (const Made& m : live) {
        EXPECT_EQ(m.sparkle->x, m.x);
        EXPECT_EQ(m.sparkle->y, -m.x);
        EXPECT_EQ(m.sparkle->colour, "RED");
        EXPECT_EQ(m.sparkle->frame, 0);
        EXPECT_EQ(m.spark->x, m.x);
        EXPECT_EQ(m.spark->colour, "BLUE");
        EXPECT_EQ(m.item->x, m.x);
        EXPECT_EQ(m.item->y, 2 * m.x);
        EXPECT_FALSE(m.item->dead);
        if (HasFailure())
            break;
    }
}

// The shooting scene, made when the game starts, makes room for the
// largest bulk cancel: its sparkles and items then take no fresh memory.
TEST(FeedbackStorage, TheLargestBulkCancelFindsItsRoomMadeAtStart)
{
    {
        const STGScene scene(nullptr);
        g_items.reset();
        g_playerShots.reset();
        g_bulletManager.reset();
        g_enemyList.reset();
    }
    const std::size_t chunks = pooledChunksMade();
    std::vector<std::shared_ptr<EF_bullet_delete>> sparkles;
    std::vector<std::shared_ptr<ItemTamakeshi>> items;
    for (std::size_t i = 0; i < LARGEST_BULK_CANCEL; ++i) {
        const double x = static_cast<double>(i % 400);
        sparkles.push_back(makeBulletDelete(x, 10.0, "GREEN"));
        items.push_back(makeItemTamakeshi(x, 20.0));
    }
    EXPECT_EQ(pooledChunksMade(), chunks);
    EXPECT_EQ(sparkles.back()->x, static_cast<double>((LARGEST_BULK_CANCEL - 1) % 400));
    EXPECT_EQ(items.back()->y, 20.0);
    EXPECT_EQ(items.back()->state, 2);
    const EffectManager manager;
    EXPECT_EQ(manager.layers[2].capacity(), EffectManager::LAYER_RESERVE);
}

} // namespace
} // namespace bullet_test

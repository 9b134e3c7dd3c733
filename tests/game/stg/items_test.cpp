// Item flight (rise, fall, homing, giving up), the item-collection line,
// pick-up and bounds, what each kind pays, and item versus marker drawing.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "game/stg/items.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"

namespace stg_test {
namespace {

// Checks how items fly, get called in, are picked up, pay and are drawn, against a running scene
// and its player. SetUp parks the player at (400, 430), and tests build items directly and drive
// them with update(), or with attract() and move() to see one stage alone. State 1 is free flight,
// 2 is homing, and 0 is where a homing item lands when the player is missed. Pay is read from the
// shared scene, so cases that pay need a restart or a difference.
class ItemTest : public StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        startGameQuietly();
        // Far from every item, below the line, not focused.
        player()->x = 400.0;
        player()->y = 430.0;
    }

    // An item that stays where it is put unless it homes.
    template <class T>
    std::shared_ptr<T> still(double x, double y)
    {
        auto item = std::make_shared<T>(x, y);
        // A new item would shift by 2.95 pixels in its first update; without speed and
        // acceleration the distances and limits under test hold exactly.
        item->speed = 0.0;
        item->accel = 0.0;
        return item;
    }
};

TEST_F(ItemTest, RisesForSixtyFramesThenFallsAtTwoPixels)
{
    ItemScore item(100.0, 300.0);
    // The speed starts at -3 and gains 0.05 before each step, so step n moves the item by -3 +
    // 0.05n. Over 60 steps that sums to -180 + 91.5 = -88.5.
    for (int i = 0; i < 60; ++i)
        item.update();
    EXPECT_NEAR(item.y, 300.0 - 88.5, 1e-5);
    EXPECT_GE(item.speed, 0.0);
    // After 99 updates the speed is about 1.95. As 0.05f is slightly more than 0.05, the hundredth
    // sum lands just over 2, and only holding it at the limit gives exactly 2.0.
    for (int i = 60; i < 99; ++i)
        item.update();
    EXPECT_LT(item.speed, 2.0);
    item.update();
    EXPECT_DOUBLE_EQ(item.speed, 2.0);
    EXPECT_DOUBLE_EQ(item.x, 100.0);
    EXPECT_EQ(item.state, 1);
    EXPECT_DOUBLE_EQ(item.accel, static_cast<double>(0.05f));
}

TEST_F(ItemTest, PickUpNeedsTheCentresCloserThanFifteen)
{
    // The reach is the item's pickRadius plus 5, compared strictly: 14.99 is picked up, exactly
    // 15.0 is not.
    auto near = still<ItemBomb>(400.0 + 14.99, 430.0);
    near->update();
    EXPECT_TRUE(near->dead);
    EXPECT_EQ(scene->bombs, 4);

    auto edge = still<ItemBomb>(400.0 + 15.0, 430.0);
    edge->update();
    EXPECT_FALSE(edge->dead);
    EXPECT_EQ(scene->bombs, 4);

    // Also while still rising.
    ItemBomb rising(400.0, 440.0);
    // The first step lifts it from 440 to 437.05, which is 7.05 from the player, with the speed
    // still negative.
    rising.update();
    EXPECT_TRUE(rising.dead);
    EXPECT_EQ(scene->bombs, 5);
}

TEST_F(ItemTest, LeavesTheFieldOnlySidewaysOrBelow)
{
    struct Case {
        double x, y;
        bool dead;
    };
    // The limits are 24 and 496 across and 544 below, and an item exactly on one stays. There is
    // no upper limit, so an item that rises past the top can fall back.
    for (const Case& c : {Case{23.9, 200.0, true}, Case{24.0, 200.0, false}, Case{496.0, 200.0, false},
             Case{496.1, 200.0, true}, Case{200.0, 544.0, false}, Case{200.0, 544.1, true},
             Case{200.0, -5000.0, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        auto item = still<ItemScore>(c.x, c.y);
        item->update();
        EXPECT_EQ(item->dead, c.dead);
        EXPECT_EQ(scene->score, 0u);
    }
}

TEST_F(ItemTest, ThePlayerAboveTheLineCallsInEveryItemThatIsNotHoming)
{
    struct Case {
        const char* player;
        double playerY;
        bool calledIn;
    };
    // The player's height decides, not the item's, which is 400 throughout. The line lies at 120
    // for FERRIN and POMELIN and at 150 for HALDE, and standing exactly on it is enough.
    for (const Case& c : {Case{"FERRIN", 120.0, true}, Case{"FERRIN", 120.5, false}, Case{"POMELIN", 120.0, true},
             Case{"HALDE", 150.0, true}, Case{"HALDE", 150.5, false}}) {
        SCOPED_TRACE(std::string(c.player) + " at " + std::to_string(c.playerY));
        setPlaySettings(c.player, "NORMAL");
        startGameQuietly();
        player()->x = 300.0;
        player()->y = c.playerY;
        auto item = still<ItemScore>(100.0, 400.0);
        item->update();
        EXPECT_EQ(item->state, c.calledIn ? 2 : 1);
        EXPECT_EQ(item->autoCollected, c.calledIn);
    }

    // An item already homing keeps its mark as it was.
    player()->y = 100.0;
    auto homing = still<ItemScore>(100.0, 400.0);
    // HALDE at y 100 would call in and mark a free item here. One that already homes, for instance
    // through focus, must not gain the full value because the player crosses the line later.
    homing->state = 2;
    homing->attract();
    EXPECT_FALSE(homing->autoCollected);
}

TEST_F(ItemTest, AFocusedPlayerCallsInNearItemsWithoutTheFullValueMark)
{
    player()->focused = true;
    player()->collectRadius = 80.0;
    // The radius is strict too: 79 away is called in, 80 is not. Without the mark, a score item
    // gathered by focus still pays by its height.
    auto inside = still<ItemScore>(400.0 - 79.0, 430.0);
    inside->attract();
    EXPECT_EQ(inside->state, 2);
    EXPECT_FALSE(inside->autoCollected);

    auto outside = still<ItemScore>(400.0 - 80.0, 430.0);
    outside->attract();
    EXPECT_EQ(outside->state, 1);

    player()->focused = false;
    auto unfocused = still<ItemScore>(400.0 - 10.0 - 30.0, 430.0);
    unfocused->attract();
    EXPECT_EQ(unfocused->state, 1);
}

TEST_F(ItemTest, AMissedPlayerLosesEveryHomingItem)
{
    auto item = still<ItemScore>(100.0, 100.0);
    item->state = 2;
    item->autoCollected = true;
    item->speed = 9.0;
    player()->state = 2;
    player()->y = 100.0; // above the line: still no new call-in this update
    // The missed player takes precedence over the line: homing ends, the speed falls from 9 to 2
    // and the mark is cleared. If the line were also tested in this call, the player at y 100
    // would pull the item straight back.
    item->attract();
    EXPECT_EQ(item->state, 0);
    EXPECT_DOUBLE_EQ(item->speed, 2.0);
    EXPECT_FALSE(item->autoCollected);
    // From state 0 it can be called in again.
    item->attract();
    // The player's state is still 2 here, so a miss ends homing but does not block the next
    // call-in.
    EXPECT_EQ(item->state, 2);
    EXPECT_TRUE(item->autoCollected);
}

TEST_F(ItemTest, HomingStepsXWithTheOldAngleAndYWithTheNewOne)
{
    auto item = std::make_shared<ItemScore>(100.0, 100.0);
    item->state = 2;
    // The limit of 10 is tested before adding, not applied to the result: 9.9 still gains 0.05 * 8
    // = 0.4 and ends near 10.3.
    item->speed = 9.9;
    player()->x = 200.0;
    player()->y = 300.0;
    item->move();
    const double speed = 9.9 + static_cast<double>(0.05f) * 8.0;
    EXPECT_DOUBLE_EQ(item->speed, speed);
    // x moves first, with the angle from the old position; y then takes a new angle from the new x
    // and the old y. Sharing one angle or swapping the two steps changes the path.
    const double x = 100.0 + std::cos(std::atan2(200.0, 100.0)) * speed;
    const double y = 100.0 + std::sin(std::atan2(200.0, 200.0 - x)) * speed;
    EXPECT_DOUBLE_EQ(item->x, x);
    EXPECT_DOUBLE_EQ(item->y, y);

    // Past 10 the speed stops growing.
    item->move();
    EXPECT_DOUBLE_EQ(item->speed, speed);

    // Straight above, beside and below the player, to the bit.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    // Bit patterns are compared because EXPECT_DOUBLE_EQ accepts a few units in the last place and
    // treats 0.0 and -0.0 as equal. The starts include a negative zero and a point a hair off the
    // vertical, where a shortcut around the trigonometry could differ.
    for (const auto& [startX, startY] : {std::pair{200.0, 100.0}, std::pair{200.0, 420.0}, std::pair{50.0, 300.0},
             std::pair{-0.0, 0.0}, std::pair{200.0 + 1e-13, 60.0}}) {
        SCOPED_TRACE(std::to_string(startX) + ", " + std::to_string(startY));
        auto straight = std::make_shared<ItemScore>(startX, startY);
        straight->state = 2;
        straight->speed = 4.0;
        double ex = startX;
        double ey = startY;
        double es = 4.0;
        for (int i = 0; i < 5; ++i) {
            straight->move();
            es += static_cast<double>(0.05f) * 8.0;
            ex += std::cos(std::atan2(300.0 - ey, 200.0 - ex)) * es;
            ey += std::sin(std::atan2(300.0 - ey, 200.0 - ex)) * es;
            EXPECT_EQ(bits(straight->x), bits(ex));
            EXPECT_EQ(bits(straight->y), bits(ey));
        }
    }
}

// One update is the call-in, the step and the pick-up test, each with the
// player as it stands: the same to the bit as the steps taken one by one,
// for homing, falling and rising items, with the player above the line,
// focused, missed, or not there at all.
TEST_F(ItemTest, AnUpdateIsTheCallInTheStepAndThePickUpToTheBit)
{
    struct Case {
        const char* name;
        int itemState;
        double x, y, speed;
        int playerState;
        double playerY;
        bool focused;
        bool noPlayer;
    };
    // At 9.99 the speed grows once more, to 10.39. The item near the focused player is about 22.4
    // away, inside the radius of 50, so it is called in and takes its first homing step in the
    // same update.
    const Case cases[] = {
        {"homing from afar", 2, 100.0, 100.0, -3.0, 0, 430.0, false, false},
        {"homing at full speed", 2, 321.5, 17.25, 9.99, 0, 430.0, false, false},
        {"homing into the pick-up", 2, 405.0, 440.0, 5.0, 0, 430.0, false, false},
        {"homing on a missed player", 2, 100.0, 100.0, 9.0, 2, 430.0, false, false},
        {"falling, called in above the line", 1, 100.0, 300.0, 1.5, 0, 100.0, false, false},
        {"falling near a focused player", 1, 380.0, 420.0, 0.5, 0, 430.0, true, false},
        {"rising far away", 1, 60.0, 200.0, -2.0, 0, 430.0, false, false},
        {"homing with no player", 2, 100.0, 100.0, 4.0, 0, 430.0, false, true},
        {"homing straight down", 2, 400.0, 100.0, 4.0, 0, 430.0, false, false},
    };
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player()->state = c.playerState;
        player()->y = c.playerY;
        player()->focused = c.focused;
        player()->collectRadius = 50.0;
        // Keeps the player alive while g_player is empty; it must go back before the next case
        // sets its fields through player().
        std::unique_ptr<Player> away;
        if (c.noPlayer)
            away = std::move(g_player);
        ItemTamakeshi updated(c.x, c.y);
        ItemTamakeshi stepped(c.x, c.y);
        for (ItemTamakeshi* item : {&updated, &stepped}) {
            item->state = c.itemState;
            item->speed = c.speed;
        }
        updated.update();
        stepped.attract();
        stepped.move();
        // The pick-up is judged from the position after the step. Without a player it stays false,
        // and the item must live on.
        bool picked = false;
        if (const Player* p = g_player.get()) {
            const double dx = stepped.x - p->x;
            const double dy = stepped.y - p->y;
            const double reach = stepped.pickRadius + 5.0;
            picked = dx * dx + dy * dy < reach * reach;
        }
        if (away)
            g_player = std::move(away);
        EXPECT_EQ(bits(updated.x), bits(stepped.x));
        EXPECT_EQ(bits(updated.y), bits(stepped.y));
        EXPECT_EQ(bits(updated.speed), bits(stepped.speed));
        EXPECT_EQ(updated.state, stepped.state);
        EXPECT_EQ(updated.autoCollected, stepped.autoCollected);
        EXPECT_EQ(updated.dead, picked);
    }
}

// A homing item far off the field's sides or bottom is let go without its
// step; whether it dies, and whether it is picked up, must be what the full
// step would give, on both sides of the margin and with the player off the
// field beside it.
TEST_F(ItemTest, AHomingItemOffTheFieldDiesExactlyWhenTheFullStepWouldLeaveIt)
{
    struct Case {
        const char* name;
        double x, y, speed;
        double playerX, playerY;
    };
    // Cancel items home from the start and gain 0.4 before stepping. From x 499 at speed 9 the
    // item lands on 489.6, inside 496, and from y 550 on 540.6, inside 544, so neither may be let
    // go early. A speed of -3 becomes -2.6, which leads away from the player. The last two end 5.6
    // and 25.6 from a player who is off the field too.
    const Case cases[] = {
        {"far right", 900.0, 200.0, -3.0, 224.0, 400.0},
        {"far left", -300.0, 50.0, 9.5, 224.0, 400.0},
        {"far below", 200.0, 1000.0, 4.0, 224.0, 400.0},
        {"right, just past the margin", 500.5, 200.0, -3.0, 224.0, 400.0},
        {"right, just inside the margin", 500.3, 200.0, -3.0, 224.0, 400.0},
        {"right, stepping back into the field", 499.0, 200.0, 9.0, 224.0, 200.0},
        {"below, stepping back into the field", 200.0, 550.0, 9.0, 200.0, 400.0},
        {"beside a player off the field", 620.0, 200.0, 4.0, 610.0, 200.0},
        {"near a player off the field", 640.0, 200.0, 4.0, 610.0, 200.0},
    };
    // A cancel item pays a hundredth of the pool, 100 here, so a pick-up shows as a payment and a
    // loss as none.
    scene->pointPool = 10000;
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player()->x = c.playerX;
        player()->y = c.playerY;
        ItemTamakeshi updated(c.x, c.y);
        ItemTamakeshi stepped(c.x, c.y);
        updated.speed = c.speed;
        stepped.speed = c.speed;
        const std::uint64_t before = scene->score;
        updated.update();
        const std::uint64_t paid = scene->score - before;

        stepped.attract();
        stepped.move();
        const double dx = stepped.x - c.playerX;
        const double dy = stepped.y - c.playerY;
        const bool picked = dx * dx + dy * dy < (stepped.pickRadius + 5.0) * (stepped.pickRadius + 5.0);
        const bool gone = stepped.x < STG_LEFT - 8.0 || stepped.x > STG_RIGHT + 80.0 || stepped.y > 544.0;
        EXPECT_EQ(updated.dead, picked || gone);
        EXPECT_EQ(paid > 0, picked);
        // An item let go early has not made its step, so its position may differ; one that
        // survives or is collected must match bit for bit.
        if (!updated.dead || picked) {
            EXPECT_EQ(bits(updated.x), bits(stepped.x));
            EXPECT_EQ(bits(updated.y), bits(stepped.y));
        }
    }
}

TEST_F(ItemTest, EachKindPaysOnCollection)
{
    struct Case {
        const char* name;
        // The item is made only after the restart, because it has to sit on the player's position
        // in the new game.
        std::function<std::shared_ptr<ItemBase>(double, double)> make;
        int lifePieces, bombPieces;
        int lives, bombs, lifePiecesAfter, bombPiecesAfter;
        std::uint64_t score;
    };
    // The numbers are life and bomb pieces before, then lives, bombs, life pieces, bomb pieces and
    // score after. A new game has 2 lives and 3 bombs. The twentieth piece becomes a whole one and
    // empties its counter, so 19 bomb pieces lead to 4 bombs and 0 pieces. The cancel item pays
    // 12345 / 100, cut down to 123.
    const Case cases[] = {
        {"bomb", [](double x, double y) { return std::make_shared<ItemBomb>(x, y); }, 0, 0, 2, 4, 0, 0, 0},
        {"life", [](double x, double y) { return std::make_shared<ItemLife>(x, y); }, 0, 0, 3, 3, 0, 0, 0},
        {"bomb piece", [](double x, double y) { return std::make_shared<ItemBombPiece>(x, y); }, 0, 5, 2, 3, 0, 6,
            0},
        {"20th bomb piece", [](double x, double y) { return std::make_shared<ItemBombPiece>(x, y); }, 0, 19, 2, 4,
            0, 0, 0},
        {"life piece", [](double x, double y) { return std::make_shared<ItemLifePiece>(x, y); }, 18, 0, 2, 3, 19, 0,
            0},
        {"20th life piece", [](double x, double y) { return std::make_shared<ItemLifePiece>(x, y); }, 19, 0, 3, 3,
            0, 0, 0},
        {"cancel item", [](double x, double y) { return std::make_shared<ItemTamakeshi>(x, y); }, 0, 0, 2, 3, 0, 0,
            123},
        {"rain", [](double x, double y) { return std::make_shared<ItemRain>(x, y); }, 0, 0, 2, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGameQuietly();
        scene->pointPool = 12345;
        scene->lifePieces = c.lifePieces;
        scene->bombPieces = c.bombPieces;
        auto item = c.make(player()->x, player()->y);
        item->update();
        EXPECT_TRUE(item->dead);
        EXPECT_EQ(scene->lives, c.lives);
        EXPECT_EQ(scene->bombs, c.bombs);
        EXPECT_EQ(scene->lifePieces, c.lifePiecesAfter);
        EXPECT_EQ(scene->bombPieces, c.bombPiecesAfter);
        EXPECT_EQ(scene->score, c.score);
    }
}

TEST_F(ItemTest, TheTwentiethPiecePlaysBothSounds)
{
    const auto wav = audio_test::makeWav(1, 44100, 16, audio_test::silence(0.1, 44100, 1));
    for (const char* name : {"ITEM_GET", "EXTEND", "SPELL_GET"}) {
        std::string path = std::string("se/") + name + ".wav";
        audio_test::writeFile(path, wav);
        g_audio->loadSE(name, path.data());
    }
    // The first collect() makes 19 pieces and the second makes 20, so SPELL_GET must stay silent
    // once and then play. Calling collect() directly skips the pick-up test, so the position (0,
    // 0) does not matter.
    scene->bombPieces = 18;
    // Overwriting sounds keep one voice each.
    ItemBombPiece(0.0, 0.0).collect();
    EXPECT_EQ(g_audio->countSEVoices("ITEM_GET", true), 1u);
    EXPECT_EQ(g_audio->countSEVoices("SPELL_GET", true), 0u);
    ItemBombPiece(0.0, 0.0).collect();
    EXPECT_EQ(g_audio->countSEVoices("SPELL_GET", true), 1u);

    scene->lifePieces = 19;
    ItemLifePiece(0.0, 0.0).collect();
    EXPECT_EQ(g_audio->countSEVoices("EXTEND", true), 1u);
    EXPECT_EQ(g_audio->countSEVoices("ITEM_GET", false), 0u);
}

TEST_F(ItemTest, AScoreItemPaysThePoolAboveTheLineOrWhenCalledIn)
{
    scene->pointPool = 10000;
    // The item's own height counts here, not the player's, who stands at 430; lying exactly on the
    // line at 120 earns the full pool.
    ItemScore above(100.0, 120.0);
    EXPECT_EQ(above.value(), 10000u);
    ItemScore calledIn(100.0, 400.0);
    calledIn.autoCollected = true;
    EXPECT_EQ(calledIn.value(), 10000u);

    // Below the line it pays less the deeper it is, never below zero.
    ItemScore shallow(100.0, 130.0);
    ItemScore deep(100.0, 540.0);
    EXPECT_LT(shallow.value(), 10000u);
    EXPECT_GT(shallow.value(), deep.value());
    EXPECT_GT(deep.value(), 0u);
    scene->pointPool = 0;
    EXPECT_EQ(deep.value(), 0u);

    // Collected, it adds its value and lifts the high score with it.
    scene->pointPool = 10000;
    scene->hiScore = 0;
    auto item = still<ItemScore>(player()->x, player()->y);
    // Read before the update because the value depends on y; the item stands still, so it is
    // collected at the same height.
    const std::uint64_t worth = item->value();
    item->update();
    EXPECT_TRUE(item->dead);
    EXPECT_EQ(scene->score, worth);
    EXPECT_EQ(scene->hiScore, scene->score);
}

TEST_F(ItemTest, CancelItemsHomeFromTheStartAndRainItemsOnceTheyFall)
{
    ItemTamakeshi cancel(100.0, 100.0);
    EXPECT_EQ(cancel.state, 2);

    ItemRain rain(100.0, 300.0);
    // After 59 updates the speed is still about -0.05. The sixtieth brings it to zero or just
    // above, and the item starts homing without the line or focus.
    for (int i = 0; i < 59; ++i) {
        rain.update();
        ASSERT_EQ(rain.state, 1);
    }
    rain.update();
    EXPECT_EQ(rain.state, 2);
    const double before = std::hypot(rain.x - player()->x, rain.y - player()->y);
    rain.update();
    EXPECT_LT(std::hypot(rain.x - player()->x, rain.y - player()->y), before);
}

TEST_F(ItemTest, AnItemAboveItsLimitShowsItsMarkerInstead)
{
    struct Case {
        const char* name;
        std::shared_ptr<ItemBase> item;
        const char* marker;
    };
    // The height at which the marker takes over depends on the kind: a score item at 7.9 is past
    // it, while rain is tested at -2 and the rest at -3.1. Pieces share the marker of the whole
    // item.
    const Case cases[] = {
        {"score", std::make_shared<ItemScore>(100.0, 7.9), "SCORE_ABOVE"},
        {"rain", std::make_shared<ItemRain>(100.0, -2.0), "RAIN_ABOVE"},
        {"life", std::make_shared<ItemLife>(100.0, -3.1), "LIFE_ABOVE"},
        {"life piece", std::make_shared<ItemLifePiece>(100.0, -3.1), "LIFE_ABOVE"},
        {"bomb", std::make_shared<ItemBomb>(100.0, -3.1), "BOMB_ABOVE"},
        {"bomb piece", std::make_shared<ItemBombPiece>(100.0, -3.1), "BOMB_ABOVE"},
    };
    for (const char* texture : {"SCORE_ABOVE", "RAIN_ABOVE", "LIFE_ABOVE", "BOMB_ABOVE", "ITEM_SCORE", "ITEM_SCORE_Y"})
        addBlankTexture(texture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::resetFrameLog();
        c.item->draw();
        EXPECT_TRUE(platform::frameLog().draws().empty());
        c.item->drawMarker();
        ASSERT_EQ(platform::frameLog().draws().size(), 1u);
        EXPECT_EQ(platform::frameLog().draws()[0].texture(), c.marker);
    }

    // In sight: the item, no marker; yellow above the line, plain below it.
    platform::resetFrameLog();
    // Yellow follows the two conditions under which value() gives the full pool: y 8 is above the
    // line, y 121 is not, and the mark turns the same low item yellow.
    ItemScore score(100.0, 8.0);
    score.drawMarker();
    EXPECT_TRUE(platform::frameLog().draws().empty());
    score.draw();
    ItemScore low(100.0, 121.0);
    low.draw();
    low.autoCollected = true;
    low.draw();
    ASSERT_EQ(platform::frameLog().draws().size(), 3u);
    EXPECT_EQ(platform::frameLog().draws()[0].texture(), "ITEM_SCORE_Y");
    EXPECT_EQ(platform::frameLog().draws()[1].texture(), "ITEM_SCORE");
    EXPECT_EQ(platform::frameLog().draws()[2].texture(), "ITEM_SCORE_Y");

    // The cancel item is always drawn and has no marker.
    platform::resetFrameLog();
    ItemTamakeshi cancel(100.0, -100.0);
    cancel.drawMarker();
    EXPECT_TRUE(platform::frameLog().draws().empty());
    cancel.draw();
    EXPECT_EQ(platform::frameLog().draws().size(), 1u);
}

} // namespace
} // namespace stg_test

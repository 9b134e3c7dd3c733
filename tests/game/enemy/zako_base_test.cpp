// What every zako shares: body contact, the rain-area test, the walking
// animation, and the break that runs once with its sound, burst and rain time.
#include <cmath>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/fairy.h"
#include "game/enemy/ghost.h"
#include "game/enemy/ice.h"
#include "game/enemy/karasu.h"
#include "game/enemy/kedama.h"
#include "game/enemy/onmyou.h"
#include "game/enemy/sunflower.h"
#include "game/enemy/zako_death_effects.h"
#include "game/stg/enemy_list.h"
#include "game/stg/items.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

// Checks the behaviour zakos have in common, mostly on a few fairies and sunflowers standing in
// for the rest. A zako is stepped alone or put into the global enemy list, and the results are
// read from where they land: the player's state, the item list, effect layer 5, the scene's rain
// time and the log of draw calls. A break feeds several of these at once and must do so a single
// time, whether it comes from lost hp or from a clear-out. The later cases cover the burst effects
// and the order and buffer names of the drawing.
TEST_F(ZakoTest, BodyContactNeedsTheCirclesToOverlap)
{
    struct Case {
        const char* what;
        double dx;
        int playerState;
        int invincible;
        bool intangible;
        bool hit;
    };
    // bodyRadius 8 + hitRadius 2 = 10.
    const Case cases[] = {
        {"exactly touching", 10.0, 0, 0, false, false},
        {"a hair closer", 9.999, 0, 0, false, true},
        {"player already hit", 0.0, 1, 0, false, false},
        {"player respawning", 0.0, 2, 0, false, false},
        {"player invincible", 0.0, 0, 30, false, false},
        {"intangible zako", 0.0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fairy1_3 fairy(224.0 + c.dx, 400.0, 10, "RED", 0, false);
        fairy.intangible = c.intangible;
        player()->state = c.playerState;
        player()->invincibleTimer = c.invincible;
        fairy.hitTestPlayer();
        // A hit takes the state from 0 to 1. In the refused cases it must stay as the case set it,
        // so a respawning player keeps 2. The zako itself survives the contact.
        EXPECT_EQ(player()->state, c.hit ? 1 : c.playerState);
        EXPECT_FALSE(fairy.dead);
    }
}

TEST_F(ZakoTest, RainAreaIncludesBothEdgesAndNeedsRain)
{
    scene->rainCenterX = 200.0;
    scene->rainWidth = 100.0;
    Fairy1_3 fairy(150.0, 100.0, 10, "RED", 0, false);
    // The fairy already stands on the left edge, 200 - 100 / 2 = 150, so it is the missing rain
    // alone that makes this false.
    EXPECT_FALSE(fairy.isInRainArea());
    scene->raining = true;
    for (double x : {150.0, 200.0, 250.0}) {
        fairy.x = x;
        EXPECT_TRUE(fairy.isInRainArea()) << x;
    }
    for (double x : {149.999, 250.001}) {
        fairy.x = x;
        EXPECT_FALSE(fairy.isInRainArea()) << x;
    }
}

TEST_F(ZakoTest, WalkingAnimationTurnsThenCycles)
{
    // Starts at a cell other than 0 to show that the first step of a turn sets the cell and does
    // not count on from the old one.
    std::int32_t cell = 3;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::vector<int> cells;
    for (int i = 0; i < 7; ++i) {
        stepTurningAnimation(cell, true, false, left, right);
        cells.push_back(cell);
    }
    // Cell 0 is held for two steps, then the strip runs up to 4 and goes back to 1, not 0: cells 1
    // to 4 are the loop of a turn that lasts.
    EXPECT_EQ(cells, (std::vector<int>{0, 0, 1, 2, 3, 4, 1}));

    // Turning right starts over and forgets the left steps.
    stepTurningAnimation(cell, false, true, left, right);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);

    // Straight flight continues the front strip and keeps the counters.
    cell = 4;
    // The front strip wraps from 4 to 0, where a turning strip would go back to 1.
    stepTurningAnimation(cell, false, false, left, right);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(right, 1);
}

TEST_F(ZakoTest, FirstAnimationStepComesOnFrameSix)
{
    Fairy1_3 fairy(224.0, 100.0, 10, "RED", 0, true);
    step(fairy, 6);
    // Six updates run frames 0 to 5 and leave two steps taken. The seventh is frame 6 and takes
    // the third, which shows cell 1 as in the sequence 0, 0, 1 above.
    EXPECT_EQ(fairy.leftSteps, 2);
    step(fairy);
    EXPECT_EQ(fairy.leftSteps, 3);
    EXPECT_EQ(fairy.animFrame, 1);
}

TEST_F(ZakoTest, ShotDownZakoBreaksOnceWithItsBurstAndRainTime)
{
    auto fairy = std::make_shared<Fairy1_1>(100.0, 100.0, 3, "BLUE", 0, true, false);
    // Worn down over three updates by shots of one point each.
    for (int i = 0; i < 2; ++i) {
        fairy->hp -= 1;
        step(*fairy);
        EXPECT_FALSE(fairy->dead);
    }
    fairy->hp -= 1;
    step(*fairy);
    EXPECT_TRUE(fairy->dead);
    EXPECT_EQ(itemsOf<ItemScore>(), 3);
    EXPECT_EQ(effectsIn(5), 25u);
    // The same number over all layers as in layer 5, so the burst puts nothing elsewhere.
    EXPECT_EQ(allEffects(), 25u);
    EXPECT_DOUBLE_EQ(scene->rainTime, 0.25);

    // Still below zero in a later update, or broken by a clear-out in the
    // same frame: nothing more.
    fairy->hp = -5;
    step(*fairy);
    g_enemyList->enemies.push_back(fairy);
    // Brought back to life by hand so that being dead cannot be what stops the clear-out. The
    // counts below hold only if the break remembers on its own that it has run.
    fairy->dead = false;
    g_enemyList->breakFlaggedEnemies();
    EXPECT_EQ(g_items->size(), 3u);
    EXPECT_EQ(allEffects(), 25u);
    EXPECT_DOUBLE_EQ(scene->rainTime, 0.25);
}

TEST_F(ZakoTest, ClearOutBreaksZakoWithTheirDrops)
{
    auto fairy = std::make_shared<Fairy1_2>(100.0, 100.0, 30, "RED", 0, true, false);
    g_enemyList->enemies.push_back(fairy);
    g_enemyList->breakFlaggedEnemies();
    EXPECT_TRUE(fairy->dead);
    EXPECT_EQ(itemsOf<ItemRain>(), 10);
    // The enemy pass that follows still updates it once, with hp intact.
    runFrames(1);
    // The zako was marked dead by the clear-out, and the pass removes it from the list without a
    // second set of drops.
    EXPECT_TRUE(g_enemyList->enemies.empty());
    EXPECT_EQ(itemsOf<ItemRain>(), 10);
}

TEST_F(ZakoTest, BreakInsideTheRainAreaDropsTheLargerRing)
{
    scene->raining = true;
    scene->rainCenterX = 150.0;
    scene->rainWidth = 100.0;
    // x exactly on the edge counts as inside.
    Fairy1_3 fairy(100.0, 200.0, 1, "RED", 0, false);
    fairy.onBreak();
    // Six of each kind: the score items stand 360 / 6 = 60 degrees apart and the rain items 30
    // degrees after them, all at radius 30.
    EXPECT_EQ(itemsOf<ItemScore>(), 6);
    EXPECT_EQ(itemsOf<ItemRain>(), 6);
    // Score items on the ring, each rain item half a step after one.
    for (const auto& item : *g_items)
        EXPECT_NEAR(std::hypot(item->x - 100.0, item->y - 200.0), 30.0, 1e-9);
}

TEST_F(ZakoTest, BreakWithoutDropsLeavesTheZakoAlive)
{
    Sunflower1_2 flower(200.0, 100.0, 60, "SUNFLOWER", 2, true, false);
    flower.breakWithoutDrops();
    // This way of breaking plays the burst and adds the rain time, but neither marks the zako dead
    // nor drops items, so the caller still has to end it.
    EXPECT_FALSE(flower.dead);
    EXPECT_TRUE(g_items->empty());
    EXPECT_EQ(effectsIn(5), 111u);
    EXPECT_DOUBLE_EQ(scene->rainTime, 0.25);
}

TEST_F(ZakoTest, BurstOutlivesTheZakoAndEndsOnItsOwn)
{
    {
        // With hp 0 the first update breaks it. The inner scope gives up the local pointer, so the
        // list is the last owner here and the zako is gone once the list lets go of it, while the
        // burst has to play on.
        auto fairy = std::make_shared<Fairy1_1>(100.0, 100.0, 0, "RED", 0, false, true);
        g_enemyList->enemies.push_back(fairy);
    }
    runFrames(1);
    EXPECT_TRUE(g_enemyList->enemies.empty());
    EXPECT_EQ(effectsIn(5), 25u);
    for (int i = 0; i < 30; ++i)
        g_effectManager->update();
    EXPECT_EQ(effectsIn(5), 0u);
}

TEST_F(ZakoTest, BurstEffectsAnimateAndFly)
{
    EF_enemy_delete sprite(0.0, 0.0, "RED");
    std::vector<int> cells;
    while (!sprite.dead) {
        sprite.update();
        // The update that ends the sprite is not recorded, so the 23 cells are those of the
        // updates it lived through. Cell 0 takes two of them, which leaves 21 for cells 1 to 7, or
        // three each when spread evenly.
        if (!sprite.dead)
            cells.push_back(sprite.cell);
    }
    ASSERT_EQ(cells.size(), 23u);
    EXPECT_EQ(cells.front(), 0);
    EXPECT_EQ(cells[1], 0);
    EXPECT_EQ(cells[2], 1);
    EXPECT_EQ(cells.back(), 7);

    // Speed 4 at angle 90 moves it straight down, since y grows downwards: 100 + 4 = 104 after one
    // update. The last argument is its life of 20 updates.
    EF_break_light down(100.0, 100.0, 4.0f, 90.0f, 1.0f, {1.0f, 0.0f, 0.0f}, 1.0f, 20);
    down.update();
    EXPECT_NEAR(down.x, 100.0, 1e-6);
    EXPECT_NEAR(down.y, 104.0, 1e-6);
    // Starts at 1 for the update already made above. The twentieth update ends the light and is
    // not counted, which leaves 19.
    int draws = 1;
    while (!down.dead) {
        down.update();
        draws += down.dead ? 0 : 1;
    }
    EXPECT_EQ(draws, 19);
    EXPECT_NEAR(down.alpha, 0.1, 1e-6);

    EF_zako_break burst(100.0, 100.0, "RED", {0.0f, 0.0f, 0.0f});
    int lives = 0;
    while (!burst.dead) {
        burst.update();
        // Unlike the two counts above, this one includes the update that ends the burst.
        ++lives;
    }
    EXPECT_EQ(lives, 15);
}

TEST_F(ZakoTest, DeathLightColoursFollowTheWord)
{
    // The colours are drawn at random within a range for each channel, so a single draw in range
    // would show little.
    for (int i = 0; i < 20; ++i) {
        const auto red = drawDeathLightColour("RED");
        EXPECT_GE(red[0], 0.7f);
        EXPECT_LE(red[1], 0.3f);
        EXPECT_LE(red[2], 0.3f);
        const auto yellow = drawDeathLightColour("YELLOW");
        EXPECT_GE(yellow[0], 0.7f);
        EXPECT_GE(yellow[1], 0.7f);
        EXPECT_LE(yellow[2], 0.3f);
    }
}

TEST_F(ZakoTest, GlowAndSpriteAreDrawnWithTheirKeys)
{
    addBlankTexture("SHINE_BALL");
    addBlankTexture("FAIRY");
    Fairy1_3 fairy(224.0, 100.0, 10, "RED", 1, true);
    auto& frames = platform::frameLog();
    // The log keeps growing across draws, so the new entries are found by their offset from here.
    const std::size_t before = frames.draws().size();
    fairy.draw();
    ASSERT_EQ(frames.draws().size(), before + 2);
    EXPECT_EQ(frames.draws()[before].texture(), "SHINE_BALL");
    EXPECT_EQ(frames.draws()[before + 1].texture(), "FAIRY");
}

// Zakos next to each other in the list draw all their glows and then all
// their own sprites, as long as no earlier one's sprite reaches a later
// one's glow; otherwise each draws whole in its turn. Two fairies: a glow
// reaches 1.5 * 16 * sqrt 2 = 33.94 pixels, a fairy 16 * sqrt 2 = 22.63 at
// scale 1, and a pixel is kept for rounding: 57.57 apart at the least.
TEST_F(ZakoTest, ZakosApartDrawTheirGlowsFirst)
{
    addBlankTexture("SHINE_BALL");
    addBlankTexture("FAIRY");
    struct Case {
        const char* what;
        double secondX;
        double firstScale;
        bool together;
    };
    // The needed gap grows with the first fairy's scale: at 1.5 its sprite reaches 1.5 * 22.63 =
    // 33.94, and 33.94 + 33.94 + 1 = 68.88 is more than the 58 given. The last row guards the way
    // the comparison is put: comparing with a NaN is false, and false has to mean that the two are
    // not apart.
    const Case cases[] = {
        {"far apart", 300.0, 1.0, true},
        {"just out of reach", 100.0 + 57.6, 1.0, true},
        {"just in reach", 100.0 + 57.5, 1.0, false},
        {"out of reach of a fairy at scale 1 only", 100.0 + 58.0, 1.5, false},
        {"a place that is not a number", std::nan(""), 1.0, false},
    };
    const std::vector<std::string> together = {"SHINE_BALL", "SHINE_BALL", "FAIRY", "FAIRY"};
    const std::vector<std::string> inTurn = {"SHINE_BALL", "FAIRY", "SHINE_BALL", "FAIRY"};
    auto& frames = platform::frameLog();
    // Draws the list once and returns the textures of just that pass, in drawing order.
    const auto drawnTextures = [&] {
        const std::size_t before = frames.draws().size();
        g_enemyList->draw();
        std::vector<std::string> textures;
        for (std::size_t i = before; i < frames.draws().size(); ++i)
            textures.push_back(frames.draws()[i].texture());
        return textures;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_shared<Fairy1_3>(100.0, 100.0, 10, "RED", 0, false);
        // Only the first one is scaled, because what matters is an earlier sprite covering a later
        // glow, not the other way round.
        first->scale = c.firstScale;
        g_enemyList->enemies = {first, std::make_shared<Fairy1_3>(c.secondX, 100.0, 10, "BLUE", 1, false)};
        EXPECT_EQ(drawnTextures(), c.together ? together : inTurn);
    }

    // An enemy of another kind between two zakos far apart ends their run.
    stg_test::Log log;
    // The fairies are 200 apart, far enough to be drawn together, so only the enemy between them
    // can split the run.
    g_enemyList->enemies = {std::make_shared<Fairy1_3>(100.0, 100.0, 10, "RED", 0, false),
        std::make_shared<stg_test::RecordingEnemy>(&log),
        std::make_shared<Fairy1_3>(300.0, 100.0, 10, "BLUE", 1, false)};
    EXPECT_EQ(drawnTextures(), inTurn);
    EXPECT_EQ(log, stg_test::Log{"draw.enemy"});
    // The recording enemy holds a pointer to the local log, so it must leave the list before the
    // log goes out of scope.
    g_enemyList->enemies.clear();
}

// The sunflower's burst makes its sprites in turns of red, blue and green;
// each draws the cells of its own colour as it plays out.
TEST_F(ZakoTest, SunflowerBurstSpritesDrawTheCellsOfTheirColour)
{
    const std::string colours[] = {"RED", "BLUE", "GREEN"};
    for (const std::string& colour : colours) {
        // Two cells are enough for the four draws below: they come after 0, 1, 2 and 3 updates,
        // and the sprite reaches cell 1 on its third.
        for (int cell : {0, 1}) {
            Kestrix::POSITION_TEXTURE_VERTEX quad[4]{};
            g_graphics->createVertexBuffer(quad, 4, "ENEMY_DELETE_VB_" + colour + std::to_string(cell));
        }
    }
    // Leaves only the burst made on the next line in the layer, so the sprite count and the turns
    // of colour start from its first effect.
    g_effectManager->clearLayer(5);
    spawnSunflowerDeathBurst(200.0, 150.0);
    std::vector<EF_enemy_delete*> sprites;
    for (const auto& effect : g_effectManager->layers[5]) {
        // The burst puts other kinds of effect into the same layer. Filtering keeps the order in
        // which the sprites were made, which the index i % 3 relies on.
        if (auto* sprite = dynamic_cast<EF_enemy_delete*>(effect.get()))
            sprites.push_back(sprite);
    }
    ASSERT_EQ(sprites.size(), 36u);
    auto& frames = platform::frameLog();
    for (int step = 0; step < 4; ++step) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "sprite " << i << " step " << step);
            // Sprites 0, 1 and 2 are red, blue and green, sprite 3 is red again, and so on through
            // the 36.
            const std::string& colour = colours[i % 3];
            EXPECT_EQ(sprites[i]->colourName, colour);
            const std::size_t before = frames.draws().size();
            sprites[i]->draw();
            // Has to stop the test on failure, as the next line indexes the entry at this offset.
            ASSERT_EQ(frames.draws().size(), before + 1);
            const auto* buffer = frames.draws()[before].vertexBuffer();
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->name, "ENEMY_DELETE_VB_" + colour + std::to_string(sprites[i]->cell));
            sprites[i]->update();
        }
    }
}

// The sprite keys follow the colour, the facing and the cell as they are
// at the draw, whatever they were when the zako was made.
TEST_F(ZakoTest, EachFamilyDrawsTheCellOfItsFacing)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ZakoBase>()> make;
        std::vector<std::string> buffers; // after the glow
    };
    // Changes facing and cell after construction, so a key worked out in the constructor would
    // give the wrong buffer. It returns the concrete pointer type, which then converts to the base
    // pointer the case wants.
    auto turned = [](auto zako, bool left, bool right, int cell) {
        zako->movingLeft = left;
        zako->movingRight = right;
        zako->animFrame = cell;
        return zako;
    };
    const Case cases[] = {
        {"fairy left", [&] { return turned(std::make_shared<Fairy3_2>(200, 100, 10, "RED", 0), true, false, 3); },
            {"RED_FAIRY_LEFT_VB_3"}},
        {"fairy right",
            [&] { return turned(std::make_shared<Fairy3_2>(200, 100, 10, "BLUE", 0), false, true, 4); },
            {"BLUE_FAIRY_RIGHT_VB_4"}},
        {"fairy straight",
            [&] { return turned(std::make_shared<Fairy3_2>(200, 100, 10, "RED", 0), false, false, 2); },
            {"RED_FAIRY_NORMAL_VB_2"}},
        {"ghost", [&] { return turned(std::make_shared<Ghost1_1>(200, 100, 10, "BLUE", 1), false, true, 6); },
            {"BLUE_GHOST_RIGHT_VB_6"}},
        {"sunflower",
            [&] { return turned(std::make_shared<Sunflower1_1>(200, 100, 10, "SUNFLOWER", 2), true, false, 1); },
            {"SUNFLOWER_LEFT_VB_1"}},
        {"ice",
            [&] {
                // Set by hand, because this key holds only the cell and no facing.
                auto ice = std::make_shared<Ice2_1>(200, 100, 10, 1);
                ice->animFrame = 2;
                return ice;
            },
            {"ICE_VB_2"}},
        {"fur ball", [&] { return std::make_shared<Kedama2_1>(200, 100, 10, "GREEN", 2, true); },
            {"GREEN_KEDAMA_VB"}},
        {"crow",
            [&] {
                auto crow = std::make_shared<Karasu2_1>(200, 100, 10, 0, true);
                // Cell 2 is expected for animFrame 4, so the crow does not use the number directly
                // as its cell. The left facing comes from the constructor, as nothing sets it
                // here.
                crow->animFrame = 4;
                return crow;
            },
            {"KARASU_LEFT_VB_2"}},
        {"orb", [&] { return std::make_shared<Onmyou2_1>(200, 100, 10, "RED", 3); },
            {"RED_ONMYOU_CORE_VB", "RED_ONMYOU_RING_SMALL_VB", "RED_ONMYOU_RING_BIG_VB"}},
    };
    auto& frames = platform::frameLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : c.buffers) {
            Kestrix::POSITION_TEXTURE_VERTEX quad[4]{};
            // Only the name of the buffer is compared later, so an empty quad will do.
            g_graphics->createVertexBuffer(quad, 4, name);
        }
        auto zako = c.make();
        const std::size_t before = frames.draws().size();
        zako->draw();
        // One glow plus one draw for each named buffer: two in most cases, four for the orb with
        // its core and two rings.
        ASSERT_EQ(frames.draws().size(), before + 1 + c.buffers.size());
        for (std::size_t i = 0; i < c.buffers.size(); ++i) {
            // The 1 skips the glow, which comes first. The rest must follow in the order of the
            // list.
            const auto* buffer = frames.draws()[before + 1 + i].vertexBuffer();
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->name, c.buffers[i]);
        }
    }
}

} // namespace
} // namespace zako_test

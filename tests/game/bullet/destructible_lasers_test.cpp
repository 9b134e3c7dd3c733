// The barrier lasers of the wave boss: worn down by the player's shots,
// pushed by the waves, bursting, and moving their phase's level values.
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/bullet/destructible_lasers.h"
#include "game/bullet/wave_bullets.h"
#include "game/enemy/zako_death_effects.h"
#include "game/framework/random.h"
#include "game/player/ferrin_shots.h"
#include "game/player/halde_shots.h"
#include "game/player/pomelin_shots.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// A wave boss phase with the level values the barriers move.
struct WavePhase : stg_test::RecordingEnemy {
    using RecordingEnemy::RecordingEnemy;
    // The bar of lane n moves entry n through the pointer it is given, so the tests can read the
    // result here and check that neighbouring lanes keep 0.75.
    double laneLevels[5] = {0.75, 0.75, 0.75, 0.75, 0.75};
    // The single level of the node line, which spans the whole field and so has no lane of its
    // own.
    double level = 0.75;
};

// Fixture that puts one barrier at rest, places player shots or waves by hand and steps the bullet
// manager frame by frame. Barrier and phase are tied by a pointer: wearing a barrier out lowers
// the phase's level, and a wave pushing it down raises the level. Each test therefore checks the
// position and the level together.
class BarrierLaserTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be asked for
        // here before the scene and the player are used.
        if (HasFatalFailure())
            return;
        setPlaySettings("FERRIN", "HARD");
        scene->difficulty = Difficulty::Hard;
        // The player stands at x 400, outside lane 2 (x 185.6 to 262.4), and has no hit or graze
        // radius, so bullets fired by the barriers cannot disturb the counts.
        player()->x = 400.0;
        player()->y = 470.0;
        player()->hitRadius = 0.0;
        player()->grazeRadius = 0.0;
        phase = std::make_unique<WavePhase>(&phaseLog);
    }

    // The bar of lane 2 (centre x 224), idle frames passed.
    std::shared_ptr<SetLaser_line> makeBar()
    {
        // Lanes are 76.8 wide and start at x 32, so the centre of lane 2 is 32 + 38.4 + 153.6 =
        // 224. The phase is passed along with its level array so that the bar can tell when the
        // owner of that array is gone.
        auto bar = std::make_shared<SetLaser_line>(
            SetLaser_line::Params{.levels = {phase.get(), phase->laneLevels}, .lane = 2},
            LaserArgs{.x = 32 + 38.4 + 76.8 * 2, .y = 304, .kind = "SET", .colour = "DBLUE", .scaleY = 0.3,
                .erasable = false});
        g_bulletManager->addLaser(bar);
        // After these frames the bar is still at y 304 with durability 60, the starting point for
        // the numbers in the tests.
        for (int i = 0; i < 60; ++i)
            g_bulletManager->update();
        return bar;
    }

    std::shared_ptr<SetLaser_Node_line> makeLine()
    {
        // A hundred nodes at 3.84 apart cover 384, from x 32 to 416. The damage window is counted
        // in nodes, which is why the tests work out its edge from this spacing.
        auto line = std::make_shared<SetLaser_Node_line>(SetLaser_Node_line::Params{.level = {phase.get(), &phase->level}},
            NodeLaserArgs{.x = 32, .y = 352, .kind = "SET", .colour = "WHITE", .scaleY = 1.5, .nodeCount = 100,
                .erasable = false});
        g_bulletManager->addNodeLaser(line);
        for (int i = 0; i < 60; ++i)
            g_bulletManager->update();
        return line;
    }

    // The shot goes straight into the player's list without being fired, and the caller keeps a
    // reference, so its dead flag can still be read after the list is cleared.
    template <class S>
    static std::shared_ptr<S> shoot(double x, double y)
    {
        auto shot = std::make_shared<S>(x, y);
        g_playerShots->push_back(shot);
        return shot;
    }

    // With speed 0 the wave stays where it is put, and its band is exactly one lane wide, so its x
    // decides which lane it can push.
    static std::shared_ptr<Shot_wave_parent2> wave(double x, double y)
    {
        auto w = std::make_shared<Shot_wave_parent2>(
            ShotArgs{.x = x, .y = y, .speed = 0, .angle = 90, .kind = "", .colour = "", .erasable = false},
            Shot_wave_parent2::Params{.bandWidth = 76.8});
        g_bulletManager->add(w, 0);
        return w;
    }

    // Declared before the phase because members are destroyed in reverse order: the phase holds a
    // pointer to this log and must go first.
    stg_test::Log phaseLog;
    std::unique_ptr<WavePhase> phase;
};

// Each needle costs the bar 4 of its 60 durability and scores 10, so 14 needles leave 60 - 56 = 4
// and add 140 points. The fifteenth wears it out. The jump is spread over the following 15 updates
// and ends with full durability; smaller y is higher on the field.
TEST_F(BarrierLaserTest, NeedlesWearTheBarDownUntilItJumpsUp)
{
    auto bar = makeBar();
    const auto scoreBefore = scene->score;
    for (int i = 0; i < 14; ++i) {
        auto needle = shoot<FerrinNeedle>(224, 304); // level with the bar counts
        g_bulletManager->update();
        EXPECT_TRUE(needle->dead);
        // The spent needle is taken out by hand so that the next update meets exactly one new
        // needle.
        g_playerShots->clear();
    }
    EXPECT_EQ(bar->durability, 4);
    EXPECT_EQ(scene->score, scoreBefore + 140);
    // This needle is far above the bar, which shows that height above it does not matter, and it
    // takes the last 4 points.
    shoot<FerrinNeedle>(224, 200);
    g_bulletManager->update();
    g_playerShots->clear();
    for (int i = 0; i < 15; ++i)
        g_bulletManager->update();
    EXPECT_NEAR(bar->y, 304.0 - 40.96, 1e-9);
    EXPECT_NEAR(phase->laneLevels[2], 0.75 - 0.1056, 1e-9);
    // The neighbouring lane is read to prove that the bar moves its own entry alone.
    EXPECT_DOUBLE_EQ(phase->laneLevels[1], 0.75);
    EXPECT_EQ(bar->durability, 60);
    g_bulletManager->update();
    EXPECT_NEAR(bar->y, 304.0 - 40.96, 1e-9); // still
}

TEST_F(BarrierLaserTest, OnlyNeedlesWellInsideTheLaneAndAtOrAboveTheBarCount)
{
    struct Case {
        double x;
        double y;
        bool hits;
    } cases[] = {{224, 304, true}, {224, 304.5, false}, {32 + 153.6 + 15, 300, false}, {32 + 153.6 + 15.5, 300, true},
        {32 + 230.4 - 14.9, 300, false}, {150, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The bar of the previous case has to go first, or it could take the needle meant for the
        // new one.
        g_bulletManager->clearSubLayers();
        auto bar = makeBar();
        auto needle = shoot<FerrinNeedle>(c.x, c.y);
        g_bulletManager->update();
        // A hit costs 4, so 56 is one hit and 60 is none; a needle that misses must also survive.
        EXPECT_EQ(bar->durability, c.hits ? 56 : 60);
        EXPECT_EQ(needle->dead, c.hits);
        g_playerShots->clear();
    }
}

TEST_F(BarrierLaserTest, OtherCharactersAndSpentLanesLeaveTheBarAlone)
{
    auto bar = makeBar();
    setPlaySettings("HALDE", "HARD");
    shoot<FerrinNeedle>(224, 300);
    g_bulletManager->update();
    EXPECT_EQ(bar->durability, 60);
    g_playerShots->clear();

    // The character is set back first, so that the level of 0 is the one thing left that can spare
    // the bar.
    setPlaySettings("FERRIN", "HARD");
    phase->laneLevels[2] = 0.0;
    shoot<FerrinNeedle>(224, 300);
    g_bulletManager->update();
    EXPECT_EQ(bar->durability, 60);
}

// A push moves the bar 20.48 down and raises the level by 0.0528, both half of what wearing it out
// does in the other direction. The wave at x 100 is just as low but lies in lane 0, so it neither
// pushes nor dies.
TEST_F(BarrierLaserTest, AWaveBelowPushesTheBarDownAndEndsThere)
{
    auto bar = makeBar();
    auto w = wave(224, 320);
    auto elsewhere = wave(100, 320);
    g_bulletManager->update();
    EXPECT_TRUE(w->dead);
    EXPECT_FALSE(elsewhere->dead);
    EXPECT_TRUE(bar->pushed);
    // The other wave is ended so that just the bar's own push runs through the remaining frames.
    elsewhere->dead = true;
    for (int i = 0; i < 14; ++i)
        g_bulletManager->update();
    // Fifteen updates have run by now, counting the one in which the wave struck, and the burst
    // has still not been fired.
    EXPECT_TRUE(layerOf<CommonShot_Normal>(0).empty());
    g_bulletManager->update(); // the burst after the fifteenth move
    auto burst = layerOf<CommonShot_Normal>(0);
    ASSERT_EQ(burst.size(), 20u); // blue and, on "HARD", white
    EXPECT_EQ(burst[0]->kind(), "UROKO");
    // The first bullet of the burst starts at the left edge of lane 2, 32 + 153.6 = 185.6.
    EXPECT_NEAR(burst[0]->x, 185.6, 1e-5);
    EXPECT_NEAR(bar->y, 304.0 + 20.48, 1e-9);
    EXPECT_NEAR(phase->laneLevels[2], 0.75 + 0.0528, 1e-9);
}

TEST_F(BarrierLaserTest, ABarPushedTooLowFiresTheWallAndReturnsToRest)
{
    auto bar = makeBar();
    // A full push from here would end at 390 + 20.48 = 410.48, beyond the 409.2 tested below, so
    // this one push is enough to send the bar back.
    bar->y = 390.0;
    wave(224, 400);
    for (int i = 0; i < 16; ++i)
        g_bulletManager->update();
    std::size_t wall = 0;
    // Bullets are counted by kind because other shots can share layer 0 with the wall.
    for (CommonShot_Normal* b : layerOf<CommonShot_Normal>(0))
        wall += b->kind() == "WAKU" ? 1 : 0;
    EXPECT_EQ(wall, 49u);
    EXPECT_LT(bar->y, 409.2);
    for (int i = 0; i < 60; ++i)
        g_bulletManager->update();
    // The bar comes to rest at 301, not at the 304 where it was created, and the retreat flag is
    // cleared on arrival.
    EXPECT_NEAR(bar->y, 301.0, 1e-9);
    EXPECT_FALSE(bar->retreating);
}

TEST_F(BarrierLaserTest, NodeLineAbsorbsShotsAboveAndOnlyItsWindowWearsItDown)
{
    auto line = makeLine();
    // "HARD": the window of side 0 spans x 32 .. 32 + 30 * 3.84.
    auto inWindow = shoot<FerrinNeedle>(100, 340);
    auto outside = shoot<FerrinNeedle>(300, 340);
    auto below = shoot<FerrinNeedle>(300, 360);
    g_bulletManager->update();
    EXPECT_EQ(line->durability, 57);
    EXPECT_TRUE(inWindow->dead);
    EXPECT_TRUE(outside->dead);
    EXPECT_FALSE(below->dead);
    g_playerShots->clear();

    // Another character's shots follow the same rule with their own damage.
    setPlaySettings("HALDE", "HARD");
    auto star = std::make_shared<HaldeStar>(100, 340, 0.0f, 0.0);
    g_playerShots->push_back(star);
    g_bulletManager->update();
    EXPECT_EQ(line->durability, 55);
    EXPECT_TRUE(star->dead);
    g_playerShots->clear();

    // Worn out: it jumps up 48, its level by 0.1056, and opens the other end.
    setPlaySettings("FERRIN", "HARD");
    // From 55 the nineteenth needle brings the durability to zero or below, since 18 needles take
    // 54. The loop tests for that instead of counting, because 55 is no multiple of 3.
    while (line->durability > 0) {
        shoot<FerrinNeedle>(100, 340);
        g_bulletManager->update();
        g_playerShots->clear();
    }
    for (int i = 0; i < 15; ++i)
        g_bulletManager->update();
    EXPECT_NEAR(line->y, 352.0 - 48.0, 1e-9);
    // The nodes must travel with the line, or the drawn line and the tested one would part.
    EXPECT_NEAR(line->nodes[0]->y, 352.0 - 48.0, 1e-9);
    EXPECT_NEAR(phase->level, 0.75 - 0.1056, 1e-9);
    EXPECT_EQ(line->openSide, 1);
    EXPECT_EQ(line->durability, 60);
}

// Each character's needles, homing shots and stars wear the node line down
// by their own damage while that character plays; they pass it otherwise.
TEST_F(BarrierLaserTest, EachCharactersShotsWearTheNodeLineOnlyWhileItPlays)
{
    // Each case holds a factory because two fresh shots are needed: one that passes while another
    // character plays and one that strikes.
    const struct {
        std::string character;
        std::function<std::shared_ptr<PlayerShot>()> make;
        int damage;
    } cases[] = {
        {"FERRIN", [] { return std::make_shared<FerrinNeedle>(100, 340); }, 3},
        {"HALDE", [] { return std::make_shared<HaldeHoming>(100, 340); }, 4},
        {"HALDE", [] { return std::make_shared<HaldeStar>(100, 340, 0.0f, 0.0); }, 2},
        {"POMELIN", [] { return std::make_shared<PomelinNeedle>(100, 340); }, 2},
        {"POMELIN", [] { return std::make_shared<PomelinNeedleBig>(100, 340); }, 3},
    };
    // One line serves all cases. Their damage adds up to 3 + 4 + 2 + 2 + 3 = 14, so it is left
    // with 46 and does not jump in the middle of the test.
    auto line = makeLine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const int before = line->durability;
        // Picks a character other than the owner of the shot: HALDE, or POMELIN when the shot is
        // HALDE's own.
        setPlaySettings(c.character == "HALDE" ? "POMELIN" : "HALDE", "HARD");
        auto passing = c.make();
        g_playerShots->push_back(passing);
        g_bulletManager->update();
        EXPECT_EQ(line->durability, before);
        EXPECT_FALSE(passing->dead);
        g_playerShots->clear();

        setPlaySettings(c.character, "HARD");
        auto striking = c.make();
        g_playerShots->push_back(striking);
        g_bulletManager->update();
        EXPECT_EQ(line->durability, before - c.damage);
        EXPECT_TRUE(striking->dead);
        g_playerShots->clear();
    }
}

// A beam striking either barrier throws two lights; each takes its angle
// from the random engine before its size, so one seed replays them.
TEST_F(BarrierLaserTest, BeamSparksDrawTheirAngleBeforeTheirSize)
{
    // The beam is given its x as a distance from the player at 400: 224 - 400 = -176 for the bar
    // and 100 - 400 = -300 for the node line.
    for (const bool nodeLine : {false, true}) {
        SCOPED_TRACE(nodeLine ? "node line" : "bar");
        g_bulletManager->clearSubLayers();
        g_effectManager->clearLayer(5);
        g_playerShots->clear();
        if (nodeLine)
            makeLine();
        else
            makeBar();
        // Field x 224 lies inside lane 2, 100 inside the node line's window.
        auto beam = std::make_shared<FerrinLaser>((nodeLine ? 100.0 : 224.0) - player()->x, 0.0);
        beam->frame = 3;
        g_playerShots->push_back(beam);

        // Seeding comes after the barrier has idled, so random numbers drawn while setting up
        // cannot shift the sequence.
        g_random.seed(2024);
        std::mt19937 reference(2024);
        struct Expected {
            double angle;
            double speed;
        } expected[2];
        for (Expected& e : expected) {
            e.angle = std::uniform_int_distribution<int>(0, 360)(reference);
            // The product is formed in float and then widened, giving 2.0 to 6.0 with float
            // rounding; a double product would differ too much for the exact comparison below.
            e.speed = static_cast<float>(20 + std::uniform_int_distribution<int>(0, 40)(reference)) * 0.1f;
        }
        g_bulletManager->update();

        const auto lights = effectsIn<EF_break_light>(5);
        ASSERT_EQ(lights.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(lights[i]->angle, expected[i].angle);
            EXPECT_DOUBLE_EQ(lights[i]->speed, expected[i].speed);
        }
        // Comparing the whole engine state also catches an extra draw that leaves both lights
        // unchanged.
        EXPECT_EQ(g_random, reference); // nothing else drew
    }
}

// With a difficulty that opens no window, the needle at x 100 is still absorbed but costs nothing,
// where on "HARD" it would cost 3.
TEST_F(BarrierLaserTest, NodeLineWithoutAWindowCannotBeDamaged)
{
    scene->difficulty = difficultyFromName("OTHER");
    auto line = makeLine();
    auto needle = shoot<FerrinNeedle>(100, 340);
    g_bulletManager->update();
    EXPECT_EQ(line->durability, 60);
    EXPECT_TRUE(needle->dead);
}

// Unlike a bar, the line accepts a wave at any x. Each of the 16 updates moves it down 1 and
// raises the level by 0.0022, 0.0352 in all.
TEST_F(BarrierLaserTest, NodeLineIsPushedByAnyWaveBelowAndStopsWithItsPhase)
{
    auto line = makeLine();
    wave(400, 400);
    for (int i = 0; i < 16; ++i)
        g_bulletManager->update();
    EXPECT_EQ(layerOf<CommonShot_Normal>(0).size(), 25u); // "HARD"
    EXPECT_NEAR(line->y, 352.0 + 16.0, 1e-9);
    EXPECT_NEAR(phase->level, 0.75 + 16 * 0.0022, 1e-9);

    // The line must stop both when its phase is marked dead and when the phase is destroyed. The
    // level lives inside the phase, so after the reset the line may not touch it.
    phase->dead = true;
    const int frame = line->frame;
    g_bulletManager->update();
    EXPECT_EQ(line->frame, frame);
    phase.reset();
    g_bulletManager->update();
    EXPECT_EQ(line->frame, frame);
}

} // namespace
} // namespace bullet_test

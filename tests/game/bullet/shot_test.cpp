// The bullet base: construction, the four draw styles and the appearance,
// hit, graze and cancel against a player standing still.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/stg/field_clip.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

using ShotTest = BulletTest;

// A red "KOME" bullet unless the arguments say otherwise.
std::shared_ptr<CommonShot_Normal> standing(double x, double y, ShotArgs args = {.kind = "KOME", .colour = "RED"})
{
    // The position arguments overwrite whatever args holds. A caller that passes its own args
    // replaces the whole default, so it has to name kind and colour again.
    args.x = x;
    args.y = y;
    return std::make_shared<CommonShot_Normal>(args);
}

TEST_F(ShotTest, TheAngleKeepsWholeDegreesWithItsSign)
{
    struct Case {
        double given, stored;
    };
    // Full turns come off first and the fraction is then cut towards zero: 370.7 becomes 10.7 and
    // then 10, while -45.5 gives -45 and not -46. NAN ends as 0, so it cannot spread into the
    // position.
    for (const Case& c : {Case{370.7, 10.0}, Case{-45.5, -45.0}, Case{720.0, 0.0}, Case{359.9, 359.0},
             Case{NAN, 0.0}}) {
        SCOPED_TRACE(c.given);
        EXPECT_DOUBLE_EQ(standing(0, 0, {.angle = c.given, .kind = "KOME", .colour = "RED"})->angle, c.stored);
    }
}

TEST_F(ShotTest, ConstructionTakesTheRadiusOfTheKindOrZero)
{
    auto known = standing(0, 0);
    EXPECT_DOUBLE_EQ(known->hitRadius, 3.0);
    EXPECT_TRUE(known->active);
    EXPECT_TRUE(known->grazeable);
    // A new bullet starts fully transparent; drawing is what raises alpha towards maxAlpha.
    EXPECT_DOUBLE_EQ(known->alpha, 0.0);
    EXPECT_DOUBLE_EQ(known->maxAlpha, 1.0);
    EXPECT_FLOAT_EQ(known->seVolume, 1.0f);
    EXPECT_TRUE(known->erasable);

    auto unknown = standing(0, 0, {.kind = "NOSUCH", .colour = "RED"});
    EXPECT_DOUBLE_EQ(unknown->hitRadius, 0.0);
    // The loop accepts a draw that logs no quad as well as one that logs a quad without a buffer.
    for (const SeenQuad& quad : quadsOf([&] { unknown->draw(); }))
        EXPECT_EQ(quad.vertexBuffer, "");
    // Neither the making nor the draw enters the unknown kind in a table.
    EXPECT_FALSE(g_shotRadiusTable.contains("NOSUCH"));
    EXPECT_FALSE(g_shotSizeTable.contains("NOSUCH"));
}

TEST_F(ShotTest, EachDrawStyleDrawsItsCellAtItsPlace)
{
    struct Case {
        int style;
        // Styles 0 and 2 use one fixed buffer per colour; styles 1 and 3 add the number of the
        // current cell to its name.
        const char* buffer; // first draw
        // Offset of the drawn centre from the bullet's own y. Negative is up: style 2 draws a
        // bullet at y 200 at 192.5, and style 3 at 188.
        double dy;
    };
    const Case cases[] = {
        {0, "B_KOME_VB_RED", 0.0},
        {1, "B_KOME_VB_RED0", 0.0},
        {2, "B_KOME_VB_RED", -7.5},
        {3, "B_KOME_VB_RED0", -12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto shot = standing(100, 200, {.kind = "KOME", .colour = "RED", .drawStyle = c.style, .blend = 1});
        auto quads = quadsOf([&] { shot->draw(); });
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].vertexBuffer, c.buffer);
        EXPECT_EQ(quads[0].texture, "B_KOME");
        EXPECT_EQ(quads[0].pixelShader, "SIMPLE_ALPHA");
        // This comes from the blend argument of 1; bullets made without it draw with "ALPHA" once
        // they have appeared.
        EXPECT_EQ(quads[0].blend, blendState("ADD"));
        EXPECT_NEAR(quads[0].x, 100.0, 1e-3);
        EXPECT_NEAR(quads[0].y, 200.0 + c.dy, 1e-3);
    }

    // Any other style draws nothing.
    auto none = standing(100, 200, {.kind = "KOME", .colour = "RED", .drawStyle = 4});
    EXPECT_TRUE(quadsOf([&] { none->draw(); }).empty());
}

TEST_F(ShotTest, StyleOneRunsThroughFiveCellsAndStyleThreeThroughThree)
{
    for (int style : {1, 3}) {
        SCOPED_TRACE(style);
        auto shot = standing(100, 200, {.kind = "KOME", .colour = "RED", .drawStyle = style});
        std::string seen;
        for (int f = 0; f < 24; ++f) {
            // The frame is set by hand because draw itself steps the animation, and the frame
            // decides whether it does.
            shot->frame = f;
            auto quads = quadsOf([&] { shot->draw(); });
            ASSERT_EQ(quads.size(), 1u);
            // The cell number is the last character of the buffer name, which works because the
            // cells here have one digit.
            seen += quads[0].vertexBuffer.back();
        }
        // Style 1 moves on after the draws at frames 0, 4, 8 and so on, so frame 0 alone shows
        // cell 0 and frames 1 to 4 show cell 1. Style 3 moves on after frames 4, 12 and 20, so its
        // first cell lasts five frames and the next ones eight. Both wrap round to cell 0.
        EXPECT_EQ(seen, style == 1 ? "011112222333344440000111" : "000001111111122222222000");
    }
}

TEST_F(ShotTest, AKindOrColourChangedInFlightDrawsFromItsNewSheet)
{
    // Some bullets change colour while they fly; the next draw follows.
    auto shot = standing(100, 200, {.kind = "KOME", .colour = "RED", .drawStyle = 1});
    // Joins buffer and texture into one string, so that a sheet changed in only one of the two
    // shows up. A draw that does not give exactly one quad reads as "none".
    const auto drawn = [&] {
        auto quads = quadsOf([&] { shot->draw(); });
        return quads.size() == 1 ? quads[0].vertexBuffer + " " + quads[0].texture : std::string("none");
    };
    EXPECT_EQ(drawn(), "B_KOME_VB_RED0 B_KOME");
    shot->setColour("YELLOW");
    // The frame stays at 0, where each draw steps the counter, so the second draw shows cell 1: a
    // new colour does not restart the animation.
    EXPECT_EQ(drawn(), "B_KOME_VB_YELLOW1 B_KOME");
    shot->setKind("TSUBU");
    // Style 0 has no cell number, so the names below depend on kind and colour alone.
    shot->drawStyle = 0;
    EXPECT_EQ(drawn(), "B_TSUBU_VB_YELLOW B_TSUBU");
    // The hit radius stays the one the bullet was made with.
    EXPECT_DOUBLE_EQ(shot->hitRadius, 3.0);
    shot->setColour("RED");
    EXPECT_EQ(drawn(), "B_TSUBU_VB_RED B_TSUBU");
}

TEST_F(ShotTest, AnimatedBulletsOfOneSheetEachDrawTheirOwnCell)
{
    // Bullets of one kind and colour share their cells' keys; drawn in
    // turn with bullets of another colour, each still draws its own cell.
    struct Case {
        const char* colour;
        int counter;
        const char* cell;
    };
    const Case cases[] = {{"RED", 2, "B_KOME_VB_RED2"}, {"YELLOW", 2, "B_KOME_VB_YELLOW2"},
        {"RED", 4, "B_KOME_VB_RED4"}, {"RED", 2, "B_KOME_VB_RED2"}, {"YELLOW", 0, "B_KOME_VB_YELLOW0"}};
    std::vector<std::shared_ptr<CommonShot_Normal>> shots;
    for (const Case& c : cases) {
        shots.push_back(standing(100, 200, {.kind = "KOME", .colour = c.colour, .drawStyle = 1}));
        // The counter is set directly, which gives each bullet its cell without drawing it through
        // the earlier ones.
        shots.back()->animCounter = c.counter;
        shots.back()->frame = 1; // no step of the counter
    }
    // The second round repeats the same draws once each cell has been used, so a cell remembered
    // for the wrong bullet would show there.
    for (int round = 0; round < 2; ++round) {
        // All five are drawn inside one capture, so the colours really alternate between
        // neighbouring draws.
        auto quads = quadsOf([&] {
            for (const auto& shot : shots)
                shot->draw();
        });
        ASSERT_EQ(quads.size(), std::size(cases));
        for (std::size_t i = 0; i < quads.size(); ++i)
            EXPECT_EQ(quads[i].vertexBuffer, cases[i].cell) << round << " " << i;
    }
}

TEST_F(ShotTest, AShapeChangedInFlightDrawsWithItsNewMatrix)
{
    // A bullet keeps the matrix of its shape between draws; whatever the
    // shape depends on may change in flight, and the next draw follows it as
    // a bullet made in that state draws.
    const auto worldBytes = [&](BulletBase& shot) {
        // The log is emptied first, so the last draw found below belongs to this bullet.
        platform::resetFrameLog();
        shot.draw();
        const auto& draws = platform::frameLog().draws();
        const platform::LoggedBuffer* buffer = draws.empty() ? nullptr : draws.back().vs.constantBuffer(0);
        return buffer ? buffer->bytes : std::vector<std::uint8_t>{};
    };
    auto shot = standing(100, 200);
    const auto first = worldBytes(*shot);
    // Without this check two draws that logged nothing would compare equal, and the test would
    // pass on empty data.
    ASSERT_FALSE(first.empty());
    // The second draw is more opaque than the first, yet these bytes stay the same: the opacity
    // goes to the pixel constants, not to the vertex constants read here.
    EXPECT_EQ(worldBytes(*shot), first);

    // Draws the changed bullet and a new one in the same state and compares the bytes. The new one
    // has no matrix from an earlier draw, so a difference means the old bullet kept something out
    // of date.
    const auto sameAsFresh = [&](const char* change) {
        SCOPED_TRACE(change);
        auto fresh = standing(shot->x, shot->y, {.kind = shot->kind(), .colour = shot->colour()});
        // Assigned after construction, which would cut a fractional angle to whole degrees.
        fresh->angle = shot->angle;
        fresh->scaleX = shot->scaleX;
        fresh->scaleY = shot->scaleY;
        const auto drawn = worldBytes(*shot);
        EXPECT_EQ(drawn, worldBytes(*fresh));
        return drawn;
    };
    shot->x = 150.0;
    // Matching the new bullet is not enough here: the bytes must also differ from the first draw,
    // which shows that a move reaches the matrix at all.
    EXPECT_NE(sameAsFresh("moved"), first);
    shot->angle = 30.0;
    sameAsFresh("turned");
    shot->scaleX = 2.0;
    sameAsFresh("widened");
    shot->setKind("TSUBU");
    sameAsFresh("another kind, another size");
    // No turn at all, then back to a shape drawn before.
    shot->angle = -90.0;
    sameAsFresh("no turn");
    shot->angle = 30.0;
    sameAsFresh("turned back");
    // The window's scale is part of the shape too.
    const double screenScaleX = g_graphics->screenScaleX;
    g_graphics->screenScaleX = 1.5;
    sameAsFresh("a wider window");
    g_graphics->screenScaleX = screenScaleX;
}

// A step keeps the cosine and sine of an angle it saw last: the bullet must
// land where a step computed afresh lands, to the bit, while the angle
// stays, turns, comes back, changes only its sign of zero, and while the
// speed changes under a steady angle.
TEST_F(ShotTest, AStepMovesExactlyAsAFreshStepAlongSteadyAndChangingAngles)
{
    // The using-declaration makes move callable from the test, so a step can be taken without the
    // rest of an update.
    struct Stepper : CommonShot_Normal {
        using CommonShot_Normal::CommonShot_Normal;
        using Shot::move;
    };
    struct Step {
        double angle, speed;
    };
    struct Case {
        const char* name;
        // The steps run in order on one bullet, so whatever it remembers from one angle is there
        // for the next. In "fractions" two neighbouring angles differ only in the last place, so
        // an angle compared with a tolerance would wrongly count as unchanged.
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"steady", {{37.0, 2.5}, {37.0, 2.5}, {37.0, 2.5}, {37.0, 2.5}}},
        {"turning", {{0.0, 3.0}, {1.0, 3.0}, {2.0, 3.0}, {3.0, 3.0}, {359.0, 3.0}}},
        {"back and forth", {{30.0, 1.5}, {31.0, 1.5}, {30.0, 1.5}, {30.0, 1.5}, {31.0, 1.5}}},
        {"signed zero", {{0.0, 4.0}, {-0.0, 4.0}, {-0.0, 4.0}, {0.0, 4.0}}},
        {"fractions", {{12.25, 2.0}, {12.25, 2.0}, {12.250000000000002, 2.0}, {-77.125, 2.0}}},
        {"speed only", {{210.0, 0.5}, {210.0, 1.25}, {210.0, 7.75}, {210.0, 0.0}}},
    };
    // Pi / 180 rounded to nine decimals. The results must match to the bit, so a more exact factor
    // here would make the checks fail.
    constexpr double DEGREE = 0.017453293;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stepper shot({.x = 100.0, .y = 200.0, .kind = "KOME", .colour = "RED"});
        double x = 100.0;
        double y = 200.0;
        for (const Step& step : c.steps) {
            // Set directly on the bullet, which keeps fractions such as 12.25 that construction
            // would cut.
            shot.angle = step.angle;
            shot.speed = step.speed;
            shot.move();
            volatile double angle = step.angle; // no folding at compile time
            const double a = angle * DEGREE;
            x += std::cos(a) * step.speed;
            y += std::sin(a) * step.speed;
            // EXPECT_EQ demands identical values; EXPECT_DOUBLE_EQ would let a difference of a few
            // last places through. x and y add up beside the bullet, so an error in one step also
            // shows in the later ones.
            EXPECT_EQ(shot.x, x) << step.angle;
            EXPECT_EQ(shot.y, y) << step.angle;
        }
    }
}

TEST_F(ShotTest, AppearingBulletsGrowInTwiceAdditiveAndDoNotCollide)
{
    auto shot = standing(100, 200, {.kind = "KOME", .colour = "RED", .appearFrames = 10});
    // Over ten frames the opacity grows by 0.5 / 10 = 0.05 a draw. The draw at frame 3 shows 0.15,
    // and the draw at frame 10 is the first to show the full 0.5.
    shot->maxAlpha = 0.5;
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        shot->frame = f;
        auto quads = quadsOf([&] { shot->draw(); });
        // The opacity drawn lags one draw behind.
        const double drawnAlpha = f == 0 ? 0.0 : std::min(f, 10) * 0.05;
        if (f < 10) {
            ASSERT_EQ(quads.size(), 2u);
            EXPECT_EQ(quads[0].blend, blendState("ADD"));
            // The quad shrinks from twice its size to its own: 20 wide at frame 0, 15 at frame 5
            // and 11 at frame 9.
            EXPECT_NEAR(quads[0].width, 10.0 * (2.0 - f / 10.0), 1e-4);
            // An inactive bullet neither hits nor grazes, which is what keeps a bullet harmless
            // while it appears.
            EXPECT_FALSE(shot->active);
        } else {
            ASSERT_EQ(quads.size(), 1u);
            EXPECT_EQ(quads[0].blend, blendState("ALPHA"));
            EXPECT_NEAR(quads[0].width, 10.0, 1e-4);
            // Nothing but draw has run on this bullet, so draw is what makes it active when the
            // appearance ends.
            EXPECT_TRUE(shot->active);
        }
        EXPECT_NEAR(quads[0].pixel(0), drawnAlpha, 1e-6);
    }

    // Without an appearance: invisible in the first draw, full from the second.
    auto plain = standing(100, 200);
    plain->maxAlpha = 0.8;
    EXPECT_FLOAT_EQ(quadsOf([&] { plain->draw(); })[0].pixel(0), 0.0f);
    EXPECT_FLOAT_EQ(quadsOf([&] { plain->draw(); })[0].pixel(0), 0.8f);

    // A marker never becomes active again.
    plain->noHit = true;
    plain->active = false;
    // Since draw switches an inactive bullet back on, active = false alone would not last; noHit
    // is what holds it off.
    plain->draw();
    EXPECT_FALSE(plain->active);
}

TEST_F(ShotTest, APausedDrawThatTheNextDiffersFromBoundsTheChangeByItsQuad)
{
    // A red "KOME" (10 x 16) at (100, 200), turned half a circle: its quad
    // spans 5 and 8 units either side, twice that while it appears. Whether
    // the next draw differs, and where.
    struct Case {
        const char* what;
        bool paused;
        int style, frame;
        double alpha; // before the draw; maxAlpha is 1
        bool differs;
        // Both are zero where no area is expected.
        double halfWidth, halfHeight;
    };
    // In the second case the draw uses 0.9 but leaves the opacity at 1, so the next one differs
    // although the appearance is over. In the fourth, frame 12 is a multiple of 4 and so steps the
    // cell of style 1, while the opacity is already full.
    const Case cases[] = {
        {"appearing: brightens", true, 0, 0, 0.0, true, 10.0, 16.0},
        {"first steady draw: still at the opacity it grew to", true, 0, 10, 0.9, true, 5.0, 8.0},
        {"steady at full opacity", true, 0, 10, 1.0, false, 0.0, 0.0},
        {"animated: steps its cell", true, 1, 12, 1.0, true, 5.0, 8.0},
        {"in play: a change counted, with no part", false, 0, 10, 0.9, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An angle of 90 turns the quad by 180 degrees, so its sides stay parallel to the axes and
        // the expected edges are simply the centre plus or minus half the size.
        auto shot = standing(100, 200,
            {.angle = 90, .kind = "KOME", .colour = "RED", .appearFrames = 10, .drawStyle = c.style});
        shot->frame = c.frame;
        shot->alpha = c.alpha;
        scene->paused = c.paused;
        // Emptied before each draw, so what it holds afterwards comes from this draw alone.
        scene->fieldMovedArea = {};
        // The scene's counters run on from case to case, so only their growth during the draw is
        // compared.
        const std::uint32_t changes = scene->fieldChanges;
        const std::uint32_t within = scene->fieldMovesWithin;
        shot->draw();
        EXPECT_EQ(scene->fieldChanges - changes, c.differs ? 1u : 0u);
        const bool withPart = c.differs && c.paused;
        EXPECT_EQ(scene->fieldMovesWithin - within, withPart ? 1u : 0u);
        const D3D11_RECT& part = scene->fieldMovedArea;
        if (!withPart) {
            EXPECT_TRUE(isEmptyRect(part));
            continue;
        }
        // The quad's pixels and a pixel for rounding, no more than one more.
        const double edges[] = {100.0 - c.halfWidth, 200.0 - c.halfHeight, 100.0 + c.halfWidth,
            200.0 + c.halfHeight};
        const LONG seen[] = {part.left, part.top, part.right, part.bottom};
        for (int n = 0; n < 4; ++n) {
            // Positive when the rectangle reaches beyond the quad, on whichever side. For the
            // steady bullet the left edge is 95, so part.left must be 93 or 94; the right edge is
            // 105, so part.right must be 106 or 107.
            const double outwards = n < 2 ? edges[n] - seen[n] : seen[n] - edges[n];
            EXPECT_GE(outwards, 1.0) << "edge " << n;
            EXPECT_LE(outwards, 2.0) << "edge " << n;
        }
    }
    scene->paused = false;
}

// Derives from Shot itself so that it can hand a tint to the constructor. The update is empty
// because only the drawing is checked.
struct TintedShot : Shot {
    TintedShot()
        : Shot({.x = 50, .y = 60, .kind = "KOME", .colour = "RED"}, {0.25f, 0.5f, 0.75f, 1.0f})
    {
    }
    void update() override {}
};

TEST_F(ShotTest, ATintedBulletUsesTheColourShader)
{
    TintedShot tinted;
    auto quads = quadsOf([&] { tinted.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].pixelShader, "SIMPLE_COLOR_ALPHA");
    EXPECT_EQ(quads[0].pixelConstants, "CB_PIXEL_COLOR_ALPHA");
    // The four tint values are all different, so finding 0.5 here also rules out a colour shifted
    // by one place.
    EXPECT_FLOAT_EQ(quads[0].pixel(4), 0.5f);
}

TEST_F(ShotTest, AHitGrazesFirstAndLeavesTheBulletFlying)
{
    const long long scoreBefore = static_cast<long long>(scene->score);
    auto shot = standing(PLAYER_X + 4.0, PLAYER_Y);
    // At distance 4 the bullet is inside both reaches, 3 + 20 for the graze and 3 + 2 for the hit,
    // so one call does both. The graze has to come first, since a player already hit can no longer
    // graze.
    shot->hitTest();
    EXPECT_EQ(player()->state, 1);
    EXPECT_EQ(voices("MISS"), 1u);
    EXPECT_EQ(voices("GRAZE"), 1u);
    EXPECT_EQ(player()->grazeCount, 1);
    EXPECT_EQ(player()->grazeTimer, 30);
    EXPECT_EQ(static_cast<long long>(scene->score) - scoreBefore, 25);
    EXPECT_FALSE(shot->grazeable);
    EXPECT_FALSE(shot->dead);
    auto sparks = effectsIn<EF_graze_fire>(2);
    ASSERT_EQ(sparks.size(), 1u);
    // At the player, not at the bullet.
    EXPECT_DOUBLE_EQ(sparks[0]->x, PLAYER_X);
    EXPECT_DOUBLE_EQ(sparks[0]->y, PLAYER_Y);
    EXPECT_EQ(sparks[0]->colour, "RED");
}

TEST_F(ShotTest, GrazesOncePerBulletAndNeverWhileThePlayerCannotBeHit)
{
    auto shot = standing(PLAYER_X + 15.0, PLAYER_Y); // inside 3 + 20, outside 3 + 2
    // The first call turns grazeable off, so the other two add neither to the count nor to the
    // sparks.
    for (int i = 0; i < 3; ++i)
        shot->hitTest();
    EXPECT_EQ(player()->grazeCount, 1);
    EXPECT_EQ(player()->state, 0);
    EXPECT_EQ(effectsIn<EF_graze_fire>(2).size(), 1u);

    struct Case {
        int state, invincible;
        bool active;
    };
    // Each case has a single obstacle: the player's state, the invincibility timer or an inactive
    // bullet.
    for (const Case& c : {Case{1, 0, true}, Case{2, 0, true}, Case{0, 5, true}, Case{0, 0, false}}) {
        player()->state = c.state;
        player()->invincibleTimer = c.invincible;
        // Placed right on the player, so distance cannot be the reason that nothing happens.
        auto passing = standing(PLAYER_X, PLAYER_Y);
        passing->active = c.active;
        passing->hitTest();
        // A blocked test does not use up the graze; the bullet can still graze later.
        EXPECT_TRUE(passing->grazeable);
        EXPECT_EQ(player()->state, c.state);
    }
    EXPECT_EQ(player()->grazeCount, 1);
}

TEST_F(ShotTest, TheHitRadiusScalesWithScaleXOnly)
{
    // 3 * 2 + 2 = 8 reaches 7 away; scaleY leaves it alone.
    auto wide = standing(PLAYER_X + 7.0, PLAYER_Y, {.kind = "KOME", .colour = "RED", .scaleX = 2.0, .scaleY = 0.1});
    // With the graze switched off, only the hit is left to test.
    wide->grazeable = false;
    wide->hitTest();
    EXPECT_EQ(player()->state, 1);

    // The first bullet left the player in state 1, in which no hit registers, so the second check
    // would pass without testing anything.
    player()->state = 0;
    // The reach is 3 * 1 + 2 = 5, short of 7, however large scaleY is.
    auto tall = standing(PLAYER_X + 7.0, PLAYER_Y, {.kind = "KOME", .colour = "RED", .scaleX = 1.0, .scaleY = 5.0});
    tall->grazeable = false;
    tall->hitTest();
    EXPECT_EQ(player()->state, 0);
}

TEST_F(ShotTest, ACancelLeavesFeedbackOnlyInsideItsBounds)
{
    struct Case {
        double x, y;
        bool drop;
        std::size_t sparkles, items;
    };
    // The limits themselves lie outside: x must be strictly between -13 and 461 and y strictly
    // between -29 and 509. The item also needs drop, while the sparkle depends on the place alone.
    const Case cases[] = {
        {100, 100, true, 1, 1},
        {100, 100, false, 1, 0},
        {-13, 100, true, 0, 0},
        {-12.9, 100, true, 1, 1},
        {461, 100, true, 0, 0},
        {100, -29, true, 0, 0},
        {100, 509, true, 0, 0},
        {100, 508.9, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Effects and items live in globals, so they are cleared to count those of one case.
        g_effectManager->layers[2].clear();
        g_items->clear();
        auto shot = standing(c.x, c.y);
        shot->erase(c.drop);
        // erase only leaves the feedback. Ending the bullet is up to the caller, as the manager's
        // cancelFlagged does.
        EXPECT_FALSE(shot->dead);
        auto sparkles = effectsIn<EF_bullet_delete>(2);
        ASSERT_EQ(sparkles.size(), c.sparkles);
        if (!sparkles.empty()) {
            EXPECT_DOUBLE_EQ(sparkles[0]->x, c.x);
            EXPECT_EQ(sparkles[0]->colour, "RED");
        }
        ASSERT_EQ(g_items->size(), c.items);
        if (c.items) {
            EXPECT_NE(dynamic_cast<ItemTamakeshi*>(g_items->front().get()), nullptr);
        }
    }
}

TEST_F(ShotTest, TheManagersCancelEndsOnlyErasableBullets)
{
    auto erasable = standing(100, 100);
    auto lasting = standing(120, 100, {.kind = "KOME", .colour = "RED", .erasable = false});
    g_bulletManager->add(erasable, 0);
    g_bulletManager->add(lasting, 0);
    g_bulletManager->cancelFlagged(true);
    EXPECT_TRUE(erasable->dead);
    EXPECT_FALSE(lasting->dead);
    // The single item comes from the erasable bullet; the lasting one leaves nothing.
    EXPECT_EQ(g_items->size(), 1u);
}

TEST(FeedbackEffects, SparksLiveTheirFramesAndCancelSparklesShowEightCells)
{
    EF_graze_fire spark(100.0, 100.0, "RED");
    EXPECT_GE(spark.rotation, 0.0);
    EXPECT_LE(spark.rotation, 360.0);
    EXPECT_GE(spark.speed, 5.0);
    EXPECT_LE(spark.speed, 7.0 + 1e-6);
    int updates = 0;
    double lastDistance = 0.0;
    // The limit of 100 turns an effect that never dies into a failed count instead of an endless
    // loop.
    while (!spark.dead && updates < 100) {
        spark.update();
        ++updates;
        const double distance = std::hypot(spark.x - 100.0, spark.y - 100.0);
        // Strictly greater, so the spark must move outwards in each update, including the one in
        // which it dies.
        EXPECT_GT(distance, lastDistance);
        lastDistance = distance;
    }
    EXPECT_EQ(updates, 10);

    EF_bullet_delete sparkle(50.0, 60.0, "WHITE");
    std::string cells; // as drawn after each update
    updates = 0;
    while (!sparkle.dead && updates < 100) {
        sparkle.update();
        ++updates;
        // The 24th update ends the sparkle and adds no cell, so the string has 23 digits. That is
        // why cell 0 appears twice and the others three times.
        if (!sparkle.dead)
            cells += std::to_string(sparkle.cell);
    }
    EXPECT_EQ(updates, 24);
    EXPECT_EQ(cells, "00111222333444555666777");
    EXPECT_DOUBLE_EQ(sparkle.x, 50.0);
}

TEST_F(ShotTest, FeedbackEffectsDrawTheirCellAdditively)
{
    EF_graze_fire spark(100.0, 100.0, "YELLOW");
    auto quads = quadsOf([&] { spark.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    // The name is built from the spark's own cell, so the test assumes nothing about which one it
    // starts with.
    EXPECT_EQ(quads[0].vertexBuffer, "GRAZE_FIRE_VB_YELLOW" + std::to_string(spark.cell));
    EXPECT_EQ(quads[0].texture, "GRAZE_FIRE");
    EXPECT_NEAR(quads[0].width, 8.0, 1e-4);
    EXPECT_EQ(quads[0].blend, blendState("ADD"));

    EF_bullet_delete sparkle(50.0, 60.0, "WHITE");
    // The cell moves on at every third update, so after seven it is 7 / 3 = 2 in whole numbers.
    for (int i = 0; i < 7; ++i)
        sparkle.update();
    quads = quadsOf([&] { sparkle.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].vertexBuffer, "BULLET_DELETE_VB_WHITE2");
    EXPECT_NEAR(quads[0].width, 32.0, 1e-4);

    // A colour outside the ten finds no quad.
    EF_bullet_delete odd(50.0, 60.0, "MAUVE");
    for (const SeenQuad& quad : quadsOf([&] { odd.draw(); }))
        EXPECT_EQ(quad.vertexBuffer, "");
}

} // namespace
} // namespace bullet_test

// The boss effects: what they show of their phase, their own clocks, where
// their numbers are drawn, and their end with the phase.
#include <cmath>

#include <kestrix/constant_buffers.h>
#include <platform/frame_log.h>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/boss/power_particles.h"
#include "game/boss/spell_declaration_effects.h"
#include "game/boss/spell_result_effects.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Drives boss effects by hand, one update at a time, and checks their public fields or the quads
// they put in the frame log. Tests that look at draws register named quads first, empty the log,
// draw, and read the result back through drawn() in drawing order. Most effects get a bare
// TestCharacterProbe as their phase, which lets a test set hit points, time or position directly,
// while the spell card test goes through the whole scene. Destroying a shared phase stands for its
// end, and the effects must notice that on their next update.
class BossEffectTest : public BossTest {
protected:
    // Quads under the given keys, so that draws with them are recorded by
    // name.
    static void registerQuads(const std::vector<std::string>& names)
    {
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        for (const std::string& name : names)
            g_graphics->createVertexBuffer(quad, 4, name);
    }
    static void registerDigits(const std::string& sheet)
    {
        for (int digit = 0; digit <= 9; ++digit)
            registerQuads({sheet + "_VB_" + std::to_string(digit)});
    }

    struct Drawn {
        std::string vertexBuffer;
        // Taken from the fourth float of vertex constant buffer 0, so it is the left edge only
        // while the quad is not rotated.
        double left; // x of the quad's left edge (angle 0)
    };
    static std::vector<Drawn> drawn()
    {
        std::vector<Drawn> out;
        for (const auto& draw : platform::frameLog().draws()) {
            const auto* buffer = draw.vertexBuffer(0);
            // A draw without a buffer or constants still yields an entry, with an empty name or
            // 0.0, so the number of entries equals the number of draws.
            const auto* constants = draw.vs.constantBuffer(0);
            out.push_back({buffer ? buffer->name : "", constants ? constants->as<float>(3 * sizeof(float)) : 0.0});
        }
        return out;
    }
};

TEST_F(BossEffectTest, ADeclaredSpellCardDrawsThroughTheSceneWithItsHeatHaze)
{
    auto spell = spawn(std::make_shared<TestSpell>(224.0, 120.0, 0, 0));
    platform::frameLog().setEnabled(true);
    // Through the declaration: cut-in, lettering, plates and background.
    for (int i = 0; i < 100; ++i) {
        scene->update();
        // Reset before each draw, so after the loop the log holds the hundredth frame alone.
        platform::resetFrameLog();
        scene->draw();
    }
    EXPECT_TRUE(scene->spellBackActive);
    EXPECT_FALSE(platform::frameLog().drawsInto("THIRD").empty());

    // Near the edge of the field the haze is left out.
    spell->x = 60.0;
    // The scene is updated after the move and before the draw, so the effects have seen the new
    // position.
    scene->update();
    platform::resetFrameLog();
    scene->draw();
    EXPECT_TRUE(platform::frameLog().drawsInto("THIRD").empty());
}

TEST_F(BossEffectTest, TheBonusScoreIsGroupedByThreesAndCentred)
{
    const struct {
        int bonus;
        // Glyphs run from the lowest digit upwards, with -99 for a separator after each full group
        // of three: 1234 gives 4, 3, 2, -99, 1.
        std::vector<int> glyphs;
        double width;
        // Equals 218 plus half the width, which centres the number on 218: a width of 106 gives
        // 218 + 53 = 271.
        double rightX;
    } cases[] = {
        {12345670, {0, 7, 6, -99, 5, 4, 3, -99, 2, 1}, 106.0, 271.0},
        {0, {0}, 19.0, 227.5},
        {1234, {4, 3, 2, -99, 1}, 60.0, 248.0},
    };
    for (const auto& c : cases) {
        EF_spell_bonus_score score(c.bonus);
        std::vector<int> glyphs;
        for (const auto& entry : score.entries)
            glyphs.push_back(entry.first);
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_DOUBLE_EQ(score.width, c.width);
        EXPECT_DOUBLE_EQ(score.rightX, c.rightX);
    }

    registerDigits("NORMAL_NUMBER");
    registerQuads({"NORMAL_SIGN_VB_1"});
    EF_spell_bonus_score score(12345670);
    // The score is drawn only after 52 updates; the half widths below count on a scale of 1.1 by
    // then.
    for (int i = 0; i < 15 + 37; ++i)
        score.update();
    platform::resetFrameLog();
    score.draw();
    const auto quads = drawn();
    ASSERT_EQ(quads.size(), 10u);
    // Neighbouring digits lie 12 apart; a separator lies 9.5 left of the digit before it and 7.5
    // right of the next, as in 247, 237.5, 230.
    const double centres[] = {271, 259, 247, 237.5, 230, 218, 206, 196.5, 189, 177};
    const char* buffers[] = {"NORMAL_NUMBER_VB_0", "NORMAL_NUMBER_VB_7", "NORMAL_NUMBER_VB_6", "NORMAL_SIGN_VB_1",
        "NORMAL_NUMBER_VB_5", "NORMAL_NUMBER_VB_4", "NORMAL_NUMBER_VB_3", "NORMAL_SIGN_VB_1", "NORMAL_NUMBER_VB_2",
        "NORMAL_NUMBER_VB_1"};
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // Index 7 is the letter after "NORMAL_", S for a sign and N for a number. A digit's half
        // width is 13 * 1.1 / 2 = 7.15, so the first quad's left edge is expected at 263.85.
        const double halfWidth = (buffers[i][7] == 'S' ? 9.0 : 13.0) * 1.1f / 2.0;
        EXPECT_EQ(quads[i].vertexBuffer, buffers[i]) << i;
        EXPECT_NEAR(quads[i].left + halfWidth, centres[i], 1e-3) << i;
    }
}

TEST_F(BossEffectTest, TheTimerShowsTruncatedHundredthsAndPulsesUnderTenSeconds)
{
    registerDigits("NORMAL_NUMBER");
    registerQuads({"NORMAL_SIGN_VB_0"});
    TestCharacterProbe phase(224.0, 120.0, 0);
    EF_boss_timer timer(&phase);
    const struct {
        double timeLeft;
        // In drawing order: 12.5 gives 2 and 1 for the seconds, then 0 and 5 for the 50
        // hundredths. 0.29 gives 28 hundredths, since 0.29 * 100 falls just short of 29 in a
        // double and is cut off.
        std::vector<std::string> digits;
    } cases[] = {
        {12.5, {"2", "1", "0", "5"}},
        {0.5, {"0", "0", "0", "5"}},
        {0.29, {"0", "0", "8", "2"}},
        {34.07, {"4", "3", "0", "7"}},
    };
    for (const auto& c : cases) {
        phase.timeLeft = c.timeLeft;
        platform::resetFrameLog();
        timer.draw();
        std::vector<std::string> digits;
        for (const Drawn& quad : drawn()) {
            // Keeps the digits and passes over the sign quad; the prefix is 17 characters long, so
            // substr leaves the digit.
            if (quad.vertexBuffer.rfind("NORMAL_NUMBER_VB_", 0) == 0)
                digits.push_back(quad.vertexBuffer.substr(17));
        }
        EXPECT_EQ(digits, c.digits) << c.timeLeft;
    }

    phase.secondsShown = 9;
    timer.update();
    EXPECT_DOUBLE_EQ(timer.scale, 1.5);
    // The pulse starts at update 1 and is back to 1.1 by update 12; the 49 updates after that
    // reach update 61, where the next one starts, a period of 60. secondsShown stays at 9, so the
    // timer's own clock sets the beat.
    for (int i = 0; i < 11; ++i)
        timer.update();
    EXPECT_DOUBLE_EQ(timer.scale, 1.1f);
    for (int i = 0; i < 49; ++i)
        timer.update();
    EXPECT_DOUBLE_EQ(timer.scale, 1.5);
}

TEST_F(BossEffectTest, TheLifeGaugeFillsInAndSharesTheBarBetweenParts)
{
    const struct {
        int kind;
        bool attackPart;
        int hp;
        // For kind 2 the attack part has 0.8 of the bar and the other part 0.2, so half the hit
        // points give 0.4. For kind 3 the attack part has half the bar: 0.5 * 0.5 = 0.25.
        double fill;
    } cases[] = {{2, true, 1000, 0.8f}, {2, true, 500, 0.4f}, {2, false, 1000, 0.2f}, {3, true, 500, 0.25},
        {1, true, 1000, 1.0}, {0, false, 250, 0.25}};
    for (const auto& c : cases) {
        TestCharacterProbe phase(224.0, 120.0, 0);
        phase.maxHp = 1000;
        phase.hp = c.hp;
        EF_life_gauge gauge(&phase, c.kind, c.attackPart);
        // Only an attack part fills in. It reaches 0.99 after 30 updates whatever its hit points,
        // and the update after that drops to the real share; the other part shows its share at the
        // first update.
        for (int i = 0; i < 30 && c.attackPart; ++i)
            gauge.update();
        if (c.attackPart) {
            EXPECT_NEAR(gauge.fill, 0.99, 1e-5);
        }
        gauge.update();
        EXPECT_DOUBLE_EQ(gauge.fill, c.fill) << c.kind << " " << c.hp;
    }
}

TEST_F(BossEffectTest, PresenceEffectsGrowInOnTheFirstPhaseAndFollowThePlayersHeight)
{
    TestCharacterProbe phase(224.0, 120.0, 0);
    EF_boss_back_aura aura(&phase, false, 1.0f, 0.0f, 0.0f);
    EF_magic_circle circle(&phase, false, 5);
    EF_boss_name name(&phase, 1, false);
    for (int i = 0; i < 30; ++i) {
        aura.update();
        circle.update();
    }
    EXPECT_NEAR(aura.alpha, 0.375, 1e-6);
    EXPECT_NEAR(circle.scale, 0.873, 1e-6);
    // The circle counts on from the 5 it was given and stores the result in the phase: 5 + 30 =
    // 35.
    EXPECT_EQ(phase.circleCounter, 35);
    circle.update();
    // One more update lands exactly on 0.875, so the growth is cut off at its limit.
    EXPECT_DOUBLE_EQ(circle.scale, 0.875);
    for (int i = 0; i < 60; ++i)
        name.update();
    EXPECT_NEAR(name.alpha, 0.996, 1e-6);
    // With the player high up the name drops to half opacity in a single update, not gradually.
    g_player->y = 140.0;
    name.update();
    EXPECT_DOUBLE_EQ(name.alpha, 0.5);

    // Continued phases show them at once.
    EF_boss_back_aura steady(&phase, true, 1.0f, 0.0f, 0.0f);
    steady.update();
    EXPECT_DOUBLE_EQ(steady.alpha, 0.375);
}

TEST_F(BossEffectTest, TheMarkerBlinksAtAFifthOfTheHitPointsAndHidesNearTheEdges)
{
    addBlankTexture("ENEMY_MARKER");
    registerQuads({"ENEMY_MARKER_VB"});
    const struct {
        double x;
        int hp;
        // Counts draws over six updates, so 3 means every second frame is left out on average.
        // 1999 blinks and 2000 does not, and x = 51 hides the marker while 52 shows it, which pins
        // both limits.
        int drawnOfSix;
    } cases[] = {{200.0, 1999, 3}, {200.0, 2000, 6}, {51.0, 9999, 0}, {52.0, 9999, 6}, {397.0, 9999, 0}};
    for (const auto& c : cases) {
        TestCharacterProbe phase(c.x, 120.0, 0);
        phase.hp = c.hp;
        EF_enemy_marker marker(&phase);
        platform::resetFrameLog();
        for (int i = 0; i < 6; ++i) {
            marker.update();
            marker.draw();
        }
        EXPECT_EQ(static_cast<int>(platform::frameLog().draws().size()), c.drawnOfSix) << c.x << " " << c.hp;
    }
}

TEST_F(BossEffectTest, DeclarationPlatesSlideOutWhenTheirPhaseEnds)
{
    auto phase = std::make_shared<TestCharacterProbe>(224.0, 120.0, 0);
    EF_spellframe frame(phase.get());
    EF_spellname name(phase.get(), 2);
    EF_history_bonus panel(phase.get(), 3, 1);
    for (int i = 0; i < 10; ++i) {
        frame.update();
        name.update();
        panel.update();
    }
    // Set while the phase is still alive: the panel copies the result during its update, and after
    // the reset there is nothing left to read.
    phase->spellBonus = 777;
    phase->captured = false;
    panel.update();
    EXPECT_EQ(panel.bonus, 777);
    EXPECT_FALSE(panel.captured);

    const double frameX = frame.x;
    // This pointer owns the phase, so the reset destroys it. The effects were built from its raw
    // address and must start leaving without reading through it.
    phase.reset();
    frame.update();
    name.update();
    panel.update();
    EXPECT_TRUE(frame.leaving && name.leaving && panel.leaving);
    EXPECT_NEAR(frame.x, frameX + 12.8f, 1e-9);
    int updates = 1;
    // The cap of 200 keeps the test from hanging if the plate never dies. The two checks after the
    // loop show that it dies on the first step of 12.8 that reaches 672.
    while (!frame.dead && updates < 200) {
        frame.update();
        ++updates;
    }
    EXPECT_GE(frame.x, 672.0);
    EXPECT_LT(frame.x - 12.8f, 672.0);
    // Together with the update right after the reset, this makes 22 updates of leaving for the
    // panel.
    for (int i = 0; i < 21; ++i)
        panel.update();
    EXPECT_TRUE(panel.dead);
}

TEST_F(BossEffectTest, TheHistoryPanelShowsMasterAndPlusPastNinetyNine)
{
    for (const char* label : {"BONUS", "FAILED", "HISTORY", "MASTER", "PLUS"})
        registerQuads({std::string(label) + "_VB"});
    // Runs to 10, one past the digits: glyph 10 is drawn between captures and attempts, so 3 of 7
    // reads 0, 3, glyph 10, 0, 7.
    for (int digit = 0; digit <= 10; ++digit)
        registerQuads({"SPELL_FONT_VB_" + std::to_string(digit)});
    TestCharacterProbe phase(224.0, 120.0, 0);
    const struct {
        int attempts;
        int captures;
        std::vector<std::string> shown;
    } cases[] = {
        {7, 3, {"BONUS_VB", "SPELL_FONT_VB_0", "HISTORY_VB", "SPELL_FONT_VB_0", "SPELL_FONT_VB_3", "SPELL_FONT_VB_10",
                   "SPELL_FONT_VB_0", "SPELL_FONT_VB_7"}},
        {100, 9, {"BONUS_VB", "SPELL_FONT_VB_0", "HISTORY_VB", "SPELL_FONT_VB_0", "SPELL_FONT_VB_9",
                     "SPELL_FONT_VB_10", "PLUS_VB"}},
        {120, 100, {"BONUS_VB", "SPELL_FONT_VB_0", "HISTORY_VB", "MASTER_VB"}},
    };
    for (const auto& c : cases) {
        EF_history_bonus panel(&phase, c.attempts, c.captures);
        platform::resetFrameLog();
        panel.draw();
        std::vector<std::string> shown;
        for (const Drawn& quad : drawn())
            shown.push_back(quad.vertexBuffer);
        EXPECT_EQ(shown, c.shown) << c.attempts << " " << c.captures;
    }
}

TEST_F(BossEffectTest, EmittersFeedParticlesWhileTheirOwnerLives)
{
    auto phase = std::make_shared<TestCharacterProbe>(224.0, 120.0, 0);
    // Cleared so that size() and front() speak of this creator's particles alone.
    g_effectManager->pending.clear();
    EF_power_creator creator(phase.get(), 1.0f, 1.0f, 1.0f, true, 30);
    int frames = 0;
    // One particle is queued per update and the creator dies with its thirtieth; the limit of 100
    // only ends a loop that would not.
    while (!creator.dead && frames < 100) {
        creator.update();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(g_effectManager->pending.size(), 30u);
    EXPECT_EQ(g_effectManager->pending.front().second, 4);

    auto* particle = dynamic_cast<EF_power_particle*>(g_effectManager->pending.front().first.get());
    ASSERT_NE(particle, nullptr);
    EXPECT_NEAR(std::hypot(particle->x - 224.0, particle->y - 120.0), 200.0, 1e-6);
    particle->update();
    phase->x = 100.0;
    // Once its owner is gone the particle stays where it is, so x is read after the reset and must
    // not change.
    phase.reset();
    const double x = particle->x;
    particle->update();
    EXPECT_DOUBLE_EQ(particle->x, x);

    // With a meeting point of its own the chips gather there, wherever the
    // owner stands.
    auto far = std::make_shared<TestCharacterProbe>(60.0, 60.0, 0);
    // Drops the particles queued so far, so the earlier raw particle pointer must not be used from
    // here on.
    g_effectManager->pending.clear();
    EF_power_creator centred(far.get(), 1.0f, 1.0f, 1.0f, true, 90, 224.0, 240.0);
    centred.update();
    ASSERT_EQ(g_effectManager->pending.size(), 1u);
    auto* gathering = dynamic_cast<EF_power_particle*>(g_effectManager->pending.front().first.get());
    ASSERT_NE(gathering, nullptr);
    EXPECT_NEAR(std::hypot(gathering->x - 224.0, gathering->y - 240.0), 200.0, 1e-6);
    for (int i = 0; i < 10; ++i)
        gathering->update();
    // Each update brings the chip 9.09 closer to the meeting point: 200 - 90.9 = 109.1 after ten.
    // Measured from the owner at (60, 60) this would not hold.
    EXPECT_NEAR(std::hypot(gathering->x - 224.0, gathering->y - 240.0), 200.0 - 10 * 9.09, 1e-3);

    EF_power_creator orphan(nullptr, 1.0f, 1.0f, 1.0f, false, 30);
    // Emptied after the orphan is built, so the check covers its update: without an owner it dies
    // there and queues nothing.
    g_effectManager->pending.clear();
    orphan.update();
    EXPECT_TRUE(orphan.dead);
    EXPECT_TRUE(g_effectManager->pending.empty());

    // A released chip slows to a stop over its 90 frames.
    g_random.seed(3);
    EF_release_particle chip(200.0, 200.0, 1.0f, 1.0f, 1.0f, false);
    // Saved before the loop, because the expected distance is a multiple of the starting speed.
    const double speed = chip.speed;
    int steps = 0;
    while (!chip.dead) {
        chip.update();
        ++steps;
    }
    EXPECT_EQ(steps, 90);
    // The speed drops by a ninetieth before each move, so the path is 89/90 + 88/90 + ... + 0 =
    // 44.5 times the starting speed.
    EXPECT_NEAR(std::hypot(chip.x - 200.0, chip.y - 200.0), speed * 44.5, 1e-6);
}

} // namespace
} // namespace boss_test

namespace boss_test {
namespace {

// Needs no fixture, since the cut-ins are only updated and never drawn.
TEST(SpellCutinTest, TheMovingCutinsFollowTheirCurvesAndAllEndAfterOneHundredSixtyUpdates)
{
    EF_cutin_vossa vossa;
    EF_cutin_nerel nerel;
    EF_cutin_tarrow tarrow;
    struct Check {
        int update; // 1-based
        // Expected vossa.x, vossa.y and nerel.y; a negative ny leaves nerel.y unchecked for that
        // row.
        double vx, vy, ny;
    };
    const Check checks[] = {{1, 800.0, 240.0, 720.0}, {60, 217.9, 230.6, 230.8}, {100, 217.9, 230.6, 230.8},
        {101, 224.0, 240.0, 240.0}, {160, -326.7, 249.4, -1.0}};
    int done = 0;
    for (const Check& c : checks) {
        // done carries over between rows, so the updates must be listed in ascending order; a row
        // with a smaller number would be checked against a later state.
        for (; done < c.update; ++done) {
            vossa.update();
            nerel.update();
            tarrow.update();
        }
        EXPECT_NEAR(vossa.x, c.vx, 0.05) << c.update;
        EXPECT_NEAR(vossa.y, c.vy, 0.05) << c.update;
        if (c.ny >= 0.0) {
            EXPECT_NEAR(nerel.y, c.ny, 0.05) << c.update;
        }
    }
    EXPECT_TRUE(vossa.dead && nerel.dead && tarrow.dead);
    // The factor turns degrees into radians: the scale ends at the sine of 87 degrees, about
    // 1.499, just short of the full 1.5.
    EXPECT_NEAR(tarrow.scale, 0.75 + 0.75 * std::sin(87.0 * 0.017453293), 1e-9);
    EXPECT_NEAR(tarrow.alpha, 1.0 - 30 * 0.033f, 1e-6);
}

TEST(SpellBackTest, CountersWrapWhereTheTilesRepeat)
{
    SpellBack_Tarrow tarrow;
    SpellBack_Nerel nerel;
    SpellBack_Lisket lisket;
    // Stops one update short of the wrap, so that 359 is seen to be reached and the 360th update
    // gives 0.
    for (int i = 0; i < 359; ++i)
        tarrow.update();
    EXPECT_EQ(tarrow.frame, 359);
    tarrow.update();
    EXPECT_EQ(tarrow.frame, 0);
    for (int i = 0; i < 512; ++i) {
        nerel.update();
        lisket.update();
    }
    // Only scroll returns to 0 after 512 updates; the frame counters of both backgrounds run on to
    // 512.
    EXPECT_EQ(nerel.scroll, 0);
    EXPECT_EQ(nerel.frame, 512);
    EXPECT_EQ(lisket.frame, 512);
}

} // namespace
} // namespace boss_test

// The stage-1 mid-boss: the entrance and laser fans, the curling rings or
// the rain spell card by difficulty, and the escape.
#include <cmath>

#include "game/boss/spell_declaration_effects.h"
#include "game/boss/tarrow/tarrow_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/umbrella_shots.h"
#include "game/stage/stage.h"
#include "tests/game/boss/tarrow_fixture.h"

namespace tarrow_test {
namespace {

// Follows the stage-1 mid-boss from its entrance through its second phase to its escape. The
// opening attack hands over to a rings attack on the lower difficulties and to a rain spell card
// from HARD up, and both of these lead to the same escape. Each phase is spawned by itself and
// broken by setting hp to 0: the drops and midBossDefeated are checked after one update, the
// successor after the next. Two further tests step a curling bullet by hand and check the card's
// name and attempt count.
TEST_F(TarrowTest, TheStage1MidBossFliesInFiresItsFanAndHandsOverByDifficulty)
{
    const struct {
        const char* difficulty;
        int firstVolley;
        std::size_t fan;
        bool spellNext;
    } cases[] = {
        {"EASY", 30, 5, false},
        {"NORMAL", 30, 5, false},
        {"HARD", 30, 13, true},
        {"LUNATIC", 50, 25, true},
        {"ABYSS", 50, 25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto boss = spawn(std::make_shared<TarrowM_attack1>(STG_LEFT - 86.0, 330.0, 0, 0));
        runFrames(60);
        EXPECT_TRUE(boss->facingRight);
        EXPECT_TRUE(boss->damageImmune);
        // The entrance is over after 121 updates in all, and the counter has started again,
        // reading 1 after the first update of the attack.
        runFrames(61);
        EXPECT_FALSE(boss->entering);
        EXPECT_FALSE(boss->facingRight);
        EXPECT_EQ(boss->frame, 1);
        EXPECT_GT(boss->x, STG_LEFT + 100.0);
        EXPECT_LT(boss->y, 330.0);

        // From 1 the counter goes up to firstVolley, 30 on EASY, without a shot; the update that
        // starts from there fires the fan. The immunity is already gone before it.
        runFrames(c.firstVolley - 1);
        EXPECT_TRUE(bullets<Shot_laserset>().empty());
        EXPECT_FALSE(boss->damageImmune);
        runFrames(1);
        EXPECT_EQ(bullets<Shot_laserset>().size(), c.fan);
        EXPECT_TRUE(boss->attackPose);

        boss->hp = 0;
        runFrames(1);
        EXPECT_EQ(itemsOf<ItemBombPiece>(), 3);
        // Another phase follows, so the mid-boss does not count as defeated yet.
        EXPECT_FALSE(g_stage->midBossDefeated);
        runFrames(1);
        if (c.spellNext)
            EXPECT_NE(phase<TarrowM_spell1>(), nullptr);
        else
            EXPECT_NE(phase<TarrowM_attack2>(), nullptr);
    }
}

TEST_F(TarrowTest, CurlingRingBulletsTurnOneCircleWhileSpeedingUpThenSlowToTheirFloor)
{
    const struct {
        float accel;
        double minSpeed;
        double turnRate;
    } cases[] = {{0.01f, 1.5, -1.5}, {0.0175f, 2.0, 1.5}};
    play("EASY");
    for (const auto& c : cases) {
        // The bullet lives outside the manager and moves only when updated here. The limit carries
        // the sign of the turn: 240 steps of 1.5 degrees are one full circle, 360 or -360.
        Shot_tarrow1 shot(ShotArgs{.x = 224.0, .y = 240.0, .speed = 0.0, .angle = 30.0, .kind = "WAKU", .colour = "BLUE"},
            {.accel = c.accel, .minSpeed = c.minSpeed, .turnRate = c.turnRate, .turnLimit = 240.0 * c.turnRate});
        shot.update();
        // The bullet moves before it gains speed, so the first update leaves it in place.
        EXPECT_DOUBLE_EQ(shot.x, 224.0); // no speed yet on the first update
        for (int i = 1; i < 240; ++i)
            shot.update();
        // After 240 updates the circle is complete but the flag is still up. The 241st clears it,
        // adding speed once more but no turn.
        EXPECT_TRUE(shot.turning);
        shot.update();
        EXPECT_FALSE(shot.turning);
        // The angle is not brought back into one circle: 30 becomes 390 or -330. The speed has
        // grown 241 times, to 2.41 or about 4.22.
        EXPECT_NEAR(shot.angle, 30.0 + 240.0 * c.turnRate, 1e-9);
        EXPECT_NEAR(shot.speed, 241.0 * static_cast<double>(c.accel), 1e-6);
        for (int i = 0; i < 60; ++i)
            shot.update();
        // Sixty updates are enough to slow down to the floor, and it must then be held exactly,
        // not undershot.
        EXPECT_DOUBLE_EQ(shot.speed, c.minSpeed);
    }
}

TEST_F(TarrowTest, TheCurlingRingAttackDefeatsTheMidBossAndTheEscapeLeavesTheField)
{
    play("NORMAL");
    auto boss = spawn(std::make_shared<TarrowM_attack2>(224.0, 146.0, 3, 4));
    // The rings begin in the 121st update, and the boss is still immune just before it.
    runFrames(120);
    EXPECT_TRUE(bullets<Shot_tarrow1>().empty());
    EXPECT_TRUE(boss->damageImmune);
    runFrames(1);
    auto rings = bullets<Shot_tarrow1>();
    ASSERT_EQ(rings.size(), 8u);
    EXPECT_EQ(rings[0]->colour(), "BLUE");
    EXPECT_DOUBLE_EQ(rings[0]->turnRate, -1.5);
    runFrames(110); // volleys every 10 frames up to 230
    // Volleys at 120, 130 and so on up to 230 make twelve, so 96 bullets, all of them still live.
    EXPECT_EQ(bullets<Shot_tarrow1>().size(), 8u * 12u);

    rainOver(boss->x);
    boss->hp = 0;
    runFrames(1);
    EXPECT_TRUE(g_stage->midBossDefeated);
    EXPECT_EQ(itemsOf<ItemBomb>(), 2);
    EXPECT_EQ(itemsOf<ItemRain>(), 40);
    // Taken after the break, so that anything the escape dropped on arrival would show as a
    // difference.
    const std::size_t itemsAtBreak = g_items->size();
    runFrames(1);
    ASSERT_NE(phase<TarrowM_escape>(), nullptr);
    // The shared pointer keeps the escape alive after the list lets go of it, so that dead can
    // still be read at the end.
    auto escape = std::dynamic_pointer_cast<TarrowM_escape>(g_enemyList->enemies[0]);
    EXPECT_TRUE(escape->intangible);
    EXPECT_EQ(escape->hp, 1);
    EXPECT_EQ(g_items->size(), itemsAtBreak); // the escape leaves nothing
    EXPECT_EQ(escape->frame, 1);
    const double startX = escape->x;
    // The counter goes from 1 to 120 with the boss standing still; the flight to the left comes
    // after that.
    runFrames(119);
    EXPECT_DOUBLE_EQ(escape->x, startX);
    runFrames(300);
    EXPECT_FALSE(escape->dead);
    // 120 + 300 is 420, and the boss is past the left edge but still alive. One more update ends
    // it and empties the list.
    EXPECT_EQ(escape->frame, 420);
    EXPECT_TRUE(escape->facingLeft);
    EXPECT_LT(escape->x, STG_LEFT);
    runFrames(1);
    EXPECT_TRUE(escape->dead);
    EXPECT_TRUE(g_enemyList->enemies.empty());
}

TEST_F(TarrowTest, TheRainSpellLetsDropsFallByDifficultyAndCallsThemTogether)
{
    const struct {
        const char* difficulty;
        int period;
        const char* colour;
        int slot;
    } cases[] = {{"HARD", 8, "LBLUE", 0}, {"LUNATIC", 5, "BLUE", 1}, {"ABYSS", 4, "DBLUE", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto spell = spawn(std::make_shared<TarrowM_spell1>(224.0, 146.0, 0, 0));
        // After the 271 updates of lead-in the first pair of drops needs one full period: on HARD
        // none after 7 updates, two after the 8th.
        runFrames(271 + c.period - 1);
        EXPECT_TRUE(spell->spellActive);
        EXPECT_TRUE(bullets<Shot_tarrow_rain>().empty());
        runFrames(1);
        auto drops = bullets<Shot_tarrow_rain>();
        ASSERT_EQ(drops.size(), 2u);
        EXPECT_EQ(drops[0]->colour(), c.colour);
        EXPECT_EQ(getSpellGetCount(c.slot), 0);

        // Brings the total to 271 + 390 whatever the period was, so one check fits all three
        // difficulties. The drops are then called to the player's x, for at most 120 updates.
        runFrames(390 - c.period);
        EXPECT_TRUE(spell->converging);
        EXPECT_DOUBLE_EQ(spell->convergeX, g_player->x);
        EXPECT_FALSE(spell->damageImmune);
        runFrames(120);
        EXPECT_FALSE(spell->converging);

        // This break already counts as the defeat, because only the escape follows. It also has to
        // take the drops off the field.
        spell->hp = 0;
        runFrames(1);
        EXPECT_TRUE(g_stage->midBossDefeated);
        EXPECT_EQ(itemsOf<ItemBomb>(), 1);
        EXPECT_EQ(itemsOf<ItemRain>(), 20);
        EXPECT_TRUE(bullets<Shot_tarrow_rain>().empty());
        runFrames(1);
        EXPECT_NE(phase<TarrowM_escape>(), nullptr);
    }
}

TEST_F(TarrowTest, TheRainSpellNamesAndCountsItsHardAndAboveCardsAndNoneForAnUnknownDifficulty)
{
    // EXTRA has no slot of its own: it shows the name in row 0 but must count nothing. It stands
    // first, before the other rows have added to their slots.
    const struct {
        const char* difficulty;
        int row;
        int slot;
    } cases[] = {{"EXTRA", 0, -1}, {"HARD", 0, 0}, {"LUNATIC", 0, 1}, {"ABYSS", 1, 2}};
    const int character = characterIndex("FERRIN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        spawn(std::make_shared<TarrowM_spell1>(224.0, 146.0, 0, 0));
        runFrames(91);
        // Checked with ASSERT, since the next line indexes the result.
        ASSERT_EQ(effectsIn<EF_spellname>(9).size(), 1u);
        EXPECT_EQ(effectsIn<EF_spellname>(9)[0]->row, c.row);
        runFrames(100);
        ASSERT_EQ(effectsIn<EF_history_bonus>(9).size(), 1u);
        // The attempt now running is already included, so a first try shows 1.
        EXPECT_EQ(effectsIn<EF_history_bonus>(9)[0]->attempts, c.slot < 0 ? 0 : 1);
        if (c.slot >= 0) {
            // Each difficulty has a slot to itself, so the attempts of one row do not add to
            // another's.
            EXPECT_EQ(historyField(character, c.slot, 0), 1);
        } else {
            // Without a slot, none of the card's three counters may have gone up.
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_LE(historyField(character, slot, 0), 0) << slot;
        }
    }
}

} // namespace
} // namespace tarrow_test

// The stage-2 mid-boss: its stream and laser crosses, its rainbow-gun spell
// card, and the breaks between them.
#include <cmath>

#include "game/boss/spell_declaration_effects.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/rainbow_gun.h"
#include "game/framework/game_math.h"
#include "tests/game/boss/tarrow_fixture.h"

namespace tarrow_test {
namespace {

// A fresh phase counts its frames from 0, so update N + 1 runs frame N. The 60 updates here cover
// frames 0 to 59 and the next one runs frame 60, where the stream must start.
TEST_F(TarrowTest, TheStage2AttackStreamsFromFrame60AndCrossesItsEmittersByDifficulty)
{
    const struct {
        const char* difficulty;
        std::size_t arms;
        double armOffset; // first arm relative to the player
        int firstCross;
        std::size_t emitters;
        // The frame whose update lifts the immunity, which need not be the frame of the first
        // cross.
        int immuneUntil;
    } cases[] = {
        {"EASY", 2, 0.0, 360, 4, 360},
        {"NORMAL", 2, 0.0, 240, 4, 120},
        {"HARD", 3, 0.0, 240, 4, 120},
        {"LUNATIC", 3, 60.0, 240, 4, 120},
        {"ABYSS", 3, 60.0, 180, 6, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto boss = spawn(std::make_shared<TarrowM2_attack1>(224.0, 240.0, 0, 0));
        EXPECT_EQ(boss->hp, std::string(c.difficulty) == "LUNATIC" ? 650 : 1000);
        // In degrees, like the atan2 result below once multiplied by 57.29577951. That comparison
        // does not wrap, so aim plus the arm offset has to stay between -180 and 180.
        const double aim = getAngleToPlayer(224.0, 240.0);

        runFrames(60);
        EXPECT_TRUE(bullets<CommonShot_Normal>().empty());
        runFrames(1);
        auto stream = bullets<CommonShot_Normal>();
        ASSERT_EQ(stream.size(), c.arms);
        // The first arm leaves toward the player (or 60 degrees off it).
        EXPECT_NEAR(std::atan2(stream[0]->y - 240.0, stream[0]->x - 224.0) * 57.29577951, aim + c.armOffset, 0.5);
        EXPECT_TRUE(boss->attackPose);

        // With the 61 updates already run this makes firstCross in total, so the last frame run is
        // firstCross - 1. On EASY 360 > 359 still expects immunity and one update later 360 > 360
        // does not; on NORMAL 120 > 239 is already false.
        runFrames(c.firstCross - 61);
        EXPECT_TRUE(bullets<Shot_laserset>().empty());
        EXPECT_EQ(boss->damageImmune, c.immuneUntil > c.firstCross - 1);
        runFrames(1);
        EXPECT_EQ(bullets<Shot_laserset>().size(), c.emitters);
        EXPECT_EQ(boss->damageImmune, c.immuneUntil > c.firstCross);
    }
}

TEST_F(TarrowTest, TheStage2AttackBreaksIntoItsSpellCardWhereItStood)
{
    const struct {
        bool inRain;
        int pieces;
        int ring;
    } cases[] = {{false, 3, 10}, {true, 6, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inRain);
        play("NORMAL");
        auto boss = spawn(std::make_shared<TarrowM2_attack1>(224.0, 240.0, 5, 9));
        // Long enough for the stream to have started at frame 60 and for NORMAL's immunity to have
        // ended at frame 120.
        runFrames(130);
        if (c.inRain)
            rainOver(224.0);
        boss->hp = 0;
        const int bob = boss->bobCounter;
        // The breaking update drops the items and clears the stream, but the spell card cannot be
        // found until the update after it.
        runFrames(1);
        EXPECT_TRUE(boss->dead);
        EXPECT_EQ(itemsOf<ItemBombPiece>(), c.pieces);
        EXPECT_EQ(itemsOf<ItemRain>(), c.ring);
        EXPECT_TRUE(bullets<CommonShot_Normal>().empty());
        EXPECT_EQ(phase<TarrowM2_spell1>(), nullptr);

        runFrames(1);
        auto* spell = phase<TarrowM2_spell1>();
        ASSERT_NE(spell, nullptr);
        EXPECT_DOUBLE_EQ(spell->x, 224.0);
        // Handed over after the breaking update's bob step, then its own.
        EXPECT_EQ(spell->bobCounter, bob + 2);
        EXPECT_EQ(spell->hp, 1000);
        EXPECT_DOUBLE_EQ(spell->totalTime, 40.0);
    }
}

TEST_F(TarrowTest, TheStage2SpellGlidesUpDeclaresAndFiresItsGunsAtActiveFrame150)
{
    const struct {
        const char* difficulty;
        int slot;
        std::size_t guns;
    } cases[] = {{"EASY", 13, 1}, {"NORMAL", 14, 1}, {"HARD", 15, 8}, {"LUNATIC", 16, 2}, {"ABYSS", 17, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto spell = spawn(std::make_shared<TarrowM2_spell1>(224.0, 240.0, 0, 0));
        // The frame checks add up from here: 120 + 71 updates end on frame 190, and 80 more make
        // the 271 that bring the card to its activation.
        runFrames(120);
        EXPECT_TRUE(spell->landing);
        EXPECT_NEAR(spell->x, 224.0, 1e-9);
        EXPECT_LT(spell->y, 240.0);
        runFrames(71); // frame 190: the attempt is counted
        ASSERT_EQ(effectsIn<EF_history_bonus>(9).size(), 1u);
        EXPECT_EQ(effectsIn<EF_history_bonus>(9)[0]->attempts, 1);
        EXPECT_EQ(getSpellGetCount(c.slot), 0);

        runFrames(80 + 149); // activation, then active frames 1 to 149
        EXPECT_TRUE(spell->spellActive);
        EXPECT_TRUE(bullets<Shot_rainbow_gun>().empty());
        EXPECT_TRUE(spell->damageImmune);
        // Active frame 150 has two effects in one update: the guns appear and the immunity ends.
        runFrames(1);
        EXPECT_EQ(bullets<Shot_rainbow_gun>().size(), c.guns);
        EXPECT_FALSE(spell->damageImmune);
    }
}

TEST_F(TarrowTest, TheStage2SpellEndsTheFightWithALifeItemAndNoSuccessor)
{
    const struct {
        bool inRain;
        int lives;
        int ring;
    } cases[] = {{false, 1, 20}, {true, 2, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inRain);
        play("HARD");
        auto spell = spawn(std::make_shared<TarrowM2_spell1>(224.0, 136.0, 0, 0));
        // 29 updates past the activation at 271, so the guns have not fired and the boss is still
        // immune. Writing hp directly gets round that immunity.
        runFrames(300);
        if (c.inRain)
            rainOver(spell->x);
        spell->hp = 0;
        runFrames(1);
        EXPECT_TRUE(spell->dead);
        EXPECT_EQ(itemsOf<ItemLife>(), c.lives);
        EXPECT_EQ(itemsOf<ItemRain>(), c.ring);
        EXPECT_FALSE(scene->spellBackActive);
        runFrames(1);
        EXPECT_TRUE(g_enemyList->enemies.empty());
        // A successor would wait in the pending list before it joins the enemies, so both lists
        // must be empty to prove that none was made.
        EXPECT_TRUE(g_enemyList->pending.empty());
    }
}

} // namespace
} // namespace tarrow_test

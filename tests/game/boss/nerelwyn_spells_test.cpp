// The fish boss's two spell cards of the final fight: entrance and
// declaration, the fish and the broken heart.
#include "game/bullet/fish_bullets.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "tests/game/boss/nerelwyn_test_fixture.h"

namespace nerelwyn_test {
namespace {

// Runs the two spell cards from entrance to pattern and counts their bullets at chosen frames. A
// card passes from its hidden entrance to the declaration and then to the active pattern, whose
// frame counter starts again at 1. The pattern tests set entering and spellActive themselves and
// jump the counter to the frame they need. Each jump plays just that frame, so the counts hold
// only what it fires on top of the bullets already out.
TEST_F(NerelwynTest, TheFishCardSurfacesAtTheCentreAndTakesNoDamageBeforeItsOpening)
{
    auto spell = spawn(std::make_shared<Nerel_spell1>(-9999.0, -9999.0, 0, 0));
    runFrames(60);
    EXPECT_DOUBLE_EQ(spell->x, -9999.0);
    runFrames(1);
    EXPECT_DOUBLE_EQ(spell->x, 224.0);
    EXPECT_DOUBLE_EQ(spell->y, 240.0);
    EXPECT_DOUBLE_EQ(spell->bodyRadius, 0.0);
    // From here on she is no longer intangible but still immune to damage; the two flags are
    // lifted at different times.
    runFrames(90); // declaration frame 90
    EXPECT_FALSE(spell->intangible);
    EXPECT_TRUE(spell->damageImmune);
    runFrames(180);
    EXPECT_TRUE(spell->spellActive);
    EXPECT_EQ(spell->frame, 1);
    // The counter stands at 1, so 89 updates play frames 1 to 89 and the next one plays frame 90,
    // which opens her to damage.
    runFrames(89);
    EXPECT_TRUE(spell->damageImmune);
    runFrames(1); // pattern frame 90
    EXPECT_FALSE(spell->damageImmune);
}

TEST_F(NerelwynTest, TheFishCardSendsLeadersAndCarrierSalvosByDifficulty)
{
    // salvoFrame is the frame on which the carriers come; -1 marks a difficulty for which no salvo
    // is checked.
    const struct {
        const char* difficulty;
        int salvoFrame;
        int carriers;
    } cases[] = {{"EASY", -1, 0}, {"NORMAL", 330, 2}, {"HARD", 210, 3}, {"LUNATIC", 240, 3}, {"ABYSS", 240, 3}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto spell = spawn(std::make_shared<Nerel_spell1>(224.0, 240.0, 0, 0));
        spell->entering = false;
        spell->spellActive = true;
        spell->frame = 90;
        runFrames(1);
        EXPECT_EQ(countBullets<CommonShot_Normal>("OODAMA"), 1) << c.difficulty;
        EXPECT_EQ(countBullets<Shot_fish_parent>(), 1) << c.difficulty;
        if (c.salvoFrame > 0) {
            spell->frame = c.salvoFrame;
            runFrames(1);
            EXPECT_EQ(countBullets<Shot_fish_parent2>(), c.carriers) << c.difficulty;
            EXPECT_EQ(spell->turnToggle, 1);
        }
        // The dive at frame 389 and the return at 419 are 30 frames apart. She comes back higher
        // up, between 76 and 106, not at 240.
        spell->frame = 389;
        runFrames(1);
        EXPECT_DOUBLE_EQ(spell->x, -9999.0) << "the dive";
        spell->frame = 419;
        runFrames(1);
        EXPECT_GE(spell->y, 76.0);
        EXPECT_LE(spell->y, 106.0);
        clearBullets();
    }
}

TEST_F(NerelwynTest, TheHeartCardDrawsItsOutlineAndCrackAndRestartsItsCycle)
{
    useDifficulty("NORMAL");
    auto spell = spawn(std::make_shared<Nerel_spell2>(224.0, 240.0, 0, 0));
    spell->entering = false;
    spell->spellActive = true;
    spell->x = 224.0;
    spell->y = 240.0;
    spell->frame = 90;
    runFrames(61); // frames 90..150: two outline bullets a frame
    EXPECT_EQ(countBullets<Shot_heart>(), 122);
    // The counter goes up once per update, not per bullet: 61 updates make 122 bullets.
    EXPECT_EQ(spell->shotCounter, 61);
    spell->frame = 180;
    runFrames(1);
    EXPECT_DOUBLE_EQ(spell->penX, 226.0);
    EXPECT_DOUBLE_EQ(spell->penY, 129.0);
    runFrames(55); // to frame 235
    EXPECT_DOUBLE_EQ(spell->penX, 224.0);
    EXPECT_DOUBLE_EQ(spell->penY, 294.0);
    // The crack is drawn in the 56 updates from 180 to 235, again two bullets each, which adds
    // 112. The pen goes down from 129 to 294 meanwhile, 3 per update on average.
    EXPECT_EQ(countBullets<Shot_heart>(), 122 + 112);
    EXPECT_TRUE(spell->damageImmune);
    // The immunity outlasts the whole drawing and ends on the frame that fires the heart.
    spell->frame = 306;
    runFrames(1);
    EXPECT_FALSE(spell->damageImmune);
    EXPECT_EQ(countBullets<CommonShot_Normal>("HEART"), 1);
    EXPECT_EQ(countBullets<CommonShot_Normal>("ONP", 1), 1);
    // The last frame of the cycle sets both counters back, so the next outline is counted from 0
    // again.
    spell->frame = 696;
    runFrames(1);
    EXPECT_EQ(spell->frame, 1);
    EXPECT_EQ(spell->shotCounter, 0);
}

} // namespace
} // namespace nerelwyn_test

// Pomelin's bombs: the balloon with its three blasts that shrink the small
// enemies, and the rock thrown to the field centre.
#include <cmath>

#include <gtest/gtest.h>

#include "game/framework/fade_effects.h"
#include "game/player/bomb_background.h"
#include "game/player/pomelin.h"
#include "game/player/pomelin_bombs.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Tests Pomelin's two bombs, which bomb() chooses between by focus: the balloon when focused, the
// rock otherwise. bomb() only raises the balloon; its blasts are set off by the balloon's own
// update, which step() reaches in the effect pass and which looks for a fresh press of the bomb
// key. Each blast runs on a timer from 60 down to 0, and the frame counts in these tests follow
// that timer. The rock needs no further key and explodes by itself at the end of its flight.
struct Pomelin {
    using Class = PlayerPomelin;
    static constexpr const char* kName = "POMELIN";
};

class PomelinBombsTest : public player_test::CharacterTest<Pomelin> {
protected:
    // Looked up anew on each call, because the effect pass may have removed the balloon; null
    // means it is gone.
    EF_pomelin_fukidashi* balloon()
    {
        const auto balloons = effectsIn<EF_pomelin_fukidashi>(8);
        return balloons.empty() ? nullptr : balloons[0];
    }

    // A frame in which the bomb key went down.
    void pressBomb()
    {
        g_input->resetInput(5, 1);
        step();
        // Leaves the key held instead of freshly pressed, so later steps do not set off another
        // blast.
        g_input->resetInput(5, 2);
    }
};

TEST_F(PomelinBombsTest, BalloonFiresItsFirstBlastInTheFrameItIsRaised)
{
    // bomb() is called directly here, past the base's check of the stock, and must not touch the
    // stock itself.
    scene->bombs = 0;
    auto bullet = addBullet(100.0, 100.0);
    player().focused = true;
    player().invincibleTimer = 300;
    ASSERT_TRUE(player().bomb());
    EXPECT_TRUE(player().balloonUp);
    // The balloon leaves the bomb timer at zero, so balloonUp is what refuses a second bomb.
    EXPECT_EQ(player().bombTimer, 0);
    // While it is up, neither bomb can start.
    EXPECT_FALSE(player().bomb());
    player().focused = false;
    EXPECT_FALSE(player().bomb());
    EXPECT_TRUE(effectsIn<EF_pomelin_rock>(4).empty());

    pressBomb();
    ASSERT_NE(balloon(), nullptr);
    EXPECT_EQ(balloon()->charges, 2);
    EXPECT_EQ(balloon()->timer, 60);
    // The timer is set to 120 even though 300 was left, so the longer time is not kept.
    EXPECT_EQ(player().invincibleTimer, 120);
    EXPECT_TRUE(bullet->dead);
    EXPECT_EQ(plainVoices("SMALL"), 1u);
    EXPECT_EQ(effectsIn<EF_bomb_back>(6).size(), 1u);
    EXPECT_EQ(effectsIn<EF_pomelin_merody>(4).size(), 10u);
    EXPECT_DOUBLE_EQ(balloon()->x, player().x + 45.0);
    EXPECT_DOUBLE_EQ(balloon()->y, player().y - 32.0);
    EXPECT_EQ(scene->bombs, 0);
}

TEST_F(PomelinBombsTest, ThreeBlastsThenTheBalloonGoes)
{
    player().focused = true;
    player().bomb();
    for (int blast = 0; blast < 3; ++blast) {
        pressBomb();
        ASSERT_NE(balloon(), nullptr);
        EXPECT_EQ(balloon()->charges, 2 - blast);
        // A press while the blast runs does nothing.
        steps(10);
        pressBomb();
        EXPECT_EQ(balloon()->charges, 2 - blast);
        // The press sets 60, ten steps bring it to 50, and the ignored press is one more ordinary
        // frame. A new blast would have put it back to 60.
        EXPECT_EQ(balloon()->timer, 49);
        steps(48);
        // After the 48 steps the timer stands at 1. On the third blast the next step removes the
        // balloon, so it is left until after the loop, where balloon() may return null.
        if (blast < 2) {
            step();
            EXPECT_EQ(balloon()->timer, 0);
        }
    }
    EXPECT_TRUE(player().balloonUp);
    step();
    EXPECT_EQ(balloon(), nullptr);
    EXPECT_FALSE(player().balloonUp);
}

TEST_F(PomelinBombsTest, BlastShrinksSmallEnemiesUntilTheyBreak)
{
    // The low hit points make this one small; the enemy with 500 is too strong to be marked.
    auto small = addEnemy(100.0, 100.0, 100);
    small->scale = 1.5;
    auto big = addEnemy(150.0, 100.0, 500);
    auto immune = addEnemy(200.0, 100.0, 100);
    immune->damageImmune = true;
    immune->scale = 0.9;
    player().focused = true;
    player().bomb();
    pressBomb();
    EXPECT_TRUE(small->shrinkMark);
    // The scale at the moment of marking is kept, because the shrinking is measured from it.
    EXPECT_DOUBLE_EQ(small->markedScale, 1.5);
    EXPECT_FALSE(big->shrinkMark);

    // A newcomer is not marked by a running blast.
    auto newcomer = addEnemy(250.0, 100.0, 100);
    // Takes the timer from 60 to 45, one frame before the shrinking starts.
    steps(15);
    EXPECT_DOUBLE_EQ(small->scale, 1.5);
    step(); // timer 44: the shrinking begins
    // Each of the 30 steps takes a thirtieth of the marked scale: 1.5 / 30 = 0.05.
    EXPECT_NEAR(small->scale, 1.45, 1e-12);
    // The 29th step, at timer 16: still no damage and no score.
    steps(28);
    EXPECT_EQ(small->hp, 100);
    EXPECT_EQ(scene->score, 0u);
    step(); // timer 15: the 30th step breaks what is left
    EXPECT_EQ(small->hp, 100 - 9999);
    EXPECT_EQ(immune->hp, 100);
    EXPECT_EQ(big->hp, 500);
    EXPECT_DOUBLE_EQ(big->scale, 1.0);
    EXPECT_FALSE(newcomer->shrinkMark);
    // Ten points each for the small and the immune enemy, although the immune one loses nothing.
    EXPECT_EQ(scene->score, 20u);
    EXPECT_EQ(overwriteVoices("BOSS_BREAK_MID"), 1u);
    const std::size_t notes = effectsIn<EF_pomelin_merody>(4).size();
    step(); // past the window: nothing more
    EXPECT_EQ(scene->score, 20u);
    // Older notes may run out in this step, so the number may fall but must not grow.
    EXPECT_LE(effectsIn<EF_pomelin_merody>(4).size(), notes);
}

TEST_F(PomelinBombsTest, BalloonEndsWhenItsPlayerIsReplaced)
{
    player().focused = true;
    player().bomb();
    pressBomb();
    // The balloon belongs to the player replaced here, so its next update must end it instead of
    // serving the new one.
    g_player = std::make_unique<PlayerPomelin>(scene);
    step();
    EXPECT_EQ(balloon(), nullptr);
}

TEST_F(PomelinBombsTest, RockFliesToTheCentreAndStrikesEveryEnemy)
{
    auto item = std::make_shared<player_test::StillItem>();
    g_items->push_back(item);
    auto far = addEnemy(40.0, 30.0, 1000);
    auto immune = addEnemy(300.0, 300.0, 1000);
    immune->damageImmune = true;
    auto ghost = addEnemy(200.0, 200.0, 1000);
    ghost->intangible = true;
    auto bullet = addBullet(300.0, 100.0);
    // Not erasable, so it has to outlast the explosion that clears the other bullet.
    auto fixed = addBullet(320.0, 100.0, 0, false);

    // From here to the centre at (224, 240) is 120 pixels right and 160 up, on average 4 and 5.33
    // for each of the 30 updates.
    player().x = 104.0;
    player().y = 400.0;
    ASSERT_TRUE(player().bomb());
    EXPECT_EQ(player().bombTimer, 60);
    EXPECT_EQ(player().invincibleTimer, 240);
    // Items are called in when the bomb starts, not when the rock explodes.
    EXPECT_EQ(item->state, 2);
    EXPECT_TRUE(item->autoCollected);
    EXPECT_EQ(overwriteVoices("BIG_NOISE"), 1u);
    EXPECT_EQ(effectsIn<EF_bomb_back>(6).size(), 1u);
    const auto rocks = effectsIn<EF_pomelin_rock>(4);
    ASSERT_EQ(rocks.size(), 1u);
    auto* rock = rocks[0];

    steps(30);
    EXPECT_NEAR(rock->x, 224.0, 1e-9);
    EXPECT_NEAR(rock->y, 240.0, 1e-9);
    // Arriving does no harm yet; damage and bullet clearing wait for the next update.
    EXPECT_EQ(far->hp, 1000);
    EXPECT_FALSE(bullet->dead);

    // The rock is removed in this step, so the rock pointer must not be used after it; the checks
    // below use the centre's numbers instead.
    step(); // the 31st update: the explosion
    EXPECT_TRUE(effectsIn<EF_pomelin_rock>(4).empty());
    // The explosion takes 600 points.
    EXPECT_EQ(far->hp, 400);
    EXPECT_EQ(immune->hp, 1000);
    EXPECT_EQ(ghost->hp, 1000);
    // The immune enemy scores like the one that was hurt, but the intangible one is passed over
    // entirely: 2 times 10.
    EXPECT_EQ(scene->score, 20u);
    EXPECT_TRUE(bullet->dead);
    EXPECT_FALSE(fixed->dead);
    EXPECT_EQ(plainVoices("EXPLODE"), 1u);
    EXPECT_EQ(effectsIn<EF_smoke>(4).size(), 500u);
    EXPECT_EQ(effectsIn<EF_rock_child>(4).size(), 250u);
    EXPECT_EQ(effectsIn<EF_fill_color>(10).size(), 1u);
    EXPECT_EQ(effectsIn<EF_shake>(10).size(), 1u);
    for (const auto* smoke : effectsIn<EF_smoke>(4))
        ASSERT_LE(std::hypot(smoke->x - 224.0, smoke->y - 240.0), 295.0 + 1e-6);
}

TEST_F(PomelinBombsTest, NotesAndFragmentsLiveTheirFrames)
{
    EF_pomelin_merody note(100.0, 100.0);
    EXPECT_GE(note.colour, 0);
    EXPECT_LE(note.colour, 9);
    for (int i = 0; i < 31; ++i)
        note.update();
    // A note stays opaque for its first 31 updates, then fades and ends on the 45th.
    EXPECT_DOUBLE_EQ(note.alpha, 1.0);
    for (int i = 31; i < 44; ++i)
        note.update();
    EXPECT_LT(note.alpha, 1.0);
    EXPECT_FALSE(note.dead);
    note.update();
    EXPECT_TRUE(note.dead);

    EF_rock_child fragment(100.0, 100.0);
    // Read from the fragment instead of being fixed in the test; only the rise of 8 pixels in the
    // first update is a set number.
    const double vx = fragment.vx;
    fragment.update();
    EXPECT_DOUBLE_EQ(fragment.x, 100.0 + vx);
    EXPECT_DOUBLE_EQ(fragment.y, 92.0);
    for (int i = 1; i < 30; ++i)
        fragment.update();
    EXPECT_FALSE(fragment.dead);
    // The 31st update ends it.
    fragment.update();
    EXPECT_TRUE(fragment.dead);
}

} // namespace

namespace {

TEST_F(PomelinBombsTest, BalloonShowsItsNoteCrossAndTheBlastsLeft)
{
    // Stand-in images under the character's keys, then the character, which
    // makes its quads from them; the digits' quads as the scene makes them.
    g_player.reset();
    // The old player is already gone and the new one is made only after these images exist, since
    // its quads are built in the constructor.
    for (const char* texture : {"POME_FUKIDASHI", "POME_CROSS", "NORMAL_NUMBER", "POME_MERODY"})
        addBlankTexture(texture);
    // Digits 0 to 3 are enough, as the balloon never has more than two charges left once a blast
    // has begun.
    for (int digit = 0; digit < 4; ++digit)
        g_graphics->createVertexBuffer2DHelper("NORMAL_NUMBER", "NORMAL_NUMBER_VB_" + std::to_string(digit));
    g_player = std::make_unique<PlayerPomelin>(scene);

    player().focused = true;
    player().bomb();
    pressBomb();
    const auto passes = effect_checks::drawOnce(*balloon());
    ASSERT_EQ(passes.draws.size(), 4u);
    // Draw order matters, because later quads cover earlier ones: balloon, note, cross, then the
    // digit. The digit is 2, the charges left after one blast.
    const char* buffers[4] = {"POME_FUKIDASHI_VB", "POME_MERODY_VB_BLUE_2", "POME_CROSS_VB", "NORMAL_NUMBER_VB_2"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(effect_checks::vertexBuffer(passes.draws[i]), buffers[i]) << i;
    effect_checks::expectWorld(passes.draws[0], balloon()->x, balloon()->y, 1200.0, 762.0, 0.05, 0.05, 0.0);
    effect_checks::expectWorld(passes.draws[3], balloon()->x + 15.0, balloon()->y - 6.5, 13.0, 16.0, 1.1, 1.1, 0.0);
    // A single alpha binding covers all four quads, and the blend state is put back at the end.
    EXPECT_EQ(passes.blendBinds, (std::vector<std::string>{"ALPHA", "NOTHING"}));
}

} // namespace

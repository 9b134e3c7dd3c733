// The fish boss's two attacks: their entrances with the music hand-over,
// what they fire by difficulty, and their two bullets.
#include <cmath>

#include "tests/game/boss/nerelwyn_test_fixture.h"

namespace nerelwyn_test {
namespace {

// Drives the two attack phases frame by frame and checks the music volumes, camera, position and
// bullets they leave behind. The entrance tests let a phase run from its start, while the pattern
// tests clear the entering flag and set the frame counter by hand to land just before a chosen
// frame. An update acts on the current frame number and then advances it, so running to frame 150
// has not yet fired what belongs to 150; one more update does. Bullets and enemies are global, so
// they are cleared between difficulties. The last two tests update single bullets directly,
// without a boss.
TEST_F(NerelwynTest, TheFirstAttackFadesVossasLayerOutOverItsEntranceAndSurfaces)
{
    // A master volume other than 1 shows that the fade starts from the player's setting and not
    // from full volume.
    g_audio->changeMasterVolumeBGM(0.8f);
    auto attack = spawn(std::make_shared<Nerel_attack1>(-9999.0, -9999.0, 0, 0));
    runFrames(1);
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("VOSSA"), 0.8f);
    runFrames(44); // frame 44
    // The layer loses 1/90 of the master volume per frame: at frame 44 that is 0.8 - 0.391, about
    // 0.409, and at frame 90 it reaches 0.
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("VOSSA"), 0.8f - 0.8f / 90.0f * 44.0f);
    EXPECT_DOUBLE_EQ(attack->x, -9999.0);
    EXPECT_TRUE(attack->intangible);
    runFrames(46); // frame 90
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("VOSSA"), 0.0f);
    // The update that brings the fade to 0 also ends the entrance, moves her from the hidden place
    // to the field and starts the pattern's count, which therefore already reads 1.
    EXPECT_FALSE(attack->entering);
    EXPECT_DOUBLE_EQ(attack->x, 224.0);
    EXPECT_DOUBLE_EQ(attack->y, 136.0);
    EXPECT_EQ(attack->frame, 1);
}

TEST_F(NerelwynTest, TheSecondAttackCrossesTheLayersAndLowersTheCamera)
{
    g_audio->changeMasterVolumeBGM(1.0f);
    stage3()->cameraHeight = -1.2;
    stage3()->fogRising = false;
    auto attack = spawn(std::make_shared<Nerel_attack2>(-9999.0, -9999.0, 0, 0));
    runFrames(31); // frames 0..30
    // The two layers cross in step, so their volumes add up to the master volume: 0.333 and 0.667
    // at frame 30.
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("NEREL"), 1.0f / 90.0f * 30.0f);
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("VOSSA"), 1.0f - 1.0f / 90.0f * 30.0f);
    // The height sinks by 0.0133 per update, so 31 updates take it from -1.2 to about -1.612. By
    // frame 90 it is back at -1.2.
    EXPECT_NEAR(stage3()->cameraHeight, -1.2 - 31 * 0.0133, 1e-6);
    EXPECT_TRUE(stage3()->fogRising);
    EXPECT_NEAR(stage3()->groundScrollStep, 0.0505, 1e-7);
    runFrames(60); // frame 90
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("NEREL"), 1.0f);
    EXPECT_FLOAT_EQ(nerel_music::lastLayerVolume("VOSSA"), 0.0f);
    EXPECT_NEAR(stage3()->cameraHeight, -1.2, 1e-6);
    EXPECT_DOUBLE_EQ(attack->bodyRadius, 0.0);
    EXPECT_FALSE(attack->intangible);
}

TEST_F(NerelwynTest, TheFirstAttackFiresItsRingAndAimedShotsByDifficulty)
{
    // ring and aimedAt150 are the bullets expected from frame 150 alone. EXTRA matches none of the
    // pattern's difficulties, so nothing is fired.
    const struct {
        const char* difficulty;
        int ring;
        int aimedAt150;
    } cases[] = {{"EASY", 15, 0}, {"NORMAL", 15, 1}, {"HARD", 20, 1}, {"LUNATIC", 24, 0}, {"ABYSS", 30, 1},
        {"EXTRA", 0, 0}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto attack = spawn(std::make_shared<Nerel_attack1>(-9999.0, -9999.0, 0, 0));
        // Skips the 90 frames of entrance and puts her where the entrance would have left her.
        attack->entering = false;
        attack->x = 224.0;
        attack->y = 136.0;
        attack->frame = 1;
        runToFrame(*attack, 150);
        EXPECT_EQ(countBullets<BulletBase>(), 0) << c.difficulty;
        EXPECT_TRUE(attack->damageImmune);
        runFrames(1);
        EXPECT_EQ(countBullets<BulletBase>("UROKO"), c.ring) << c.difficulty;
        EXPECT_EQ(countBullets<CommonShot_AccelSpeed>("SYOU"), c.aimedAt150) << c.difficulty;
        // The first ring is what lifts the immunity, so with EXTRA, where no ring comes, she stays
        // immune.
        EXPECT_EQ(attack->damageImmune, c.ring == 0) << c.difficulty;
        EXPECT_EQ(countBullets<Shot_afterimage>(), 0) << "full hit points: slow rings";
        clearBullets();
    }
}

TEST_F(NerelwynTest, TheFirstAttacksRingsTrailAfterimagesFromHalfHitPointsExceptOnEasy)
{
    // The limit itself counts as half: 600 hit points trail, 601 do not. EASY does not trail even
    // at 0. nextPeriod is the ring period after this ring, set from 90 to 65, or to 45 on EASY.
    const struct {
        const char* difficulty;
        int hp;
        bool trails;
        int nextPeriod;
    } cases[] = {{"NORMAL", 601, false, 65}, {"NORMAL", 600, true, 65}, {"EASY", 0, false, 45}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto attack = spawn(std::make_shared<Nerel_attack1>(224.0, 136.0, 0, 0));
        attack->entering = false;
        attack->frame = 150;
        attack->ringPeriod = 90;
        attack->hp = c.hp;
        // A break at 0 hit points would end the phase; the ring is fired
        // before the tail's break test.
        runFrames(1);
        EXPECT_EQ(countBullets<Shot_afterimage>() > 0, c.trails) << c.difficulty << " " << c.hp;
        EXPECT_EQ(attack->ringPeriod, c.nextPeriod) << c.difficulty << " " << c.hp;
        clearBullets();
    }
}

TEST_F(NerelwynTest, TheSecondAttackFiresPulsingRingsDivesAndSurfaces)
{
    // The count does not simply grow with difficulty: ABYSS fires 80 bullets, fewer than LUNATIC's
    // 90.
    const struct {
        const char* difficulty;
        int ringBullets;
    } cases[] = {{"EASY", 0}, {"NORMAL", 30}, {"HARD", 60}, {"LUNATIC", 90}, {"ABYSS", 80}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto attack = spawn(std::make_shared<Nerel_attack2>(224.0, 136.0, 0, 0));
        attack->entering = false;
        attack->frame = 90;
        runFrames(1);
        EXPECT_EQ(countBullets<Shot_nerel2>(), c.ringBullets) << c.difficulty;
        clearBullets();
    }

    useDifficulty("ABYSS");
    g_enemyList->enemies.clear();
    auto attack = spawn(std::make_shared<Nerel_attack2>(224.0, 136.0, 0, 0));
    attack->entering = false;
    // Frame 450 is both the dive and a firing frame, so she is already hidden while its bullets
    // appear.
    attack->frame = 450;
    runFrames(1);
    EXPECT_DOUBLE_EQ(attack->x, -9999.0);
    EXPECT_GT(countBullets<Shot_nerel2>(), 0) << "frame 450 still fires";
    runToFrame(*attack, 480);
    runFrames(1);
    // The update at frame 480 leaves the counter at 91 instead of 481, so the pattern repeats
    // every 390 frames without playing the entrance again. She comes up at a varying place, within
    // 64 of the centre at 224.
    EXPECT_EQ(attack->frame, 91);
    EXPECT_EQ(attack->pairOrder, 1);
    EXPECT_GE(attack->x, 160.0);
    EXPECT_LE(attack->x, 288.0);
    EXPECT_GE(attack->y, 76.0);
    EXPECT_LE(attack->y, 106.0);
}

TEST_F(NerelwynTest, APulsingScaleRestsThreeUpdatesThenMovesOutInPulsesOfItsPeriod)
{
    Shot_nerel2 shot(ShotArgs{.x = 100.0, .y = 200.0, .angle = 0.0, .kind = "UROKO", .colour = "GREEN"},
        {.accel = 0.05f, .omega = 0.0, .period = 60});
    for (int i = 0; i < 3; ++i) {
        shot.update();
        EXPECT_DOUBLE_EQ(shot.x, 100.0) << i;
    }
    shot.update();
    EXPECT_NEAR(shot.x, 100.0 + 0.05, 1e-6);
    for (int i = 4; i < 61; ++i)
        shot.update();
    // 1770 is 1 + 2 + ... + 59. The speed grows by 0.05 per update within the period of 60 and is
    // back at 0 after the 61st update, when the radius has come to 88.5 and the next pulse begins.
    EXPECT_NEAR(shot.radius, 1770 * 0.05, 1e-4);
    EXPECT_DOUBLE_EQ(shot.speed, 0.0);
    EXPECT_FALSE(shot.dead);

    Shot_nerel2 guarded(ShotArgs{.kind = "UROKO", .colour = "GREEN"}, {.accel = 1.0, .period = 0});
    guarded.update(); // a zero period is taken as 1 instead of dividing by zero
    EXPECT_FALSE(guarded.dead);
}

TEST_F(NerelwynTest, AnAfterimageScaleLeavesACopyEverySecondFrameAndDiesOffTheField)
{
    g_shotSizeTable["UROKO"] = {16.0, 16.0};
    Shot_afterimage shot(ShotArgs{.x = 440.0, .y = 240.0, .speed = 5.0, .angle = 0.0, .kind = "UROKO",
        .colour = "RED"});
    // Only the growth of the layer is compared, so effects already in it do not matter. Four
    // updates add two copies.
    const auto before = g_effectManager->layers[8].size();
    for (int i = 0; i < 4; ++i)
        shot.update();
    EXPECT_EQ(g_effectManager->layers[8].size() - before, 2u);
    // Four steps of 5 lead from 440 to 460, where the bullet still lives; the fifth, to 465, takes
    // it out.
    EXPECT_DOUBLE_EQ(shot.x, 460.0);
    EXPECT_FALSE(shot.dead);
    shot.update();
    EXPECT_TRUE(shot.dead);
}

} // namespace
} // namespace nerelwyn_test

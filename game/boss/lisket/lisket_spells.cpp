// Lisket's three spell cards: the lasers and bells of the first, the flower
// emitters and balloons of the second, and the aquarium of the last, whose
// break plays the end of the whole fight.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/lisket/lisket.h"
#include "game/boss/lisket/lisket_water_effects.h"
#include "game/boss/power_particles.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/flower_bullets.h"
#include "game/bullet/water_balloons.h"
#include "game/bullet/laser.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Without a bullet manager the bullet is discarded, so the patterns need no check of their own.
void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

void addLaser(std::shared_ptr<BulletBase> laser)
{
    if (g_bulletManager)
        g_bulletManager->addLaser(std::move(laser));
}

// The slow light-blue bullets of the bells and spirals.
std::shared_ptr<BulletBase> bellBullet(double x, double y, double angle)
{
    // From rest it gains 0.02 a frame and reaches its limit of 0.75 after about 38 frames, so
    // rings hang near the boss before they open.
    return makePooled<CommonShot_AccelSpeed>(ShotArgs{.x = x,
        .y = y,
        .speed = 0.0,
        .accel = 0.02f,
        .speedLimit = 0.75f,
        .angle = angle,
        .kind = "KOU",
        .colour = "LBLUE",
        .appearFrames = 10,
        .drawStyle = 1,
        .blend = 1});
}

// The large green water balloon of the three cards.
ShotArgs balloonArgs(double x, double y)
{
    // Speed and angle are left at their defaults; the second card gives targets instead, and the
    // other two set a throw in thrownBalloonArgs.
    return ShotArgs{.x = x,
        .y = y,
        .kind = "OODAMA",
        .colour = "GREEN",
        .scaleX = 1.5,
        .scaleY = 1.5,
        .spin = 150.0,
        .appearFrames = 10,
        .blend = 1};
}

// The balloon of the first and last cards, thrown along angle and slowing
// to rest.
ShotArgs thrownBalloonArgs(double x, double y, double angle)
{
    ShotArgs args = balloonArgs(x, y);
    // Losing 0.1 a frame from 4, the balloon stops after about 40 frames and some 80 pixels, well
    // before the burst frame of 120 that its callers set.
    args.speed = 4.0;
    args.accel = -0.1f;
    args.speedLimit = 0.0;
    args.angle = angle;
    return args;
}

} // namespace

// --- First card: lasers, bells and spirals ----------------------------------------

Lisket_spell1::Lisket_spell1(double x, double y, int circleCounter, int bobCounter)
    : Lisket(x, y, bobCounter)
{
    openSpellCard(lisketCard(LisketCard::Lasers), circleCounter);
    flyIn();
}

// The entrance: 120 frames of eased flight to the centre line at y 181, then the standing strip.
// stepSpellDeclaration runs on every frame, moving or not.
void Lisket_spell1::declare()
{
    if (frame < 120) {
        // The landing cells need landingLead frames to play, so landing is set that long before
        // arrival.
        if (frame == 120 - landingLead)
            landing = true;
        moveTowardEased(&x, &y, frame, 120, STG_CENTER_X, 181.0);
    }
    if (frame == 120) {
        // The landing flag stays until the next random move ends.
        facingLeft = false;
        facingRight = false;
        animPeriod = 12;
        animFrame = 0;
    }
    stepSpellDeclaration();
}

void Lisket_spell1::update()
{
    const int level = getDifficultyIndex();
    // Until the declaration sets spellActive only the entrance runs; the attack timeline below
    // reads the same frame field.
    if (!spellActive) {
        declare();
    } else if (level >= 0) {
        // The charge and the attack pose start together and last 90 frames, up to the first shots
        // at 150.
        if (frame == 60) {
            longCharge(level);
            attackPose = true;
            animPeriod = 7;
            animFrame = 0;
        } else if (frame == 150 - landingLead) {
            // Starts the countdown of the pose cells early enough for them to be at 0 when the
            // pose ends at 150.
            attackPoseEnding = true;
        } else if (frame == 150) {
            attackPose = false;
            attackPoseEnding = false;
            animPeriod = 12;
            animFrame = 0;
        }

        if (level <= 1) {
            // A 331-frame cycle: balloon and lasers, drops, a short move.
            if (frame == 150) {
                playStgSE("SHOT");
                // Thrown at frame 150 with a burst frame of 120, the balloon is due to burst
                // around frame 270, when the drop screen begins.
                addBullet(makePooled<Shot_water_balloon>(
                              thrownBalloonArgs(x, y, getAngleTo(x, y, STG_CENTER_X, STG_CENTER_Y)),
                              Shot_water_balloon::Params{.burstFrame = 120}),
                    1);
                laserVolley(level);
            } else if (frame == 270) {
                damageImmune = false;
                // The cycle passes frame 270 again and again, but the card needs one drop screen;
                // the flag keeps a second from being stacked on it.
                if (!dropScreenMade) {
                    addStgEffect(std::make_shared<EF_drop_screen>(this), 10);
                    dropScreenMade = true;
                }
            } else if (frame >= 331 && frame <= 360) {
                moveRandom(30.0, 150.0, 30);
            } else if (frame == 361) {
                animPeriod = 12;
            } else if (frame == 390) {
                // Back to just before 60, so the next cycle opens with the charge again.
                frame = 59;
            }
        } else {
            // The upper three difficulties never reset frame: the aquarium is set up once and the
            // attacks repeat by remainder. The immunity also lasts longer, to frame 390 instead of
            // 270.
            if (frame == 150) {
                addStgEffect(std::make_shared<EF_aquarium>(this), 10);
            } else if (frame == 180) {
                addStgEffect(std::make_shared<EF_fadeIO>(30, 1, 0, 0.5f, 1.0f, 1.0f), 10);
            } else if (frame == 209) {
                // The wave comes in together with the second fade, 29 frames after the first
                // began.
                addStgEffect(std::make_shared<EF_aquarium_wave>(this, false), 10);
                addStgEffect(std::make_shared<EF_fadeIO>(30, 0, 0, 0.5f, 1.0f, 1.0f), 10);
            } else if (frame == 390) {
                damageImmune = false;
            }
            // Level 2 rings the bell at 360, 480 and so on, level 3 at 360, 450 and so on; frame
            // 270 itself is excluded.
            if (level == 2 && frame > 270 && frame % 120 == 0)
                bell();
            if (level == 3 && frame > 270 && frame % 90 == 0)
                bell();
            if (level == 4 && frame > 240) {
                // Each 120-frame block turns the other way from a new random angle. The first
                // rings, from 245 to 295, come before any such switch and use the starting angle
                // 0.
                if (frame % 120 == 0) {
                    spiralReverse = 1 - spiralReverse;
                    spiralBaseAngle = getRandomInt(0, 360);
                }
                // Rings come every 5 frames in the first half of a block, 12 in a full one, and
                // the second half is a pause.
                if (frame % 120 < 60 && frame % 5 == 0)
                    spiralRing();
            }
            // Multiples of 240 above 270, so the first volley comes at 480. Level 2 has no lasers,
            // which is why its row in the volley table is all zeros.
            if (level >= 3 && frame > 270 && frame % 240 == 0)
                laserVolley(level);
        }
    }
    spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    updateSpellCard();
}

// Calls alternate between two volleys, starting with the fan of standing lasers and then a ring of
// flying ones. Both take their angle from the player's position at the moment of firing.
void Lisket_spell1::laserVolley(int level)
{
    struct Volley {
        int fanCount;
        double fanStep;
        int ringCount;
        double ringOffset;
        double ringStep;
        double ringSpeed;
    };
    // Each fan spans 180 degrees from the player's direction, as in 3 times 60 or 8 times 22.5,
    // and each ring 360. The ring offset is half its step, so the player's direction falls in the
    // middle of a gap: 22.5 with a step of 45, 7.5 with 15.
    static constexpr Volley VOLLEYS[] = {{3, 60.0, 8, 22.5, 45.0, 1.0}, {4, 45.0, 16, 11.25, 22.5, 2.0},
        {0, 0.0, 0, 0.0, 0.0, 0.0}, {8, 22.5, 24, 7.5, 15.0, 2.0}, {8, 22.5, 24, 7.5, 15.0, 3.0}};
    const Volley& v = VOLLEYS[level];
    const double toPlayer = getAngleToPlayer(x, y);
    if (laserToggle == 0) {
        for (int i = 0; i < v.fanCount; ++i) {
            // The four stages add up to 225 frames, less than the gap between volleys (331 frames
            // on the low levels, 240 on the high ones), so a fan is gone before the next volley.
            addLaser(makePooled<SetLaser_Normal>(LaserArgs{.x = x,
                                                           .y = y,
                                                           .speed = 0.0,
                                                           .angle = toPlayer + v.fanStep * i,
                                                           .kind = "SET",
                                                           .colour = "DBLUE",
                                                           .scaleX = 1.0,
                                                           .scaleY = 3.5,
                                                           .hitWidth = 0.5,
                                                           .grazeWidth = 4.0},
                SetLaser_Normal::Params{.waitFrames = 120, .growFrames = 15, .holdFrames = 60, .shrinkFrames = 30}));
        }
    } else {
        playStgSE("SHOOT_LASER");
        for (int i = 0; i < v.ringCount; ++i) {
            addLaser(makePooled<ShootLaser_Normal>(LaserArgs{.x = x,
                .y = y,
                .speed = v.ringSpeed,
                .angle = toPlayer + v.ringOffset + v.ringStep * i,
                .kind = "SHOOT",
                .colour = "BLUE",
                .scaleX = 0.75,
                .scaleY = 0.75,
                .hitWidth = 0.5,
                .grazeWidth = 6.0}));
        }
    }
    laserToggle = 1 - laserToggle;
}

// Sixty bullets on three nested ovals with half-axes 10 by 30, 40 by 40 and 70 by 50. Each oval is
// turned 9 degrees further, half the 18-degree spacing, so neighbouring rings are staggered. Every
// bullet flies along its own placement angle.
void Lisket_spell1::bell()
{
    playStgSE("BELL");
    const int r = getRandomInt(0, 360);
    for (int k = 0; k < 3; ++k) {
        const double wide = 10.0 + 30.0 * k;
        const double tall = 30.0 + 10.0 * k;
        const double base = r + 9.0 * k;
        for (int j = 0; j < 20; ++j) {
            const double a = base + 18.0 * j;
            addBullet(bellBullet(x + std::cos(a * DEGREE) * wide, y + std::sin(a * DEGREE) * tall, a), 0);
        }
    }
}

// Twenty bullets 18 degrees apart, the whole ring shifted by 1.875 degrees per step; 12 rings make
// a turn of 22.5 degrees.
void Lisket_spell1::spiralRing()
{
    playStgSE("BELL");
    for (int j = 0; j < 20; ++j)
        addBullet(bellBullet(x, y, spiralBaseAngle + 18.0 * j + 1.875 * spiralStep), 0);
    // The step is never reset, so after a reversal it counts back through the values it climbed.
    spiralStep += spiralReverse == 0 ? 1 : -1;
}

void Lisket_spell1::onBreak()
{
    spellBreak();
    handOver<Lisket_attack2>(*this);
}

// --- Second card: flower emitters and balloons ------------------------------------

Lisket_spell2::Lisket_spell2(double x, double y, int circleCounter, int bobCounter)
    : Lisket(x, y, bobCounter)
{
    // No flyIn here: this card has no entrance move, and she declares it where the last phase left
    // her.
    openSpellCard(lisketCard(LisketCard::Flowers), circleCounter);
}

// Takes a colour index, not the difficulty, so that several levels can share one colour.
void Lisket_spell2::charge(int colourLevel)
{
    shortCharge(colourLevel);
    attackPose = true;
    animPeriod = 7;
    animFrame = 0;
}

// Sends out one emitter, or two 120 degrees apart, starting at flowerAngle. The green and yellow
// calls of one cycle use the same angle, so both follow the same paths.
void Lisket_spell2::flowers(bool yellow, bool both)
{
    const int count = both ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        const ShotArgs args{.x = x,
            .y = y,
            .speed = 6.0,
            .angle = flowerAngle + 120.0 * i,
            .kind = "",
            .colour = yellow ? "YELLOW" : "GREEN",
            .erasable = false};
        // With a lifetime of 180, the yellow emitters sent at frame 274 run out at 454, just as
        // the balloons are thrown.
        if (yellow)
            addBullet(makePooled<Shot_make_flower2>(args, Shot_make_flower2::Params{.lifetime = 180}), 0);
        else
            addBullet(makePooled<Shot_make_flower>(args, Shot_make_flower::Params{.lifetime = 180}), 0);
    }
}

// The targets are listed upper pair first, so a count of 2 uses only the two at y 124 and a count
// of 4 adds those at y 226.
void Lisket_spell2::balloons(bool lowerPair)
{
    playStgSE("SHOT");
    const double targets[4][2] = {{STG_LEFT + 48.0, 124.0}, {STG_RIGHT - 48.0, 124.0}, {STG_LEFT + 48.0, 226.0},
        {STG_RIGHT - 48.0, 226.0}};
    const int count = lowerPair ? 4 : 2;
    ShotArgs args = balloonArgs(x, y);
    args.erasable = false;
    for (int i = 0; i < count; ++i) {
        addBullet(makePooled<Shot_water_balloon2>(args,
                      Shot_water_balloon2::Params{
                          .targetX = targets[i][0], .targetY = targets[i][1], .travelFrames = 120}),
            1);
    }
}

void Lisket_spell2::update()
{
    if (!spellActive) {
        stepSpellDeclaration();
        // stepSpellDeclaration may set spellActive during this very call; the second test catches
        // that one frame and picks the angle for the first cycle.
        if (spellActive)
            flowerAngle = getRandomInt(0, 360);
    } else if (const int level = getDifficultyIndex(); level >= 0) {
        const bool easy = level <= 1;
        // acted is cleared only when no attack step ran, so the end of the pose is never started
        // on the same frame as one.
        bool acted = true;
        if (frame == 60) {
            // The colours of NORMAL and HARD.
            charge(easy ? 1 : 2);
        } else if (frame == 150) {
            flowers(false, !easy);
        } else if (frame == 274) {
            damageImmune = false;
            flowers(true, !easy);
        } else if (frame == 454) {
            // Two balloons up to level 2, four from level 3. The second throw at 574 exists only
            // on levels 2 and 4, with two and four balloons, 120 frames after the first, which is
            // also their travel time.
            balloons(level >= 3);
        } else if (frame == 574 && (level == 2 || level == 4)) {
            balloons(level == 4);
        } else {
            acted = false;
        }
        if (!acted && frame == 514 - landingLead)
            attackPoseEnding = true;

        // A separate chain from the attacks above, because frame 574 is both the second throw and
        // the last frame of the move.
        if (frame >= 515 && frame <= 574) {
            attackPose = false;
            attackPoseEnding = false;
            moveRandomTowardPlayer(45.0, 150.0, 60);
        } else if (frame == 575) {
            animPeriod = 12;
        } else if (frame == 633) {
            // Frame 60 follows with a new charge, making the cycle 574 frames long; the new angle
            // keeps the flowers from repeating their paths.
            frame = 59;
            flowerAngle = getRandomInt(0, 360);
        }
    }
    spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    updateSpellCard();
}

void Lisket_spell2::onBreak()
{
    spellBreak();
    handOver<Lisket_spell3>(*this);
}

// --- Final card: the aquarium -----------------------------------------------------

Lisket_spell3::Lisket_spell3(double x, double y, int circleCounter, int bobCounter)
    : Lisket(x, y, bobCounter)
{
    openSpellCard(lisketCard(LisketCard::Aquarium), circleCounter);
    flyIn();
}

// A long declaration that already contains the pattern: fly to the middle, pose and charge at 120,
// aquarium at 240, wave at 390, and a second move up to y 136 from 500.
void Lisket_spell3::declare()
{
    const int level = getDifficultyIndex();
    switch (frame) {
    case 120:
        attackPose = true;
        animPeriod = 7;
        animFrame = 0;
        longCharge(level, STG_CENTER_X, STG_CENTER_Y);
        break;
    case 240:
        addStgEffect(std::make_shared<EF_aquarium2>(this), 10);
        break;
    case 380:
        attackPose = false;
        attackPoseEnding = false;
        animFrame = 0;
        animPeriod = 12;
        break;
    case 390:
        addStgEffect(std::make_shared<EF_aquarium_wave>(this, true), 10);
        break;
    // Both eased moves have run out by now, the first at 59 and the second at 559. This code moves
    // her without the random-move helpers, so it has to clear the facing, landing and move fields
    // itself.
    case 61:
    case 561:
        // The end of a move, as a random move ends.
        facingLeft = false;
        facingRight = false;
        landing = false;
        moveCounter = 0;
        moveAngle = 0;
        animPeriod = 12;
        animFrame = 0;
        break;
    default:
        // Leaves landingLead frames for the pose cells to count down before the pose is dropped at
        // 380.
        if (frame == 380 - landingLead)
            attackPoseEnding = true;
        break;
    }
    stepSpellDeclaration();
    // She can be hurt from the very frame the card becomes active, not after a later step as in
    // the other two cards.
    if (spellActive)
        damageImmune = false;

    // The bouncing bullets of the aquarium, from the centre of the field.
    static constexpr struct {
        int period;
        double speed;
    } BOUNCERS[] = {{7, 0.5}, {8, 0.75}, {6, 0.75}, {6, 0.75}, {6, 0.75}};
    // These bullets are made only here, so no more appear once the card is active and active()
    // takes over. The first comes at 245 with period 7 and at 246 with period 6. The level test
    // guards the table against a negative index.
    if (level >= 0 && frame > 240 && frame % BOUNCERS[level].period == 0) {
        addBullet(makePooled<Shot_aquarium>(ShotArgs{.x = STG_CENTER_X,
                      .y = STG_CENTER_Y,
                      .speed = BOUNCERS[level].speed,
                      .angle = static_cast<double>(getRandomInt(0, 360)),
                      .kind = "TSUBU",
                      .colour = "LBLUE",
                      .appearFrames = 10,
                      .erasable = false}),
            0);
    }

    // Both moves last 60 frames and set landing ahead of their end; the second subtracts 500
    // because the easing counts from 0.
    if (frame >= 0 && frame <= 59) {
        if (frame == 60 - landingLead)
            landing = true;
        moveTowardEased(&x, &y, frame, 60, STG_CENTER_X, STG_CENTER_Y - 60.0);
    } else if (frame >= 500 && frame <= 559) {
        if (frame == 560 - landingLead)
            landing = true;
        moveTowardEased(&x, &y, frame - 500, 60, STG_CENTER_X, 136.0);
    }
}

// A 360-frame cycle: balloon at 120, random move from 301 to 360, and a jump from 420 back to 60.
// The lowest difficulty gets no balloon and has only the bullets made during the declaration.
void Lisket_spell3::active()
{
    if (frame == 120 && getDifficultyIndex() >= 1) {
        playStgSE("SHOT");
        // The balloon gets this boss as a plain pointer, which does not keep her alive.
        // balloonCount gives each balloon its own number, starting at 1, and makeCircle lets the
        // balloon code create this card's circle effect from the centre, owner and number it
        // passes.
        addBullet(makePooled<Shot_water_balloon3>(thrownBalloonArgs(x, y, getAngleToPlayer(x, y)),
                      Shot_water_balloon3::Params{.burstFrame = 120,
                          .generation = balloonCount,
                          .owner = this,
                          .makeCircle =
                              [](double cx, double cy, const EnemyBase* owner, int id) {
                                  return std::make_shared<EF_aquarium_circle>(cx, cy, owner, id, 1.1f);
                              }}),
            1);
        ++balloonCount;
    }
    if (frame >= 301 && frame <= 360)
        moveRandomTowardPlayer(45.0, 150.0, 60);
    else if (frame == 361)
        animPeriod = 12;
    else if (frame == 420)
        frame = 60;
}

// Replaces the normal update after the final hit. For 75 frames she only finishes her movement;
// then items, particles, fill and shake come at once and the card is closed.
void Lisket_spell3::ending()
{
    if (breakFrames == 75) {
        playStgSE("BOSS_BREAK_FINAL");
        dropSpellItems();
        // Without a scene this is false, so the particles are still made, just not in their water
        // form.
        const bool water = g_stgScene && g_stgScene->stageIndex < 3;
        for (int i = 0; i < 30; ++i)
            addStgEffect(std::make_shared<EF_release_particle>(x, y, 0.0f, 0.0f, 1.0f, water), 4);
        addStgEffect(std::make_shared<EF_inverse_parent>(x, y), 10);
        addStgEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 30), 10);
        addStgEffect(std::make_shared<EF_shake>(10.0f, 20.0f, 75, 30), 10);
        // Called on this one frame only, since breakFrames keeps counting past 75. No hand-over
        // follows: this is the last phase.
        endSpellCard();
    }
    ++breakFrames;
    if (frame >= 301 && frame <= 360)
        moveRandomTowardPlayer(45.0, 150.0, 60);
    else if (frame == 361)
        animPeriod = 12;
    // update() returns before updateSpellCard here, so the sprite is stepped and frame advanced by
    // hand. With a period of 12 the step falls on remainder 11; the test for a positive period
    // prevents a division by zero.
    if (animPeriod > 0 && frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
}

void Lisket_spell3::update()
{
    // Once the break has begun neither the patterns nor the aura nor updateSpellCard run any more.
    if (breakStarted) {
        ending();
        return;
    }
    if (spellActive)
        active();
    else
        declare();
    spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    updateSpellCard();
}

// Unlike the other phases, this one does not end at once: the bullets go now, while the items and
// the end of the card wait for ending(). The flag makes a repeated call do nothing, so the
// countdown cannot be disturbed.
void Lisket_spell3::onBreak()
{
    if (breakStarted)
        return;
    playStgSE("BOSS_BREAK_FINAL");
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    breakStarted = true;
}

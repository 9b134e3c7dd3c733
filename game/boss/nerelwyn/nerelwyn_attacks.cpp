// The fish boss's two attacks and the two bullets only they fire: rings of
// red scales that speed up as she weakens, and pulsing rings that she fires
// between dives.
#include <cmath>
#include <memory>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/bullet/common_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stage/stage3.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

// Angles are kept in degrees throughout; this factor (pi / 180) converts them where Shot_nerel2
// calls std::cos and std::sin.
constexpr double DEGREE = 0.017453293;

void addBullet(std::shared_ptr<BulletBase> bullet)
{
    // With no bullet manager the bullet is dropped, as the shared pointer goes out of scope.
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), 0);
}

// The aimed blue shot of both attacks.
void fireAimedShot(const Nerelwyn& boss, double speedLimit, int spread)
{
    playStgSE("SHOT");
    // The draw from 0 to 2 * spread is shifted down by spread so that it centres on the player:
    // with spread 45 the shot strays up to 45 whole degrees to either side.
    const double angle = getAngleToPlayer(boss.x, boss.y) + (getRandomInt(0, 2 * spread) - spread);
    // The shot leaves at speed 8 and brakes, so speedLimit (2.0 to 3.0 in the callers) lies below
    // the starting speed.
    addBullet(makePooled<CommonShot_AccelSpeed>(ShotArgs{.x = boss.x,
        .y = boss.y,
        .speed = 8.0,
        .accel = -0.5,
        .speedLimit = speedLimit,
        .angle = angle,
        .kind = "SYOU",
        .colour = "DBLUE",
        .spin = 150.0,
        .appearFrames = 5}));
}

// P must have a constructor taking x, y, the circle counter and the bob counter. Both counters are
// copied from the breaking phase here, so the new phase does not depend on the old one staying
// alive.
template <class P>
void queuePhase(double x, double y, const Boss& from)
{
    auto next = std::make_shared<P>(x, y, from.circleCounter, from.bobCounter);
    if (g_enemyList)
        g_enemyList->addLater(next);
}

// The part of a break that both attacks share. It marks the phase dead itself, so the calling
// onBreak has only the next phase left to queue.
void breakAttack(Nerelwyn& boss)
{
    playStgSE("BOSS_BREAK_MID");
    // The ring holds 10 rain items outside the player's rain area and 20 inside it.
    dropNerelItems(boss, NerelDrop::BombPieces, 10);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    boss.dead = true;
    boss.splash(9);
}

// One row per difficulty index. The period and baseSpeed fields hold at full health; periodDrop
// and speedGain are the whole change reached as health nears 0. Keep count * step at 360, or the
// ring gets a gap or overlaps itself.
struct Attack1Values {
    float creatorR, creatorG, creatorB;
    int period;
    double speedGain;
    double baseSpeed;
    int count;
    int step;
    int periodDrop;
    int aimInterval;
    double aimLimit;
};

// In the last row a ring comes every 60 frames at speed 2.5 at full health, and near 0 health
// every 60 - 40 = 20 frames at speed 2.5 + 5.5 = 8.
constexpr Attack1Values ATTACK1[5] = {
    {0.5f, 0.5f, 1.0f, 120, 3.0, 1.0, 15, 24, 75, 20, 2.0},
    {0.5f, 0.25f, 1.0f, 90, 5.0, 1.5, 15, 24, 50, 15, 2.25},
    {0.25f, 0.25f, 1.0f, 75, 5.0, 1.75, 20, 18, 45, 10, 2.5},
    {0.25f, 0.25f, 1.0f, 60, 5.0, 2.0, 24, 15, 35, 8, 2.75},
    {0.25f, 0.25f, 1.0f, 60, 5.5, 2.5, 30, 12, 40, 5, 3.0},
};

// One row per difficulty index, with both intervals in frames. As in the first attack, count *
// step must stay 360 for a closed ring.
struct Attack2Values {
    int aimInterval;
    int ringInterval;
    int count;
    int step;
};

constexpr Attack2Values ATTACK2[5] = {
    {20, 60, 20, 18},
    {15, 30, 30, 12},
    {10, 30, 30, 12},
    {8, 30, 45, 8},
    {5, 30, 40, 9},
};

} // namespace

// ----------------------------------------------------------- first attack

Nerel_attack1::Nerel_attack1(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    startPhase(1200, 45, 2, false, 0.0f, 0.5f, 0.5f, circleCounter);
    addStgEffect(std::make_shared<EF_spell_star>(this, 3, false, true), 4);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Nerel_attack1::update()
{
    if (entering) {
        intangible = true;
        const float master = nerel_music::masterVolume();
        // Fades Vossa's layer out in a straight line: full at frame 0, half at frame 45, silent at
        // frame 90.
        nerel_music::setLayerVolume(nerel_music::VOSSA, master - (master / 90.0f) * static_cast<float>(frame));
        if (frame == 90) {
            entering = false;
            // The pattern counts from its own 0, so its frame 60 comes after the 90 frames of the
            // entrance.
            frame = 0;
            x = STG_CENTER_X;
            y = 136.0;
            splash(9);
            nerel_music::setLayerVolume(nerel_music::VOSSA, 0.0f);
        }
    } else {
        const int difficulty = getDifficultyIndex();
        // A negative index skips the pattern, which keeps the table lookup in range.
        if (difficulty >= 0)
            pattern(difficulty);
    }
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    updateCommon();
}

void Nerel_attack1::pattern(int difficulty)
{
    const Attack1Values& v = ATTACK1[difficulty];
    if (frame == 60) {
        playStgSE("SHORTPOWER");
        addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.5f, 0.5f), 11);
        addStgEffect(std::make_shared<EF_power_creator>(this, v.creatorR, v.creatorG, v.creatorB, true, 30), 11);
        // Gives the period its full-health value before the first ring. As ringCounter is still 0,
        // that ring fires as soon as the wait until frame 150 is over.
        ringPeriod = v.period;
    }
    if (frame < 150)
        return;
    intangible = false;
    damageImmune = false;
    // A maxHp of 0 gives ratio 0 instead of a division by zero, so the rings then run at their
    // fastest.
    const double ratio = maxHp > 0 ? static_cast<double>(hp) / maxHp : 0.0;
    // A period of 0 or less would never fire again: every frame instead.
    if (ringPeriod <= 0 || ringCounter % ringPeriod == 0) {
        playStgSE("SHOT");
        const int offset = getRandomInt(0, 360);
        // Lost health turns into speed: at index 2 with half her health, 0.5 * 5.0 + 1.75 = 4.25,
        // which is enough for trails. Index 0 can reach 4.0 at most and is left out of the trails
        // by the test below.
        const double speed = (1.0 - ratio) * v.speedGain + v.baseSpeed;
        const bool trails = difficulty != 0 && speed >= 4.0;
        for (int i = 0; i < v.count; ++i) {
            const ShotArgs args{.x = x,
                .y = y,
                .speed = speed,
                .angle = static_cast<double>(i * v.step + offset),
                .kind = "UROKO",
                .colour = "RED",
                .scaleX = 1.1f,
                .scaleY = 1.1f,
                .appearFrames = 5};
            if (trails)
                addBullet(makePooled<Shot_afterimage>(args));
            else
                addBullet(makePooled<CommonShot_Normal>(args));
        }
        // The wait for the next ring is fixed here from the present health and cut to whole
        // frames: at index 2 and half health, 75 - 22.5 gives 52. Damage taken during the wait
        // shows in the ring after that.
        ringPeriod = static_cast<int>(v.period - (1.0 - ratio) * v.periodDrop);
        // The increment below makes this 1 in the firing frame, so the next ring comes exactly
        // ringPeriod frames later.
        ringCounter = 0;
    }
    ++ringCounter;
    // Timed by frame and not by ringCounter, so the aimed shots keep their pace whatever her
    // health is.
    if (frame % v.aimInterval == 0)
        fireAimedShot(*this, v.aimLimit, 45);
}

void Nerel_attack1::onBreak()
{
    breakAttack(*this);
    // The next phase starts far off the field; its opening places it at the centre when it
    // surfaces.
    queuePhase<Nerel_spell1>(-9999.0, -9999.0, *this);
}

// ---------------------------------------------------------- second attack

Nerel_attack2::Nerel_attack2(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    startPhase(1000, 45, 2, false, 0.0f, 0.5f, 0.5f, circleCounter);
    addStgEffect(std::make_shared<EF_spell_star>(this, 2, true, true), 4);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Nerel_attack2::update()
{
    if (entering) {
        enter();
    } else {
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0)
            pattern(difficulty);
    }
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    updateCommon();
}

void Nerel_attack2::enter()
{
    const float master = nerel_music::masterVolume();
    intangible = true;
    // Vossa's layer falls by the same amount as Nerelwyn's rises, so the two volumes add up to the
    // master volume during the whole cross-fade.
    const float fade = (master / 90.0f) * static_cast<float>(frame);
    nerel_music::setLayerVolume(nerel_music::VOSSA, master - fade);
    nerel_music::setLayerVolume(nerel_music::NEREL, fade);
    Stage3* stage = currentStage3();
    if (stage) {
        // Small steps over the entrance add up to about 1.2; frame 90 then sets the exact height,
        // so no rounding error is carried into the fight.
        stage->cameraHeight -= 0.0133f;
        stage->fogRising = true;
        stage->groundScrollStep = 0.0505f;
    }
    if (frame == 90) {
        entering = false;
        frame = 0;
        x = STG_CENTER_X;
        y = 136.0;
        splash(9);
        nerel_music::setLayerVolume(nerel_music::VOSSA, 0.0f);
        nerel_music::setLayerVolume(nerel_music::NEREL, master);
        if (stage)
            stage->cameraHeight = -1.2f;
        // She can be touched from here on, but damageImmune is first cleared at frame 90 of the
        // pattern.
        intangible = false;
        bodyRadius = 0.0;
    }
}

void Nerel_attack2::pattern(int difficulty)
{
    // Frames 0 to 89 are a single wait. Later cycles jump back to 90 and skip it.
    if (frame < 90)
        return;
    const Attack2Values& v = ATTACK2[difficulty];
    damageImmune = false;
    if (frame % v.aimInterval == 0 && frame <= 450)
        fireAimedShot(*this, 2.0, 45);
    if (frame % v.ringInterval == 0 && frame <= 450) {
        if (g_audio)
            g_audio->playSE_Overwrite("BELL2", 1.0f, false);
        // Aimed once per ring, so both scales of a pair share their starting angle and the first
        // pair points at the player.
        const double aim = getAngleToPlayer(x, y);
        auto ringBullet = [&](double angle, const char* colour, float accel, float omega) {
            addBullet(makePooled<Shot_nerel2>(ShotArgs{.x = x,
                                                        .y = y,
                                                        .angle = angle,
                                                        .kind = "UROKO",
                                                        .colour = colour,
                                                        .scaleX = 1.1f,
                                                        .scaleY = 1.1f,
                                                        .appearFrames = 10},
                Shot_nerel2::Params{.accel = accel, .omega = omega, .period = 60}));
        };
        for (int i = 0; i < v.count; ++i) {
            const double angle = aim + i * v.step;
            switch (difficulty) {
            case 0:
                ringBullet(angle, "GREEN", 0.05f, 0.0f);
                break;
            case 1:
                ringBullet(angle, "LBLUE", 0.075f, 0.0f);
                break;
            case 2:
            case 3:
                ringBullet(angle, "LBLUE", 0.075f, 0.0f);
                ringBullet(angle, "GREEN", 0.05f, 0.0f);
                break;
            // Index 4 gives the two colours opposite turns of 0.1 degrees a frame, so a pair that
            // starts on one angle is 12 degrees apart after 60 frames.
            default:
                if (pairOrder == 0) {
                    ringBullet(angle, "LBLUE", 0.075f, 0.1f);
                    ringBullet(angle, "GREEN", 0.05f, -0.1f);
                } else {
                    ringBullet(angle, "GREEN", 0.05f, -0.1f);
                    ringBullet(angle, "LBLUE", 0.075f, 0.1f);
                }
                break;
            }
        }
    }
    // The dive comes after the firing tests, so shots due at frame 450 still leave from her old
    // place. Nothing is fired from frame 451 to 479 while she is off the field.
    if (frame == 450) {
        splash(9);
        x = -9999.0;
        y = -9999.0;
    }
    if (frame == 480) {
        if (g_audio)
            g_audio->playSE_Overwrite("WATER", 2.0f, false);
        x = 224 + getRandomInt(-64, 64);
        y = getRandomInt(76, 106);
        splashPuffs(9);
        if (difficulty == 4)
            pairOrder = 1 - pairOrder;
        // Closes the loop of 390 frames. The ring and aim tests use this same counter, so moving
        // this value also shifts their timing.
        frame = 90;
    }
}

void Nerel_attack2::onBreak()
{
    breakAttack(*this);
    queuePhase<Nerel_spell2>(-9999.0, -9999.0, *this);
}

// ------------------------------------------------------------ the bullets

Shot_afterimage::Shot_afterimage(const ShotArgs& args)
    : Shot(args)
{
}

void Shot_afterimage::update()
{
    // Moving first puts the copy at the place the scale has just reached.
    move();
    if (frame % 2 == 0) {
        leaveAfterimage();
    }
    finish();
}

// A period of 0 would divide by zero in update. With 1 instead, the speed is cleared every frame,
// so a scale without a starting speed stays at its centre.
Shot_nerel2::Shot_nerel2(const ShotArgs& args, Params params)
    : Shot(args)
    , centreX(args.x)
    , centreY(args.y)
    , accel(params.accel)
    , omega(params.omega)
    , period(params.period != 0 ? params.period : 1)
{
}

// The position is worked out afresh from centre, angle and radius, not moved step by step, so
// changing x or y from outside has no lasting effect. With accel 0.05 and period 60, one pulse
// adds 0.05 * (0 + 1 + ... + 59) = 88.5 to the radius.
void Shot_nerel2::update()
{
    const double a = angle * DEGREE;
    x = centreX + std::cos(a) * radius;
    y = centreY + std::sin(a) * radius;
    radius += speed;
    speed += accel;
    if (frame % period == 0)
        speed = 0.0;
    angle += omega;
    frame += 1;
    hitTest();
    // Removal goes by distance from the firing point, not by the field's edges. At 88.5 a pulse, a
    // scale goes in its sixth pulse.
    if (radius > 500.0)
        dead = true;
}

// The stage-2 mid-boss fight after its opening talk: the purple stream with
// crosses of laser emitters, then the rainbow-gun spell card.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/rainbow_gun.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/stg/items.h"
#include "game/stg/stg_services.h"

namespace {

// Two phases: a spiral stream that never pauses, overlaid with crosses of emitters, then a spell
// card that charges, fires and moves in a cycle of 330 frames. The first phase never sets its
// frame counter back, so its patterns repeat through remainders of the frame. Its onBreak() hands
// over to the spell card; the card's own onBreak() drops lives and names no further phase.
// ShotArgs takes degrees, so angles computed in radians go back through RADIAN.
constexpr double DEGREE = 0.017453293;
constexpr double RADIAN = 57.29577951;

enum Difficulty { EASY, NORMAL, HARD, LUNATIC, ABYSS };

} // namespace

TarrowM2_attack1::TarrowM2_attack1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    // Only LUNATIC has the smaller value; ABYSS shares 1000 with the lower levels.
    const int life = getDifficultyIndex() == LUNATIC ? 650 : 1000;
    startPhase(life, 30, 0, false, 0.0f, 0.0f, 1.0f, circleCounter);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void TarrowM2_attack1::update()
{
    const int level = getDifficultyIndex();
    if (level >= 0) {
        // This must come before the stream below, whose first volley is on this same frame and
        // uses spiralAngle. With three arms 120 apart, the extra 60 on LUNATIC and ABYSS starts
        // the player midway between two arms; on the other levels one arm points at the player.
        if (frame == 60) {
            const double aim = getAngleToPlayer(x, y);
            spiralAngle = level >= LUNATIC ? aim + 60.0 : aim;
            laserAngle = aim;
            openAttackPose();
        }
        const int period = level == LUNATIC ? 2 : 3;
        if (frame >= 60 && frame % period == 0) {
            playStgSE("SHOT");
            const int arms = level <= NORMAL ? 2 : 3;
            const double spacing = level <= NORMAL ? 180.0 : 120.0;
            double speed = level <= HARD ? 0.5 : 1.0;
            // The speed swings between 0.5 and 1.5 as the spiral turns, so the arms form denser
            // and looser waves. A full swing takes about 514 degrees of spiralAngle, or 257
            // volleys.
            if (level == ABYSS)
                speed = 1.0 + 0.5 * std::sin(spiralAngle * 0.7 * DEGREE);
            for (int i = 0; i < arms; ++i) {
                const double theta = (i * spacing + spiralAngle) * DEGREE;
                tarrow::addShot(makePooled<CommonShot_Normal>(ShotArgs{.x = x + 20.0 * std::cos(theta),
                    .y = y + 20.0 * std::sin(theta),
                    .speed = speed,
                    .angle = theta * RADIAN,
                    .kind = "WAKU",
                    .colour = "PURPLE",
                    .appearFrames = 5}));
            }
            // The turn is per volley, not per frame: LUNATIC, firing every 2 frames, averages 1
            // degree a frame, the others two thirds of a degree.
            spiralAngle += 2.0;
        }
        if (frame >= 120) {
            // EASY waits for its first cross, at frame 360, before the boss can be hurt.
            if (level != EASY)
                damageImmune = false;
            // Although the block opens at 120, that frame fits none of the patterns. The first
            // crosses come at 360 on EASY, at 180, 210 and 240 on ABYSS, and at 240, 280 and 320
            // on the rest, where each group of three is followed by a pause.
            bool cross = false;
            if (level == EASY)
                cross = frame % 360 == 0;
            else if (level == ABYSS)
                cross = frame % 180 < 90 && frame % 30 == 0;
            else
                cross = frame % 240 < 120 && frame % 40 == 0;
            if (cross) {
                if (level == EASY)
                    damageImmune = false;
                const int emitters = level == ABYSS ? 6 : 4;
                const float spacing = level == ABYSS ? 60.0f : 90.0f;
                for (int j = 0; j < emitters; ++j) {
                    tarrow::addShot(makePooled<Shot_laserset>(ShotArgs{.x = x,
                        .y = y,
                        .speed = 2.0,
                        .angle = laserAngle + static_cast<double>(static_cast<float>(j) * spacing),
                        .kind = "TYUU",
                        .colour = "YELLOW",
                        .spin = 150.0,
                        .appearFrames = 10,
                        .seVolume = level == ABYSS ? 0.25f : 1.0f}));
                }
                // The first cross has an emitter along the aim taken at frame 60; later ones are
                // turned on from there without aiming again.
                laserAngle += level == ABYSS ? 17.5 : 27.5;
            }
        }
    }
    auraAndTail();
}

void TarrowM2_attack1::onBreak()
{
    playStgSE("BOSS_BREAK_MID");
    const int startAngle = getRandomInt(0, 360);
    const int ring = tarrow::dropBombPieces(x, y);
    tarrow::dropRainRing(x, y, ring, startAngle);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    dead = true;
    handOver<TarrowM2_spell1>(*this);
}

TarrowM2_spell1::TarrowM2_spell1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    openSpellCard(tarrowCard(TarrowCard::MidRainbowGun), circleCounter);
}

void TarrowM2_spell1::update()
{
    const int level = getDifficultyIndex();
    if (!spellActive) {
        stepSpellDeclaration();
        // The glide up to the spell's spot.
        if (frame < 120) {
            if (frame == 120 - landingLead)
                landing = true;
            const double dx = STG_CENTER_X - x;
            const double dy = 136.0 - y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const double theta = std::atan2(dy, dx);
            // Each update covers a share of the distance still left, so the boss slows as it nears
            // the spot and cannot overshoot. The share is the sine of an angle growing from 0
            // towards 18 degrees: at frame 60 it is sin(9 degrees), about 0.16, so 100 units away
            // means a step of about 16.
            const double step = std::sin(frame * 90.0 / 120.0 * DEGREE * static_cast<double>(0.2f)) * distance;
            x += std::cos(theta) * step;
            y += std::sin(theta) * step;
        }
    } else if (level >= 0) {
        if (frame == 60) {
            const float charge[5][3] = {
                {0.5f, 0.5f, 1.0f}, {0.5f, 0.25f, 1.0f}, {0.25f, 0.25f, 1.0f}, {0.25f, 0.0f, 1.0f}, {0.25f, 0.25f, 1.0f}};
            playStgSE("SHORTPOWER");
            addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.0f, 1.0f), 11);
            addStgEffect(
                std::make_shared<EF_power_creator>(this, charge[level][0], charge[level][1], charge[level][2], true, 30),
                11);
        }
        if (frame == 150) {
            damageImmune = false;
            playStgSE("BIG_NOISE");
            // The aim is taken at the moment of firing, 90 frames after the charge effect began,
            // so the charge does not give the direction away.
            const double aim = getAngleToPlayer(x, y);
            const double scales[] = {1.0, 1.5, 1.5, 2.0, 1.5};
            auto gun = [&](double angle) {
                tarrow::addShot(makePooled<Shot_rainbow_gun>(ShotArgs{.x = x,
                    .y = y,
                    .speed = 4.0,
                    .angle = angle,
                    .kind = "OODAMA",
                    .colour = "RED",
                    .scaleX = scales[level],
                    .scaleY = scales[level],
                    .spin = 150.0,
                    .appearFrames = 5,
                    .blend = 1}));
            };
            // HARD and ABYSS fire eight guns 45 degrees apart, LUNATIC one at the player and one
            // directly away, EASY and NORMAL a single one. In each case one gun points at the
            // player.
            if (level == HARD || level == ABYSS) {
                for (int k = 0; k < 8; ++k)
                    gun(aim + static_cast<double>(static_cast<float>(k) * 45.0f));
            } else if (level == LUNATIC) {
                gun(aim);
                gun(aim + 180.0);
            } else {
                gun(aim);
            }
        }
        if (frame == 330)
            frame = 0;
        // The move fills the 45 frames before the restart, the same number as its last argument.
        if (frame >= 285 && frame <= 329)
            moveRandomTowardPlayer(90.0, 150.0, 45);
    }
    auraAndSpellTail();
}

void TarrowM2_spell1::onBreak()
{
    const int startAngle = getRandomInt(0, 360);
    // Without an item list the ring stays at 20, even in the rain.
    int ring = 20;
    if (g_items) {
        if (tarrow::inRainArea(x)) {
            ring = 40;
            g_items->push_back(std::make_shared<ItemLife>(x - 20.0, y));
            g_items->push_back(std::make_shared<ItemLife>(x + 20.0, y));
        } else {
            g_items->push_back(std::make_shared<ItemLife>(x, y));
        }
    }
    tarrow::dropRainRing(x, y, ring, startAngle);
    playStgSE("BOSS_BREAK_FINAL");
    endSpellCard();
    tarrow::defeatBurst(x, y);
}

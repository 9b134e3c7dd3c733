// The stage-1 boss's final spell card: the camera rises, the umbrella turns
// behind the field, rings gather in the centre and spiral out with it (on
// ABYSS lightning instead); after the break the boss lingers, then bursts.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/boss/tarrow/umbrella_effects.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/umbrella_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/player/player.h"
#include "game/stage/stage.h"
#include "game/stg/stg_services.h"

namespace {

// The card passes through three states in update(): a declaration until spellActive is set, then a
// firing cycle over frames 120 to 331, then a lingering state once onBreak() has set defeated. The
// first two end in updateSpellCard(); the last returns early and steps the frame and animation
// itself. The shots fired here are given the address of kasaSpin, which ties their curve to a
// field of the boss object.
constexpr double DEGREE = 0.017453293;
constexpr double RADIAN = 57.29577951;

// The values are compared with getDifficultyIndex() and used as table indices, so their order from
// 0 to 4 matters. A negative index means no level here and fires nothing.
enum Difficulty { EASY, NORMAL, HARD, LUNATIC, ABYSS };

} // namespace

Tarrow_spell2::Tarrow_spell2(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    openSpellCard(tarrowCard(TarrowCard::Umbrella), circleCounter);
    const int level = getDifficultyIndex();
    if (level >= 0) {
        // The sign of the spin changes from HARD on, so the umbrella turns the other way there,
        // and faster.
        const double spins[] = {0.25, 0.5, -0.75, -1.25, -1.25};
        addStgEffect(std::make_shared<EF_tarrow_kasa>(this, level == ABYSS ? "RED" : "GREEN", spins[level]), 6);
    }
}

void Tarrow_spell2::update()
{
    if (defeated) {
        // The boss lingers for 75 updates, then bursts and ends the card.
        if (defeatFrames == 75) {
            // The equality test lets this run once, because defeatFrames keeps counting past 75.
            playStgSE("BOSS_BREAK_FINAL");
            const int startAngle = getRandomInt(0, 360);
            const int ring = tarrow::dropLifePieces(x, y);
            tarrow::dropRainRing(x, y, ring, startAngle);
            tarrow::defeatBurst(x, y, true);
            endSpellCard();
        }
        ++defeatFrames;
        // The frame counter runs on from where the card broke. A break at 300 finishes the move
        // already under way, and one at 250 still begins it 20 updates later.
        if (frame >= 270 && frame <= 329) {
            closeAttackPose();
            moveRandomTowardPlayer(45.0, 106.0, 60);
        }
        // This branch returns before updateSpellCard(), so it has to animate and count frames on
        // its own.
        if (frame % 7 == 6)
            animate();
        ++frame;
        return;
    }

    const int level = getDifficultyIndex();
    if (!spellActive) {
        if (frame < 180 && g_stage) {
            const float f = static_cast<float>(frame);
            // The camera is computed from the frame rather than accumulated, so no error builds
            // up. The eye goes from y -2 and z -4.5 at frame 0 to about y 2.83 and z -6.47 at
            // frame 179.
            g_stage->cameraLookAt = D3DXVECTOR3(0.0f, 0.016f * f, 0.0f);
            g_stage->cameraEye = D3DXVECTOR4(0.0f, 0.027f * f - 2.0f, -4.5f - 0.011f * f, 0.0f);
        }
        stepSpellDeclaration();
    } else if (level >= 0 && frame >= 120) {
        if (frame == 120) {
            mainAngle = getRandomInt(0, 360);
            if (level >= HARD)
                openAttackPose();
        }
        if (level != ABYSS) {
            const bool small = level <= NORMAL;
            // Four entries are enough, as ABYSS takes the other branch. The limit itself is
            // excluded: EASY fires at 120 and 135, NORMAL at 120, 135, 150 and 165, the upper two
            // at 120, 140 and so on to 260.
            const int lastBelow[] = {150, 180, 269, 269};
            const int every = small ? 15 : 20;
            if (frame < lastBelow[level] && frame % every == 0) {
                if (small)
                    openAttackPose();
                playStgSE("SHOT");
                const int count = small ? 8 : 16;
                const double spacing = small ? 45.0 : 22.5;
                // Later rings get a larger burstFrame: 240 then 245 on EASY, and 240 up to 247
                // over the eight rings of HARD and LUNATIC.
                const int burst = small ? 240 + 5 * mainVolleys : 240 + mainVolleys;
                for (int i = 0; i < count; ++i) {
                    const double a = mainAngle + spacing * i;
                    tarrow::addShot(makePooled<Shot_tarrow3>(
                                        ShotArgs{.x = x + std::cos(a * DEGREE) * 25.0,
                                            .y = y + std::sin(a * DEGREE) * 25.0,
                                            .speed = 4.0,
                                            .angle = a,
                                            .kind = "WAKU",
                                            .colour = "BLUE",
                                            .spin = 150.0,
                                            .appearFrames = 15},
                                        Shot_tarrow3::Params{.burstFrame = burst,
                                            .childSpeed = 1.5,
                                            .childColour = "BLUE",
                                            .makesTarrow4 = true,
                                            .spiralTurn = {this, &kasaSpin}}),
                        1);
                }
                const double step = small ? 27.5 : 7.0;
                mainAngle += turnSide == 0 ? -step : step;
                ++mainVolleys;
            }
            if (small && frame == (level == EASY ? 150 : 180))
                closeAttackPose();
        } else {
            if (frame == 120) {
                playStgSE("SHOOT_LASER");
                // Without a player the target is the field centre itself, so both differences are
                // 0 and atan2 yields 0.
                const double px = g_player ? g_player->x : STG_CENTER_X;
                const double py = g_player ? g_player->y : STG_CENTER_Y;
                lightningAngle = std::atan2(py - STG_CENTER_Y, px - STG_CENTER_X) * RADIAN;
            }
            // The angle from frame 120 is kept, so each frame starts eight shots from the field
            // centre, not from the boss, along the same eight headings. Those of frames 121 to 149
            // are marked faint.
            if (frame >= 121 && frame <= 299) {
                for (int i = 0; i < 8; ++i) {
                    tarrow::addShot(makePooled<Shot_lightning>(
                                        ShotArgs{.x = STG_CENTER_X,
                                            .y = STG_CENTER_Y,
                                            .speed = 2.5,
                                            .angle = lightningAngle + 45.0 * i,
                                            .kind = "SYOU",
                                            .colour = "YELLOW",
                                            .spin = 150.0,
                                            .appearFrames = 5,
                                            .blend = 1},
                                        Shot_lightning::Params{
                                            .spiralTurn = {this, &kasaSpin}, .turnFactor = 1.0, .faint = frame < 150}),
                        1);
                }
            }
        }
        if (frame == 331) {
            frame = 119;
            damageImmune = false;
            // ABYSS uses neither turnSide nor mainVolleys in its cycle, so they are left alone.
            if (level != ABYSS) {
                turnSide ^= 1;
                mainVolleys = 0;
            }
        }
        if (frame >= 270 && frame <= 329) {
            if (level <= NORMAL) {
                moveRandom(45.0, 106.0, 60);
            } else {
                // HARD and above opened the pose once at 120 and close it here; EASY and NORMAL
                // have already closed it at 150 or 180.
                closeAttackPose();
                moveRandomTowardPlayer(45.0, 106.0, 60);
            }
        }
    }
    updateSpellCard();
}

// Sets only the flag and leaves the card open. The branch at the top of update() drops the pieces
// and ends the card 75 updates later.
void Tarrow_spell2::onBreak()
{
    playStgSE("BOSS_BREAK_FINAL");
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    defeated = true;
}

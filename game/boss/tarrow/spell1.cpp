// The stage-1 boss's first spell card: a rainbow of seven emitters drawn
// across the field once, then slow spirals of rice bullets in every cycle.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/rainbow_bullets.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_services.h"

namespace {

// Radians per degree: angles here are kept in degrees and converted just for std::cos and
// std::sin.
constexpr double DEGREE = 0.017453293;

// The values index VARIANTS, so the order here and the row order there must stay the same.
enum Difficulty { EASY, NORMAL, HARD, LUNATIC, ABYSS };

// Settings per difficulty. cycleEnd is the frame at which update() jumps back to 299, so it fixes
// the cycle length: 360 frames on EASY (659 - 299), 300 on NORMAL and HARD, 240 on LUNATIC and
// ABYSS.
struct Variant {
    float charge[3];
    int childPeriod;
    int childEvery;
    int cycleEnd;
};
constexpr Variant VARIANTS[] = {
    {{0.5f, 0.5f, 1.0f}, 480, 10, 659},
    {{0.5f, 0.25f, 1.0f}, 480, 5, 599},
    {{0.25f, 0.25f, 1.0f}, 180, 5, 599},
    {{0.25f, 0.0f, 1.0f}, 120, 5, 539},
    {{0.0f, 0.0f, 1.0f}, 90, 5, 539},
};

const char* const RAINBOW[] = {"RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "PURPLE"};

} // namespace

Tarrow_spell1::Tarrow_spell1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    openSpellCard(tarrowCard(TarrowCard::Rainbow), circleCounter);
}

void Tarrow_spell1::update()
{
    const int level = getDifficultyIndex();
    if (!spellActive) {
        stepSpellDeclaration();
    } else if (level >= 0) {
        // The condition above guards this lookup: with a negative level no pattern runs, but the
        // tail at the end of update() still does.
        const Variant& variant = VARIANTS[level];
        if (frame == 0) {
            playStgSE("LONGPOWER");
            addStgEffect(std::make_shared<EF_power_creator>(
                             this, variant.charge[0], variant.charge[1], variant.charge[2], true, 90),
                11);
            // Drawn once, since the cycle jumps back to 299 and not to 0. Thirty volleys of 12
            // degrees make a full turn, so later cycles start from this same angle again; ABYSS
            // aims anew at frame 360 instead.
            if (level != ABYSS)
                spiralAngle = getRandomInt(0, 360);
        }
        // Also passed just once, as 299 lies beyond it. The emitters start 45 left of the field,
        // 24 apart in y from 106 to 250, and the loop bound must match the seven colours of
        // RAINBOW.
        if (frame == 120) {
            for (int i = 0; i < 7; ++i) {
                tarrow::addShot(makePooled<Shot_rainbow>(
                                    ShotArgs{.x = STG_LEFT - 45.0,
                                        .y = 106.0 + static_cast<double>(24.0f * static_cast<float>(i)),
                                        .speed = 3.0,
                                        .angle = 315.0,
                                        .kind = "TYUU",
                                        .colour = RAINBOW[i],
                                        .spin = 150.0,
                                        .erasable = false},
                                    Shot_rainbow::Params{.startFrame = 240,
                                        .firePeriod = variant.childPeriod,
                                        .emitterEvery = variant.childEvery}),
                    1);
            }
        }
        // On ABYSS the first volley of a cycle is aimed just before the player.
        if (frame == 360 && level == ABYSS)
            spiralAngle = getAngleToPlayer(x, y) - 6.0;
        if (frame >= 360 && frame <= 389) {
            playStgSE("SHOT");
            // The whole volley leaves from one point, 20 from the boss along spiralAngle; the fan
            // comes from the angles passed to rice().
            const double fromX = x + std::cos(spiralAngle * DEGREE) * 20.0;
            const double fromY = y + std::sin(spiralAngle * DEGREE) * 20.0;
            auto rice = [&](double speed, double angle, const char* colour, int blend) {
                tarrow::addShot(makePooled<CommonShot_Normal>(ShotArgs{.x = fromX,
                    .y = fromY,
                    .speed = speed,
                    .angle = angle,
                    .kind = "KOME",
                    .colour = colour,
                    .appearFrames = 5,
                    .blend = blend}));
            };
            switch (level) {
            case EASY:
                rice(0.5, spiralAngle, "GREEN", 0);
                break;
            case NORMAL:
                for (int k = 0; k < 3; ++k)
                    rice(0.75, spiralAngle + k, "GREEN", 0);
                break;
            // Nine bullets: three angles one degree apart with three speeds each. Because i + j
            // sets the speed, each further angle is 0.25 faster (0.5 to 1.0, 0.75 to 1.25, 1.0 to
            // 1.5), which slants the volley.
            case HARD:
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        rice(static_cast<double>(0.5f + 0.25f * static_cast<float>(i + j)), spiralAngle + i, "GREEN",
                            0);
                break;
            // LUNATIC and ABYSS share the slanted grid: 6 x 6 = 36 bullets per frame up to speed
            // 1.75 (0.5 + 0.125 * 10), or 8 x 8 = 64 up to 1.97 (0.5 + 0.105 * 14).
            default: {
                const int n = level == LUNATIC ? 6 : 8;
                const float rate = level == LUNATIC ? 0.125f : 0.105f;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        rice(static_cast<double>(0.5f + rate * static_cast<float>(i + j)), spiralAngle + i, "WHITE", 1);
                break;
            }
            }
            spiralAngle += 12.0;
        }
        // Immunity is lifted with the first volley, not when the card becomes active; later cycles
        // repeat the assignment.
        if (frame == 360) {
            damageImmune = false;
            openAttackPose();
        }
        if (frame == 420)
            closeAttackPose();
        if (frame == variant.cycleEnd)
            frame = 299;
    }
    auraAndSpellTail();
}

void Tarrow_spell1::onBreak()
{
    const int startAngle = getRandomInt(0, 360);
    const int ring = tarrow::dropLifePieces(x, y);
    // ring is 20, or 40 in the rain, so the drops sit 18 or 9 degrees apart.
    tarrow::dropRainRing(x, y, ring, startAngle);
    playStgSE("BOSS_BREAK_MID");
    endSpellCard();
    handOver<Tarrow_attack2>(*this);
}

// The stage-3 mid-boss: one spell card with a breathing ring of souls about
// the field centre, then the dive.
#include <cmath>
#include <memory>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/nerelwyn/nerelwyn_bullets.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/stage/stage.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// One row per difficulty index. In each row angles * angleStep is 360, which spaces the souls
// evenly around the circle.
struct SoulRing {
    float creatorR, creatorG, creatorB;
    int angles;
    double angleStart;
    double angleStep;
    const char* colour;
    float speed;
    // Two souls per angle, turning both ways.
    bool pairs;
};

// Counting the pairs, the rows give 6, 8, 9, 10 and 12 souls.
constexpr SoulRing SOUL_RINGS[5] = {
    {0.5f, 0.5f, 1.0f, 6, 0.0, 60.0, "BLUE", -0.1f, false},
    {0.5f, 0.25f, 1.0f, 8, 22.5, 45.0, "BLUE", -0.1f, false},
    {0.25f, 0.25f, 1.0f, 9, 0.0, 40.0, "WHITE", 0.2f, false},
    {0.25f, 0.0f, 1.0f, 5, 0.0, 72.0, "PURPLE", 0.2f, true},
    {0.0f, 0.0f, 1.0f, 6, 0.0, 60.0, "PURPLE", 0.3f, true},
};

} // namespace

NerelM_spell1::NerelM_spell1(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    openSpellCard(nerelCard(NerelCard::MidSouls), circleCounter);
}

void NerelM_spell1::update()
{
    // The phase runs in three stages: surfacing for 30 frames, the declaration until spellActive
    // is set, then the ring. The position passed to the constructor is replaced in the first
    // frame.
    if (entering) {
        intangible = true;
        if (frame == 0) {
            x = 224.0;
            y = 240.0;
            splash(9);
        }
        if (frame == 30) {
            entering = false;
            frame = 0;
        }
    } else if (!spellActive) {
        stepSpellDeclaration();
    } else {
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0) {
            const SoulRing& ring = SOUL_RINGS[difficulty];
            if (frame == 1) {
                playStgSE("SHORTPOWER");
                addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.5f, 0.5f), 11);
                addStgEffect(
                    std::make_shared<EF_power_creator>(this, ring.creatorR, ring.creatorG, ring.creatorB, true, 30),
                    11);
                startAttackPose();
            }
            if (frame == 90) {
                damageImmune = false;
                if (g_audio)
                    g_audio->playSE_Overwrite("BELL", 2.0f, false);
                // The souls are made before ringRadius gets its first value below, which works
                // because they hold its address.
                setRing(difficulty);
            }
            if (frame >= 90) {
                const float turn = 0.75f * static_cast<float>(frame);
                // One breath takes 480 frames. The radius is about -107 at frame 90, -123 at frame
                // 120 and 287 at frame 360. A negative value puts each soul on the opposite side,
                // so the ring passes through the centre instead of stopping there.
                ringRadius = 82.0 - 205.0 * std::sin(turn * DEGREE);
            }
        }
    }
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    updateSpellCard();
}

void NerelM_spell1::setRing(int difficulty)
{
    const SoulRing& ring = SOUL_RINGS[difficulty];
    for (int i = 0; i < ring.angles; ++i) {
        const double angle = ring.angleStart + ring.angleStep * i;
        addSoulBullet(this, &ringRadius, angle, ring.speed, ring.colour);
        // The second soul starts on the same angle with the turn reversed, so the two part at once
        // and cross again on the way round.
        if (ring.pairs)
            addSoulBullet(this, &ringRadius, angle, -ring.speed, ring.colour);
    }
}

// The items and particles appear at her present place, the field centre since the entrance. The
// escape phase is handed over last, once the card has ended and the stage knows that the mid-boss
// is beaten.
void NerelM_spell1::onBreak()
{
    dropNerelItems(*this, NerelDrop::Bombs, 20);
    playStgSE("BOSS_BREAK_FINAL");
    endSpellCard();
    for (int i = 0; i < 30; ++i)
        addStgEffect(std::make_shared<EF_release_particle>(x, y, 0.0f, 0.0f, 1.0f, true), 4);
    addStgEffect(std::make_shared<EF_fill_color>(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 30), 10);
    addStgEffect(std::make_shared<EF_shake>(10.0f, 20.0f, 75, 30), 10);
    if (g_stage)
        g_stage->midBossDefeated = true;
    handOver<NerelM_escape>(*this);
}

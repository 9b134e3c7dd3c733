// Vossa's final spells against the second and third characters: the ring of
// black shadows closing on the player, and the falling scales.
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "game/boss/boss_helpers.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_common.h"
#include "game/boss/vossa/vossa_effects.h"
#include "game/boss/vossa/vossa_links.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/enemy_list.h"

using namespace vossa_detail;

// ---- Final spell against the second character: the closing ring ----

Vossa_spell3::Vossa_spell3(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    openSpellCard(vossaCard(VossaCard::Ring), circleCounter);
}

// Draws again until an untaken number turns up. With 2 and 0 taken, a draw of 2 is rejected while
// 1 or 3 is stored and returned. The size test above guarantees that a free number is left,
// without which the loop would never end.
int Vossa_spell3::pickUnusedRandom()
{
    // Only four numbers exist; a fifth call finds none.
    if (torchNumbers.size() >= 4)
        return -1;
    std::uniform_int_distribution<int> pick(0, 3);
    for (;;) {
        const int n = pick(g_random);
        bool used = false;
        for (int t : torchNumbers)
            used = used || t == n;
        if (!used) {
            torchNumbers.push_back(n);
            return n;
        }
    }
}

// Runs one of three stages: the final ending, the declaration with its flight to the starting
// point, or the active spell. The active stage owns shadowRadius, which the four shadows read to
// place themselves, so the whole ring moves from here.
void Vossa_spell3::update()
{
    const int level = difficultyIndex();
    if (ending) {
        stepFinalEnding(endingFrames);
    } else if (!spellActive) {
        stepSpellDeclaration();
        // Checked again because stepSpellDeclaration may just have activated the spell; the flight
        // must not run on into the active stage.
        if (!spellActive && frame < 120) {
            // Starts the landing pose landingLead frames ahead, so that it plays out as the flight
            // ends at frame 120.
            if (frame == 120 - landingLead)
                landing = true;
            easeToward(224.0, 120.0, frame * 90.0 / 120.0);
        }
    } else {
        if (frame == 30) {
            playSEOverwrite("LONGPOWER");
            addEffect(std::make_shared<EF_power_creator>(this, 0.5f, 0.5f, 1.0f, true, 60), 11);
        }
        if (frame == 120) {
            playSE("BIG_NOISE", 1.0f);
            addEffect(std::make_shared<EF_information>(this, 135.0, 41.0, 247.0, 210.0, 530.0, 0.725, 0.00188,
                          "INFO_MESSAGE_3_3"),
                10);
            if (g_enemyList) {
                // Starting angles 0, 90, 180 and 270. The position passed is just a birthplace:
                // the first update of a shadow moves it onto the ring around the player.
                for (int i = 0; i < 4; ++i)
                    g_enemyList->addLater(std::make_shared<Vossa_shadow2>(this, i * 90.0, x, y, bobCounter));
            }
            // A square of side 128 centred on (224, 240), the centre of the boss's orbit. Its
            // corners lie about 90.5 from there, inside the orbit's radius of 120.
            static constexpr double TORCHES[4][2] = {{160.0, 176.0}, {160.0, 304.0}, {288.0, 176.0}, {288.0, 304.0}};
            for (const auto& place : TORCHES)
                addEffect(std::make_shared<EF_torch>(this, place[0], place[1], pickUnusedRandom()), 8);
            placePlayer(224.0, 400.0);
        }
        // The first wave comes at frame 360, since 180 itself is excluded.
        if (level == 0 && frame > 180 && frame % 180 == 0) {
            playSE("WAVE_SHORT", 2.0f);
            fireWaveEmitter3(x, y, 2.0, getAngleToPlayer(x, y), 64.0);
        }
        if (frame > 120) {
            // Circles (224, 240) at radius 120. A step of 0.2 degrees makes a full turn in 1800
            // frames, 0.4 in 900. As y grows downwards, a rising angle runs clockwise on the
            // screen.
            x = 224.0 + 120.0 * std::cos(orbitAngle * DEGREE);
            y = 240.0 + 120.0 * std::sin(orbitAngle * DEGREE);
            if (level == 0 || level == 1)
                orbitAngle += 0.2;
            else if (level == 2 || level == 3)
                orbitAngle -= 0.2;
            else if (level == 4)
                orbitAngle -= 0.4;
            facingLeft = y < 240.0;
            facingRight = !facingLeft;
        }
        // The ring closes on the player, strikes and opens again.
        if (reopening) {
            // Opening is far quicker than closing: from 32 to 224 takes 60 frames at 3.2, while
            // the way back at 0.05 takes 3840.
            if (shadowRadius < 224.0)
                shadowRadius += 3.2;
            else
                reopening = false;
        } else {
            shadowRadius -= 0.05;
            // The strike depends on the radius alone, with no collision test against the shadows.
            // Setting reopening at once keeps it from repeating on the next frame, when the radius
            // would still be near 32.
            if (shadowRadius <= 32.0) {
                playSE("MISS", 1.0f);
                if (g_player)
                    g_player->state = 1;
                reopening = true;
            }
        }
        if (frame == 180)
            queueNerelSupport2(this);
    }
    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    updateSpellCard();
}

// Once ending is set, update takes its first branch and the ring, orbit and waves stop advancing.
void Vossa_spell3::onBreak()
{
    beginFinalEnding(ending);
}

// ---- Black shadow on the ring ----

Vossa_shadow2::Vossa_shadow2(Vossa_spell3* owner, double angle, double x, double y, int bobCounter)
    : Vossa(x, y, bobCounter)
    , owner(owner)
    , angle(angle)
{
    // Placeholder values: update never calls updateSpellCard, and the shadow's life follows its
    // owner, not its own hit points or clock.
    hp = 9999;
    maxHp = 9999;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    addEffect(std::make_shared<EF_distortion>(this), 6);
    silhouette = true;
    intangible = true;
}

void Vossa_shadow2::update()
{
    const Vossa_spell3* spell = owner.get();
    if (!spell || spell->dead) {
        breakPhase();
        return;
    }
    const double r = spell->shadowRadius;
    // Without a player the ring closes around (224, 400), the spot where the spell places the
    // player.
    const double px = g_player ? g_player->x : 224.0;
    const double py = g_player ? g_player->y : 400.0;
    x = px + std::cos(angle * DEGREE) * r;
    y = py + std::sin(angle * DEGREE) * r;
    const int level = difficultyIndex();
    // Turns against the boss's orbit at the same level, half a degree a frame or 720 frames a
    // turn. The four shadows share step and radius, so they stay 90 degrees apart.
    if (level == 0 || level == 1)
        angle -= 0.5;
    else
        angle += 0.5;
    // True on the last frame of a period: with a period of 8, on frames 7, 15 and so on.
    if (frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
}

void Vossa_shadow2::onBreak()
{
    playSE("BOSS_BREAK_FINAL", 1.0f);
    burstParticles();
    dead = true;
}

// ---- Final spell against the third character: falling scales ----

Vossa_spell4::Vossa_spell4(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    fallSpeed = 0.25;
    openSpellCard(vossaCard(VossaCard::Scales), circleCounter);
}

// Same three stages as the ring spell, but the active one rains scales whose size and speed come
// from scaleBase and fallSpeed. Changing those two fields is how the second half gets harder.
void Vossa_spell4::update()
{
    const int level = difficultyIndex();
    if (ending) {
        stepFinalEnding(endingFrames);
    } else if (!spellActive) {
        stepSpellDeclaration();
        if (!spellActive && frame < 120) {
            if (frame == 120 - landingLead)
                landing = true;
            easeToward(224.0, 76.0, frame * 90.0 / 120.0);
        }
    } else {
        if (frame == 30) {
            playSEOverwrite("LONGPOWER");
            addEffect(std::make_shared<EF_power_creator>(this, 0.5f, 0.5f, 1.0f, true, 60), 11);
        }
        if (frame == 120) {
            playSE("BIG_NOISE", 1.0f);
            addEffect(std::make_shared<EF_information>(this, 135.0, 41.0, 247.0, 210.0, 530.0, 0.725, 0.00188,
                          "INFO_MESSAGE_3_4"),
                10);
            // Takes no owner: it ends by the stage script's frame, not with this phase.
            addEffect(std::make_shared<EF_pome_circle>(), 8);
        }
        if (frame > 120 && level >= 0) {
            // One scale of a kind: its half of the field alternates.
            auto drop = [&](int& side, bool hurts, bool bell, int layer) {
                // The side is taken by reference, so plain, hurting and bell scales alternate
                // between the halves independently of one another.
                const double sx = side == 0 ? getRandomInt(32, 224) : getRandomInt(224, 416);
                side = 1 - side;
                const double speed = level == 0 ? 0.25 : fallSpeed;
                // Hundredths: level 0 stays at 1.00 to 1.50, while the other levels move up to
                // 1.25 to 1.75 once scaleBase is 125.
                const double size = level == 0 ? getRandomInt(100, 150) * 0.01
                                               : getRandomInt(scaleBase, scaleBase + 50) * 0.01;
                fireScale(this, sx, speed, size, hurts, bell, layer);
            };
            if (frame % 2 == 0)
                drop(plainSide, false, false, 0);
            // First met at frame 180, then every 90 frames, during which 45 plain scales fall. The
            // bell scale joins from level 2.
            if (frame % 90 == 0) {
                drop(hurtSide, true, false, 1);
                if (level >= 2)
                    drop(bellSide, false, true, 2);
            }
        }
        // Either low hit points or the clock triggers this, and secondHalf makes it happen once;
        // without the flag the bullets would be cancelled on every later frame. Level 0 has no
        // second half.
        if (level >= 1 && frame > 120 && !secondHalf && (hp <= 500 || timeLeft < 30.0)) {
            playSEOverwrite("BOSS_BREAK_MID");
            cancelAllBullets();
            secondHalf = true;
            scaleBase = 125;
            fallSpeed = 0.5;
        }
        if (frame == 180)
            queueNerelSupport3(this);
        // Fades the track in over 90 frames: with a master volume of 0.9, frame 225 gives 45 *
        // 0.01 = 0.45. The ramp itself stops at 89/90, so the last frame sets the full volume.
        // Reading the master volume anew lets a change during the fade take effect.
        if (frame >= 180 && frame <= 269) {
            const float v = masterBGM();
            setBGM("NEREL", static_cast<float>(frame - 180) * (v / 90.0f));
            if (frame == 269)
                setBGM("NEREL", v);
        }
    }
    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    updateSpellCard();
}

void Vossa_spell4::onBreak()
{
    beginFinalEnding(ending);
}

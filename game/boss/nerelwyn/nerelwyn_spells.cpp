// The fish boss's two spell cards of the final fight: schools of fish
// around a bubble, and a broken heart. Each break hands the fight to Vossa.
#include <cmath>
#include <memory>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/nerelwyn/nerelwyn_bullets.h"
#include "game/bullet/common_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/player/player.h"
#include "game/stage/stage3.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    // The caller picks the layer here, as the second card spreads its bullets over two.
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

void playLoud(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 2.0f, false);
}

// The entrance from the water and the declaration; true once the card runs
// and the pattern may fire.
bool runSpellOpening(Nerelwyn& boss, bool& entering)
{
    // Entering belongs to each card and not to the base class, so it comes in by reference. The
    // surfacing frame still returns false, and the declaration starts one update later.
    if (entering) {
        boss.intangible = true;
        boss.bodyRadius = 0.0;
        // Clears the field early in the entrance, before the card has made any bullets of its own.
        if (boss.frame == 2 && g_bulletManager)
            g_bulletManager->cancelAll();
        if (boss.frame == 60) {
            entering = false;
            boss.frame = 0;
            boss.x = STG_CENTER_X;
            boss.y = 240.0;
            boss.splash(9);
        }
        return false;
    }
    // Set again every frame, so the body radius stays 0 while the card runs too.
    boss.bodyRadius = 0.0;
    if (boss.spellActive)
        return true;
    boss.stepSpellDeclaration();
    return false;
}

void breakSpell(Nerelwyn& boss)
{
    dropNerelItems(boss, NerelDrop::LifePieces, 20);
    // The ground stops scrolling; outside stage 3 there is none to stop.
    if (Stage3* stage = currentStage3())
        stage->groundScrollStep = 0.0;
    playStgSE("BOSS_BREAK_MID");
    boss.endSpellCard();
    // Takes over her place and both counters. It is queued here, before the caller queues Vossa's
    // phase, so it stands first of the two.
    auto escape = std::make_shared<Nerel_escape>(boss.x, boss.y, boss.circleCounter, boss.bobCounter);
    if (g_enemyList)
        g_enemyList->addLater(escape);
}

} // namespace

// -------------------------------------------------------- first spell card

Nerel_spell1::Nerel_spell1(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    openSpellCard(nerelCard(NerelCard::Fish), circleCounter);
}

void Nerel_spell1::update()
{
    if (runSpellOpening(*this, entering)) {
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0)
            pattern(difficulty);
    }
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    updateSpellCard();
}

void Nerel_spell1::pattern(int difficulty)
{
    const int F = frame;
    if (F == 1) {
        playStgSE("SHORTPOWER");
        addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.5f, 0.5f), 11);
        const float g = difficulty == 0 ? 0.5f : 0.25f;
        addStgEffect(std::make_shared<EF_power_creator>(this, 0.5f, g, 1.0f, true, 30), 11);
        startAttackPose();
    } else if (F == 90) {
        // She can be damaged from the moment the bubble and the first school appear.
        damageImmune = false;
        playLoud("BELL");
        addBullet(makePooled<CommonShot_Normal>(ShotArgs{.x = 224.0,
                      .y = 240.0,
                      .kind = "OODAMA",
                      .colour = "BLUE",
                      .scaleX = 1.5,
                      .scaleY = 1.5,
                      .spin = 150.0,
                      .appearFrames = 30,
                      .blend = 1,
                      .erasable = false}),
            0);
        // The pattern does not reset its frame, so each leader is made once: one in all for
        // indexes 0 to 2, two for index 3 and three for index 4.
        addFishLeader();
    } else if ((difficulty == 3 && F == 180) || (difficulty == 4 && (F == 270 || F == 450))) {
        playLoud("BELL");
        addFishLeader();
    }

    bool salvo = false;
    int carriers = 3;
    double spacing = 120.0;
    // Holds back salvos that the remainders alone would start too early, such as frame 90 at index
    // 1. The first ones come at frame 330 for index 1, 210 for index 2 and 240 for indexes 3 and
    // 4; index 0 has none. Carriers * spacing stays 360.
    if (F >= 150) {
        switch (difficulty) {
        case 1:
            salvo = F % 240 == 90;
            carriers = 2;
            spacing = 180.0;
            break;
        case 2:
            salvo = F % 180 == 30;
            break;
        case 3:
        case 4:
            salvo = F % 180 == 60;
            break;
        default:
            break;
        }
    }
    if (salvo) {
        playStgSE("BELL");
        // Aimed from the field centre, where the carriers start, because she may be elsewhere or
        // under water.
        const double aim = getAngleToPlayer(224.0, 240.0);
        // The turn and the fish's heading offset change sign together, so every other salvo is a
        // mirror image.
        const double sign = turnToggle == 0 ? 1.0 : -1.0;
        for (int i = 0; i < carriers; ++i)
            addFishCarrier(90.0 * sign, aim + i * spacing, 1.0 * sign, 0.5);
        turnToggle = 1 - turnToggle;
    }

    if (F >= 90) {
        // She dives at frame 389 and surfaces 30 frames later at 419, then again every 420 frames.
        // The salvos go on meanwhile, since they do not use her position.
        if (F % 420 == 389) {
            splash(9);
            x = -9999.0;
            y = -9999.0;
        } else if (F % 420 == 419) {
            playLoud("WATER");
            // Surfaces above the player, or about the centre line if there is no player.
            const double px = g_player ? g_player->x : STG_CENTER_X;
            x = px + getRandomInt(-30, 30);
            y = getRandomInt(76, 106);
            splashPuffs(9);
        }
    }
}

void Nerel_spell1::onBreak()
{
    breakSpell(*this);
    handOverToVossaAttack1(*this);
}

// ------------------------------------------------------- second spell card

namespace {

// Half a turn in radians. The curve has its tip at negative Y while y grows downward on the field,
// so without the turn the heart would stand on its head.
constexpr double HEART_THETA = 3.14159274;

// A point of a heart curve of the given size about (centreX, centreY - 16 -
// lift) turned upright.
void heartPoint(float tDegrees, double size, const double (&k)[3], double centreX, double lift, double& outX,
    double& outY)
{
    const double t = tDegrees * DEGREE;
    const double s = std::sin(t);
    const double X = size * s * s * s;
    const double Y = size * std::cos(t) - k[0] * std::cos(2 * t) - k[1] * std::cos(3 * t) - k[2] * std::cos(4 * t);
    const double c = std::cos(HEART_THETA);
    const double n = std::sin(HEART_THETA);
    outX = X * c - Y * n + centreX;
    // With c at -1 and n near 0 this is 16 + lift - Y. For the big heart with lift 150, t = 180
    // gives Y = -130.77 and the tip at about 296.8; t = 0 gives Y = 38.47 and the notch at about
    // 127.5.
    outY = X * n + Y * c + 16.0 + lift;
}

} // namespace

Nerel_spell2::Nerel_spell2(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    openSpellCard(nerelCard(NerelCard::Heart), circleCounter);
}

void Nerel_spell2::update()
{
    if (runSpellOpening(*this, entering)) {
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0)
            pattern(difficulty);
    }
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    updateSpellCard();
}

void Nerel_spell2::pattern(int difficulty)
{
    // A copy of the frame at entry, so the reset at the end of the cycle does not disturb the
    // tests made here.
    const int F = frame;
    const char* heartColour = difficulty == 4 ? "PURPLE" : "RED";
    if (F >= 90 && F <= 150) {
        playStgSE("BELL");
        static constexpr double K[3] = {38.46f, 15.38f, 7.69f};
        // Over 61 frames c runs from 0 to 60. One point goes from 180 to 360 degrees and the other
        // from 180 to 0, so both halves start at the tip and meet in the notch.
        const int c = shotCounter;
        double hx = 0.0;
        double hy = 0.0;
        heartPoint(static_cast<float>(3 * c + 180), 100.0, K, x, 150.0, hx, hy);
        // The later a scale is made, the shorter its delay: frame 90 + c plus 216 - c is 306 for
        // all of them, so the outline breaks apart at once.
        addHeartBullet(hx, hy, 216 - c, true, heartColour);
        heartPoint(static_cast<float>(180 - 3 * c), 100.0, K, x, 150.0, hx, hy);
        addHeartBullet(hx, hy, 216 - c, false, heartColour);
        ++shotCounter;
    }
    if (F == 180) {
        penX = 224.0;
        penY = 126.0;
    }
    if (F >= 180 && F <= 235) {
        // Adding 4 makes the first leg half as long as the others. The pen goes from 224 to 232,
        // then swings between 216 and 232 every 8 frames and ends back at 224, with y at 126 + 56
        // * 3 = 294, just above the tip.
        const int leg = (F - 180 + 4) / 8;
        penX += leg % 2 == 0 ? 2.0 : -2.0;
        penY += 3.0;
        const int c = shotCounter;
        // Each point of the crack gets a scale for either side. shotCounter goes on from 61 here,
        // so 186 - c starts at 125 and the crack lets go at frame 305, together with the outline.
        addHeartBullet(penX, penY, 186 - c, false, heartColour);
        addHeartBullet(penX, penY, 186 - c, true, heartColour);
        ++shotCounter;
    }
    const bool fireFrame = difficulty == 0 ? F % 3 == 0 : F % 2 == 0;
    // Firing begins as the halves slide apart. For both rates the first frame that fires is 306,
    // which is also when she first takes damage.
    if (F >= 305 && F <= 635 && fireFrame) {
        damageImmune = false;
        playStgSE("BELL2");
        const int top = difficulty <= 1 ? 250 : 350;
        auto spray = [&](const char* kind, const char* colour, int drawStyle, int blend, int layer) {
            const int direction = getRandomInt(0, 360);
            // The draw is in hundredths, giving speeds from 0.5 to 2.5 at indexes 0 and 1 and up
            // to 3.5 above.
            const double speed = getRandomInt(50, top) * static_cast<double>(0.01f);
            addBullet(makePooled<CommonShot_Normal>(ShotArgs{.x = STG_CENTER_X,
                          .y = 186.0,
                          .speed = speed,
                          .angle = static_cast<double>(direction),
                          .kind = kind,
                          .colour = colour,
                          .appearFrames = 5,
                          .drawStyle = drawStyle,
                          .blend = blend}),
                layer);
        };
        if (difficulty != 4)
            spray("HEART", "BLUE", 0, 1, 0);
        if (difficulty >= 1)
            spray("ONP", "PINK", 3, 0, 1);
        if (difficulty >= 3)
            spray("KYU", "PINK", 0, 0, 1);
        if (difficulty == 4) {
            // Direction and speed are drawn once for all 20 bullets, which keeps the small heart
            // in shape as it flies.
            const int direction = getRandomInt(0, 360);
            const double speed = getRandomInt(50, 350) * static_cast<double>(0.01f);
            // Size and factors are a fifth of the big heart's (20 for 100, 7.692 for 38.46), so
            // the outline has the same form.
            static constexpr double K[3] = {7.692f, 3.076f, 1.538f};
            for (int i = 0; i < 20; ++i) {
                double hx = 0.0;
                double hy = 0.0;
                heartPoint(18.0f * static_cast<float>(i), 20.0, K, x, 170.0, hx, hy);
                addBullet(makePooled<CommonShot_Normal>(ShotArgs{.x = hx,
                              .y = hy,
                              .speed = speed,
                              .angle = static_cast<double>(direction),
                              .kind = "WAKU",
                              .colour = "RED",
                              .appearFrames = 5}),
                    0);
            }
        }
    }
    if (F == 696) {
        frame = 0;
        // The release delays are worked out from this counter, so it must go back to 0 with the
        // frame. Left at 117, the next outline would get delays starting at 99 and fall apart long
        // before the firing.
        shotCounter = 0;
    }
}

void Nerel_spell2::onBreak()
{
    // Queues her escape before the hand-over adds Vossa's next attack, so both are in the list
    // after one break.
    breakSpell(*this);
    handOverToVossaAttack2(*this);
}

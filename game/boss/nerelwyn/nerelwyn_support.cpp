// The fish boss beside Vossa's final spell cards: untouchable support
// phases that fire their own patterns until the spell card is over.
#include <algorithm>
#include <cmath>
#include <memory>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_effects.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;
constexpr double RADIAN = 57.29577951;

// Takes ownership of the bullet. With no bullet manager up, the bullet is simply dropped, so the
// patterns below need no check of their own.
void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

// With no player object, aiming falls back to the point (STG_CENTER_X, 404), so the angle
// arithmetic below has a target on every frame.
double playerX()
{
    return g_player ? g_player->x : STG_CENTER_X;
}

double playerY()
{
    return g_player ? g_player->y : 404.0;
}

} // namespace

// ------------------------------------------------------------ shared part

NerelSupport::NerelSupport(Boss* parent, int circleCounter, int bobCounter, double x, double y)
    : Nerelwyn(x, y, bobCounter)
    , parent(parent)
{
    maxHp = 9999;
    hp = 9999;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    addStgEffect(std::make_shared<EF_distortion>(this), 6);
    addStgEffect(std::make_shared<EF_boss_back_aura>(this, false, 0.0f, 0.5f, 0.5f), 8);
    addStgEffect(std::make_shared<EF_magic_circle>(this, true, circleCounter), 8);
    addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
    intangible = true;
}

// Holds the pattern back until frame 60, then places the fish and returns false one last time. The
// callers still run tail() on that frame, which lifts the zeroed counter to 1, so the first
// pattern update sees frame 1 and not 0.
bool NerelSupport::runEntrance()
{
    if (!entering)
        return true;
    intangible = true;
    if (frame == 60) {
        entering = false;
        frame = 0;
        x = STG_CENTER_X;
        y = 180.0;
        splash(9);
        addStgEffect(std::make_shared<EF_war_talk>(this, 1, x, y + 60.0), 10);
    }
    return false;
}

// The support phase has no end of its own: it breaks when the spell card it accompanies is gone or
// dead. The callers do not return after this check, so the pattern still runs once on the frame of
// the break.
void NerelSupport::checkParent()
{
    const Boss* spell = parent.get();
    if (!spell || spell->dead)
        breakPhase();
}

// Must close every update, during the entrance too, because the counter moves on only here. A
// pattern that sets frame to 180 is therefore at 181 on its next update.
void NerelSupport::tail()
{
    spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    ++bobCounter;
    if (frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
}

void NerelSupport::onBreak()
{
    playStgSE("BOSS_BREAK_FINAL");
    // The chips are of the water kind when the stage index is below 3, and also when there is no
    // scene to ask.
    const bool water = !g_stgScene || g_stgScene->stageIndex < 3;
    for (int i = 0; i < 30; ++i)
        addStgEffect(std::make_shared<EF_release_particle>(x, y, 0.0f, 0.0f, 1.0f, water), 4);
    dead = true;
}

// ------------------------------------------- beside the five-column war

Nerel_support::Nerel_support(Vossa_spell2* parent, int circleCounter, int bobCounter, double x, double y)
    : NerelSupport(parent, circleCounter, bobCounter, x, y)
    , war(parent)
{
}

// A negative difficulty index skips the pattern but not tail(), so the fish keeps animating. The
// check also guards the table in pattern(), which has entries for 0 to 4 only.
void Nerel_support::update()
{
    if (runEntrance()) {
        checkParent();
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0)
            pattern(difficulty);
    }
    tail();
}

// Two attacks share this method: a turning red stream that runs on its own clock, and an answer to
// requests raised by the spell card's five lanes. Difficulty 4 adds a third, the power water,
// which suspends the answer while it runs.
void Nerel_support::pattern(int difficulty)
{
    const int F = frame;
    // The first volley comes at frame 182, the first multiple of 7 from 180 on.
    if (F >= 180 && F % 7 == 0) {
        playStgSE("SHOT");
        static constexpr double SPEEDS[5] = {1.0, 1.0, 1.5, 1.75, 2.0};
        // Each volley is turned 12.5 degrees from the one before, so volley 4 stands at 50
        // degrees. shotCounter moves once per volley, not per bullet.
        const float turn = static_cast<float>(shotCounter) * 12.5f;
        auto stream = [&](float angle) {
            addBullet(makePooled<CommonShot_Normal>(ShotArgs{.x = x,
                          .y = y,
                          .speed = SPEEDS[difficulty],
                          .angle = angle,
                          .kind = "UROKO",
                          .colour = "RED",
                          .scaleX = 1.1f,
                          .scaleY = 1.1f,
                          .appearFrames = 10}),
                0);
        };
        if (difficulty == 0) {
            stream(turn);
        } else if (difficulty == 1) {
            stream(turn + 17.0f);
            stream(turn);
        } else {
            // The higher difficulties fire a fan with 17 degrees between bullets, and subtracting
            // turn makes it rotate the opposite way to the streams above. With a turn of 50 and
            // six bullets the fan runs from -50 to 35 degrees.
            const int count = difficulty == 2 ? 4 : difficulty == 3 ? 6 : 8;
            for (int i = 0; i < count; ++i)
                stream(static_cast<float>(i) * 17.0f - turn);
        }
        ++shotCounter;
    }
    // On difficulty 0 lane requests are neither read nor cleared.
    if (difficulty == 0)
        return;

    Vossa_spell2* spell = war.get();
    if (difficulty == 4) {
        // Returning here freezes answerFrames. If a request was taken on the very frame the power
        // volley was armed, its remaining shots come after the volley has finished.
        if (powerActive) {
            if (spell)
                firePowerWater(*spell);
            return;
        }
        // powerTimer advances only while no answer is being fired, so each answer lengthens the
        // wait for the next power volley.
        if (!answering) {
            if (spell)
                lookThroughLanes(*spell, true);
            if (powerTimer == 180) {
                addStgEffect(std::make_shared<EF_war_talk>(this, 5, x, y + 60.0), 10);
                powerActive = true;
                // No lane left to fill: the volley is skipped and the count
                // starts again.
                if (powerLane < 0) {
                    powerActive = false;
                    // The increment below turns -1 into 0, so the full wait begins again.
                    powerTimer = -1;
                }
            }
            ++powerTimer;
        }
    } else if (!answering && spell) {
        lookThroughLanes(*spell, false);
    }

    // An answer lasts 60 frames and starts on the frame its request was taken. Difficulty 1 fires
    // on every third of them for 20 shots, difficulty 2 on every second for 30, and the higher two
    // on all 60.
    if (answerFrames > 0) {
        bool fire = true;
        if (difficulty == 1)
            fire = answerFrames % 3 == 0;
        else if (difficulty == 2)
            fire = answerFrames % 2 == 0;
        if (fire) {
            playStgSE("SHOT");
            const int spread = difficulty == 4 ? 90 : 75;
            // The aim is taken afresh for each shot, so the stream follows a moving player. The
            // scatter is in tenths of a degree: up to 7.5 degrees to either side, or 9 on
            // difficulty 4. Speed falls between 1.0 and 2.0.
            const double aim = std::atan2(playerY() - y, playerX() - x) * RADIAN;
            const double angle = aim + getRandomInt(-spread, spread) * static_cast<double>(0.1f);
            const double speed = (100 + getRandomInt(0, 100)) * static_cast<double>(0.01f);
            addBullet(makePooled<CommonShot_Normal>(ShotArgs{.x = x,
                          .y = y,
                          .speed = speed,
                          .angle = angle,
                          .kind = "WAKU",
                          .colour = "LBLUE",
                          .spin = 150.0,
                          .appearFrames = 10}),
                0);
        }
        --answerFrames;
    } else {
        // The flag is cleared one frame after the last shot, and the scan above has already been
        // passed by then. The next request can be taken 61 frames after the previous one at the
        // earliest.
        answering = false;
    }
}

// Takes at most one request per call and, when asked, picks the lane for the power water in the
// same pass. The pass stops at the first request, so powerLane then reflects only the lanes up to
// that one. It stays -1 if each lane looked at already has its haste signal.
void Nerel_support::lookThroughLanes(Vossa_spell2& spell, bool choosePowerLane)
{
    if (choosePowerLane)
        powerLane = -1;
    double best = 0.0;
    for (int lane = 0; lane < 5; ++lane) {
        // Because of >=, a lane at ratio 0 can be chosen and a tie goes to the later lane: ratios
        // 0.2, 0.6, 0.6, 0.1, 0.3 with no haste signals give lane 2.
        if (choosePowerLane && spell.columnRatio[lane] >= best && !spell.hasteSignal[lane]) {
            powerLane = lane;
            best = spell.columnRatio[lane];
        }
        if (spell.supportRequest[lane]) {
            // Clearing the flag marks this request as taken. Requests in later lanes stay set and
            // are found by later scans.
            spell.supportRequest[lane] = false;
            answering = true;
            answerFrames = 60;
            addStgEffect(std::make_shared<EF_war_talk>(this, 3, x, y + 60.0), 10);
            return;
        }
    }
}

// Called once a frame while powerActive is set. It sends one drop per call from around the fish to
// around the chosen lane, and the 60th call hands the lane its haste signal and ends the volley.
// No scan runs in the meantime, so powerLane holds still throughout.
void Nerel_support::firePowerWater(Vossa_spell2& spell)
{
    playStgSE("BELL");
    const int lane = std::clamp(powerLane, 0, 4);
    // Lanes are 76.8 wide and this is the middle of one: lane 2 lies 192 to the right of STG_LEFT.
    const double laneX = STG_LEFT + static_cast<double>(38.4f) + lane * static_cast<double>(76.8f);
    // The aim point follows the column as its ratio changes, but goes no lower than 166: a ratio
    // of 0.5 gives 165, while 0.6 would give 203.4 and is held at 166.
    const double laneY = std::min(spell.columnRatio[lane] * 384.0 + 16.0 - 43.0, 166.0);
    const int r1 = getRandomInt(-32, 32);
    const int r2 = getRandomInt(-32, 32);
    const int r3 = getRandomInt(-32, 32);
    const int r4 = getRandomInt(-32, 32);
    addBullet(makePooled<Shot_power_water>(
                  ShotArgs{.x = x + r4, .y = y + r3, .kind = "KOU", .colour = "LBLUE", .appearFrames = 5,
                      .drawStyle = 1, .blend = 1},
                  Shot_power_water::Params{.travelFrames = 60, .targetX = laneX + r2, .targetY = laneY + r1}),
        0);
    ++powerFrames;
    if (powerFrames == 60) {
        spell.hasteSignal[lane] = true;
        powerFrames = 0;
        powerActive = false;
        // Starts the wait for the next volley from zero.
        powerTimer = 0;
    }
}

// ------------------------------------------- beside the closing shadows

void Nerel_support2::update()
{
    if (runEntrance()) {
        checkParent();
        const int difficulty = getDifficultyIndex();
        if (difficulty == 0) {
            // Ten frames match, 183 to 210 in steps of 3, and each fires one bullet per school
            // entry, 40 in a burst.
            if (frame >= 181 && frame <= 210 && frame % 3 == 0) {
                playStgSE("BELL");
                const struct {
                    const char* kind;
                    const char* colour;
                } schools[] = {{"KOME", "LBLUE"}, {"KOME", "BLUE"}, {"DAEN", "LBLUE"}, {"DAEN", "BLUE"}};
                for (const auto& school : schools) {
                    // Angles from 180 to 360 have a negative sine and y grows downward, so the
                    // target lies on the upper half of a circle of radius 64 around the fish. The
                    // bullet's own angle is drawn separately.
                    const double a = getRandomInt(180, 360) * DEGREE;
                    const int angle = getRandomInt(0, 360);
                    addBullet(makePooled<Shot_school>(ShotArgs{.x = x,
                                                                .y = y,
                                                                .speed = 1.0,
                                                                .angle = static_cast<double>(angle),
                                                                .kind = school.kind,
                                                                .colour = school.colour,
                                                                .appearFrames = 10},
                                  Shot_school::Params{.targetX = x + 64.0 * std::cos(a),
                                      .targetY = y + 64.0 * std::sin(a),
                                      .generation = 0}),
                        0);
                }
            }
            // With the increment in tail() the burst repeats every 540 frames. The drift below
            // pauses for this one frame, since it needs a frame above 180.
            if (frame == 720)
                frame = 180;
        }
        // The fish creeps towards the player on every difficulty, by a fixed length per frame
        // whatever the distance.
        if (difficulty >= 0 && frame > 180) {
            const double step = difficulty == 4 ? 1.0 : 0.5;
            const double d = std::atan2(playerY() - y, playerX() - x);
            x += std::cos(d) * step;
            y += std::sin(d) * step;
        }
    }
    tail();
}

// --------------------------------------------- beside the falling scales

void Nerel_support3::update()
{
    if (runEntrance()) {
        checkParent();
        const int difficulty = getDifficultyIndex();
        if (difficulty >= 0 && frame >= 180 && frame % 7 == 0) {
            playStgSE("SHOT");
            // Unused places in a row are zero and end the loop below, so 0 cannot serve as a real
            // speed here.
            static constexpr float SPEEDS[5][3] = {
                {0.75f}, {0.5f}, {0.25f}, {0.75f, 0.25f}, {0.75f, 0.5f, 0.25f}};
            const double growth = difficulty == 4 ? 0.015f : 0.01f;
            const double angle = static_cast<float>(shotCounter) * -12.5f;
            // The bullets of one volley share an angle and differ only in speed, so they string
            // out along a line.
            for (float speed : SPEEDS[difficulty]) {
                if (speed == 0.0f)
                    break;
                addBullet(makePooled<Shot_scale>(ShotArgs{.x = x,
                                                           .y = y,
                                                           .speed = speed,
                                                           .angle = angle,
                                                           .kind = "UROKO",
                                                           .colour = "RED",
                                                           .scaleX = 1.1f,
                                                           .scaleY = 1.1f,
                                                           .appearFrames = 10},
                              Shot_scale::Params{.owner = this, .growth = growth}),
                    1);
            }
            ++shotCounter;
        }
        // The splash must come before the move, while x and y still mark the spot where the fish
        // dives.
        if (frame == 450) {
            splash(9);
            x = -9999.0;
            y = -9999.0;
        }
        if (frame == 480) {
            if (g_audio)
                g_audio->playSE_Overwrite("WATER", 2.0f, false);
            // It surfaces 30 frames later near the top of the field, and setting the frame back to
            // 180 makes the whole dive cycle 300 frames long.
            x = 224 + getRandomInt(-64, 64);
            y = 76 + getRandomInt(0, 30);
            splashPuffs(9);
            frame = 180;
        }
    }
    tail();
}

// ---------------------------------------------------------- power water

Shot_power_water::Shot_power_water(const ShotArgs& args, Params params)
    : Shot(args)
    , travelFrames(params.travelFrames)
    , targetX(params.targetX)
    , targetY(params.targetY)
{
}

// Glides to the target for travelFrames frames, then shrinks away over 15 more, taking 0.99 off
// each scale before it dies.
void Shot_power_water::update()
{
    if (frame < travelFrames) {
        const double dx = targetX - x;
        const double dy = targetY - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        const double theta = std::atan2(dy, dx);
        // The step is a share of the distance still left, and that share grows with the frame: for
        // 60 travel frames it is 0 at the start, about 0.08 at frame 30 and about 0.15 at frame
        // 59. Being below 1 it cannot overshoot, and under 1 percent of the way remains at the
        // end.
        const double step =
            std::sin(0.2f * frame * 90.0 / (travelFrames + 60) * DEGREE) * d;
        x += std::cos(theta) * step;
        y += std::sin(theta) * step;
    } else {
        scaleX -= 0.066f;
        scaleY -= 0.066f;
        if (++fadeFrames == 15)
            dead = true;
    }
    finish();
}

/*
 * Circles the field centre and fires crossing streams whose pattern depends on whether the player
 * is inside or outside the circle. Each update takes the radius from its phase, places the
 * emitter, compares the player's distance with that radius, then runs one of two streams. The idle
 * stream is reset in the meantime, so crossing the circle starts the other afresh with an
 * immediate volley.
 */
#include "game/bullet/fish_ring_emitter.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

// period is in updates and step is the number of degrees the aims turn after each volley.
struct Streams {
    int period;
    double step;
    double speed;
    int layer;
};

struct RingRow {
    Streams inner;
    Streams outer;
};

bool rowOf(Difficulty difficulty, RingRow& row)
{
    // The caller takes remainders by the periods, so it must not use the row after a false result:
    // its row starts out with periods of zero.
    if (difficulty == Difficulty::Unknown)
        return false;
    row = byDifficulty<RingRow>(difficulty, {{180, 2.0, 0.75, 1}, {120, 3.0, 0.75, 1}},
        {{150, 2.0, 0.75, 1}, {90, 2.0, 0.75, 1}}, {{75, 2.0, 0.75, 1}, {60, 2.0, 0.75, 1}},
        {{60, 2.0, 0.75, 1}, {45, 2.0, 0.75, 1}}, {{45, 0.5, 0.75, 2}, {5, 0.5, 1.25, 1}}, {});
    return true;
}

} // namespace

Shot_nerel::Shot_nerel(const ShotArgs& args, Params params)
    : Shot([&] {
        ShotArgs a = args;
        a.x = 0.0;
        a.y = 0.0;
        return a;
    }())
    , owner(params.owner)
    , ringRadius(params.ringRadius)
{
}

void Shot_nerel::update()
{
    // The radius is read through the pointer only while the phase is alive; after that the last
    // value stays in use and the emitter keeps circling.
    const EnemyBase* phase = owner.get();
    if (phase && !phase->dead && ringRadius)
        orbitRadius = *ringRadius;
    x = STG_CENTER_X + std::cos(angle * DEGREE) * orbitRadius;
    y = STG_CENTER_Y + std::sin(angle * DEGREE) * orbitRadius;
    const double toCentre = getAngleTo(x, y, STG_CENTER_X, STG_CENTER_Y);
    if (frame == 0) {
        innerAimA = toCentre;
        outerAimA = toCentre;
        innerAimB = toCentre;
        outerAimB = toCentre;
    }
    // Here speed is a turn in degrees per update, not a travel speed. It takes effect at the next
    // update's position.
    angle += speed;

    RingRow row{};
    if (g_player && rowOf(playDifficulty(), row)) {
        const Player& player = *g_player;
        const double r = orbitRadius + player.hitRadius;
        const double dx = STG_CENTER_X - player.x;
        const double dy = STG_CENTER_Y - player.y;
        // Squares avoid a root. The hit radius widens the circle: with orbit 100 and hit radius 3,
        // a player 102 from the centre still counts as inside.
        const bool inside = r * r > dx * dx + dy * dy;
        auto fire = [&](const Streams& s, const char* colour, double a) {
            const ShotArgs scale{.x = x,
                .y = y,
                .speed = s.speed,
                .angle = a,
                .kind = "UROKO",
                .colour = colour,
                .scaleX = static_cast<double>(1.1f),
                .scaleY = static_cast<double>(1.1f),
                .appearFrames = 5};
            if (g_bulletManager)
                g_bulletManager->add(makePooled<CommonShot_Normal>(scale), s.layer);
        };
        if (inside) {
            outerCount = 0;
            outerAimA = toCentre;
            outerAimB = toCentre;
            // The count starts at 0, so a volley leaves at once and then once per period.
            if (innerCount % row.inner.period == 0) {
                if (g_audio)
                    g_audio->playSE_Overwrite("SHOT", seVolume, false);
                // Each aim also fires the opposite way, four bullets a volley. The two aims start
                // equal, so the first volley overlaps in pairs; with a step of 2, the third is 4
                // degrees to either side.
                for (int k = 0; k < 2; ++k) {
                    fire(row.inner, "BLUE", innerAimA + 180.0 * k);
                    fire(row.inner, "BLUE", innerAimB + 180.0 * k);
                }
                innerAimA += row.inner.step;
                innerAimB -= row.inner.step;
            }
            innerCount += 1;
        } else {
            // Renewed on each update spent outside, so the inner stream will open along the latest
            // line through the centre.
            innerCount = 0;
            innerAimA = toCentre;
            innerAimB = toCentre;
            if (outerCount % row.outer.period == 0) {
                if (g_audio)
                    g_audio->playSE_Overwrite("SHOT", seVolume, false);
                for (int k = 0; k < 2; ++k) {
                    fire(row.outer, "RED", outerAimA - 180.0 * k);
                    fire(row.outer, "RED", outerAimB - 180.0 * k);
                }
                // The outer aims turn opposite ways to their inner counterparts.
                outerAimA -= row.outer.step;
                outerAimB += row.outer.step;
            }
            outerCount += 1;
        }
    }
    frame += 1;
    hitTest();
}

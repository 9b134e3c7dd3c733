/*
 * Brakes a bullet to a standstill, counts fireFrame while it rests, then launches it again along
 * the same angle, queuing volleys as it goes. Both stages share speed and end in the same tail,
 * which moves, recolours and hit-tests the bullet. Volleys are queued before that move, so they
 * start from the position of the last update.
 */
#include "game/bullet/rainbow_gun.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

const char* const RAINBOW[7] = {"RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "PURPLE"};

int rosetteInterval(Difficulty difficulty)
{
    // Used as a divisor, so no entry may be 0. An interval of 20 gives the first volley at
    // fireFrame 80, 10 gives 70, and 1 or 2 give 66.
    return byDifficulty(difficulty, 20, 10, 10, 1, 2, 10);
}

void playSE(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

} // namespace

Shot_rainbow_gun::Shot_rainbow_gun(const ShotArgs& args)
    : Shot(args)
{
}

void Shot_rainbow_gun::update()
{
    if (!firing) {
        // Only this branch sets firing, so a bullet made with speed 0 rests for good.
        if (speed > 0.0) {
            speed -= 0.1;
            if (speed <= 0.0) {
                speed = 0.0;
                firing = true;
            }
        }
    } else {
        const Difficulty difficulty = playDifficulty();
        if (fireFrame == 65) {
            playSE("BOSS_BREAK_MID");
            speed = difficulty >= Difficulty::Lunatic ? 10.0 : 4.0;
        }
        if (fireFrame > 65 && fireFrame % rosetteInterval(difficulty) == 0) {
            playSE("BELL");
            const char* c = RAINBOW[volleyCount % 7];
            const float t = static_cast<float>(fireFrame);
            for (int k = 0; k < 4; ++k) {
                const float quarter = static_cast<float>(k) * 90.0f;
                // Two four-armed crosses turn opposite ways by 2 degrees per frame: at fireFrame
                // 70 their first arms point to 140 and -140.
                for (float a : {t * 2.0f + quarter, quarter - t * 2.0f}) {
                    if (!g_bulletManager)
                        continue;
                    g_bulletManager->addLater(makePooled<CommonShot_Normal>(ShotArgs{.x = x,
                                                  .y = y,
                                                  .speed = 1.0,
                                                  .angle = static_cast<double>(a),
                                                  .kind = "ICE",
                                                  .colour = c,
                                                  .appearFrames = 5}),
                        0);
                }
            }
            volleyCount += 1;
        }
        fireFrame += 1;
    }
    const double a = angle * DEGREE;
    x += std::cos(a) * speed;
    y += std::sin(a) * speed;
    frame += 1;
    // The index is raised before it is used, so the first change, at frame 4, is to orange.
    if (frame % 5 == 4) {
        colourIndex += 1;
        setColour(RAINBOW[colourIndex % 7]);
    }
    hitTest();
    if (x <= -13.0 || x >= 461.0 || y <= -29.0 || y >= 509.0)
        dead = true;
}

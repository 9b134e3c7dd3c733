// What the zako fire helpers hand to the bullets: every placement and look
// field of the description reaches the bullet that lands in the manager.
#include <functional>
#include <string>

#include "game/bullet/bullet_base.h"
#include "game/enemy/zako_shots.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

using ZakoShotsTest = ZakoTest;

struct Placed {
    double x, y, speed, angle;
    std::string kind, colour;
    double scaleX, scaleY;
    bool erasable;
    float seVolume;
};

TEST_F(ZakoShotsTest, EveryHelperPassesPlacementAndLookToItsBullet)
{
    const Placed shotLook{101.0, 52.0, 3.5, 33.0, "KOME", "RED", 1.5, 2.5, false, 0.25f};
    const Placed laserLook{121.0, 62.0, 4.5, 47.0, "SET", "BLUE", 0.75, 1.75, false, 0.5f};
    const auto shot = [&] {
        ZakoShot s;
        s.x = shotLook.x;
        s.y = shotLook.y;
        s.speed = shotLook.speed;
        s.angle = shotLook.angle;
        s.kind = shotLook.kind;
        s.colour = shotLook.colour;
        s.scaleX = shotLook.scaleX;
        s.scaleY = shotLook.scaleY;
        s.erasable = shotLook.erasable;
        s.seVolume = shotLook.seVolume;
        return s;
    };
    const auto place = [&](auto& laser, const std::string& kind) {
        laser.x = laserLook.x;
        laser.y = laserLook.y;
        laser.speed = laserLook.speed;
        laser.angle = laserLook.angle;
        laser.kind = kind;
        laser.colour = laserLook.colour;
        laser.widthScale = laserLook.scaleX;
        laser.lengthScale = laserLook.scaleY;
        laser.erasable = laserLook.erasable;
        laser.seVolume = laserLook.seVolume;
    };
    struct Case {
        const char* name;
        std::function<void()> fire;
        int layer;
        Placed expected;
    };
    Placed shootLook = laserLook;
    shootLook.kind = "SHOOT";
    // The bullet that stands still keeps neither speed nor heading.
    Placed stillLook = shotLook;
    stillLook.speed = 0.0;
    stillLook.angle = 0.0;
    const Case cases[] = {
        {"normal", [&] { fireNormalShot(shot(), 1); }, 1, shotLook},
        {"accelerating", [&] { fireAccelShot(shot(), 1); }, 1, shotLook},
        {"x-homing", [&] { fireXHomingShot(shot(), 2.0, 1); }, 1, shotLook},
        {"standing still", [&] { fireDeleteShot(shot(), 30, 1); }, 1, stillLook},
        {"moving laser",
            [&] {
                ZakoShootLaser laser;
                place(laser, "SHOOT");
                fireShootLaser(laser);
            },
            3, shootLook},
        {"standing laser",
            [&] {
                ZakoSetLaser laser;
                place(laser, "SET");
                fireSetLaser(laser);
            },
            3, laserLook},
        {"node laser",
            [&] {
                ZakoFlickLaser laser;
                place(laser, "SET");
                fireFlickLaser(laser);
            },
            4, laserLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearBullets();
        c.fire();
        ASSERT_EQ(bulletsIn(c.layer), 1u);
        const BulletBase& b = *g_bulletManager->layer(c.layer)->front();
        EXPECT_DOUBLE_EQ(b.x, c.expected.x);
        EXPECT_DOUBLE_EQ(b.y, c.expected.y);
        EXPECT_DOUBLE_EQ(b.speed, c.expected.speed);
        EXPECT_DOUBLE_EQ(b.angle, c.expected.angle);
        EXPECT_EQ(b.kind, c.expected.kind);
        EXPECT_EQ(b.colour, c.expected.colour);
        EXPECT_DOUBLE_EQ(b.scaleX, c.expected.scaleX);
        EXPECT_DOUBLE_EQ(b.scaleY, c.expected.scaleY);
        EXPECT_EQ(b.erasable, c.expected.erasable);
        EXPECT_FLOAT_EQ(b.seVolume, c.expected.seVolume);
    }
}

} // namespace
} // namespace zako_test

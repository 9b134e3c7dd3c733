// What the zako fire helpers hand to the bullets: every placement and look
// field of the description reaches the bullet that lands in the manager.
#include <functional>
#include <string>

#include "game/enemy/zako_shots.h"
#include "game/framework/bullet_base.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

using ZakoShotsTest = ZakoTest;

// What the bullet should show: its placement and its two scales.
struct Placed {
    ZakoPlacement placement;
    double scaleX, scaleY;
};

TEST_F(ZakoShotsTest, EveryHelperPassesPlacementAndLookToItsBullet)
{
    const Placed shotLook{{.x = 101.0, .y = 52.0, .speed = 3.5, .angle = 33.0, .kind = "KOME", .colour = "RED",
                              .erasable = false, .seVolume = 0.25f},
        1.5, 2.5};
    // A laser keeps the kind it is made with: "SET" for these two, "SHOOT"
    // for the moving one.
    const Placed laserLook{{.x = 121.0, .y = 62.0, .speed = 4.5, .angle = 47.0, .kind = "SET", .colour = "BLUE",
                               .erasable = false, .seVolume = 0.5f},
        0.75, 1.75};
    const auto shot = [&] {
        ZakoShot s;
        static_cast<ZakoPlacement&>(s) = shotLook.placement;
        s.scaleX = shotLook.scaleX;
        s.scaleY = shotLook.scaleY;
        return s;
    };
    const auto place = [&](ZakoLaserLook& laser) {
        const std::string kind = laser.kind;
        static_cast<ZakoPlacement&>(laser) = laserLook.placement;
        laser.kind = kind;
        laser.widthScale = laserLook.scaleX;
        laser.lengthScale = laserLook.scaleY;
    };
    struct Case {
        const char* name;
        std::function<void()> fire;
        int layer;
        Placed expected;
    };
    Placed shootLook = laserLook;
    shootLook.placement.kind = "SHOOT";
    // The bullet that stands still keeps neither speed nor heading.
    Placed stillLook = shotLook;
    stillLook.placement.speed = 0.0;
    stillLook.placement.angle = 0.0;
    const Case cases[] = {
        {"normal", [&] { fireNormalShot(shot(), 1); }, 1, shotLook},
        {"accelerating", [&] { fireAccelShot(shot(), 1); }, 1, shotLook},
        {"x-homing", [&] { fireXHomingShot(shot(), 2.0, 1); }, 1, shotLook},
        {"standing still", [&] { fireDeleteShot(shot(), 30, 1); }, 1, stillLook},
        {"moving laser",
            [&] {
                ZakoShootLaser laser;
                place(laser);
                fireShootLaser(laser);
            },
            3, shootLook},
        {"standing laser",
            [&] {
                ZakoSetLaser laser;
                place(laser);
                fireSetLaser(laser);
            },
            3, laserLook},
        {"node laser",
            [&] {
                ZakoFlickLaser laser;
                place(laser);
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
        const ZakoPlacement& p = c.expected.placement;
        EXPECT_DOUBLE_EQ(b.x, p.x);
        EXPECT_DOUBLE_EQ(b.y, p.y);
        EXPECT_DOUBLE_EQ(b.speed, p.speed);
        EXPECT_DOUBLE_EQ(b.angle, p.angle);
        EXPECT_EQ(b.kind(), p.kind);
        EXPECT_EQ(b.colour(), p.colour);
        EXPECT_EQ(b.erasable, p.erasable);
        EXPECT_FLOAT_EQ(b.seVolume, p.seVolume);
        EXPECT_DOUBLE_EQ(b.scaleX, c.expected.scaleX);
        EXPECT_DOUBLE_EQ(b.scaleY, c.expected.scaleY);
    }
}

} // namespace
} // namespace zako_test

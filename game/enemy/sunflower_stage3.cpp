/*
 * Flies three kinds of flower enemy along curves or straight down and times their fire by frame
 * counts. Constructors store the start point or the side, and later frames work out the position
 * or the turn from those values. An update() moves before it shoots, so bullets and lasers leave
 * from the new place, and a negative difficulty index fires nothing. Breaking drops the items
 * first, then ends the flower.
 */
#include <cmath>

#include "game/enemy/sunflower.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/stg/items.h"

namespace {

// The ring of the third-stage flowers: a life piece (two in the rain area)
// and n rain items with a score item 22.5 degrees after each.
void dropLifeRing(double x, double y, bool inRain)
{
    const int r = getRandomInt(0, 360);
    int n = 8;
    if (inRain) {
        n = 16;
        dropItem<ItemLifePiece>(x - 20.0, y);
        dropItem<ItemLifePiece>(x + 20.0, y);
    } else {
        dropItem<ItemLifePiece>(x, y);
    }
    const double step = ringStep(n);
    for (int i = 0; i < n; ++i) {
        const double a = i * step + r;
        dropItem<ItemRain>(x + 40.0 * std::cos(a * DEG_TO_RAD), y + 40.0 * std::sin(a * DEG_TO_RAD));
        dropItem<ItemScore>(
            x + 40.0 * std::cos((a + 22.5) * DEG_TO_RAD), y + 40.0 * std::sin((a + 22.5) * DEG_TO_RAD));
    }
}

// Takes the shot by value, so the caller's template keeps its own angle and can serve several
// fans. Three bullets at spacing 2 go to centre - 2, centre and centre + 2, a single one goes
// straight along the centre, and a count of 0 fires nothing.
void fireFan(ZakoShot shot, int n, double centre, double spacing)
{
    for (int i = 0; i < n; ++i) {
        shot.angle = centre - (n - 1) * spacing / 2.0 + i * spacing;
        fireNormalShot(shot, 1);
    }
}

} // namespace

// The aim is taken here, from the spawn point, and is not renewed on arrival. The starting
// fanCount must match the number of volleys in a cycle: 7 at period 10, 13 at period 5.
Sunflower3_1::Sunflower3_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool fromLeft, bool turnAnticlockwise)
    : Sunflower(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , fromLeft(fromLeft)
    , baseAngle(getAngleToPlayer(x, y))
    , fanCount(getDifficultyIndex() == 0 ? 7 : 13)
    , turnAnticlockwise(turnAnticlockwise)
{
    if (fromLeft)
        faceRight();
    else
        faceLeft();
}

void Sunflower3_1::update()
{
    move();
    shoot();
    if (outsideZakoField(x, y))
        dead = true;
    advanceFrame();
    // The path ends at frame 780 and the position then stands still, so this removes the flower if
    // the field check has not done so already.
    if (frame == 840)
        dead = true;
}

void Sunflower3_1::move()
{
    const double parkX = fromLeft ? STG_LEFT + 96.0 : STG_RIGHT - 96.0;
    if (frame < 90) {
        const double t = frame / 90.0;
        const double controlX = fromLeft ? STG_CENTER_X + 96.0 : STG_CENTER_X - 96.0;
        x = bezier2(startX, controlX, parkX, t);
        // The height 112 is the end of this curve and the start of the leaving one. The two must
        // agree, or the flower would jump at frame 690.
        y = bezier2(startY, STG_CENTER_Y, 112.0, t);
    } else if (frame >= 690 && frame < 780) {
        const double t = (frame - 690) / 90.0;
        const double controlX = fromLeft ? STG_LEFT : STG_RIGHT;
        const double endX = fromLeft ? STG_RIGHT + 96.0 : STG_LEFT - 96.0;
        x = bezier2(parkX, controlX, endX, t);
        y = bezier2(112.0, STG_CENTER_Y + 96.0, 464.0, t);
    }
    // Turns towards the park while arriving, faces front while parked, and
    // looks back then away as it leaves.
    switch (frame) {
    case 45:
        // Sets both flags, as the constructor raised the opposite one. The new side's step count
        // goes back to 0 so that its turn starts from the beginning.
        movingLeft = fromLeft;
        movingRight = !fromLeft;
        if (fromLeft)
            leftSteps = 0;
        else
            rightSteps = 0;
        break;
    case 90:
        if (fromLeft)
            movingLeft = false;
        else
            movingRight = false;
        break;
    case 690:
        if (fromLeft) {
            movingLeft = true;
            leftSteps = 0;
        } else {
            movingRight = true;
            rightSteps = 0;
        }
        break;
    case 700:
        movingLeft = !fromLeft;
        movingRight = fromLeft;
        if (fromLeft)
            rightSteps = 0;
        else
            leftSteps = 0;
        break;
    default:
        break;
    }
}

void Sunflower3_1::shoot()
{
    // The 600 parked frames hold three full cycles of 180. A fourth starts at frame 630 and is cut
    // off at 690, just before its last volley would come at cycle frame 60.
    if (frame < 90 || frame >= 690)
        return;
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const int period = difficulty == 0 ? 10 : 5;
    // Volleys come at cycle frames 0 to 60, both ends included: 7 at period 10 and 13 at period 5.
    // fanCount drops by one each time, so the last fan is a single bullet, and the rest of the
    // cycle is a pause.
    if (cycleFrame <= 60 && cycleFrame % period == 0) {
        playZakoSE("SHOT");
        ZakoShot shot;
        shot.x = x;
        shot.y = y;
        shot.kind = "UROKO";
        shot.scaleX = shot.scaleY = 1.1f;
        shot.appearFrames = 5;
        const double spacing = difficulty == 4 ? 3.5 : 2.0;
        // Later, narrower fans fly faster. Over 13 volleys the speed climbs from 0.75 to 2.25 at
        // difficulty 4, and from 1.0 to 2.2 at difficulties 1 to 3.
        shot.speed = difficulty == 4 ? 0.75 + 0.125 * speedStep : 1.0 + static_cast<double>(0.1f) * speedStep;
        const int fans = difficulty == 0 ? 1 : difficulty == 1 ? 3 : 5;
        const double fanStep = 360.0 / fans;
        shot.colour = difficulty == 4 ? "PINK" : "ORANGE";
        for (int j = 0; j < fans; ++j)
            fireFan(shot, fanCount, baseAngle + fanStep * j, spacing);
        if (difficulty >= 3) {
            shot.colour = difficulty == 4 ? "WHITE" : "PURPLE";
            // From difficulty 3 there are five main fans 72 degrees apart, so the 36 degree offset
            // puts these in the middle of the gaps. They widen from 1 bullet to 13 while the main
            // fans shrink.
            for (int j = 0; j < fans; ++j)
                fireFan(shot, innerCount, baseAngle + 36.0 + 72.0 * j, spacing);
        }
        --fanCount;
        speedStep += 1.0;
        if (difficulty >= 3)
            ++innerCount;
    }
    ++cycleFrame;
    // The counts must be restored here, because fanCount has reached 0 by now and the next cycle
    // would fire empty fans.
    if (cycleFrame == 180) {
        fanCount = difficulty == 0 ? 7 : 13;
        innerCount = 1;
        speedStep = 0.0;
        cycleFrame = 0;
        baseAngle += turnAnticlockwise ? -27.5 : 27.5;
    }
}

void Sunflower3_1::onBreak()
{
    if (!beginBreak())
        return;
    dropLifeRing(x, y, isInRainArea());
    finishBreak();
}

Sunflower3_2::Sunflower3_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool turnAnticlockwise)
    : Sunflower(x, y, hp, std::move(colourName), glowColour)
    , turnAnticlockwise(turnAnticlockwise)
{
}

void Sunflower3_2::update()
{
    y += 0.5;
    shoot();
    advanceFrame();
    // The only removal by position in this update(), as the flower does nothing but sink.
    if (y > 496.0)
        dead = true;
}

void Sunflower3_2::shoot()
{
    if (!laserPending)
        return;
    const int difficulty = getDifficultyIndex();
    // Gives 4 to 8 lasers for difficulties 0 to 4. The first points at the player and the others
    // follow round the circle.
    const int n = difficulty < 0 ? 0 : 4 + difficulty;
    if (n > 0) {
        const double step = ringStep(n);
        ZakoFlickLaser laser;
        laser.nodeCount = 100;
        laser.turnAnticlockwise = turnAnticlockwise;
        laser.delayFrames = 30;
        laser.growFrames = 15;
        laser.holdFrames = 1112;
        laser.fadeFrames = 30;
        laser.x = x;
        laser.y = y;
        laser.colour = difficulty == 4 ? "RED" : "YELLOW";
        laser.widthScale = difficulty == 4 ? 2.5 : 1.0;
        laser.lengthScale = 3.5;
        laser.quadWidthFactor = 0.5;
        for (int i = 0; i < n; ++i) {
            laser.angle = getAngleToPlayer(x, y) + i * step;
            fireFlickLaser(laser);
        }
    }
    // Cleared even when the difficulty index is negative and no laser was fired, so the volley is
    // tried once.
    laserPending = false;
}

void Sunflower3_2::onBreak()
{
    if (!beginBreak())
        return;
    dropLifeRing(x, y, isInRainArea());
    breakQuietly();
    cancelErasableBullets();
    dead = true;
}

Sunflower3_3::Sunflower3_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool toRight)
    : Sunflower(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , toRight(toRight)
{
    if (toRight)
        faceRight();
    else
        faceLeft();
}

void Sunflower3_3::update()
{
    move();
    shoot();
    advanceFrame();
    if (frame == 270)
        dead = true;
}

void Sunflower3_3::move()
{
    const double sx = startX;
    const double sy = startY;
    // Mirrors the vertical offsets as well as the horizontal ones: a flower going right dips
    // first, while one going left rises first.
    const double d = toRight ? 1.0 : -1.0;
    if (frame < 90) {
        const double t = frame / 90.0;
        x = bezier2(sx, sx + 192.0 * d, sx + 222.0 * d, t);
        // The offset peaks at 40 pixels at frame 60, where t is 2/3, and settles at 30. The second
        // curve starts from the same +222 and +30, so those numbers must be changed in both
        // places.
        y = bezier2(sy, sy + 60.0 * d, sy + 30.0 * d, t);
    } else if (frame < 270) {
        const double t = (frame - 90) / 180.0;
        x = bezier2(sx + 222.0 * d, sx + 252.0 * d, toRight ? STG_RIGHT + 96.0 : STG_LEFT - 96.0, t);
        y = bezier2(sy + 30.0 * d, sy - 30.0 * d, sy, t);
    }
}

void Sunflower3_3::shoot()
{
    static const int periods[] = {75, 45, 30, 15, 5};
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const int period = periods[difficulty];
    // Fires on the last frame of each period, so nothing comes at frame 0. Period 75 gives frames
    // 74, 149 and 224, and period 5 gives 54 volleys before the flower is removed at frame 270.
    if (frame % period != period - 1)
        return;
    playZakoSE("BELL2");
    ZakoShot marker;
    marker.x = x;
    marker.y = y;
    marker.kind = "TYUU";
    marker.colour = difficulty == 4 ? "RED" : "YELLOW";
    marker.spin = 150.0;
    marker.appearFrames = 5;
    marker.seVolume = 0.5f;
    fireDeleteShot(marker, 60, 0);

    ZakoSetLaser laser;
    laser.delayFrames = 45;
    laser.openFrames = 5;
    laser.holdFrames = 20;
    laser.closeFrames = 5;
    laser.x = x;
    laser.y = y;
    // The laser points within 10 degrees of straight down, whatever the player's position.
    laser.angle = 90.0 + getRandomInt(0, 20) - 10.0;
    laser.colour = difficulty <= 1 ? "GREEN" : "DBLUE";
    laser.widthScale = 0.5;
    laser.lengthScale = 3.5;
    laser.hitWidthFactor = 0.5;
    laser.grazeWidthFactor = 4.0;
    fireSetLaser(laser);
}

void Sunflower3_3::onBreak()
{
    if (!beginBreak())
        return;
    int n = 5;
    if (isInRainArea()) {
        n = 10;
        dropItem<ItemBombPiece>(x - 20.0, y);
        dropItem<ItemBombPiece>(x + 20.0, y);
    } else {
        dropItem<ItemBombPiece>(x, y);
    }
    for (int i = 0; i < n; ++i) {
        // The four draws stand in separate statements to fix their order, y before x and rain
        // before score, which call arguments would not guarantee.
        const int dy = getRandomInt(-48, 48);
        const int dx = getRandomInt(-48, 48);
        dropItem<ItemRain>(x + dx, y + dy);
        const int dy2 = getRandomInt(-48, 48);
        const int dx2 = getRandomInt(-48, 48);
        dropItem<ItemScore>(x + dx2, y + dy2);
    }
    finishBreak();
}

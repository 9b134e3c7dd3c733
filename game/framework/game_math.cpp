/*
 * Computes cyclic indexes, aiming angles, eased steps, circle-against-quad hits and reciprocals
 * from the arguments alone, except that getAngleToPlayer also reads the player's position through
 * two stored pointers. setPlayerPositionSource sets those pointers and they are dereferenced at
 * each call, so a moving player is followed without registering again. The quad test tries
 * corners, then edges, then the interior, and stops at the first hit.
 */
#include "game/framework/game_math.h"

#include <cmath>

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951;

// Borrowed, not owned: the pointed-to coordinates must outlive the registration, or be replaced by
// nulls before they go.
const double* g_playerXSource = nullptr;
const double* g_playerYSource = nullptr;

// Where a new player character appears.
constexpr double PLAYER_START_X = 224.0;
constexpr double PLAYER_START_Y = 404.0;

} // namespace

int wrapIndex(int value, int low, int high)
{
    // Done in 64 bits so that wide ranges cannot overflow.
    const long long size = static_cast<long long>(high) + 1 - low;
    // A reversed range (high below low) has no members; this also keeps the remainder below from
    // dividing by zero.
    if (size <= 0)
        return low;
    const long long r = (static_cast<long long>(value) - low) % size;
    if (r >= 0)
        return static_cast<int>(r + low);
    // The remainder takes the sign of the dividend: for -1 in [0, 5] it is -1, and -1 + 5 + 1
    // gives 5.
    return static_cast<int>(r + high + 1);
}

double getAngleTo(double x, double y, double px, double py)
{
    return std::atan2(py - y, px - x) * DEGREES_PER_RADIAN;
}

void setPlayerPositionSource(const double* x, const double* y)
{
    g_playerXSource = x;
    g_playerYSource = y;
}

double getAngleToPlayer(double x, double y)
{
    const double px = g_playerXSource ? *g_playerXSource : PLAYER_START_X;
    const double py = g_playerYSource ? *g_playerYSource : PLAYER_START_Y;
    return getAngleTo(x, y, px, py);
}

void moveTowardEased(double* x, double* y, int t, int duration, double targetX, double targetY)
{
    if (!x || !y || duration == 0)
        return;
    const double dx = targetX - *x;
    const double dy = targetY - *y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double direction = std::atan2(dy, dx);
    // The factor 0.2 scales the angle, not the sine: half way through the duration the angle is 9
    // degrees and the step about 0.156 of the remaining distance.
    const double step = std::sin(static_cast<double>(t) * 90.0 / static_cast<double>(duration) * 0.017453293
                            * static_cast<double>(0.2f))
        * distance;
    *x += std::cos(direction) * step;
    *y += std::sin(direction) * step;
}

bool hitTestCircleQuad(const float quad[4][2], float* hitPoint, double x, double y, double radius)
{
    const double r2 = radius * radius;

    // 1. A corner strictly inside the circle.
    for (int i = 0; i < 4; ++i) {
        const double cx = quad[i][0];
        const double cy = quad[i][1];
        if (r2 > (x - cx) * (x - cx) + (y - cy) * (y - cy)) {
            if (hitPoint) {
                hitPoint[0] = quad[i][0];
                hitPoint[1] = quad[i][1];
            }
            return true;
        }
    }

    // 2. An edge closer than the radius, with the foot of the perpendicular
    // strictly between its ends.
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    // Follows the outline in strip order, so the diagonals 0-3 and 1-2 are not tested as edges.
    static constexpr int EDGES[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& edge : EDGES) {
        const float* a = quad[edge[0]];
        const float* b = quad[edge[1]];
        const float ex = b[0] - a[0];
        const float ey = b[1] - a[1];
        const float lengthSquared = ex * ex + ey * ey;
        if (lengthSquared == 0.0f)
            continue;
        const float ax = px - a[0];
        const float ay = py - a[1];
        const float bx = px - b[0];
        const float by = py - b[1];
        // The cross product is the edge length times the perpendicular distance. For an edge from
        // (0, 0) to (10, 0) and a centre at (5, 3) it is -30, and 900 / 100 gives the squared
        // distance 9.
        const float cross = ax * ey - ay * ex;
        const float distanceSquared = cross * cross / lengthSquared;
        const float dotA = ax * ex + ay * ey;
        const float dotB = bx * ex + by * ey;
        // The two dot products differ in sign when the foot lies between the ends: 50 and -50 in
        // that example.
        if (r2 > distanceSquared && dotA * dotB < 0.0f) {
            if (hitPoint) {
                const float corner1X = quad[0][0] + (quad[1][0] - quad[0][0]);
                hitPoint[0] = corner1X >= x ? quad[0][0] : corner1X;
                hitPoint[1] = py;
            }
            return true;
        }
    }

    // 3. The centre inside: seen from corner 0 (towards 1) and from corner 3
    // (towards 2), the centre lies within a right angle of the edge.
    auto angleAt = [&](int corner, int neighbour) {
        const float vx = px - quad[corner][0];
        const float vy = py - quad[corner][1];
        const float ex = quad[neighbour][0] - quad[corner][0];
        const float ey = quad[neighbour][1] - quad[corner][1];
        return std::atan2(static_cast<double>(vy * ex - vx * ey), static_cast<double>(vx * ex + vy * ey))
            * DEGREES_PER_RADIAN;
    };
    // A quad with a zero-length edge here (a laser of no width yet) has no
    // inside; atan2(0, 0) would otherwise accept every centre.
    auto zeroEdge = [&](int corner, int neighbour) {
        return quad[neighbour][0] == quad[corner][0] && quad[neighbour][1] == quad[corner][1];
    };
    if (zeroEdge(0, 1) || zeroEdge(3, 2))
        return false;
    const double angle0 = angleAt(0, 1);
    const double angle3 = angleAt(3, 2);
    // For a square with corners 0 (0, 0), 1 (10, 0), 2 (0, 10) and 3 (10, 10), the centre (5, 5)
    // gives 45 degrees from both corners.
    if (angle0 >= 0.0 && angle0 <= 90.0 && angle3 >= 0.0 && angle3 <= 90.0) {
        if (hitPoint) {
            hitPoint[0] = px;
            hitPoint[1] = py;
        }
        return true;
    }
    return false;
}

double approximateReciprocal(double a)
{
    // Written as a negation so that NaN is turned away too; it would never meet the loop's exit
    // condition.
    if (!(a > 0.0 && a < 2.0))
        return 0.0;
    double r = 1.0;
    // The error 1 - r * a is squared by each pass: for a = 0.5 it runs 0.5, 0.25, 0.0625 and so on
    // until it is below 0.00001.
    while (!(-0.00001 < 1.0 - r * a && 1.0 - r * a < 0.00001))
        r = r * (2.0 - r * a);
    return r;
}

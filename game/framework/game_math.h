// Small numeric helpers that many game objects share: cyclic indexes for
// cursors and animation frames, the angle towards the player, an eased step
// towards a target, the circle-against-quad test of lasers, barriers and
// bombs, and an iterative reciprocal. None keeps state of its own.
#pragma once

// value wrapped cyclically into [low, high]: with [0, 5], -1 gives 5 and 6
// gives 0.
int wrapIndex(int value, int low, int high);

// Direction from (x, y) to the current player character, in degrees:
// 0 towards increasing x, 90 down the screen.
double getAngleToPlayer(double x, double y);

// Direction from (x, y) to (px, py) in degrees, as getAngleToPlayer.
double getAngleTo(double x, double y, double px, double py);

// Where getAngleToPlayer finds the player. The player code points it at the
// current character's position when it makes one and clears it (nulls) when
// the character goes; without a character the helpers aim at the point where
// a character is made, (224, 404).
void setPlayerPositionSource(const double* x, const double* y);

// Moves the point one eased step towards the target: the share of the
// remaining distance covered grows with t from 0 (t = 0) to sin 18 degrees
// (t = duration), so the point never passes the target. A duration of 0
// moves nothing.
void moveTowardEased(double* x, double* y, int t, int duration, double targetX, double targetY);
inline void moveTowardEased(double& x, double& y, int t, int duration, double targetX, double targetY)
{
    moveTowardEased(&x, &y, t, duration, targetX, targetY);
}

// Whether the circle touches the quadrilateral, whose corners are given in
// triangle-strip order (outline 0, 1, 3, 2), and where: the hit point is
// written only on a hit and only when hitPoint is not null. Touching alone
// does not count.
bool hitTestCircleQuad(const float quad[4][2], float* hitPoint, double x, double y, double radius);

// 1/a by Newton iteration; converges for 0 < a < 2. Values outside that
// range give 0 instead of iterating without end.
double approximateReciprocal(double a);

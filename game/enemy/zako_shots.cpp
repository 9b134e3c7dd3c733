#include "game/enemy/zako_shots.h"

// The bullet classes come with the bullet code; until they are linked in,
// a zako's volleys make nothing.
void fireNormalShot(const ZakoShot&, int) {}
void fireAccelShot(const ZakoShot&, int) {}
void fireXHomingShot(const ZakoShot&, double, int) {}
void fireShootLaser(const ZakoShootLaser&) {}
void fireSetLaser(const ZakoSetLaser&) {}
void fireDeleteShot(const ZakoShot&, int, int) {}
void fireFlickLaser(const ZakoFlickLaser&) {}

// The bullets of the fish boss's spell cards whose classes live with the
// other pattern bullets (souls, fish leaders and carriers): one maker each,
// so the phases do not depend on how those classes are built.
#pragma once

class EnemyBase;

// A "SHINREI" soul of the mid-boss ring that reads the ring radius from its
// phase every frame, on bullet layer 0.
void addSoulBullet(const EnemyBase* phase, const double* ringRadius, double angle, float turnSpeed,
    const char* colour);

// An invisible fish leader at the field centre with its school.
void addFishLeader();
// An invisible carrier spiralling out from the field centre with its fish.
void addFishCarrier(double headingOffset, double angle, double turnStep, double radiusStep);
// A scale of the broken heart, still until its own frame startFrame, then
// sliding sideways; not erasable.
void addHeartBullet(double x, double y, int startFrame, bool slideRight, const char* colour);

// Base of the effects that belong to one boss phase (presence and HUD): the
// link to the phase and the watch that ends the effect with it.
#pragma once

#include "game/boss/boss.h"
#include "game/framework/effect.h"

class BossEffect : public Effect {
public:
    explicit BossEffect(Boss* owner)
        : owner(owner)
    {
    }

    // The phase while it lives (not dead, not released), else null.
    Boss* liveBoss() const
    {
        Boss* phase = owner.get();
        return phase && !phase->dead ? phase : nullptr;
    }

    // The phase while it lives; once it has ended, sets the dead flag and
    // gives null.
    Boss* watchOwner()
    {
        Boss* phase = liveBoss();
        if (!phase)
            dead = true;
        return phase;
    }

    // The opening of an effect that grows or fades in over its first
    // frames: true, with the frame counter advanced, while frame is below
    // frames and the effect is not shown at once.
    bool stepOpening(bool shownAtOnce, int frames)
    {
        if (shownAtOnce || frame >= frames)
            return false;
        ++frame;
        return true;
    }

    EnemyLink<Boss> owner;
};

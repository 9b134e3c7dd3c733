// A value that a bullet reads every frame from the boss phase that made it
// (a turn rate, a sway flag, lane levels). The link notices when the phase
// is gone, so a bullet still updated in the frame its phase ended reads the
// fallback instead of freed memory.
#pragma once

#include "game/enemy/enemy_base.h"

template <class V>
class PhaseField {
public:
    PhaseField() = default;
    // field points into phase (for an array, at its first element).
    PhaseField(const EnemyBase* phase, const V* field)
        : phase_(phase)
        , field_(field)
    {
    }

    // The field while its phase exists, else null.
    const V* get() const { return phase_ ? field_ : nullptr; }
    // The value, or fallback once the phase is gone.
    V valueOr(V fallback) const
    {
        const V* v = get();
        return v ? *v : fallback;
    }

private:
    EnemyLink<const EnemyBase> phase_;
    const V* field_ = nullptr;
};

// The fish boss's phases on the recording shooting scene (its stage is a
// stage-3 object), stepped frame by frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/bullet/common_shots.h"
#include "game/stage/stage3.h"
#include "game/stg/enemy_list.h"
#include "tests/game/boss/boss_fixture.h"

namespace nerelwyn_test {

class NerelwynTest : public boss_test::BossTest {
protected:
    void useDifficulty(const std::string& name) { scene->difficulty = difficultyFromName(name); }

    // The live phases of one class in the enemy list.
    template <class P>
    static std::vector<P*> phases()
    {
        std::vector<P*> found;
        for (const auto& enemy : g_enemyList->enemies)
            if (auto* phase = dynamic_cast<P*>(enemy.get()); phase && !phase->dead)
                found.push_back(phase);
        return found;
    }

    // Live bullets of bullet layer 0 of one class (and kind, when given).
    template <class B>
    static int countBullets(const std::string& kind = "", int layer = 0)
    {
        int count = 0;
        for (const auto& bullet : g_bulletManager->layers[static_cast<std::size_t>(layer)])
            if (dynamic_cast<B*>(bullet.get()) && !bullet->dead && (kind.empty() || bullet->kind() == kind))
                ++count;
        return count;
    }

    static void clearBullets()
    {
        for (auto& layer : g_bulletManager->layers)
            layer.clear();
    }

    Stage3* stage3() { return currentStage3(); }

    // Steps until the phase's frame counter (as its next update will see
    // it) reaches frame; at most limit updates.
    template <class P>
    void runToFrame(P& phase, int frame, int limit = 4000)
    {
        for (int i = 0; i < limit && phase.frame != frame; ++i)
            runFrames(1);
        ASSERT_EQ(phase.frame, frame);
    }
};

} // namespace nerelwyn_test

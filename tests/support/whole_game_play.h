// Plays a started game headless from the test side, for runs through every
// stage: the player kept out of harm, boss phases worn down from outside,
// keys held, and a record of the stages and boss phases that came. The game
// itself has no such options; everything here reaches into its state from
// outside, between the passes of the main loop.
//
//   testing_support::PlayRules rules;
//   rules.bossPhaseFrames = 240;             // each phase falls in ~4 s
//   testing_support::WholeGamePlay play(game, rules, 7u);
//   while (play.inPlay() && play.step()) {}
//   for (const auto& phase : play.phases()) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_game.h"

class EnemyBase;

namespace testing_support {

struct PlayRules {
    // The player's invincibility counter is set before every pass, so that
    // no bullet hits it (it blinks the whole game); a card that strikes the
    // player directly still takes a life, so lives are kept from running out.
    bool invulnerable = true;
    // A boss phase that can be hit loses about maxHp / bossPhaseFrames hit
    // points a frame, as if shot by a far stronger player. 0: no damage from
    // outside; the phases then run to their time-out unless shot.
    int bossPhaseFrames = 0;
    // The same for every other enemy on the field: 1 breaks each as soon as
    // it is there (fewer bullets, a cheaper frame).
    int enemyFrames = 0;
    // A spell card still running this many frames after its start is made
    // to time out (its timer set to 0), for cards that no damage ends. 0:
    // every card runs its full time.
    int spellCardFrames = 0;
    // The shot key held in open play.
    bool holdShot = false;
    // In conversations the shot key is let go and pressed again every this
    // many frames, turning the page.
    int talkPageFrames = 10;
    // The pause key is pressed every this many frames, and again
    // pausedFrames later (at least 10, when the pause menu reads keys);
    // nothing above acts while the game is paused, as nothing in play
    // moves then. 0: no pauses.
    int pauseEvery = 0;
    int pausedFrames = 40;
    // The bomb key is pressed every this many frames of open play, and
    // bombs are kept from running out. 0: no bombs.
    int bombEvery = 0;
};

// A boss phase as it came: one object of a boss phase class.
struct PhaseSeen {
    // The stage index (0..2) it came in.
    int stage = 0;
    std::string name;
    // The play frame (counted by WholeGamePlay) of its first pass.
    int firstFrame = 0;
    // Passes it was in the enemy list.
    int frames = 0;
    // It declared a spell card and played it.
    bool spellCard = false;
};

// The class name of a game object (demangled).
std::string className(const EnemyBase& enemy);

// Objects alive now: bullets of every layer and the queue; effects of every
// layer and overlay.
std::size_t liveBullets();
std::size_t liveEffects();

class WholeGamePlay {
public:
    // Call once the shooting scene has become current. The game's random
    // generator is reseeded, so that runs repeat.
    WholeGamePlay(HeadlessGame& game, PlayRules rules, std::uint32_t seed);
    ~WholeGamePlay();
    WholeGamePlay(const WholeGamePlay&) = delete;
    WholeGamePlay& operator=(const WholeGamePlay&) = delete;

    // One pass of the main loop under the rules. False once the main loop
    // has ended.
    bool step();
    // The shooting scene is current.
    bool inPlay() const;
    // Passes run by step().
    int frames() const { return frames_; }
    // The stage index of the shooting scene now.
    int stage() const;
    // The class name of the first boss phase of the enemy list (support
    // phases come after their main phase), else of its queue; empty when
    // none is there.
    std::string leadingPhase() const;
    // The stretch of play this is, as the benchmarks name it: "stage 2
    // (road)" between bosses, else "stage 2 " and the leading phase.
    std::string section() const;
    // Every boss phase object seen, in the order they came.
    const std::vector<PhaseSeen>& phases() const { return phases_; }
    // The stage indexes met, in order, each once per arrival.
    const std::vector<int>& stages() const { return stages_; }

private:
    void applyRules();
    void observe();

    struct Tracked {
        std::weak_ptr<EnemyBase> enemy;
        std::size_t index;
    };

    HeadlessGame& game_;
    PlayRules rules_;
    int frames_ = 0;
    std::vector<PhaseSeen> phases_;
    std::vector<Tracked> tracked_;
    std::vector<int> stages_;
};

// Ends each stage before the one numbered stage (2 or 3) as soon as it
// begins, so that play goes on from the start of that stage; nothing for
// stage 1 or 0. False when the game stopped first.
bool skipToStage(HeadlessGame& game, int stage);

} // namespace testing_support

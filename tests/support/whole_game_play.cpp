/*
 * Plays the game without a person and keeps a record of what came up. Each step() first applies
 * the rules, by setting keys and by changing the game's own state through its globals, then runs
 * one pass, then observes the result. stages_ and phases_ only grow, while tracked_ links the
 * bosses still alive to their entries in phases_. The pass counter frames_ times all the periodic
 * rules.
 */
#include "tests/support/whole_game_play.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include <cxxabi.h>

#include <platform/dinput.h>

#include "game/boss/boss.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "tests/support/game_steps.h"

namespace testing_support {

namespace {

// The playfield, where a player's shots can reach.
constexpr double FIELD_LEFT = 32.0;
constexpr double FIELD_RIGHT = 416.0;
constexpr double FIELD_TOP = 16.0;
constexpr double FIELD_BOTTOM = 464.0;

// The borders count as inside. applyRules() wears down only enemies for which this holds.
bool onField(const EnemyBase& enemy)
{
    return enemy.x >= FIELD_LEFT && enemy.x <= FIELD_RIGHT && enemy.y >= FIELD_TOP && enemy.y <= FIELD_BOTTOM;
}

bool sameObject(const std::weak_ptr<EnemyBase>& tracked, const std::shared_ptr<EnemyBase>& enemy)
{
    // Neither owner ordering before the other means that both share one control block. This
    // compares ownership, not addresses, and needs no lock.
    return !tracked.owner_before(enemy) && !enemy.owner_before(tracked);
}

} // namespace

std::string className(const EnemyBase& enemy)
{
    // typeid on a reference gives the object's real class. The demangled text is allocated with
    // malloc, so it is copied into name and then freed; if demangling fails, the mangled name is
    // used.
    const char* mangled = typeid(enemy).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::size_t liveBullets()
{
    if (!g_bulletManager)
        return 0;
    // Bullets still waiting to join a layer are counted along with those in the five layers.
    std::size_t count = g_bulletManager->pending.size();
    for (int layer = 0; layer < 5; ++layer)
        count += g_bulletManager->layer(layer)->size();
    return count;
}

std::size_t liveEffects()
{
    if (!g_effectManager)
        return 0;
    std::size_t count = 0;
    for (const auto& layer : g_effectManager->layers)
        count += layer.size();
    for (const auto& overlay : g_effectManager->overlays)
        count += overlay.size();
    return count;
}

WholeGamePlay::WholeGamePlay(HeadlessGame& game, PlayRules rules, std::uint32_t seed)
    : game_(game)
    , rules_(rules)
{
    // Seeds the game's shared generator, so the draws repeat only when this object is made at the
    // same point of the run.
    g_random.seed(seed);
}

WholeGamePlay::~WholeGamePlay()
{
    game_.releaseAllKeys();
}

bool WholeGamePlay::inPlay() const
{
    return game_.running() && stgCurrent(game_);
}

int WholeGamePlay::stage() const
{
    return g_stgScene ? g_stgScene->stageIndex : -1;
}

std::string WholeGamePlay::leadingPhase() const
{
    if (!g_enemyList)
        return {};
    for (const auto& enemy : g_enemyList->enemies) {
        if (enemy && dynamic_cast<const Boss*>(enemy.get()))
            return className(*enemy);
    }
    // Between two phases the successor waits in the queue for a pass.
    for (const auto& enemy : g_enemyList->pending) {
        if (enemy && dynamic_cast<const Boss*>(enemy.get()))
            return className(*enemy);
    }
    return {};
}

std::string WholeGamePlay::section() const
{
    const std::string phase = leadingPhase();
    // stageIndex counts from 0 and the text from 1: index 0 without a boss gives "stage 1 (road)".
    // With no stage scene, stage() is -1 and the text says stage 0.
    return "stage " + std::to_string(stage() + 1) + " " + (phase.empty() ? "(road)" : phase);
}

bool WholeGamePlay::step()
{
    // Rules come before the pass so that it already sees the keys. A pass that ends the run is
    // neither counted nor observed.
    applyRules();
    if (!game_.step())
        return false;
    ++frames_;
    if (inPlay())
        observe();
    return true;
}

void WholeGamePlay::applyRules()
{
    if (!inPlay()) {
        game_.releaseKey(DIK_Z);
        return;
    }
    // Escape is let go on every pass in play, so each press lasts one pass. With pauseEvery 600
    // and pausedFrames 30, it is pressed at 600 to pause and at 630 to resume, as frames_ runs on
    // during a pause. pausedFrames must be below pauseEvery, or the remainder never reaches it.
    game_.releaseKey(DIK_ESCAPE);
    if (rules_.pauseEvery > 0 && frames_ > 0) {
        const int into = frames_ % rules_.pauseEvery;
        if (into == 0 || into == rules_.pausedFrames)
            game_.pressKey(DIK_ESCAPE);
    }
    if (g_stgScene->paused) {
        game_.releaseKey(DIK_Z);
        return;
    }
    const bool talking = g_stgScene->talkActive;
    const bool turnPage = rules_.talkPageFrames > 0 && frames_ % rules_.talkPageFrames == 0;
    // During talk the key goes down on one pass in talkPageFrames and is up in between, which
    // makes separate presses; outside talk it is simply held.
    if (talking ? turnPage : rules_.holdShot)
        game_.pressKey(DIK_Z);
    else
        game_.releaseKey(DIK_Z);
    game_.releaseKey(DIK_X);
    if (rules_.bombEvery > 0 && !talking && frames_ % rules_.bombEvery == 0) {
        // Tops the stock up to one, so that the press has a bomb to use.
        g_stgScene->bombs = std::max(g_stgScene->bombs, 1);
        game_.pressKey(DIK_X);
    }
    // max lifts a short timer to 2 but never cuts a longer one.
    if (rules_.invulnerable && g_player && g_player->state == 0)
        g_player->invincibleTimer = std::max(g_player->invincibleTimer, 2);
    if (rules_.invulnerable && g_stgScene && g_stgScene->lives < 1)
        g_stgScene->lives = 2;
    if (!g_enemyList)
        return;
    for (const auto& enemy : g_enemyList->enemies) {
        if (!enemy || enemy->dead)
            continue;
        auto* boss = dynamic_cast<Boss*>(enemy.get());
        const int frames = boss ? rules_.bossPhaseFrames : rules_.enemyFrames;
        // Takes an equal share of maxHp each pass, at least 1. With maxHp 1000 and frames 300 the
        // share is 3, so the enemy lasts 334 passes; with maxHp 100 the share would round to 0, so
        // 1 is taken. At zero or below it stops, and the death is left to the game.
        if (frames > 0 && !enemy->intangible && !enemy->damageImmune && enemy->hp > 0 && onField(*enemy))
            enemy->hp -= std::max(1, enemy->maxHp / frames);
        if (boss && rules_.spellCardFrames > 0 && boss->spellActive && boss->frame >= rules_.spellCardFrames)
            boss->timeLeft = 0.0;
    }
}

void WholeGamePlay::observe()
{
    const int stageNow = stage();
    // Only a change is recorded: stages 0, 0, 1 are kept as 0, 1.
    if (stages_.empty() || stages_.back() != stageNow)
        stages_.push_back(stageNow);
    if (!g_enemyList)
        return;
    // Drops links to freed bosses. Their entries in phases_ stay, so the stored indices remain
    // right.
    std::erase_if(tracked_, [](const Tracked& tracked) { return tracked.enemy.expired(); });
    for (const auto& enemy : g_enemyList->enemies) {
        const auto* boss = enemy ? dynamic_cast<const Boss*>(enemy.get()) : nullptr;
        if (!boss)
            continue;
        auto known = std::find_if(tracked_.begin(), tracked_.end(),
            [&enemy](const Tracked& tracked) { return sameObject(tracked.enemy, enemy); });
        if (known == tracked_.end()) {
            phases_.push_back({stageNow, className(*enemy), frames_, 0, false});
            // An index is kept instead of a pointer, because phases_ may move its entries as it
            // grows. The new entry starts at 0 frames and gets its first one just below.
            known = tracked_.insert(tracked_.end(), {enemy, phases_.size() - 1});
        }
        PhaseSeen& seen = phases_[known->index];
        seen.frames += 1;
        seen.spellCard = seen.spellCard || boss->spellActive;
    }
}

bool skipToStage(HeadlessGame& game, int stage)
{
    // A stage ends at its first pass once asked to.
    for (int pass = 0; g_stgScene && g_stgScene->stageIndex + 1 < stage && pass < 3 * stage; ++pass) {
        g_stgScene->nextStageRequested = true;
        if (!game.step())
            return false;
    }
    return true;
}

} // namespace testing_support

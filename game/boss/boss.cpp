/*
 * Runs the part of a boss phase that does not depend on its attack pattern. A phase is started
 * with its hit points and seconds, then stepped once per frame through updateCommon, or through
 * updateSpellCard, which adds the capture rules and the shrinking bonus before calling it. Both
 * the clock and the hit points end in breakPhase, and so in the phase's own onBreak. A spell card
 * also walks through a declaration timed by frame, whose last step resets that counter for the
 * pattern. The functions at the end keep the card's attempts and captures for the current
 * character.
 */
#include "game/boss/boss.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <kestrix/direct_input8_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/boss/spell_back_base.h"
#include "game/boss/spell_card.h"
#include "game/boss/spell_declaration_effects.h"
#include "game/boss/spell_result_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

int currentCharacter()
{
    return characterIndex(currentPlayerName());
}

void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    addStgEffect(std::move(effect), layer);
}

} // namespace

Boss::Boss(double x, double y, int bobCounter)
    : bobCounter(bobCounter)
{
    // The 9999 hit points only hold the place until startPhase sets the real ones; being above 0,
    // they keep updateCommon from breaking the phase.
    this->x = x;
    this->y = y;
    frame = 0;
    animFrame = 0;
    bodyRadius = 18.5;
    shotRadius = 25.0;
    hp = 9999;
    maxHp = 9999;
    intangible = false;
    damageImmune = true;
    breakable = false;
    animPeriod = 7;
    shrinkMark = false;
    scale = 1.0;
    markedScale = 0.0;
    dead = false;
}

void Boss::startPhase(int hp, int seconds, int bossIndex, bool continued, float auraR, float auraG, float auraB,
    int circleCounter)
{
    this->hp = hp;
    maxHp = hp;
    totalTime = static_cast<double>(seconds);
    timeLeft = static_cast<double>(seconds);
    secondsShown = seconds;

    if (g_bulletManager)
        g_bulletManager->cancelAll();

    addEffect(std::make_shared<EF_distortion>(this), 6);
    addEffect(std::make_shared<EF_boss_back_aura>(this, continued, auraR, auraG, auraB), 8);
    addEffect(std::make_shared<EF_magic_circle>(this, continued, circleCounter), 8);
    addEffect(std::make_shared<EF_boss_timer>(this), 4);
    addEffect(std::make_shared<EF_boss_name>(this, bossIndex, continued), 4);
    addEffect(std::make_shared<EF_enemy_marker>(this), 3);
}

// Worked example: base 3 on HARD gives 3000000 + 2000000, and a point pool of 20000 doubles that
// to 10000000. The loss per frame is then 5714, about 1/1750 of the bonus. A difficulty not named
// here adds nothing, and without a scene the factor is 1.
void Boss::setSpellBonus(int base)
{
    spellBonus = base * 1000000;
    const std::string difficulty = getDifficulty();
    if (difficulty == "NORMAL")
        spellBonus += 1000000;
    else if (difficulty == "HARD")
        spellBonus += 2000000;
    else if (difficulty == "LUNATIC")
        spellBonus += 3000000;
    else if (difficulty == "ABYSS")
        spellBonus += 4000000;
    const double pool = g_stgScene ? static_cast<double>(g_stgScene->pointPool) : 10000.0;
    spellBonus = static_cast<int>(pool / 10000.0 * spellBonus);
    bonusStep = static_cast<int>(spellBonus * 0.0005714285714285715);
}

// The phase breaks on the call after timeLeft has reached 0, not on the one that brings it there.
void Boss::updateTimer()
{
    bool timedOut = false;
    if (timeLeft > 0.0) {
        timeLeft = std::max(0.0, timeLeft - 0.0166f);
    } else {
        timeLeft = 0.0;
        timedOut = true;
    }
    if (timedOut)
        breakPhase();

    // The first call already counts down, so a 60 second phase shows 59 at once. Sixty steps of
    // 0.0166 make slightly less than a second, so secondsShown reaches -1 shortly before timeLeft
    // runs out; the lower bound below keeps that silent.
    if (timerFrames % 60 == 0 && hp >= 0) {
        --secondsShown;
        if (secondsShown >= 5 && secondsShown <= 9)
            playStgSE("TIMER");
        else if (secondsShown >= 0 && secondsShown <= 4)
            playStgSE("TIMER_BIG");
    }
    ++timerFrames;
}

void Boss::spawnAura(float smokeR, float smokeG, float smokeB, float riseR, float riseG, float riseB)
{
    // The -1 that activateSpellCard leaves in frame spawns nothing.
    if (frame < 0)
        return;
    if (frame % 5 == 0)
        addEffect(std::make_shared<EF_boss_rise_aura>(this, riseR, riseG, riseB), 8);
    if (frame % 10 == 0)
        addEffect(std::make_shared<EF_boss_smoke_aura>(this, smokeR, smokeG, smokeB), 8);
}

void Boss::updateSpellCard()
{
    if (spellActive) {
        // A miss, a running bomb or the key press alone loses the capture, but not before the card
        // is active. Nothing here sets captured back to true.
        const bool missed = g_player && g_player->state == 2;
        const bool bombing = g_player && g_player->bombTimer != 0;
        const bool bombKey = g_input && g_input->checkInput(5) == 1;
        if (missed || bombing || bombKey)
            captured = false;
    }
    if (captured)
        decreaseSpellBonus();
    updateCommon();
}

void Boss::decreaseSpellBonus()
{
    const int grazeTimer = g_player ? g_player->grazeTimer : 0;
    // The first 300 calls cost nothing, and a running graze timer holds the bonus for that frame.
    if (bonusFrames >= 300 && grazeTimer == 0)
        spellBonus = std::max(0, spellBonus - bonusStep);
    ++bonusFrames;
}

void Boss::updateCommon()
{
    updateTimer();
    ++bobCounter;
    // With a period of 7 this animates on frames 6, 13, 20 and so on; a period of 0 turns it off
    // and must not reach the division.
    if (animPeriod > 0 && frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
    hitTestPlayer();
    if (hp <= 0)
        breakPhase();
}

void Boss::breakPhase()
{
    if (breakDone_)
        return;
    // Set before onBreak, so that a call made from inside it returns at once.
    breakDone_ = true;
    onBreak();
}

void Boss::moveRandomTowardPlayer(double distance, double yLimit, int frames)
{
    MoveClass direction = MoveClass::Any;
    // The side is chosen on the first step alone, since moveStep ignores direction later. Near an
    // edge the boss turns inwards wherever the player is. In between, x = 200 with the player at
    // 300 gives Right, at 120 Left, and at 230, within 60, either side.
    if (moveCounter == 0) {
        const double px = g_player ? g_player->x : 224.0;
        if (x <= 174.0 || (px - 60.0 > x && x < 274.0))
            direction = MoveClass::Right;
        else if (x >= 274.0 || x > px + 60.0)
            direction = MoveClass::Left;
    }
    moveStep(direction, distance, yLimit, frames);
}

void Boss::moveRandom(double distance, double yLimit, int frames)
{
    MoveClass direction = MoveClass::Any;
    if (moveCounter == 0) {
        if (x <= 174.0)
            direction = MoveClass::Right;
        else if (x >= 274.0)
            direction = MoveClass::Left;
    }
    moveStep(direction, distance, yLimit, frames);
}

// One step of a move that takes the given number of calls; distance and frames must stay the same
// until it ends. Angles run from 0 (right) through 90 (growing y), so yLimit only picks the
// vertical half and does not clamp the position.
void Boss::moveStep(MoveClass direction, double distance, double yLimit, int frames)
{
    if (frames <= 0)
        return;
    if (moveCounter == 0) {
        const bool down = yLimit > y;
        int low = 0;
        int high = 0;
        switch (direction) {
        case MoveClass::Right:
            low = down ? 0 : 270;
            high = down ? 90 : 360;
            break;
        case MoveClass::Left:
            low = down ? 90 : 180;
            high = down ? 180 : 270;
            break;
        case MoveClass::Any:
            low = down ? 0 : 180;
            high = down ? 180 : 360;
            break;
        }
        moveAngle = getRandomInt(low, high);
        if (direction == MoveClass::Right) {
            facingRight = true;
        } else if (direction == MoveClass::Left) {
            facingLeft = true;
        } else if (moveAngle < 90 || (moveAngle >= 270 && moveAngle <= 359)) {
            facingRight = true;
        } else if (moveAngle >= 90 && moveAngle <= 269) {
            facingLeft = true;
        }
        moveStartX = x;
        moveStartY = y;
        animFrame = 0;
    }

    // The target is rebuilt from the stored start, so it stays fixed while x and y change. Each
    // step covers a share of the distance still left: none at first, sin 9 degrees or about 16%
    // halfway, and just under 31% at the end. The boss closes in on the target without landing
    // exactly on it.
    const double a = moveAngle * DEGREE;
    const double targetX = moveStartX + distance * std::cos(a);
    const double targetY = moveStartY + distance * std::sin(a);
    const double dx = targetX - x;
    const double dy = targetY - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double d = std::atan2(dy, dx);
    const double step = length * std::sin(moveCounter * 90.0 / frames * DEGREE * 0.2f);
    x += step * std::cos(d);
    y += step * std::sin(d);

    ++moveCounter;
    // A move of 60 frames with a lead of 21 sets landing after step 39. A move no longer than the
    // lead never sets it.
    if (moveCounter == frames - landingLead)
        landing = true;
    if (moveCounter == frames) {
        moveCounter = 0;
        facingLeft = false;
        facingRight = false;
        landing = false;
    }
}

void Boss::endSpellCard(int spellSlot)
{
    // Running out of time fails the card even if the hit points reach 0 in the same frame.
    if (timeLeft <= 0.0) {
        playStgSE("FAILED");
        captured = false;
    }
    if (captured) {
        playStgSE("SPELL_GET");
        if (g_stgScene)
            g_stgScene->addScore(spellBonus);
        addEffect(std::make_shared<EF_spell_bonus_string>(), 4);
        addEffect(std::make_shared<EF_spell_bonus_score>(spellBonus), 4);
        addSpellGet(spellSlot);
    } else {
        addEffect(std::make_shared<EF_spell_bonus_failed>(), 4);
    }

    // Clock ticks of 100 ns become milliseconds, so startTicks must have been set when the card
    // opened. The game time counts updates instead, and the two drift apart when the game does not
    // run at its nominal speed.
    const std::int64_t milliseconds = (currentTime100ns() - startTicks) / 10000;
    const double realSeconds = static_cast<float>(milliseconds) * 0.001f;
    const double gameSeconds = totalTime - timeLeft;
    addEffect(std::make_shared<EF_break_time>(gameSeconds, realSeconds), 4);

    if (g_stgScene)
        g_stgScene->setSpellBack(false, nullptr);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    dead = true;
}

void Boss::declareSpellCard(std::shared_ptr<SpellBackBase> back, std::shared_ptr<Effect> cutin, int nameRow)
{
    playStgSE("SPELLCARD");
    if (g_stgScene && back)
        g_stgScene->setSpellBack(true, std::move(back));
    addEffect(std::make_shared<EF_time_circle>(this), 8);
    addEffect(std::make_shared<EF_spell_string>(), 9);
    addEffect(std::move(cutin), 8);
    addEffect(std::make_shared<EF_spellframe>(this), 9);
    addEffect(std::make_shared<EF_spellname>(this, nameRow), 9);
}

void Boss::showSpellHistory(int spellSlot)
{
    // Read before the attempt is counted; the attempts shown include this one.
    const int captures = getSpellGetCount(spellSlot);
    const int attempts = addSpellChallenge(spellSlot);
    addEffect(std::make_shared<EF_history_bonus>(this, attempts, captures), 9);
}

void Boss::activateSpellCard()
{
    spellActive = true;
    // The updateCommon that closes this update raises it to 0.
    frame = -1;
}

void Boss::openSpellCard(const SpellCard& card, int circleCounter)
{
    // Only the address is kept, so the card must outlive this phase.
    card_ = &card;
    setSpellBonus(card.bonusStage);
    startTicks = currentTime100ns();
    // An abyssHp of 0 means the card has no separate value for difficulty index 4.
    const int phaseHp = card.abyssHp != 0 && getDifficultyIndex() == 4 ? card.abyssHp : card.hp;
    const SpellCardLook& look = *card.look;
    startPhase(phaseHp, card.seconds, look.bossIndex, card.continued, look.auraR, look.auraG, look.auraB,
        circleCounter);
    if (card.stars > 0)
        addEffect(std::make_shared<EF_spell_star>(this, card.stars, card.lastStarBursts, false), 4);
    addEffect(std::make_shared<EF_life_gauge>(this, card.gaugeKind, card.gaugeGrows), 4);
}

// Each step waits for one exact frame, so this must run on every update. If two steps shared a
// frame, only the earlier branch would run.
void Boss::stepSpellDeclaration()
{
    if (!card_ || spellActive)
        return;
    const SpellCard& card = *card_;
    if (frame == card.clearFrame) {
        if (g_bulletManager)
            g_bulletManager->cancelAll();
    } else if (frame == card.declareFrame) {
        intangible = false;
        const int level = getDifficultyIndex();
        const SpellCardLook& look = *card.look;
        // An unknown difficulty has a negative index, which must not reach nameRows.
        declareSpellCard(look.makeBack ? look.makeBack() : nullptr, look.makeCutin(),
            level < 0 ? card.unknownRow : card.nameRows[level]);
    } else if (frame == card.historyFrame) {
        showSpellHistory(spellSlotOf(card.slotBase));
    } else if (frame == card.activateFrame) {
        activateSpellCard();
        if (card.firstActiveFrameIsOne)
            frame = 0;
    }
}

void Boss::endSpellCard()
{
    endSpellCard(card_ ? spellSlotOf(card_->slotBase) : -1);
}

int addSpellChallenge(int spellSlot)
{
    const int character = currentCharacter();
    // Without this check an attempt that cannot be stored would still be reported as the first.
    if (character < 0 || spellSlot < 0 || spellSlot >= SpellStatsRecord::SLOT_COUNT)
        return 0;
    const int attempts = readSpellStats(character, spellSlot).attempts;
    // A full counter stays at its maximum and is not written again.
    if (attempts >= SpellStatsRecord::MAX_COUNT)
        return SpellStatsRecord::MAX_COUNT;
    addSpellAttempt(character, spellSlot);
    return attempts + 1;
}

int getSpellGetCount(int spellSlot)
{
    return readSpellStats(currentCharacter(), spellSlot).captures;
}

void addSpellGet(int spellSlot)
{
    addSpellCapture(currentCharacter(), spellSlot);
}

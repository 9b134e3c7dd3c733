// The umbrella boss's conversations: the stage-2 mid-boss opening, the
// stage-1 boss opening with its entrance and music, and the stage-1 defeat.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// A conversation that raises this flag has to lower it again when it ends, which the onBreak()
// methods and Tarrow_break::stepTalk() do.
void setTalkActive(bool on)
{
    if (g_stgScene)
        g_stgScene->talkActive = on;
}

// A held shot key must count up from -75 before it can turn a page.
void holdBackTalkKey()
{
    if (g_input)
        g_input->resetInput(4, -75);
}

// Opens this conversation's script; no script for an unknown character.
void openScript(BossTalk& talk, int stage, int number)
{
    if (!talkScriptSuffix().empty())
        talk.loadScript(talkScriptPath(stage, number));
}

// lineIndex is handed over as the pointer, not as the current number. In the calls below leaveLine
// is one more than the last line given to advance(), for example 4 with advance(3), so the two
// numbers must be changed together.
void addPortrait(BossTalk& talk, bool player, int leaveLine)
{
    addStgEffect(std::make_shared<EF_talk_stand>(player, leaveLine, talk.lineIndex, talk.playerSpeaking,
                     talk.bossSpeaking, player ? talk.playerPortrait : talk.bossPortrait),
        3);
}

} // namespace

// --- Stage-2 mid-boss opening ---

TarrowM2_begintalk::TarrowM2_begintalk(double x, double y)
    : Tarrow(x, y, 0)
{
    setTalkState();
    addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
}

void TarrowM2_begintalk::update()
{
    // The boss exists for 150 frames before the talk opens. The script is opened before nextLine()
    // asks for its first line.
    if (frame == 150) {
        setTalkActive(true);
        openScript(*this, 2, 1);
        nextLine();
        addPortrait(*this, true, 4);
        holdBackTalkKey();
    }
    if (frame >= 150)
        stepTalk();
    talkTail();
}

void TarrowM2_begintalk::stepTalk()
{
    if (dead || !shouldAdvance())
        return;
    // True ends the conversation, and breakPhase() replaces any further work on this page.
    if (advance(3)) {
        breakPhase();
        return;
    }
    if (*lineIndex == 2)
        addPortrait(*this, false, 4);
}

void TarrowM2_begintalk::onBreak()
{
    dead = true;
    setTalkActive(false);
    handOver<TarrowM2_attack1>(*this);
}

// --- Stage-1 boss opening ---

Tarrow_begintalk::Tarrow_begintalk(double x, double y)
    : Tarrow(x, y, 0)
{
    setTalkState();
    addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
    // Unlike the stage-2 talk, this one opens in the constructor, so line and portrait are set
    // before the first update().
    setTalkActive(true);
    openScript(*this, 1, 1);
    holdBackTalkKey();
    nextLine();
    addPortrait(*this, true, 6);
}

void Tarrow_begintalk::update()
{
    stepTalk();
    talkTail();
}

void Tarrow_begintalk::stepTalk()
{
    if (dead)
        return;
    if (*lineIndex == 2) {
        // The entrance: no page turns until the boss has landed.
        if (frame == 1)
            facingLeft = true;
        if (frame == 121) {
            landing = false;
            facingLeft = false;
            frame = 0;
            nextLine();
            addPortrait(*this, false, 6);
            addStgEffect(makeEnemyTalkName(STG_RIGHT - 80.0, 419.0, 398.0f, 200.0f), 12);
        }
        // Still true on the frame that has just reset frame to 0, but then the sine is 0 and the
        // boss does not move.
        if (frame < 121) {
            if (frame == 121 - landingLead)
                landing = true;
            const double dx = STG_CENTER_X - x;
            const double dy = 146.0 - y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const double theta = std::atan2(dy, dx);
            // Moves a growing share of the remaining distance: about 0.13% at frame 1 (0.075
            // degrees) and 15.6% at frame 120 (9 degrees). The boss thus starts gently, slows as
            // the distance shrinks, and ends within a thousandth of the starting distance from the
            // target.
            const double step = std::sin(frame * 90.0 / 240.0 * DEGREE * static_cast<double>(0.2f)) * distance;
            x += std::cos(theta) * step;
            y += std::sin(theta) * step;
        }
        return;
    }
    if (!shouldAdvance())
        return;
    if (advance(5)) {
        breakPhase();
        return;
    }
    // Restarts the frame count for the entrance, whose steps at frames 1 and 121 rely on it.
    if (*lineIndex == 2) {
        frame = 0;
    } else if (*lineIndex == 5) {
        if (g_audio) {
            g_audio->stopBGM("MAIN");
            g_audio->loadBGM("MAIN", "GAMEDATA\\music\\boss01.ogg");
            g_audio->playBGM("MAIN", true, 14.205);
        }
        unlockMusicTrack(2);
        addStgEffect(std::make_shared<EF_bgm_title>(1, true), 3);
    }
}

void Tarrow_begintalk::onBreak()
{
    dead = true;
    setTalkActive(false);
    handOver<Tarrow_attack1>(*this);
}

// --- Stage-1 defeat ---

Tarrow_break::Tarrow_break(double x, double y)
    : Tarrow(x, y, 0)
{
    setTalkState();
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    setTalkActive(true);
    openScript(*this, 1, 2);
    holdBackTalkKey();
    playerLineCount = 2;
    nextLine();
    addPortrait(*this, true, lastLine() + 1);
    // Set as the defeat talk opens, not when its last page is turned.
    if (g_stgScene)
        g_stgScene->stageCleared = true;
}

int Tarrow_break::lastLine() const
{
    // The portrait's leave line follows from this: 3 for POMELIN, 2 for anyone else.
    return currentPlayerName() == "POMELIN" ? 2 : 1;
}

void Tarrow_break::update()
{
    stepTalk();
    talkTail();
}

void Tarrow_break::stepTalk()
{
    if (dead || !shouldAdvance())
        return;
    // No phase follows, so the talk ends here directly, without breakPhase() or a handover.
    if (advance(lastLine())) {
        dead = true;
        setTalkActive(false);
    }
}

void Tarrow_break::onBreak()
{
    dead = true;
    setTalkActive(false);
}

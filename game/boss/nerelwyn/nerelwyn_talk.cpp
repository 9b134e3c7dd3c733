// The conversation that opens the stage-3 boss fight: Nerelwyn surfaces,
// Vossa glides in during the one timed line, and the three music layers
// start together.
#include <kestrix/direct_input8_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/stage/stage3.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

using Script = Nerel_begintalk::Script;

// Unused portrait slots are {0, 0}.
constexpr Script SCRIPTS[] = {
    {"FERRIN", 13, 14, 6, 10, 12, {{{2, 6}, {7, 12}, {12, 13}, {13, 14}, {0, 0}, {0, 0}}}},
    {"HALDE", 15, 16, 7, 8, 15, {{{2, 7}, {8, 11}, {11, 12}, {12, 15}, {15, 16}, {0, 0}}}},
    {"POMELIN", 15, 16, 5, 6, 15, {{{2, 5}, {6, 8}, {8, 10}, {10, 12}, {12, 15}, {15, 16}}}},
};

// Returns a pointer into the constant table, so it stays valid for good, or null for a character
// without an entry. stepTalk() relies on that null to skip the talk.
const Script* scriptOf(const std::string& character)
{
    for (const Script& script : SCRIPTS)
        if (character == script.name)
            return &script;
    return nullptr;
}

} // namespace

Nerel_begintalk::Nerel_begintalk(double x, double y)
    : Nerelwyn(x, y, 0)
{
    hp = 1;
    maxHp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    intangible = true;
    addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
    if (g_stgScene)
        g_stgScene->talkActive = true;
    script_ = scriptOf(currentPlayerName());
    if (script_) {
        loadScript(talkScriptPath(3, 1));
        addStgEffect(std::make_shared<EF_talk_stand>(true, script_->playerLeaves, lineIndex, playerSpeaking,
                         bossSpeaking, playerPortrait),
            3);
    }
    nextLine();
    if (g_input)
        g_input->resetInput(4, -75);
}

void Nerel_begintalk::update()
{
    stepTalk();
    updateTimer();
    ++bobCounter;
    if (frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
    hitTestPlayer();
    if (hp <= 0)
        breakPhase();
    // Undoes what updateTimer() took off, so the talk cannot run out of time however long the
    // player reads.
    timeLeft = 99.0;
    secondsShown = 99;
}

void Nerel_begintalk::stepTalk()
{
    // A finished talk must not break again, since onBreak() queues the next phase each time it
    // runs.
    if (dead)
        return;
    // Without a script for the character there is nothing to read: the
    // fight starts at once.
    if (!script_) {
        breakPhase();
        return;
    }
    // On this line player input is not looked at. lineShown() zeroed the counter and update()
    // raised it to 1, so Vossa is brought in on the next step and the line changes 120 frames
    // later.
    if (*lineIndex == script_->waitLine) {
        if (frame == 1)
            bringInVossaForTalk();
        if (frame == 121) {
            frame = 0;
            nextLine();
            lineShown(*lineIndex);
        }
        return;
    }
    if (!shouldAdvance())
        return;
    if (advance(script_->lastLine)) {
        breakPhase();
        return;
    }
    lineShown(*lineIndex);
}

// The portrait gets the shared line index and not a copy of its value, along with the number of
// the line at which it leaves.
void Nerel_begintalk::makeBossPortrait(int leaves)
{
    addStgEffect(std::make_shared<EF_talk_stand>(false, leaves, lineIndex, playerSpeaking, bossSpeaking, bossPortrait),
        3);
}

// Runs once for each line reached through stepTalk(), after the index has changed. The line
// numbers are tested separately because several events may fall on the same line.
void Nerel_begintalk::lineShown(int line)
{
    if (line == 2) {
        x = 224.0;
        y = 240.0;
        splash(9);
    }
    if (line == script_->waitLine)
        frame = 0;
    for (auto [at, leaves] : script_->portraits)
        if (at != 0 && at == line)
            makeBossPortrait(leaves);
    if (line == 2)
        addStgEffect(makeEnemyTalkName(336.0, 394.0, 283.0f, 151.0f), 12);
    if (line == script_->plateLine)
        addStgEffect(makeEnemyTalkName2(336.0, 394.0, 310.0f, 145.0f), 12);
    if (line == script_->musicLine) {
        nerel_music::startLayers();
        unlockMusicTrack(6);
        addStgEffect(std::make_shared<EF_bgm_title>(5, true), 3);
        if (Stage3* stage = currentStage3())
            stage->bossTalkStarted = true;
    }
}

void Nerel_begintalk::onBreak()
{
    dead = true;
    if (g_stgScene)
        g_stgScene->talkActive = false;
    splash(9);
    // The first attack is created far off the field, and takes over both counters so that they run
    // on from the talk. It is queued, not inserted directly into the list.
    auto next = std::make_shared<Nerel_attack1>(-9999.0, -9999.0, circleCounter, bobCounter);
    if (g_enemyList)
        g_enemyList->addLater(next);
}

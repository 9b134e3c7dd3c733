// The defeat conversation after Vossa's final spell: the last phase of
// stage 3.
#include <memory>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/direct_input8_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_common.h"
#include "game/framework/globals.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

using namespace vossa_detail;

namespace {

// Everything that differs between the player characters in this talk; name is matched against
// currentPlayerName().
struct DefeatTalk {
    const char* name;
    const char* script;
    const char* playerSheet;
    const char* bossSheet;
    int lastLine;
    int playerExit;
    // Boss portrait stands: line index at which one comes, and its exit.
    int stands[4][2];
    int standCount;
};

constexpr DefeatTalk DEFEAT_TALKS[3] = {
    {"FERRIN", "GAMEDATA\\scenario\\talk_stage3_2_f.csv", "GAMEDATA\\img\\talk\\stage3\\talk_b_fe_2.png",
        "GAMEDATA\\img\\talk\\stage3\\talk_b_en_fe_2.png", 8, 9, {{2, 3}, {3, 7}, {7, 9}, {0, 0}}, 3},
    {"HALDE", "GAMEDATA\\scenario\\talk_stage3_2_h.csv", "GAMEDATA\\img\\talk\\stage3\\talk_b_ha_2.png",
        "GAMEDATA\\img\\talk\\stage3\\talk_b_en_ha_2.png", 8, 9, {{2, 5}, {5, 9}, {0, 0}, {0, 0}}, 2},
    {"POMELIN", "GAMEDATA\\scenario\\talk_stage3_2_p.csv", "GAMEDATA\\img\\talk\\stage3\\talk_b_po_2.png",
        "GAMEDATA\\img\\talk\\stage3\\talk_b_en_po_2.png", 10, 11, {{2, 7}, {7, 8}, {8, 10}, {10, 11}}, 4},
};

// Null for a name without a row; callers treat that as having no conversation.
const DefeatTalk* talkOfCharacter()
{
    const std::string& name = currentPlayerName();
    for (const DefeatTalk& talk : DEFEAT_TALKS) {
        if (name == talk.name)
            return &talk;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> Vossa_break::images()
{
    // Reads the same row as the constructor, so the sheets decoded ahead are the ones it loads.
    if (const DefeatTalk* talk = talkOfCharacter())
        return {talk->playerSheet, talk->bossSheet};
    return {};
}

Vossa_break::Vossa_break(double x, double y)
    : Vossa(x, y, 0)
{
    hp = 1;
    maxHp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    cancelAllBullets();
    intangible = true;
    if (g_stgScene)
        g_stgScene->talkActive = true;

    // The new sheets reuse these names, so the old textures and the seven buffers of each side go
    // first.
    if (g_graphics) {
        // The balloons of the previous conversation.
        g_graphics->deleteTexture("TALK_PLAYER");
        g_graphics->deleteTexture("TALK_ENEMY");
        for (int i = 0; i <= 6; ++i) {
            g_graphics->deleteVertexBuffer("TALK_PLAYER_VB_" + std::to_string(i));
            g_graphics->deleteVertexBuffer("TALK_ENEMY_VB_" + std::to_string(i));
        }
    }

    if (const DefeatTalk* talk = talkOfCharacter()) {
        loadScript(talk->script);
        if (g_graphics) {
            g_graphics->createTexture("TALK_PLAYER", talk->playerSheet);
            g_graphics->createTexture("TALK_ENEMY", talk->bossSheet);
            g_graphics->createVertexBuffer2DHelper_Array("TALK_PLAYER", "TALK_PLAYER_VB_", 0, 0, 7, 1, false, 4, 0.0,
                0.0);
            g_graphics->createVertexBuffer2DHelper_Array("TALK_ENEMY", "TALK_ENEMY_VB_", 0, 0, 7, 1, false, 4, 0.0,
                0.0);
        }
        // The stand receives lineIndex itself, not its current value, so it can follow the talk to
        // its exit line.
        addEffect(std::make_shared<EF_talk_stand>(
                      true, talk->playerExit, lineIndex, playerSpeaking, bossSpeaking, playerPortrait),
            3);
    }

    // A shot key still held from the fight must not page through at once.
    if (g_input)
        g_input->resetInput(4, -75);
    // Opens the first line without waiting for shouldAdvance(); this needs the script loaded
    // above.
    if (talkOfCharacter())
        nextLine();
    // Set as the talk begins, while talkActive stays on until onBreak().
    if (g_stgScene)
        g_stgScene->stageCleared = true;
}

void Vossa_break::update()
{
    stepTalk();
    quietTail();
}

void Vossa_break::stepTalk()
{
    // Keeps a finished talk from running onBreak() again and clearing talkActive a second time.
    if (dead)
        return;
    const DefeatTalk* talk = talkOfCharacter();
    // Without a conversation for this character the talk ends at once.
    if (!talk) {
        onBreak();
        return;
    }
    if (!shouldAdvance())
        return;
    // A true result ends the talk before the portraits are looked at.
    if (advance(talk->lastLine)) {
        onBreak();
        return;
    }
    for (int i = 0; i < talk->standCount; ++i) {
        // Compared after advance(), so it sees the line just reached.
        if (*lineIndex == talk->stands[i][0]) {
            addEffect(std::make_shared<EF_talk_stand>(
                          false, talk->stands[i][1], lineIndex, playerSpeaking, bossSpeaking, bossPortrait),
                3);
        }
    }
}

// Reached from the end of the script and from a missing conversation alike, so talkActive is
// released either way.
void Vossa_break::onBreak()
{
    dead = true;
    if (g_stgScene)
        g_stgScene->talkActive = false;
}

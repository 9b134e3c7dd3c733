// Lisket's opening talk (she flies in after the first lines, her music starts
// at the last) and her defeat talk.
#include <memory>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/direct_input8_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/lisket/lisket.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

// One row per player character. entranceLine is the line on which stepTalk ignores the key and
// runs the flight instead. Reaching lastLine with the key starts the boss music, and advance()
// also gets it to decide when the talk is over.
struct OpeningTalk {
    const char* player;
    const char* playerImage;
    const char* bossImage;
    int playerCells;
    int bossCells;
    int entranceLine;
    int lastLine;
    int standLeave;
};

constexpr OpeningTalk OPENING_TALKS[] = {
    {"FERRIN", "GAMEDATA\\img\\talk\\stage2\\talk_b_fe.png", "GAMEDATA\\img\\talk\\stage2\\talk_b_en_fe.png", 6, 6,
        2, 9, 10},
    {"HALDE", "GAMEDATA\\img\\talk\\stage2\\talk_b_ha.png", "GAMEDATA\\img\\talk\\stage2\\talk_b_en_ha.png", 7, 5, 2,
        7, 8},
    {"POMELIN", "GAMEDATA\\img\\talk\\stage2\\talk_b_po.png", "GAMEDATA\\img\\talk\\stage2\\talk_b_en_po.png", 7, 6,
        3, 8, 9},
};

struct DefeatTalk {
    const char* player;
    int playerCount;
    int bossCount;
    bool playerStandFirst;
    int lastLine;
    int standLeave;
};

constexpr DefeatTalk DEFEAT_TALKS[] = {
    {"FERRIN", 4, 4, true, 4, 5},
    {"HALDE", 4, 2, true, 6, 7},
    {"POMELIN", 4, 3, false, 6, 7},
};

// Compares the text of the name, not the pointer. The result points into a constant table, so it
// stays valid, but it is null for a player without a row and callers must test it.
template <class Row, std::size_t N>
const Row* rowOf(const Row (&rows)[N])
{
    const std::string& player = currentPlayerName();
    for (const Row& row : rows) {
        if (player == row.player)
            return &row;
    }
    return nullptr;
}

void holdDecideKey()
{
    // A shot key still held from play must not turn the first page.
    if (g_input)
        g_input->resetInput(4, -75);
}

// Both talks raise this flag in their constructor and lower it in onBreak, so any new way to end a
// talk must go through onBreak or the flag stays set.
void setTalkActive(bool on)
{
    if (g_stgScene)
        g_stgScene->talkActive = on;
}

} // namespace

// --- Opening talk -------------------------------------------------------------

std::vector<std::string> Lisket_begintalk::images()
{
    // The constructor builds its textures from the same row, so this list and the textures cannot
    // drift apart.
    if (const OpeningTalk* talk = rowOf(OPENING_TALKS))
        return {talk->playerImage, talk->bossImage};
    return {};
}

Lisket_begintalk::Lisket_begintalk(double x, double y)
    : Lisket(x, y, 0)
{
    hp = 1;
    maxHp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    intangible = true;
    addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
    setTalkActive(true);

    if (g_graphics) {
        g_graphics->deleteTexture("TALK_PLAYER");
        g_graphics->deleteTexture("TALK_ENEMY");
        // The names are fixed, so buffers of an earlier talk are removed before new ones are
        // created. 0 to 6 covers seven cells, the largest count in OPENING_TALKS; a row with more
        // cells needs a longer loop.
        for (int n = 0; n <= 6; ++n) {
            g_graphics->deleteVertexBuffer("TALK_PLAYER_VB_" + std::to_string(n));
            g_graphics->deleteVertexBuffer("TALK_ENEMY_VB_" + std::to_string(n));
        }
    }

    if (const OpeningTalk* talk = rowOf(OPENING_TALKS)) {
        entranceLine = talk->entranceLine;
        lastLine = talk->lastLine;
        standLeave = talk->standLeave;
        loadScript(talkScriptPath(2, 2));
        if (g_graphics) {
            g_graphics->createTexture("TALK_PLAYER", talk->playerImage);
            g_graphics->createTexture("TALK_ENEMY", talk->bossImage);
            g_graphics->createVertexBuffer2DHelper_Array(
                "TALK_PLAYER", "TALK_PLAYER_VB_", 0, 0, 7, 1, false, talk->playerCells, 0.0, 0.0);
            g_graphics->createVertexBuffer2DHelper_Array(
                "TALK_ENEMY", "TALK_ENEMY_VB_", 0, 0, 7, 1, false, talk->bossCells, 0.0, 0.0);
        }
    }
    holdDecideKey();
    nextLine();
    addStgEffect(
        std::make_shared<EF_talk_stand>(true, standLeave, lineIndex, playerSpeaking, bossSpeaking, playerPortrait), 3);
}

// Works in two modes. On every line but entranceLine the player turns the pages; on entranceLine
// the key is not read and frame alone drives the flight.
void Lisket_begintalk::stepTalk()
{
    if (*lineIndex != entranceLine) {
        animPeriod = 12;
        if (!shouldAdvance())
            return;
        if (advance(lastLine)) {
            onBreak();
            return;
        }
        // The flight is timed by frame, so it has to start from zero here, however long the player
        // took over the earlier lines.
        if (*lineIndex == entranceLine) {
            frame = 0;
        } else if (*lineIndex == lastLine) {
            // The stage music plays under the same key, so it is stopped before the boss track is
            // loaded in its place.
            if (g_audio) {
                g_audio->stopBGM("MAIN");
                g_audio->loadBGM("MAIN", "GAMEDATA\\music\\boss02.ogg");
                g_audio->playBGM("MAIN", true, 11.034);
            }
            unlockMusicTrack(4);
            addStgEffect(std::make_shared<EF_bgm_title>(3, true), 3);
        }
        return;
    }

    // The entrance: she flies to her place, then speaks by herself.
    if (frame == 1)
        facingLeft = true;
    if (frame == 121) {
        animPeriod = 12;
        landing = false;
        facingLeft = false;
        frame = 0;
        // She speaks without a key press, which also skips the music start in the branch above.
        // lastLine must therefore not directly follow entranceLine; the rows leave at least five
        // lines between them, as in HALDE with 2 and 7.
        nextLine();
        addStgEffect(
            std::make_shared<EF_talk_stand>(false, standLeave, lineIndex, playerSpeaking, bossSpeaking, bossPortrait),
            3);
        addStgEffect(makeEnemyTalkName(STG_RIGHT - 80.0, 394.0, 191.0f, 148.0f), 12);
    }
    if (frame < 121) {
        animPeriod = 7;
        // Starts the landing pose landingLead frames before arrival: a lead of 20 would start it
        // at frame 101.
        if (frame == 121 - landingLead)
            landing = true;
        moveTowardEased(&x, &y, frame, 120, STG_CENTER_X, 136.0);
    }
}

void Lisket_begintalk::update()
{
    stepTalk();
    updateCommon();
    // Written after updateCommon, so every frame ends with a full timer and the talk can wait for
    // the player as long as needed.
    timeLeft = 99.0;
    secondsShown = 99;
}

void Lisket_begintalk::onBreak()
{
    dead = true;
    setTalkActive(false);
    handOver<Lisket_attack1>(*this);
}

// --- Defeat talk --------------------------------------------------------------

Lisket_break::Lisket_break(double x, double y)
    : Lisket(x, y, 0)
{
    hp = 1;
    maxHp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    // Clears the field, since the player is reading from here on.
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    intangible = true;
    setTalkActive(true);

    if (const DefeatTalk* talk = rowOf(DEFEAT_TALKS)) {
        lastLine = talk->lastLine;
        loadScript(talkScriptPath(2, 3));
        playerLineCount = talk->playerCount;
        bossLineCount = talk->bossCount;
        const bool player = talk->playerStandFirst;
        addStgEffect(std::make_shared<EF_talk_stand>(player, talk->standLeave, lineIndex, playerSpeaking,
                         bossSpeaking, player ? playerPortrait : bossPortrait),
            3);
    }
    holdDecideKey();
    nextLine();
    if (g_stgScene)
        g_stgScene->stageCleared = true;
}

void Lisket_break::stepTalk()
{
    if (!shouldAdvance())
        return;
    if (advance(lastLine)) {
        onBreak();
        return;
    }
    if (*lineIndex == 2) {
        if (const DefeatTalk* talk = rowOf(DEFEAT_TALKS)) {
            const bool player = !talk->playerStandFirst;
            addStgEffect(std::make_shared<EF_talk_stand>(player, talk->standLeave, lineIndex, playerSpeaking,
                             bossSpeaking, player ? playerPortrait : bossPortrait),
                3);
        }
    }
}

void Lisket_break::update()
{
    stepTalk();
    updateCommon();
    timeLeft = 99.0;
    secondsShown = 99;
}

// Hands over to no further phase, unlike the opening talk; stageCleared was already set when this
// talk began.
void Lisket_break::onBreak()
{
    dead = true;
    setTalkActive(false);
}

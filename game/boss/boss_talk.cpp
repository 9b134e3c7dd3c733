/*
 * Runs a scripted conversation one row at a time. loadScript chooses the source, nextLine turns a
 * row into speaker flags, a portrait key and a balloon, and shouldAdvance and advance give the
 * talk phase its page turns. The shared state sits behind shared pointers, so an effect holding
 * one sees each change. Every call of nextLine raises the line index, even for a bad row, so a
 * broken script can't hold up the conversation.
 */
#include "game/boss/boss_talk.h"

#include <cstdint>
#include <limits>

#include <kestrix/direct_input8_wrapper.h>
#include <kestrix/file_manager.h>
#include <platform/win32.h>

#include "game/boss/talk_effects.h"
#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/stg/stg_services.h"

namespace {

constexpr int SHOT_KEY = 4;
constexpr int SKIP_KEY = 9;
constexpr int IDLE_PAGE_FRAMES = 600;

// A whole decimal number: an optional sign and digits, nothing else, within
// a 32-bit int.
bool parseWholeNumber(const std::string& text, double* out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Refuses an empty text and a lone sign.
    if (i == text.size())
        return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Checked at each digit, so the 64-bit value can't overflow however long the text is. The
        // limit is one above the maximum to let -2147483648 through; without the minus sign the
        // range check below refuses that value.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    *out = static_cast<double>(value);
    return true;
}

} // namespace

BossTalk::BossTalk()
    : lineIndex(std::make_shared<int>(0))
    , playerSpeaking(std::make_shared<bool>(false))
    , bossSpeaking(std::make_shared<bool>(false))
    , playerPortrait(std::make_shared<std::string>())
    , bossPortrait(std::make_shared<std::string>())
{
}

BossTalk::~BossTalk()
{
    if (scriptFile.is_open())
        scriptFile.close();
    scriptMemory.reset();
}

void BossTalk::loadScript(std::string path)
{
    platform::LoadingFile loading(path);
    scriptPath_ = path;
    scriptMemory = Kestrix::FileManager::getMemInStream(path);
    // The archive entry wins: nextLine reads from scriptMemory whenever it is set and turns to the
    // loose file only without it.
    if (scriptMemory) {
        scriptOpen_ = true;
        return;
    }
    scriptFile.open(platform::loosePath(path));
    scriptOpen_ = scriptFile.is_open();
    if (!scriptOpen_)
        showErrorMessage("ファイルの読み込みに失敗しました。");
}

// Later faults stay silent, so a damaged script brings up one message and not one for each row.
// The number shown starts at 1 and leaves out the header: index 0 is reported as row 1.
void BossTalk::reportBrokenLine(const std::string& why)
{
    if (reported_)
        return;
    reported_ = true;
    const std::string text = "会話スクリプトが壊れています。\n" + scriptPath_ + " の " +
        std::to_string(*lineIndex + 1) + " 行目: " + why;
    showErrorMessage(text.c_str());
}

void BossTalk::nextLine()
{
    std::vector<std::string> fields;
    // The header is skipped on the first read only, since every path below raises the index.
    const int skip = *lineIndex == 0 ? 1 : 0;
    if (scriptMemory)
        Kestrix::FileManager::readLineByCSV(scriptMemory, &fields, skip);
    else if (scriptFile.is_open())
        Kestrix::FileManager::readLineByCSV(scriptFile, &fields, skip);
    // A carriage return before the line feed belongs to no field.
    if (!fields.empty() && !fields.back().empty() && fields.back().back() == '\r')
        fields.back().pop_back();

    // A line that cannot be read still counts, so the conversation can end;
    // it shows nothing and changes no portrait. An unopened script was
    // reported when it was opened.
    if (fields.size() < 2) {
        if (scriptOpen_)
            reportBrokenLine(fields.empty() ? "行がありません" : "列が足りません");
        ++*lineIndex;
        return;
    }

    const bool player = fields[0] == "PLAYER";
    *playerSpeaking = player;
    *bossSpeaking = !player;

    if (fields[1] != "NOTHING") {
        double numbers[5] = {};
        // Nine columns are needed because the numbers sit in fields 4 to 8. All are checked before
        // the line count, the portrait or the balloon changes, but the speaker flags are already
        // set by then.
        bool valid = fields.size() >= 9;
        for (int k = 0; valid && k < 5; ++k)
            valid = parseWholeNumber(fields[static_cast<std::size_t>(4 + k)], &numbers[k]);
        if (!valid) {
            reportBrokenLine(fields.size() < 9 ? "列が足りません" : "数値が正しくありません");
            ++*lineIndex;
            return;
        }
        // Each side counts its own balloon lines, starting at 1; rows with "NOTHING" don't count.
        const int count = player ? ++playerLineCount : ++bossLineCount;
        *(player ? playerPortrait : bossPortrait) = fields[1];
        const bool big = fields[2] == "T";
        const bool needle = fields[3] == "T";
        // The balloon gets the shared index itself, not a copy, and is built before the index goes
        // up, so at construction it still points to this row.
        addStgEffect(std::make_shared<EF_talk_balloon>(player, big, needle, count, numbers[0], numbers[1], lineIndex,
                         numbers[2], numbers[3], numbers[4]),
            12);
    }
    ++*lineIndex;
}

bool BossTalk::shouldAdvance()
{
    const int shot = g_input ? g_input->checkInput(SHOT_KEY) : 0;
    const int skip = g_input ? g_input->checkInput(SKIP_KEY) : 0;
    // A press counts in its first frame only, but from 45 frames on every call gives true and the
    // pages run through. Between those, holding the shot key counts as idle time.
    if (shot == 1 || shot >= 45 || skip > 0) {
        idleFrames = 0;
        return true;
    }
    // Reached after 600 calls that gave false, so a page turns without any input.
    if (idleFrames == IDLE_PAGE_FRAMES) {
        idleFrames = 0;
        return true;
    }
    ++idleFrames;
    return false;
}

bool BossTalk::advance(int lastLine)
{
    // With lastLine 5, a call at index 4 reads a row and gives false; the next, at 5, reads
    // nothing, moves the index to 6 and gives true.
    if (*lineIndex >= lastLine) {
        ++*lineIndex;
        return true;
    }
    playStgSE("PLAYERSHOT_TALK");
    nextLine();
    return false;
}

std::string talkScriptSuffix()
{
    const std::string& name = currentPlayerName();
    if (name == "FERRIN")
        return "f";
    if (name == "HALDE")
        return "h";
    if (name == "POMELIN")
        return "p";
    return "";
}

// For stage 3, number 1 and "HALDE" the name ends in talk_stage3_1_h.csv. An unknown character
// leaves the letter out but keeps the underscore: talk_stage3_1_.csv.
std::string talkScriptPath(int stage, int number)
{
    return "GAMEDATA\\scenario\\talk_stage" + std::to_string(stage) + "_" + std::to_string(number) + "_" +
        talkScriptSuffix() + ".csv";
}

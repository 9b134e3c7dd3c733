// The conversation of a talk phase: the script read one line per step, the
// state the talk effects share (line index, who speaks, both portrait keys)
// and one speech balloon for every spoken line. The talk phase derives from
// its boss character class and from BossTalk, decides when to step and what
// happens at particular lines; see EF_talk_balloon, EF_talk_stand and
// EF_talk_name for what is drawn.
//
// A script is CSV with one header line; each further line is
//   speaker, portrait, big, needle, balloonX, balloonY, balloonWidth,
//   textX, textY[, ignored...]
// speaker "PLAYER" is the player, anything else the boss; portrait
// "NOTHING" shows no balloon and needs only the first two columns.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class BossTalk {
public:
    BossTalk();
    virtual ~BossTalk();
    BossTalk(const BossTalk&) = delete;
    BossTalk& operator=(const BossTalk&) = delete;

    // One frame of the conversation; written by each talk phase.
    virtual void stepTalk() = 0;

    // Opens the script: the archive entry, or else the loose file.
    void loadScript(std::string path);
    // Reads the next line, sets who speaks and the portrait, makes the
    // balloon (layer 12); the line index goes up by one.
    void nextLine();
    // The player asks to turn the page: the shot key pressed in this frame
    // or held 45 frames, the skip key held, or 600 frames without input.
    bool shouldAdvance();
    // On the last line: the index goes past it and true. Otherwise the
    // page-turn sound, the next line and false.
    bool advance(int lastLine);

    std::shared_ptr<int> lineIndex;
    std::shared_ptr<bool> playerSpeaking;
    std::shared_ptr<bool> bossSpeaking;
    std::shared_ptr<std::string> playerPortrait;
    std::shared_ptr<std::string> bossPortrait;
    std::ifstream scriptFile;
    std::shared_ptr<std::istringstream> scriptMemory;
    int idleFrames = 0;
    // Balloon lines spoken so far by each side: the text cell of a line is
    // the count minus one.
    int playerLineCount = 0;
    int bossLineCount = 0;

private:
    // Shows the one message of a broken script (the first fault only).
    void reportBrokenLine(const std::string& why);

    std::string scriptPath_;
    bool scriptOpen_ = false;
    bool reported_ = false;
};

// The player character's letter of the script names: "f", "h" or "p";
// empty for any other name.
std::string talkScriptSuffix();
// "GAMEDATA\scenario\talk_stage<stage>_<number>_<letter>.csv" for the
// current player character.
std::string talkScriptPath(int stage, int number);

// A conversation on screen: the speech balloon of the current line (layer
// 12), the large portraits of both sides (layer 3) and the boss's name plate
// (layer 12). They read the conversation's shared state, so they stay valid
// if they outlive the talk phase.
#pragma once

#include <memory>
#include <string>

#include "game/framework/effect.h"

// The balloon of one script line with the line's text image; it ends when
// the line index moves on.
class EF_talk_balloon : public Effect {
public:
    EF_talk_balloon(bool isPlayer, bool big, bool needle, int lineCount, double x, double y,
        std::shared_ptr<int> lineIndex, double width, double textX, double textY);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    bool isPlayer = false;
    int lineNumber = 0;
    std::shared_ptr<int> lineIndex;
    bool big = false;
    bool needle = false;
    int pieceCount = 0;
    double halfInner = 0.0;
    double capWidth = 0.0;
    double pieceWidth = 0.0;
    double tailHeight = 0.0;
    double bodyHeight = 0.0;
    std::string kind;
    std::string size;
    int lineCount = 0;
    double textX = 0.0;
    double textY = 0.0;

private:
    double endOffset_ = 0.0;
};

// One side's portrait: slides in, steps forward and brightens while its side
// speaks, falls back and darkens otherwise, and leaves once the line index
// reaches endLine (at once if it is already past it).
class EF_talk_stand : public Effect {
public:
    EF_talk_stand(bool isPlayer, int endLine, std::shared_ptr<int> lineIndex, std::shared_ptr<bool> playerSpeaking,
        std::shared_ptr<bool> bossSpeaking, std::shared_ptr<std::string> portraitKey);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    bool isPlayer = false;
    double alpha = 0.0;
    float dim = 0.0f;
    int endLine = 0;
    bool leaving = false;
    std::shared_ptr<int> lineIndex;
    std::shared_ptr<bool> playerSpeaking;
    std::shared_ptr<bool> bossSpeaking;
    std::shared_ptr<std::string> portraitKey;
    double silentX = 0.0;
    double speakingX = 0.0;
    double silentY = 375.0;
    double speakingY = 365.0;
    double startX = 0.0;
    double startY = 392.0;
    int leaveCounter = 0;
    double leaveFromX = 0.0;
    double leaveFromY = 0.0;
};

// A boss's name plate: a back plate and the name image slide in, stay and
// slide out over 330 frames, or end with the conversation.
class EF_talk_name : public Effect {
public:
    EF_talk_name(double x, double y, double nameWidth, double nameHeight, std::string textureKey);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double plateX = 0.0;
    double nameX = 0.0;
    double nameY = 0.0;
    double alpha = 0.0;
    int exitCounter = 0;
    std::string textureKey;
    double nameWidth = 0.0;
    double nameHeight = 0.0;
};

// Title page 8, the music room: the four tracks, listed by title once heard
// in play; a decision plays the track with its loop point and shows its
// explanation. The track table is GAMEDATA\scenario\music_room.csv.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"
#include "game/menu/title_scene.h"

// One track of music_room.csv.
struct MusicRoomTrack {
    std::string path;
    double loopPoint = 0.0;
    double explainWidth = 0.0;
    double explainHeight = 0.0;
    double explainX = 0.0;
    double explainY = 0.0;
};

// Reads track t (0..3) of music_room.csv, from the archive or the loose
// file. False, with a message shown, when the file cannot be read or the
// line is not a complete track.
bool readMusicRoomTrack(int track, MusicRoomTrack& out);

inline constexpr char MUSIC_ROOM_CSV_PATH[] = "GAMEDATA\\scenario\\music_room.csv";
inline constexpr char MUSIC_ROOM_READ_FAILED_MESSAGE[] = "ファイルの読み込みに失敗しました。";
inline constexpr char MUSIC_ROOM_BAD_LINE_MESSAGE[] = "music_room.csv の曲の行が正しくありません。";

class MusicRoomPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 8;
    static constexpr int TRACK_COUNT = 4;

    explicit MusicRoomPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }
    void enter(int* currentPageIndex, int cursor) override;
    void update() override;
    // Effect layers 0, 2, 3, 4, 5, then 1.
    void draw() override;

    // Whether track t has been heard in play; an unreadable flag counts as
    // heard.
    bool readMusicFlag(int track) const;
    void playMusicRoomTrack();
    void stopMusicRoomTrack();

    std::string bgmPath = "GAMEDATA\\music\\title.ogg";
    double loopPoint = 17.778;
    std::uint8_t fadeStarted = 0;
    int restartLatch = 0;
    std::uint8_t secretShown = 0;
    int secretTrack = 0;

private:
    void readInput();
    void decide();
    void leave();
};

// One entry of the track list.
class EF_music_title_list : public Effect {
public:
    EF_music_title_list(double x, double y, std::string texture, std::string vertexBuffer, int index, int delay,
        MusicRoomPage* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    int index;
    double alpha = 0.0;
    std::string texture;
    std::string vertexBuffer;
    MusicRoomPage* page;
    double highlightOffset = 0.0;
    int highlightCounter = 0;
    int delay;
    int delayCounter = 0;
};

// The explanation picture of a track, or of a locked track.
class EF_music_explain : public Effect {
public:
    EF_music_explain(double x, double y, std::string texture, std::string vertexBuffer, double width, double height,
        MusicRoomPage* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 0.0;
    double width;
    double height;
    std::string texture;
    std::string vertexBuffer;
    MusicRoomPage* page;
    std::uint8_t closingSeen = 0;
};

// The music room inside the whole program: unlocked tracks play with their
// loop points, a locked one shows the locked-track explanation first and
// plays when decided on again, and a broken track table is reported without
// harm.
#include <platform/dinput.h>

#include <gtest/gtest.h>

#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/menu/music_room_page.h"
#include "game/menu/title_scene.h"
#include "tests/support/audio_files.h"
#include "tests/support/headless_game.h"

namespace {

class MusicRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        const audio_test::Bytes ogg = audio_test::makeOgg(2, 44100, audio_test::tone(1.0, 44100, 2, 440.0, 0.5f));
        for (const char* name : {"a", "b", "c", "d"})
            game.writeFile(std::string("GAMEDATA\\music\\") + name + ".ogg", std::string(ogg.begin(), ogg.end()));
        writeTable("name,file,loop,w,h,x,y\n"
                   "A,GAMEDATA\\music\\a.ogg,0.5,400,160,0,140\n"
                   "B,GAMEDATA\\music\\b.ogg,0.25,400,160,0,140\n"
                   "C,GAMEDATA\\music\\c.ogg,0.125,400,160,0,140\n"
                   "D,GAMEDATA\\music\\d.ogg,0.75,400,160,0,140\n");
        // Tracks 0 and 3 heard in play.
        game.writeFile(MUSIC_SVD_PATH, std::string("\1\0\0\1", 4) + std::string(14, '\0'));

        TitleScene* title = g_titleScene;
        ASSERT_NE(title, nullptr);
        title->pages[MusicRoomPage::PAGE_NUMBER] = std::make_unique<MusicRoomPage>(title);
        room = static_cast<MusicRoomPage*>(title->pages[MusicRoomPage::PAGE_NUMBER].get());
        title->currentPage = room;
        room->enter(&title->currentPageIndex, 0);
        // Input is taken from frame 31.
        game.stepFrames(31);
        messagesBefore = game.messages().size();
    }

    // The texture of the explanation on show (layer 5 holds at most one).
    static std::string explanation()
    {
        for (const auto& effect : g_effectManager->layers[5]) {
            if (const auto* e = dynamic_cast<EF_music_explain*>(effect.get()))
                return e->texture;
        }
        return {};
    }

    void writeTable(const std::string& text) { game.writeFile("GAMEDATA\\scenario\\music_room.csv", text); }

    void tap(BYTE key)
    {
        game.pressKey(key);
        game.step();
        game.releaseKey(key);
        game.step();
    }

    testing_support::HeadlessGame game;
    MusicRoomPage* room = nullptr;
    std::size_t messagesBefore = 0;
};

TEST_F(MusicRoomTest, UnlockedTracksPlayAndLockedOnesOnTheSecondDecision)
{
    int titles = 0;
    for (const auto& effect : g_effectManager->layers[2])
        titles += dynamic_cast<EF_music_title_list*>(effect.get()) != nullptr;
    EXPECT_EQ(titles, 4);
    tap(DIK_Z);
    ASSERT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\a.ogg");
    EXPECT_DOUBLE_EQ(room->loopPoint, 0.5);

    // Track 1 is locked: the first decision stops the music and explains.
    tap(DIK_DOWN);
    tap(DIK_Z);
    EXPECT_EQ(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->secretShown, 1);
    EXPECT_EQ(explanation(), "MUSIC_EXPLAIN_SECRET");
    EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\a.ogg");
    // R does not restart anything while the locked track is shown.
    game.pressKey(DIK_R);
    game.step();
    game.releaseKey(DIK_R);
    EXPECT_EQ(g_audio->findBGM("MAIN"), nullptr);

    // The second decision on the same track plays it.
    tap(DIK_Z);
    EXPECT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->secretShown, 0);
    EXPECT_EQ(explanation(), "MUSIC_EXPLAIN_2");
    EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\b.ogg");
    EXPECT_DOUBLE_EQ(room->loopPoint, 0.25);
    // A third starts over with the explanation.
    tap(DIK_Z);
    EXPECT_EQ(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->secretShown, 1);

    // A decision on another locked track in between starts over too.
    tap(DIK_DOWN);
    tap(DIK_Z);
    EXPECT_EQ(room->secretTrack, 2);
    tap(DIK_UP);
    tap(DIK_Z);
    EXPECT_EQ(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(explanation(), "MUSIC_EXPLAIN_SECRET");
    tap(DIK_Z);
    EXPECT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\b.ogg");

    // Up from track 0 wraps to track 3, which is unlocked.
    tap(DIK_UP);
    tap(DIK_UP);
    ASSERT_EQ(room->cursor, 3);
    tap(DIK_Z);
    EXPECT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\d.ogg");
    EXPECT_EQ(room->secretShown, 0);
    EXPECT_EQ(game.messages().size(), messagesBefore);
}

TEST_F(MusicRoomTest, BrokenTrackTableIsReportedAndTheMusicStaysAsItWas)
{
    struct Case {
        const char* table; // nullptr: no file at all
        const char* message;
    };
    const Case cases[] = {
        {nullptr, MUSIC_ROOM_READ_FAILED_MESSAGE},
        {"header\nA,GAMEDATA\\music\\a.ogg,0.5,400\n", MUSIC_ROOM_BAD_LINE_MESSAGE},
        {"header\nA,GAMEDATA\\music\\a.ogg,soon,400,160,0,140\n", MUSIC_ROOM_BAD_LINE_MESSAGE},
        {"header only\n", MUSIC_ROOM_BAD_LINE_MESSAGE},
        // A track file outside the game's folder counts as missing.
        {"header\nA,GAMEDATA\\..\\..\\..\\etc\\passwd,0.5,400,160,0,140\n", MUSIC_ROOM_READ_FAILED_MESSAGE},
        {"header\nA,/etc/passwd,0.5,400,160,0,140\n", MUSIC_ROOM_READ_FAILED_MESSAGE},
    };
    for (const Case& c : cases) {
        if (c.table)
            writeTable(c.table);
        else
            std::filesystem::remove(game.file("GAMEDATA\\scenario\\music_room.csv"));
        const std::size_t before = game.messages().size();
        tap(DIK_Z);
        ASSERT_EQ(game.messages().size(), before + 1);
        EXPECT_EQ(game.messages().back(), c.message);
        EXPECT_EQ(room->bgmPath, "GAMEDATA\\music\\title.ogg");
        EXPECT_DOUBLE_EQ(room->loopPoint, 17.778);
    }
}

} // namespace

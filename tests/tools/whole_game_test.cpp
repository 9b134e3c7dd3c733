// Whole games played the way a player plays them, on the generated data set:
// through the title's menus with the keyboard, a seeded script of moves,
// focus, shots, bombs and the rain special, the pause menu, losing every
// life, continuing, name entry, restarting and quitting to the title; and
// the whole game, kept out of harm, through every stage and boss phase to
// the ending and back to the title. Any message box, a scene that does not
// arrive, a page that stays stuck, or an object of one game still alive in
// the next fails here (and the sanitizers watch the whole run); the whole
// game also holds the images it draws against the manifest's rows.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <platform/dinput.h>

#include "game/enemy/enemy_base.h"
#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_scene.h"
#include "game/player/player.h"
#include "game/player/player_shot.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/game_on_generated_data.h"
#include "tests/tools/generated_game_data.h"
#include "tests/tools/image_draws.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;
using testing_support::ImageDraws;
using testing_support::listed;
using testing_support::pausePageCurrent;
using testing_support::stepUntil;
using testing_support::stgCurrent;
using testing_support::tap;
using testing_support::tapUntil;
using testing_support::titleOnPage;

// The quit-to-title sequence takes 155 frames after its decision.
constexpr int QUIT_LIMIT = 400;

// Every game object of the running game, held weakly: after the game is
// left, none of them may still be alive.
struct GameObjects {
    std::vector<std::weak_ptr<EnemyBase>> enemies;
    std::vector<std::weak_ptr<BulletBase>> bullets;
    std::vector<std::weak_ptr<ItemBase>> items;
    std::vector<std::weak_ptr<PlayerShot>> shots;

    static GameObjects of()
    {
        GameObjects objects;
        for (const auto& enemy : g_enemyList->enemies)
            objects.enemies.push_back(enemy);
        for (const auto& enemy : g_enemyList->pending)
            objects.enemies.push_back(enemy);
        for (int layer = 0; layer < 5; ++layer)
            for (const auto& bullet : *g_bulletManager->layer(layer))
                objects.bullets.push_back(bullet);
        for (const auto& queued : g_bulletManager->pending)
            objects.bullets.push_back(queued.first);
        for (const auto& item : *g_items)
            objects.items.push_back(item);
        for (const auto& shot : *g_playerShots)
            objects.shots.push_back(shot);
        return objects;
    }

    std::size_t count() const { return enemies.size() + bullets.size() + items.size() + shots.size(); }

    std::size_t alive() const
    {
        std::size_t living = 0;
        auto countAlive = [&living](const auto& list) {
            for (const auto& object : list)
                living += object.expired() ? 0u : 1u;
        };
        countAlive(enemies);
        countAlive(bullets);
        countAlive(items);
        countAlive(shots);
        return living;
    }
};

class WholeGame : public testing_support::GameOnGeneratedData {
protected:
    // From the main menu (its cursor on Start) to the first frames of play.
    void startGame(const std::string& character, const std::string& difficulty)
    {
        std::string why;
        ASSERT_TRUE(testing_support::startGameAs(game(), character, difficulty, why)) << why;
        ASSERT_NE(g_player, nullptr);
        EXPECT_EQ(g_stgScene->playerName(), character);
        EXPECT_EQ(getDifficulty(), difficulty);
    }

    // Plays frames with a seeded script: a new hold of directions, focus and
    // shot every 8 to 40 frames, now and then a bomb or the rain special.
    // Lives are kept up so that the script never reaches game over. Returns
    // the frames on which the player was drawn.
    int playScripted(int frames, std::uint32_t seed)
    {
        HeadlessGame& g = game();
        std::mt19937 random(seed);
        auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
        const BYTE held[] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_LSHIFT, DIK_Z};
        int playerDrawn = 0;
        int played = 0;
        while (played < frames && g.running()) {
            g.releaseAllKeys();
            const bool vertical = chance(50);
            const bool horizontal = chance(60);
            if (vertical)
                g.pressKey(chance(50) ? held[0] : held[1]);
            if (horizontal)
                g.pressKey(chance(50) ? held[2] : held[3]);
            if (chance(30))
                g.pressKey(DIK_LSHIFT);
            if (chance(85))
                g.pressKey(DIK_Z);
            if (chance(4))
                g.pressKey(DIK_X);
            if (chance(6))
                g.pressKey(DIK_C);
            const int hold = 8 + static_cast<int>(random() % 33);
            for (int i = 0; i < hold && played < frames; ++i, ++played) {
                if (i == 1) {
                    // Bomb and rain are presses, not holds.
                    g.releaseKey(DIK_X);
                    g.releaseKey(DIK_C);
                }
                if (g_stgScene->lives < 1)
                    g_stgScene->lives = 2;
                if (!g.step())
                    break;
                for (const auto* draw : g.frameLog().lastFrameDraws()) {
                    if (draw->texture() == "PLAYER_DOT") {
                        ++playerDrawn;
                        break;
                    }
                }
            }
        }
        g.releaseAllKeys();
        return playerDrawn;
    }

    void openPauseMenu()
    {
        HeadlessGame& g = game();
        ASSERT_TRUE(tapUntil(g, DIK_ESCAPE, [] { return pausePageCurrent(PausePageTable::PAUSE_MENU); }))
            << "the pause key did not open the pause menu";
        // Its rows read keys after their entrance.
        g.stepFrames(12);
    }

    // From the pause menu, a row by moving down and deciding with Return,
    // then "yes" on its confirmation page.
    void confirmPauseRow(int downs, int confirmPage)
    {
        HeadlessGame& g = game();
        for (int i = 0; i < downs; ++i)
            tap(g, DIK_DOWN);
        tap(g, DIK_RETURN);
        ASSERT_TRUE(stepUntil(g, [&] { return pausePageCurrent(confirmPage); }, 60)) << "no confirmation page";
        g.stepFrames(12);
        tap(g, DIK_UP); // from "no" to "yes"
        tap(g, DIK_RETURN);
    }

    void quitToTitle()
    {
        openPauseMenu();
        confirmPauseRow(1, PausePageTable::END_CONFIRM);
        HeadlessGame& g = game();
        ASSERT_TRUE(stepUntil(g, [&] { return g.sceneManager().current == g_titleScene; }, QUIT_LIMIT))
            << "quitting did not reach the title";
        ASSERT_TRUE(stepUntil(g, [&] { return titleOnPage(g, TitleScene::MAIN_MENU_PAGE); }, 600))
            << "the title did not come back to its main menu";
    }

    // Hits the player as a bullet does, whenever it can be hit, until the
    // lives run out and the game is over.
    void loseEveryLife()
    {
        HeadlessGame& g = game();
        ASSERT_TRUE(stepUntil(g, [] {
            if (g_player->state == 0 && g_player->invincibleTimer == 0 && !g_stgScene->paused)
                g_player->state = 1;
            return g_stgScene->paused;
        }, 3000)) << "lives left: " << g_stgScene->lives;
        EXPECT_EQ(g_stgScene->lives, -1);
    }
};

TEST_F(WholeGame, EachCharacterPlaysScriptedFramesWithPauseAndResume)
{
    struct Run {
        const char* character;
        const char* difficulty;
    };
    const Run runs[] = {{"FERRIN", "EASY"}, {"HALDE", "HARD"}, {"POMELIN", "LUNATIC"}};
    for (std::size_t index = 0; index < std::size(runs); ++index) {
        const Run& run = runs[index];
        SCOPED_TRACE(run.character);
        ASSERT_NO_FATAL_FAILURE(startGame(run.character, run.difficulty));

        int drawn = playScripted(250, 17u + static_cast<std::uint32_t>(index));

        // Paused play stands still, and resumes where it stood.
        ASSERT_NO_FATAL_FAILURE(openPauseMenu());
        const int pausedAt = g_stgScene->frame;
        game().stepFrames(30);
        EXPECT_EQ(g_stgScene->frame, pausedAt);
        tap(game(), DIK_ESCAPE);
        ASSERT_TRUE(stepUntil(game(), [] { return !g_stgScene->paused; }, 60)) << "the pause menu did not resume";
        drawn += playScripted(250, 101u + static_cast<std::uint32_t>(index));
        EXPECT_GT(g_stgScene->frame, pausedAt + 200);

        EXPECT_TRUE(stgCurrent(game()));
        EXPECT_GT(drawn, 250) << "the player was seldom drawn";
        EXPECT_GT(g_stgScene->score, 0u) << "the score never moved";
        EXPECT_TRUE(game().messages().empty()) << listed(game().messages());

        ASSERT_NO_FATAL_FAILURE(quitToTitle());
    }
}

TEST_F(WholeGame, GameOverWithNameEntryThenContinueThenGameOverBackToTitle)
{
    ASSERT_NO_FATAL_FAILURE(startGame("FERRIN", "NORMAL"));
    playScripted(150, 5u);
    // A score that ranks first, so that the name is asked for.
    g_stgScene->addScore(900000000);
    ASSERT_NO_FATAL_FAILURE(loseEveryLife());
    ASSERT_TRUE(pausePageCurrent(PausePageTable::NAME_REGISTER)) << "a ranking score asked for no name";

    // One letter, then the end cell (up from the first cell to the last
    // row, left round to its end).
    game().stepFrames(12);
    tap(game(), DIK_RETURN);
    tap(game(), DIK_UP);
    tap(game(), DIK_LEFT);
    tap(game(), DIK_RETURN);
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::GAME_OVER_MENU); }, 60))
        << "name entry did not hand over to the game-over menu";

    // Continue: the game goes on with full lives and one continue fewer.
    game().stepFrames(12);
    const int continues = g_stgScene->continues;
    tap(game(), DIK_RETURN);
    ASSERT_TRUE(stepUntil(game(), [] { return !g_stgScene->paused; }, 60)) << "continue did not resume play";
    EXPECT_EQ(g_stgScene->lives, 2);
    EXPECT_EQ(g_stgScene->continues, continues - 1);
    EXPECT_EQ(g_stgScene->score, 0u);
    playScripted(100, 6u);

    ASSERT_NO_FATAL_FAILURE(loseEveryLife());
    if (pausePageCurrent(PausePageTable::NAME_REGISTER)) {
        game().stepFrames(12);
        tap(game(), DIK_UP);
        tap(game(), DIK_LEFT);
        tap(game(), DIK_RETURN);
    }
    ASSERT_TRUE(stepUntil(game(), [] { return pausePageCurrent(PausePageTable::GAME_OVER_MENU); }, 60));
    game().stepFrames(12);
    tap(game(), DIK_DOWN); // "back to the title"
    tap(game(), DIK_RETURN);
    ASSERT_TRUE(stepUntil(game(), [&] { return game().sceneManager().current == g_titleScene; }, QUIT_LIMIT))
        << "the game-over menu did not return to the title";
    ASSERT_TRUE(stepUntil(game(), [&] { return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE); }, 600));
    // And a new game starts from there.
    ASSERT_NO_FATAL_FAILURE(startGame("FERRIN", "NORMAL"));
    EXPECT_EQ(g_stgScene->lives, 2);
    EXPECT_EQ(g_stgScene->continues, 5);
}

TEST_F(WholeGame, RestartAndQuitLeaveNothingOfTheGameBefore)
{
    ASSERT_NO_FATAL_FAILURE(startGame("HALDE", "NORMAL"));
    playScripted(400, 9u);
    GameObjects first = GameObjects::of();
    EXPECT_GT(first.count(), 0u) << "the first game made no objects to follow";

    // Restart from the pause menu (its last row).
    ASSERT_NO_FATAL_FAILURE(openPauseMenu());
    ASSERT_NO_FATAL_FAILURE(confirmPauseRow(3, PausePageTable::RESTART_CONFIRM));
    ASSERT_TRUE(stepUntil(game(), [] { return g_stgScene->restarted; }, 100)) << "the restart never came";
    EXPECT_FALSE(g_stgScene->paused);
    EXPECT_EQ(g_stgScene->score, 0u);
    EXPECT_EQ(g_stgScene->lives, 2);
    game().stepFrames(2);
    EXPECT_EQ(first.alive(), 0u) << "objects of the game before the restart are still alive";

    playScripted(300, 10u);
    GameObjects second = GameObjects::of();
    ASSERT_NO_FATAL_FAILURE(quitToTitle());
    ASSERT_NO_FATAL_FAILURE(startGame("HALDE", "NORMAL"));
    game().stepFrames(2);
    EXPECT_EQ(second.alive(), 0u) << "objects of the quit game live on in the next";
    EXPECT_EQ(g_stgScene->score, 0u);
    playScripted(100, 11u);
    EXPECT_TRUE(stgCurrent(game()));
}


// Whether a whole game fits within a test's time: it does in an optimized
// build, sanitized or not, and not in an unoptimized sanitized one, where a
// frame costs some twenty times what it costs optimized.
constexpr bool WHOLE_GAME_FITS =
#if defined(__SANITIZE_ADDRESS__) && !defined(__OPTIMIZE__)
    false;
#else
    true;
#endif

// The games played to the ending: ORVALE_WHOLE_GAME_RUNS holds
// CHARACTER:DIFFICULTY pairs separated by commas, or "all" for every
// character on every difficulty; unset, one game, unless the build is too
// slow for one (scripts/whole_game_all.sh plays them there).
std::vector<std::pair<std::string, std::string>> endingRuns()
{
    const char* characters[] = {"FERRIN", "HALDE", "POMELIN"};
    const char* difficulties[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS"};
    std::vector<std::pair<std::string, std::string>> runs;
    const char* wanted = std::getenv("ORVALE_WHOLE_GAME_RUNS");
    const std::string list = wanted ? wanted : "";
    if (list.empty()) {
        if (WHOLE_GAME_FITS)
            runs.emplace_back("HALDE", "LUNATIC");
    } else if (list == "all") {
        for (const char* character : characters)
            for (const char* difficulty : difficulties)
                runs.emplace_back(character, difficulty);
    } else {
        std::stringstream items(list);
        std::string item;
        while (std::getline(items, item, ',')) {
            const auto colon = item.find(':');
            runs.emplace_back(item.substr(0, colon), colon == std::string::npos ? "" : item.substr(colon + 1));
        }
    }
    return runs;
}

// The boss phases of each stage, in the order they first come (the
// shadows the last boss sends out are left aside: their number follows
// the card).
std::vector<std::vector<std::string>> expectedPhases(const std::string& character, const std::string& difficulty)
{
    const bool gentle = difficulty == "EASY" || difficulty == "NORMAL";
    // The last boss's final card, and the fish boss's support of it, are
    // the ones made for the character.
    const std::string finalCard = character == "FERRIN" ? "2" : character == "HALDE" ? "3" : "4";
    const std::string support = character == "FERRIN" ? "" : character == "HALDE" ? "2" : "3";
    return {
        {"TarrowM_attack1", gentle ? "TarrowM_attack2" : "TarrowM_spell1", "TarrowM_escape", "Tarrow_begintalk",
            "Tarrow_attack1", "Tarrow_spell1", "Tarrow_attack2", "Tarrow_spell2", "Tarrow_break"},
        {"TarrowM2_begintalk", "TarrowM2_attack1", "TarrowM2_spell1", "Lisket_begintalk", "Lisket_attack1",
            "Lisket_spell1", "Lisket_attack2", "Lisket_spell2", "Lisket_spell3", "Lisket_break"},
        {"NerelM_spell1", "NerelM_escape", "Nerel_begintalk", "Vossa_begintalk", "Nerel_attack1", "Nerel_spell1",
            "Nerel_escape", "Vossa_attack1", "Vossa_spell1", "Vossa_escape", "Nerel_attack2", "Nerel_spell2",
            "Vossa_attack2", "Vossa_spell" + finalCard, "Nerel_support" + support, "Vossa_break"},
    };
}

std::vector<std::vector<std::string>> phasesByStage(const std::vector<testing_support::PhaseSeen>& phases)
{
    std::vector<std::vector<std::string>> stages(3);
    for (const auto& phase : phases) {
        if (phase.stage < 0 || phase.stage > 2 || phase.name.starts_with("Vossa_shadow"))
            continue;
        auto& names = stages[static_cast<std::size_t>(phase.stage)];
        if (std::find(names.begin(), names.end(), phase.name) == names.end())
            names.push_back(phase.name);
    }
    return stages;
}

// Play frames before the ending must have come; about 32000 are played.
constexpr int ENDING_LIMIT = 60000;

TEST_F(WholeGame, EveryStageMidBossBossAndSpellCardToTheEndingAndBackToTheTitle)
{
    const auto runs = endingRuns();
    if (runs.empty())
        GTEST_SKIP() << "a whole game in an unoptimized sanitized build runs from scripts/whole_game_all.sh";
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;
    std::uint32_t seed = 1;
    for (const auto& [character, difficulty] : runs) {
        SCOPED_TRACE(character + " on " + difficulty);
        const SaveDataRecord before = readSaveDataRecord();
        ASSERT_NO_FATAL_FAILURE(startGame(character, difficulty));

        // One frame in thirty is recorded and its images held against the
        // manifest; recording every draw of a whole game would take most of
        // its time.
        ImageDraws draws(rows, GeneratedGameData::get().folder());
        draws.watch(game(), 30);
        // Out of harm and shooting; every small enemy falls as it comes,
        // every boss phase within a second of being hittable, and a card
        // that no damage ends times out after six seconds (once the fish
        // boss has joined the last boss's final card). The phases still
        // declare and start their patterns.
        testing_support::PlayRules rules;
        rules.holdShot = true;
        rules.enemyFrames = 1;
        rules.bossPhaseFrames = 30;
        rules.spellCardFrames = 360;
        testing_support::WholeGamePlay play(game(), rules, seed++);
        const auto started = std::chrono::steady_clock::now();
        while (play.inPlay() && play.frames() < ENDING_LIMIT)
            ASSERT_TRUE(play.step()) << "the program ended in play";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        std::string seen;
        for (const auto& phase : play.phases())
            seen += "\n  stage " + std::to_string(phase.stage + 1) + " " + phase.name + ", " +
                std::to_string(phase.frames) + " frames" + (phase.spellCard ? ", spell card" : "");
        std::printf("[ whole game ] %s %s: %d frames in %.1f s\n", character.c_str(), difficulty.c_str(),
            play.frames(), seconds);
        ASSERT_FALSE(play.inPlay()) << "no ending within " << ENDING_LIMIT << " frames; stage "
                                    << play.stage() + 1 << ", boss phases so far:" << seen;
        EXPECT_EQ(game().sceneManager().current, g_titleScene);
        EXPECT_EQ(play.stages(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(phasesByStage(play.phases()), expectedPhases(character, difficulty)) << "boss phases:" << seen;
        for (const auto& phase : play.phases()) {
            if (phase.name.find("_spell") != std::string::npos) {
                EXPECT_TRUE(phase.spellCard) << phase.name << " never played its card";
            }
        }

        // The records of the end of the game.
        const SaveDataRecord after = readSaveDataRecord();
        EXPECT_EQ(after.playCount, before.playCount + 1);
        EXPECT_EQ(after.lastStageIndex, 2);
        EXPECT_EQ(after.clearCount, before.clearCount + 1);
        EXPECT_EQ(after.allClear, 1);
        EXPECT_TRUE(game().messages().empty()) << listed(game().messages());
        const std::vector<std::string> faults = draws.faults();
        EXPECT_TRUE(faults.empty()) << "images that do not fit their draws:" << listed(faults);
        // The check saw what it is there for: a boss's life gauge and the
        // umbrellas behind the first boss's last card (green, red on ABYSS).
        const std::set<std::string> drawn = draws.drawn();
        EXPECT_TRUE(drawn.count("GAMEDATA\\img\\boss\\system\\life_gauge.png"));
        EXPECT_TRUE(drawn.count("GAMEDATA\\img\\back\\stage1\\spell\\kasa_midori_tex.png") ||
            drawn.count("GAMEDATA\\img\\back\\stage1\\spell\\kasa_aka_tex.png"));

        // A ranking score asks for a name first: the end cell at once (up
        // from the first cell to the last row, left round to its end).
        ASSERT_TRUE(stepUntil(game(), [&] {
            return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE) ||
                titleOnPage(game(), TitleScene::NAME_REGISTER_PAGE);
        }, 600)) << "the ending did not come back to the title's pages";
        if (titleOnPage(game(), TitleScene::NAME_REGISTER_PAGE)) {
            game().stepFrames(12);
            tap(game(), DIK_UP);
            tap(game(), DIK_LEFT);
            tap(game(), DIK_RETURN);
        }
        ASSERT_TRUE(stepUntil(game(), [&] { return titleOnPage(game(), TitleScene::MAIN_MENU_PAGE); }, 600))
            << "the title did not come back to its main menu after the ending";
    }
}

} // namespace

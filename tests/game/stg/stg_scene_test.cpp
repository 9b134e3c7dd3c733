// The game status of a new game, the frame order of update and draw, stage
// changes, pause, game over and continue.
#include <algorithm>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/flower_bullets.h"
#include "game/menu/pause_pages.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"

namespace stg_test {
namespace {

// All five cases run on the same scene, so each one after the first also restarts over the game
// before it.
TEST_F(StgSceneTest, NewGameStatusFollowsThePlaySettings)
{
    struct Case {
        const char* player;
        const char* difficulty;
    };
    for (const Case& c : {Case{"FERRIN", "EASY"}, Case{"HALDE", "NORMAL"}, Case{"POMELIN", "HARD"},
             Case{"FERRIN", "LUNATIC"}, Case{"HALDE", "ABYSS"}}) {
        // Names the player and difficulty in any failure message, since the same checks run five
        // times.
        SCOPED_TRACE(std::string(c.player) + " " + c.difficulty);
        // Leftovers of an earlier game that the new one must clear.
        scene->score = 123;
        scene->pointPool = 7;
        scene->rainGauge = 250;
        scene->raining = true;
        scene->lifePieces = 4;
        scene->bombPieces = 5;
        scene->poolDecayCounter = 9;
        scene->talkActive = true;
        scene->paused = true;
        scene->frame = 500;
        scene->stageIndex = 2;
        scene->rainTime = 3.5;
        setPlaySettings(c.player, c.difficulty);
        startGameQuietly();

        EXPECT_EQ(scene->difficulty, difficultyFromName(c.difficulty));
        EXPECT_EQ(getDifficulty(), c.difficulty);
        EXPECT_EQ(scene->lives, 2);
        EXPECT_EQ(scene->bombs, 3);
        EXPECT_EQ(scene->continues, 5);
        EXPECT_EQ(scene->score, 0u);
        EXPECT_EQ(scene->pointPool, 10000);
        EXPECT_EQ(scene->rainGauge, 0);
        EXPECT_FALSE(scene->raining);
        EXPECT_EQ(scene->lifePieces, 0);
        EXPECT_EQ(scene->bombPieces, 0);
        EXPECT_EQ(scene->poolDecayCounter, 0);
        EXPECT_FALSE(scene->talkActive);
        EXPECT_FALSE(scene->paused);
        EXPECT_EQ(scene->frame, 0);
        EXPECT_EQ(scene->stageIndex, 0);
        EXPECT_EQ(scene->playedFrames, 0);
        // The rain time is left as it was; the rain is off through raining.
        EXPECT_DOUBLE_EQ(scene->rainTime, 3.5);
        ASSERT_NE(player(), nullptr);
        EXPECT_EQ(player()->name, c.player);
        ASSERT_NE(stage(), nullptr);
        EXPECT_EQ(stage()->index(), 0);
        EXPECT_GT(scene->startTime, 0);
        // setPlaySettings sets no seed, so the non-zero value comes from starting the game.
        EXPECT_NE(manager->playSettings->seed, 0);
        // The high score of an untouched ranking is its first default entry.
        if (std::string(c.difficulty) != "ABYSS") {
            EXPECT_EQ(scene->hiScore, 1000000u);
        }
    }
}

// SetUp builds the scene without starting a game, so these values come from construction alone.
TEST_F(StgSceneTest, BeforeTheFirstGameTheDifficultyIsEmptyAndPoolAndContinuesHaveStartValues)
{
    EXPECT_EQ(getDifficulty(), "");
    EXPECT_EQ(scene->pointPool, 10000);
    EXPECT_EQ(scene->pointPoolMax, 50000);
    EXPECT_EQ(scene->continues, 5);
    EXPECT_EQ(scene->rainGaugeMax, 300);
    // Drop phase and drop count are checked as ranges, 1 to 3 and 1 to 2, because no single start
    // value is promised.
    EXPECT_GE(scene->dropPhase, 1);
    EXPECT_LE(scene->dropPhase, 3);
    EXPECT_GE(scene->dropCount, 1);
    EXPECT_LE(scene->dropCount, 2);
    // Reserving guarantees at least the requested capacity, so these are lower bounds.
    EXPECT_GE(g_enemyList->enemies.capacity(), 300u);
    EXPECT_GE(g_items->capacity(), 5000u);
    EXPECT_GE(g_playerShots->capacity(), 100u);
}

// Fills each list and then starts a second game over the first, which shows what a restart clears
// and what it carries over.
TEST_F(StgSceneTest, ResetEmptiesTheListsButKeepsLayerOneAndThePendingEnemies)
{
    startGameQuietly();
    g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
    g_enemyList->pending.push_back(std::make_shared<RecordingEnemy>(&log, "waiting"));
    g_items->push_back(std::make_shared<RecordingItem>(&log));
    g_playerShots->push_back(std::make_shared<RecordingShot>(&log));
    g_bulletManager->add(std::make_shared<RecordingBullet>(&log), 0);
    // Layer 4 has a list of its own, layer4, apart from the layers array, so both kinds of storage
    // need a bullet.
    g_bulletManager->add(std::make_shared<RecordingBullet>(&log), 4);
    // The title scene's loading page may have effects of its own on layer 1.
    const std::size_t layerOneBefore = g_effectManager->layers[1].size();
    g_effectManager->add(std::make_shared<RecordingEffect>(&log, "keep"), 1);
    g_effectManager->add(std::make_shared<RecordingEffect>(&log, "gone"), 2);
    scene->setSpellBack(true, std::make_shared<RecordingSpellBack>(&log));

    scene->startGame();
    EXPECT_TRUE(g_enemyList->enemies.empty());
    EXPECT_EQ(g_enemyList->pending.size(), 1u);
    EXPECT_TRUE(g_items->empty());
    EXPECT_TRUE(g_playerShots->empty());
    EXPECT_TRUE(g_bulletManager->layers[0].empty());
    EXPECT_TRUE(g_bulletManager->layer4.empty());
    // The effects that were there before plus "keep".
    EXPECT_EQ(g_effectManager->layers[1].size(), layerOneBefore + 1);
    EXPECT_TRUE(g_effectManager->layers[2].empty());
    EXPECT_FALSE(scene->spellBackActive);
    EXPECT_EQ(scene->spellBack, nullptr);
    // The old stage goes before the new one is made; nothing was broken.
    EXPECT_EQ(std::count(log.begin(), log.end(), "enemy.break"), 0);
    // Both stages have index 0. The log was emptied after the first game started, so "destroyed"
    // belongs to the old stage and "made" to the new one.
    const auto destroyed = std::find(log.begin(), log.end(), "stage0.destroyed");
    const auto made = std::find(log.begin(), log.end(), "stage0.made");
    EXPECT_LT(destroyed, made);
}

// A flower whose petals are still waiting when the game restarts must not
// end with its sparkle in the fresh game.
TEST_F(StgSceneTest, RestartWithAWaitingFlowerLeavesNoSparkle)
{
    // The test keeps its own reference to the flower's centre, so livePetals can still be read
    // after the bullet lists have let go of it.
    startGameQuietly();
    auto centre = std::make_shared<Shot_flower_parent>(
        ShotArgs{.x = 224, .y = 200, .kind = "SYOU", .colour = "YELLOW", .erasable = false},
        Shot_flower_parent::Params{});
    g_bulletManager->add(centre, 1);
    // One update and a commit put the five petals into layer 0, although the centre itself was
    // added to layer 1.
    g_bulletManager->update();
    g_bulletManager->commit();
    ASSERT_EQ(g_bulletManager->layers[0].size(), 5u);

    scene->startGame();
    EXPECT_TRUE(g_bulletManager->layers[0].empty());
    // The petals were dropped without being counted down. A count that reached zero here would let
    // the flower end and leave its sparkle in the new game.
    EXPECT_EQ(centre->livePetals, 5);
    for (const auto& layer : g_effectManager->layers) {
        for (const auto& effect : layer)
            EXPECT_EQ(dynamic_cast<const EF_bullet_delete*>(effect.get()), nullptr);
    }
}

// Everything of a frame of play, in the order the scene must call it.
TEST_F(StgSceneTest, UpdateRunsEveryPartOfAFrameInOrder)
{
    startGameQuietly();
    // Queued before the other enemy is added, yet expected after it: pending enemies join behind
    // those already in the list and are updated in the same frame.
    g_enemyList->pending.push_back(std::make_shared<RecordingEnemy>(&log, "queued"));
    g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
    g_items->push_back(std::make_shared<RecordingItem>(&log));
    g_bulletManager->add(std::make_shared<RecordingBullet>(&log), 1);
    g_playerShots->push_back(std::make_shared<RecordingShot>(&log));
    g_effectManager->add(std::make_shared<RecordingEffect>(&log, "effect"), 5);
    g_effectManager->addOverlay(std::make_shared<RecordingEffect>(&log, "overlay"), 0);
    scene->setSpellBack(true, std::make_shared<RecordingSpellBack>(&log));

    scene->update();
    // The whole log is compared, so a missing, extra or swapped call fails. Player options come
    // between bullets and shots, and overlays come last.
    const Log expected = {"stage.script", "stage.background", "spellBack.update", "enemy.update", "queued.update",
        "item.update", "bullet.update", "player.options", "shot.update", "effect.update", "overlay.update"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(scene->frame, 1);
    EXPECT_EQ(scene->playedFrames, 1);
}

// One recording effect goes on each layer and overlay, so the expected list gives the complete
// drawing order.
TEST_F(StgSceneTest, DrawPaintsBackToFront)
{
    startGameQuietly();
    g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
    g_items->push_back(std::make_shared<RecordingItem>(&log));
    g_bulletManager->add(std::make_shared<RecordingBullet>(&log), 0);
    g_playerShots->push_back(std::make_shared<RecordingShot>(&log));
    for (int layer = 0; layer < EffectManager::LAYER_COUNT; ++layer)
        g_effectManager->add(std::make_shared<RecordingEffect>(&log, "layer" + std::to_string(layer)), layer);
    for (int layer = 0; layer < EffectManager::OVERLAY_COUNT; ++layer)
        g_effectManager->addOverlay(std::make_shared<RecordingEffect>(&log, "overlay" + std::to_string(layer)), layer);

    scene->draw();
    // A layer's number is not its depth: layer 1 is painted after layer 12, and overlay 2 before
    // overlay 0. Items appear twice, their bodies below the bullets and their markers above most
    // of the effects.
    const Log expected = {"draw.stageBackground", "draw.layer0", "draw.stageForeground", "draw.layer6", "draw.layer8",
        "draw.shot", "draw.playerOptions", "draw.layer2", "draw.enemy", "draw.layer5", "draw.item", "draw.bullet",
        "draw.layer11", "draw.layer9", "draw.layer4", "draw.layer10", "draw.overlay2", "draw.overlay0",
        "draw.itemMarker", "draw.layer3", "draw.layer12", "draw.layer7", "draw.layer1", "draw.overlay1"};
    EXPECT_EQ(log, expected);

    // A spell background replaces the stage and layer 0; a pause hides layer 12.
    log.clear();
    scene->setSpellBack(true, std::make_shared<RecordingSpellBack>(&log));
    scene->paused = true;
    scene->draw();
    EXPECT_EQ(log.front(), "draw.spellBack");
    // Layer 6 directly after the spell background shows that the stage foreground is left out too,
    // not just the stage background and layer 0.
    EXPECT_EQ(log[1], "draw.layer6");
    EXPECT_EQ(std::count(log.begin(), log.end(), "draw.layer0"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "draw.layer12"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "draw.stageBackground"), 0);
}

TEST_F(StgSceneTest, ListsDropTheDeadAfterTheirPassAndNewcomersWait)
{
    startGameQuietly();
    auto first = std::make_shared<RecordingEnemy>(&log, "first");
    auto second = std::make_shared<RecordingEnemy>(&log, "second");
    // Marked dead before the pass begins, to show that removal happens after the walk and not
    // instead of the update.
    first->dead = true;
    g_enemyList->enemies = {first, second};
    scene->update();
    ASSERT_EQ(g_enemyList->enemies.size(), 1u);
    EXPECT_EQ(g_enemyList->enemies[0], second);
    // Both were updated, the dead one included, before it was dropped.
    EXPECT_EQ(std::count(log.begin(), log.end(), "first.update"), 1);

    // An element appended during the walk is first updated in the next pass.
    struct Spawner : RecordingItem {
        using RecordingItem::RecordingItem;
        void update() override
        {
            RecordingItem::update();
            // Spawns once only, so the expected size of the list is exactly 2.
            if (!spawned) {
                spawned = true;
                // Appends to the very list that is being walked, which the walk has to tolerate.
                g_items->push_back(std::make_shared<RecordingItem>(log));
            }
        }
        Log* log = nullptr;
        bool spawned = false;
    };
    auto spawner = std::make_shared<Spawner>(&this->log);
    // The inherited constructor passes the log to the base, where it is private, so the spawner's
    // own pointer is set separately.
    spawner->log = &this->log;
    g_items->clear();
    g_items->push_back(spawner);
    log.clear();
    // Called directly instead of through the scene, so one pass over the items is all that
    // happens. One update line with two items in the list means the newcomer was kept but not yet
    // visited.
    updateObjectList(*g_items);
    EXPECT_EQ(std::count(log.begin(), log.end(), "item.update"), 1);
    EXPECT_EQ(g_items->size(), 2u);
}

// A restart from inside an update (a handler that starts a new game) empties
// the lists while their pass is under way: the objects still to be visited
// are skipped, and the one being updated, like every other let go, lives on
// until the pass is over.
TEST_F(StgSceneTest, ObjectsLetGoDuringAPassLiveUntilItEnds)
{
    startGameQuietly();
    struct Tracked : RecordingItem {
        Tracked(Log* log, std::string name)
            : RecordingItem(log)
            , name(std::move(name))
            , log(log)
        {
        }
        // The moment of destruction is what this test is about, so it goes into the same log as
        // the updates.
        ~Tracked() override { log->push_back(name + ".destroyed"); }
        void update() override
        {
            log->push_back(name + ".update");
            if (restarts) {
                // Empties g_items while this object's own update is still running. Unless
                // something else kept the object alive, the following line would read members of a
                // destroyed object.
                g_stgScene->reset();
                // Still whole after its list let go of it.
                log->push_back(name + ".after");
            }
        }
        std::string name;
        Log* log;
        bool restarts = false;
    };
    auto restarter = std::make_shared<Tracked>(&log, "restarter");
    restarter->restarts = true;
    g_items->clear();
    g_items->push_back(std::make_shared<Tracked>(&log, "before"));
    // Moved, so that the list holds the sole reference. A copy left in this function would keep
    // the item alive to the end of the test, and "restarter.destroyed" would be missing from the
    // log.
    g_items->push_back(std::move(restarter));
    g_items->push_back(std::make_shared<Tracked>(&log, "later"));
    g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
    log.clear();

    updateObjectList(*g_items);

    // The restart's own work (stage, player) is logged too: only the items'
    // lines are compared.
    Log seen;
    for (const std::string& line : log) {
        if (line.starts_with("before.") || line.starts_with("restarter.") || line.starts_with("later."))
            seen.push_back(line);
    }
    // "before" was already updated and "later" never is, but both are destroyed only after
    // "restarter.after", when the pass has ended.
    const Log expected = {"before.update", "restarter.update", "restarter.after", "before.destroyed",
        "restarter.destroyed", "later.destroyed"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(g_items->empty());
    EXPECT_TRUE(g_enemyList->enemies.empty());
    // The mark of a running walk must be cleared even when the list was emptied in the middle of
    // it.
    EXPECT_FALSE(ObjectListWalk::underWay());
}

TEST_F(StgSceneTest, StageChangeHappensAtTheStartOfTheNextUpdateEvenWhenPaused)
{
    startGameQuietly();
    // Set well away from 0, so a counter restarted by the stage change would be noticed.
    scene->frame = 300;
    scene->nextStageRequested = true;
    scene->paused = true;
    scene->update();
    EXPECT_EQ(scene->stageIndex, 1);
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->index(), 1);
    EXPECT_FALSE(scene->nextStageRequested);
    // The old stage went first; the paused frame ran no script.
    const Log expected = {"stage0.destroyed", "stage1.made"};
    EXPECT_EQ(log, expected);
    // The frame counter goes on across stages.
    EXPECT_EQ(scene->frame, 300);

    // The same request during play: the index goes from 1 to 2, so a change does not depend on the
    // pause.
    scene->paused = false;
    scene->nextStageRequested = true;
    scene->update();
    EXPECT_EQ(scene->stageIndex, 2);
    EXPECT_EQ(stage()->index(), 2);
}

TEST_F(StgSceneTest, PausedUpdateRunsOnlyThePageAndTheOverlays)
{
    startGameQuietly();
    g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
    g_effectManager->add(std::make_shared<RecordingEffect>(&log, "effect"), 3);
    g_effectManager->addOverlay(std::make_shared<RecordingEffect>(&log, "overlay"), 1);
    // The pause flag is set by hand here, not through the key, so the page has to be made current
    // by hand as well. That is why no "page0.enter" line is expected.
    scene->pausePages->current = scene->pausePages->pages[0].get();
    scene->paused = true;
    const int pool = scene->pointPool;
    scene->update();
    // The effect on layer 3 stands still while the overlay moves on; the enemy is not updated
    // either.
    const Log expected = {"page0.update", "overlay.update"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(scene->frame, 0);
    EXPECT_EQ(scene->playedFrames, 0);
    EXPECT_EQ(scene->pointPool, pool);
}

TEST_F(StgSceneTest, PauseKeyCountsFromFrame120AndOnlyOnItsFirstFrame)
{
    startGameQuietly();
    // Frames 1 to 119: ignored.
    pressKey(8);
    runFrames(119);
    EXPECT_FALSE(scene->paused);
    EXPECT_EQ(scene->frame, 119);
    // Held on: not its first frame.
    holdKey(8, 2);
    scene->update();
    EXPECT_FALSE(scene->paused);

    log.clear();
    // A count of 1 again makes it a fresh press, and the update that reaches frame 121 pauses.
    pressKey(8);
    scene->update();
    EXPECT_TRUE(scene->paused);
    EXPECT_EQ(scene->frame, 121);
    EXPECT_EQ(scene->pausePages->current, scene->pausePages->pages[0].get());
    EXPECT_NE(std::find(log.begin(), log.end(), "page0.enter 0 0"), log.end());
    // The frame that paused still counts as played.
    EXPECT_EQ(scene->playedFrames, 121);
}

TEST_F(StgSceneTest, GameOverSavesTheRecordsAndOpensNameEntryOrTheMenu)
{
    // A score that ranks opens name entry.
    startGameQuietly();
    // Above the default first place of 1000000, so it is sure to rank.
    scene->score = 5000000;
    scene->lives = -1;
    scene->update();
    EXPECT_TRUE(scene->paused);
    EXPECT_EQ(scene->pausePages->current, scene->pausePages->pages[7].get());
    // No frame ran before this one, and the frame that ends the game is not counted, unlike the
    // frame in which the player pauses.
    EXPECT_EQ(scene->playedFrames, 0);
    EXPECT_EQ(readSaveDataRecord().playCount, 1);
    // The score already stands first in the ranking file before any name has been entered.
    EXPECT_EQ(readScoreBlock(0, 1)[0].score, 5000000u);
    EXPECT_EQ(readMusicUnlockFile().unlocked[3], 1);

    // One below the tenth place opens the game-over menu; only once.
    startGameQuietly();
    scene->score = 0;
    scene->lives = -1;
    scene->update();
    // Lives are still -1, but the game is already paused, so the page is not entered again and the
    // play is not recorded again.
    scene->update();
    EXPECT_EQ(scene->pausePages->current, scene->pausePages->pages[6].get());
    EXPECT_EQ(std::count(log.begin(), log.end(), "page6.enter 0 0"), 1);
    EXPECT_EQ(readSaveDataRecord().playCount, 2);
}

TEST_F(StgSceneTest, PauseAndGameOverInOneUpdateEndOnTheGameOverPage)
{
    startGameQuietly();
    // Past frame 120, so the pause key is accepted in the same update that finds no lives left.
    scene->frame = 200;
    scene->lives = -1;
    pressKey(8);
    scene->update();
    EXPECT_NE(std::find(log.begin(), log.end(), "page0.enter 0 0"), log.end());
    // The pause page is entered first and the game-over page then takes its place. The score is 0
    // and does not rank, which makes it page 6 and not page 7.
    EXPECT_EQ(scene->pausePages->current, scene->pausePages->pages[6].get());
    EXPECT_EQ(std::count(log.begin(), log.end(), "page0.update"), 0);
}

TEST_F(StgSceneTest, ContinueRefillsAndKeepsTheStage)
{
    startGameQuietly();
    runFrames(3);
    scene->lives = -1;
    scene->bombs = 0;
    scene->lifePieces = 7;
    scene->bombPieces = 8;
    scene->pointPool = 321;
    scene->poolDecayCounter = 55;
    scene->score = 999;
    scene->hiScore = 5000000;
    scene->rainGauge = 150;
    // Set without making a new stage, to show that a continue leaves both the index and the stage
    // object alone.
    scene->stageIndex = 1;
    player()->grazeCount = 42;
    const int scriptFrame = stage()->scriptFrame;
    scene->continueGame();
    EXPECT_EQ(scene->lives, 2);
    EXPECT_EQ(scene->bombs, 3);
    EXPECT_EQ(scene->lifePieces, 0);
    EXPECT_EQ(scene->bombPieces, 0);
    EXPECT_EQ(scene->pointPool, 10000);
    EXPECT_EQ(scene->poolDecayCounter, 0);
    EXPECT_EQ(scene->score, 0u);
    // The score starts again from 0, but the high score reached before the continue stays.
    EXPECT_EQ(scene->hiScore, 5000000u);
    EXPECT_EQ(scene->continues, 4);
    // The two counters part here: playedFrames starts again from 0 for the next stretch of play,
    // while frame stays at 3.
    EXPECT_EQ(scene->playedFrames, 0);
    EXPECT_EQ(scene->rainGauge, 150);
    EXPECT_EQ(scene->stageIndex, 1);
    EXPECT_EQ(scene->frame, 3);
    EXPECT_EQ(player()->grazeCount, 0);
    EXPECT_EQ(stage()->scriptFrame, scriptFrame);
}

TEST_F(StgSceneTest, RestartFlagLastsUntilFrame111)
{
    startGameQuietly();
    scene->restarted = true;
    // After 111 updates the counter stands at 111 and the flag still holds; the 112th update
    // clears it.
    runFrames(111);
    EXPECT_TRUE(scene->restarted);
    scene->update();
    EXPECT_FALSE(scene->restarted);
}

TEST_F(StgSceneTest, BossMusicPausesOnlyOnceStartedAndPastFrame2500)
{
    startGameQuietly();
    const std::string path = (std::filesystem::current_path() / "boss.ogg").string();
    // Half a second of silent stereo sound, written into the scratch folder, serves as the music
    // for both keys.
    audio_test::writeFile(path, audio_test::makeOgg(2, 44100, audio_test::silence(0.5, 44100, 2)));
    const char* const keys[] = {"NEREL", "VOSSA"};
    for (const char* key : keys) {
        g_audio->loadBGM(key, path.c_str());
        ASSERT_NE(g_audio->findBGM(key), nullptr) << key;
        // Both tracks are started, so isPaused changes through pausing alone.
        g_audio->playBGM(key, true, 0.0);
    }
    const auto paused = [&](bool expected) {
        for (const char* key : keys)
            EXPECT_EQ(g_audio->findBGM(key)->isPaused(), expected) << key;
    };

    // Either side of both conditions: 2499 is one frame too early, 2500 without the talk does not
    // count, and 2500 with the talk is the first moment that pauses.
    const struct {
        int scriptFrame;
        bool talkStarted;
        bool pauses;
    } cases[] = {{2499, true, false}, {2500, false, false}, {2500, true, true}, {4000, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scriptFrame);
        for (const char* key : keys)
            g_audio->pauseBGM(key, false);
        stage()->scriptFrame = c.scriptFrame;
        stage()->bossTalkStarted = c.talkStarted;
        pauseBossBGM(true);
        paused(c.pauses);
    }
    pauseBossBGM(false);
    paused(false);

    // Without a stage it does nothing either.
    pauseBossBGM(true);
    g_stage.reset();
    pauseBossBGM(false);
    paused(true);
}

TEST_F(StgSceneTest, FirstEnterRegistersTheAssetsOnceAndEveryEnterStartsAGame)
{
    // Calls enter() itself, because startGameQuietly would mark the assets as already prepared.
    scene->enter();
    EXPECT_TRUE(scene->prepared);
    EXPECT_EQ(g_shotSizeTable.size(), 23u);
    EXPECT_EQ(g_shotRadiusTable.size(), 20u);
    EXPECT_EQ(g_graphics->vertexBuffers.count("2D_STG_VB"), 1u);
    EXPECT_EQ(g_graphics->viewports.count("STG_SCREEN"), 1u);
    const std::size_t buffers = g_graphics->vertexBuffers.size();

    // A later enter registers nothing and leaves the tables alone.
    g_shotRadiusTable["TSUBU"] = 99.0;
    // Changed from the start value, so that 2 lives afterwards prove that a new game began even
    // though nothing was registered.
    scene->lives = 0;
    scene->enter();
    EXPECT_EQ(g_graphics->vertexBuffers.size(), buffers);
    EXPECT_DOUBLE_EQ(g_shotRadiusTable["TSUBU"], 99.0);
    EXPECT_EQ(scene->lives, 2);
}

} // namespace
} // namespace stg_test

// A shooting scene on the null graphics and audio backends, with recording
// stand-ins for the stage, the player, enemies, items, bullets, shots,
// effects, spell background and pause pages, all writing into one log.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/frame_log.h>

#include "game/boss/spell_back_base.h"
#include "game/enemy/enemy_base.h"
#include "game/framework/bullet_base.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/menu/pause_pages.h"
#include "game/player/player.h"
#include "game/player/player_shot.h"
#include "game/stage/stage3.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_effect_points.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_scene.h"
#include "tests/support/rgba_texture.h"
#include "tests/support/scratch_folder.h"

namespace stg_test {

using Log = std::vector<std::string>;

// Resource loading is overridden with empty bodies, so a stage can be made and drawn without any
// image files. Script, background, drawing, construction and destruction each leave one line in
// the log.
class RecordingStage : public Stage3 {
public:
    RecordingStage(STGScene* owner, Log* log, int index)
        : Stage3(owner)
        , log_(log)
        , index_(index)
    {
        log_->push_back("stage" + std::to_string(index_) + ".made");
    }
    // Logged so that a test can tell whether the old stage was gone before its successor was made.
    ~RecordingStage() override { log_->push_back("stage" + std::to_string(index_) + ".destroyed"); }
    void updateScript() override
    {
        log_->push_back("stage.script");
        // This override replaces the real script, so it has to advance the counter itself. Tests
        // compare scriptFrame with the scene's own frame count and also set it by hand to reach a
        // certain moment of the stage.
        ++scriptFrame;
    }
    void updateBackground() override { log_->push_back("stage.background"); }
    void drawBackground() override { log_->push_back("draw.stageBackground"); }
    void drawForeground() override { log_->push_back("draw.stageForeground"); }
    void loadBackground() override {}
    void releaseBackground() override {}
    void loadBossResources() override {}
    void loadTalkResources() override {}
    void releaseBossResources() override {}
    void releaseTalkResources() override {}

    int index() const { return index_; }

private:
    // Borrowed from the fixture, which must outlive the stage. TearDown therefore resets g_stage
    // while the log still exists, because the destructor writes to it.
    Log* log_;
    int index_;
};

class RecordingPlayer : public Player {
public:
    RecordingPlayer(STGScene* owner, Log* log, std::string name)
        : Player(owner)
        , name(std::move(name))
        , log_(log)
    {
        // The member is read through this-> because the parameter of the same name has already
        // been moved from. HALDE gets 120, the other players 80.
        collectRadius = this->name == "HALDE" ? 120.0 : 80.0;
    }
    void updateHitRadius() override {}
    void loadTextures() override {}
    void createVertexBuffers() override {}
    void releaseResources() override {}
    void updateOptions() override { log_->push_back("player.options"); }
    void drawOptions() override { log_->push_back("draw.playerOptions"); }
    void shoot() override {}
    bool bomb() override { return true; }

    std::string name;

private:
    Log* log_;
};

// The name is the prefix of each line, so several enemies in one test can be told apart: "first"
// gives "first.update" and "draw.first". Breaking is logged too, which lets a test prove that
// emptying the list broke nobody.
class RecordingEnemy : public EnemyBase {
public:
    explicit RecordingEnemy(Log* log, std::string name = "enemy")
        : log_(log)
        , name_(std::move(name))
    {
    }
    void update() override { log_->push_back(name_ + ".update"); }
    void draw() override { log_->push_back("draw." + name_); }
    void animate() override {}
    void breakWithoutDrops() override {}
    void onBreak() override { log_->push_back(name_ + ".break"); }

private:
    Log* log_;
    std::string name_;
};

// Stays at a fixed position and has two drawing lines, "draw.item" and "draw.itemMarker", because
// the scene draws the body and the marker at different depths.
class RecordingItem : public ItemBase {
public:
    explicit RecordingItem(Log* log)
        : ItemBase(200.0, 200.0)
        , log_(log)
    {
    }
    void update() override { log_->push_back("item.update"); }
    void draw() override { log_->push_back("draw.item"); }
    void drawMarker() override { log_->push_back("draw.itemMarker"); }
    void collect() override {}

private:
    Log* log_;
};

// The constructor arguments are just fixed valid values. Hit test, graze and erase are empty, so a
// bullet in a test leaves lines for its updates and draws and nothing else.
class RecordingBullet : public BulletBase {
public:
    explicit RecordingBullet(Log* log)
        : BulletBase(100.0, 100.0, 0.0, 0.0, "TSUBU", "RED", 1.0, 1.0, true, 1.0f)
        , log_(log)
    {
    }
    void update() override { log_->push_back("bullet.update"); }
    void draw() override { log_->push_back("draw.bullet"); }
    void hitTest() override {}
    void graze() override {}
    void erase(bool) override {}

private:
    Log* log_;
};

class RecordingShot : public PlayerShot {
public:
    explicit RecordingShot(Log* log)
        : PlayerShot(0.0, 0.0)
        , log_(log)
    {
    }
    void update() override { log_->push_back("shot.update"); }
    void draw() override { log_->push_back("draw.shot"); }

private:
    Log* log_;
};

class RecordingEffect : public Effect {
public:
    RecordingEffect(Log* log, std::string name)
        : log_(log)
        , name_(std::move(name))
    {
    }
    void update() override { log_->push_back(name_ + ".update"); }
    void draw() override { log_->push_back("draw." + name_); }

private:
    Log* log_;
    std::string name_;
};

// Stands in for an effect class of the scene: does nothing, knows what it is.
class MadeEffect : public Effect {
public:
    explicit MadeEffect(StgEffectRequest request)
        : request(std::move(request))
    {
    }
    void update() override {}
    void draw() override {}

    // A copy of what the scene asked for. madeIn compares its kind, and a test can read the other
    // fields from the effect it gets back.
    StgEffectRequest request;
};

class RecordingSpellBack : public SpellBackBase {
public:
    explicit RecordingSpellBack(Log* log)
        : log_(log)
    {
    }
    void update() override { log_->push_back("spellBack.update"); }
    void draw() override { log_->push_back("draw.spellBack"); }

private:
    Log* log_;
};

// Replaces a real page in the scene's table, so tests see which page was opened and with what
// arguments, without the menu's own behaviour.
class RecordingPausePage : public PausePage {
public:
    RecordingPausePage(Log* log, int index)
        : log_(log)
        , index_(index)
    {
    }
    // Cursor and frame are part of the line: entering page 6 at cursor 0 and frame 0 logs
    // "page6.enter 0 0".
    void enter(int cursor, int frame) override
    {
        log_->push_back("page" + std::to_string(index_) + ".enter " + std::to_string(cursor) + " " +
            std::to_string(frame));
    }
    void update() override { log_->push_back("page" + std::to_string(index_) + ".update"); }

private:
    Log* log_;
    int index_;
};

// The scene controller with both scenes, built on the null backends inside
// a temporary working folder that holds the default save files.
class StgSceneTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves this function at once and GoogleTest skips the test body, but
    // TearDown still runs. TearDown must therefore cope with globals that were not yet created.
    void SetUp() override
    {
        previousFolder_ = std::filesystem::current_path();
        // Save files are reached by relative paths, so the working folder changes before the first
        // of them is written. Otherwise the tests would write into the folder they were started
        // from.
        std::filesystem::current_path(folder_.path());
        std::filesystem::create_directories("SAVEDATA");
        ASSERT_TRUE(createDefaultSaveData());

        // The null backends have to be chosen before the graphics and audio wrappers are
        // initialised below.
        platform::setBackendOverride(platform::Family::Video, "null");
        platform::setBackendOverride(platform::Family::Audio, "null");
        platform::fault::reset();
        platform::clearRecordedMessageBoxes();
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");

        g_graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
        ASSERT_TRUE(g_graphics->init(640, 480, 60, nullptr, false, "5_0"));
        g_audio = std::make_unique<Kestrix::XAudio2Wrapper>();
        ASSERT_TRUE(g_audio->init());
        g_input = std::make_unique<Kestrix::DirectInput8Wrapper>();
        // A frame count of 0 means not pressed, so each test begins with game keys 0 to 9
        // released.
        for (int key = 0; key < 10; ++key)
            g_input->resetInput(key, 0);
        g_effectManager = std::make_unique<EffectManager>();

        // The factories are replaced before the scene manager exists, so that no real player or
        // stage is built. An unknown player name yields null.
        stgFactories().player = [this](const std::string& name, STGScene* owner) -> std::unique_ptr<Player> {
            if (name != "FERRIN" && name != "HALDE" && name != "POMELIN")
                return nullptr;
            return std::make_unique<RecordingPlayer>(owner, &log, name);
        };
        stgFactories().stage = [this](int index, STGScene* owner) -> std::unique_ptr<Stage> {
            return std::make_unique<RecordingStage>(owner, &log, index);
        };

        // The request is kept twice: in made, which still has it after the effect is gone, and in
        // the returned effect, which shows the layer it ended up on.
        stgEffectMakerOverride() = [this](const StgEffectRequest& request) {
            made.push_back(request);
            return std::make_shared<MadeEffect>(request);
        };

        // Building the manager also sets g_stgScene, from which the borrowed scene pointer is
        // taken. The enemy, item, shot and bullet lists that tests use before any game starts come
        // from this step as well.
        manager = std::make_unique<SceneManager>(nullptr);
        scene = g_stgScene;
        ASSERT_NE(scene, nullptr);
        setPlaySettings("FERRIN", "NORMAL");
        // These are the pages the tests open: 0 for pause, 6 for the game-over menu and 7 for name
        // entry. The other slots keep the pages the scene made.
        for (int i : {0, 6, 7})
            scene->pausePages->pages[static_cast<std::size_t>(i)] = std::make_unique<RecordingPausePage>(&log, i);
    }

    void TearDown() override
    {
        // Save writes are finished first, while the working folder is still the scratch folder
        // they belong to.
        finishSaveWrites();
        manager.reset();
        g_items.reset();
        g_playerShots.reset();
        g_bulletManager.reset();
        g_enemyList.reset();
        g_stage.reset();
        g_player.reset();
        g_effectManager.reset();
        g_input.reset();
        // Null when SetUp stopped before creating the wrapper, as after a failed save file.
        if (g_graphics)
            g_graphics->release();
        g_graphics.reset();
        if (g_audio)
            g_audio->release();
        g_audio.reset();
        g_stgScene = nullptr;
        g_titleScene = nullptr;
        g_shotSizeTable.clear();
        g_shotRadiusTable.clear();
        // The replaced factories and the effect maker capture this fixture. Left in place, they
        // would hold a dangling pointer in the next test.
        stgFactories() = defaultStgFactories();
        stgEffectMakerOverride() = nullptr;
        setWindowSize(640.0, 480.0);
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        platform::setBackendOverride(platform::Family::Video, "");
        platform::setBackendOverride(platform::Family::Audio, "");
        platform::fault::reset();
        // Done before folder_ is destroyed along with the fixture, so the process does not stay in
        // a folder that is going away.
        std::filesystem::current_path(previousFolder_);
    }

    // Puts a fresh ReplayData in place of the old settings. A running game is not changed; the new
    // values count from the next start.
    void setPlaySettings(const std::string& player, const std::string& difficulty)
    {
        auto settings = std::make_shared<ReplayData>();
        settings->playerName = player;
        settings->difficultyName = difficulty;
        manager->playSettings = settings;
    }

    // A new game without the one-time asset registration.
    void startGameQuietly()
    {
        // With prepared already set, enter() skips the registration and goes straight to starting
        // a game. The log is emptied afterwards, so "stage0.made" and other lines of the start do
        // not show up in a test's expected list.
        scene->prepared = true;
        scene->enter();
        log.clear();
    }

    // A blank 16 x 16 texture registered under name, as a loaded image.
    static void addBlankTexture(const std::string& name)
    {
        ASSERT_TRUE(testing_support::addRgbaTexture(*g_graphics, name, 16, 16));
    }

    // Unchecked casts, valid because the factories set in SetUp make these types. Both return null
    // while there is no player or stage.
    RecordingPlayer* player() { return static_cast<RecordingPlayer*>(g_player.get()); }
    RecordingStage* stage() { return static_cast<RecordingStage*>(g_stage.get()); }

    // Holds a game key as pressed in this frame.
    static void pressKey(int key) { g_input->resetInput(key, 1); }
    static void holdKey(int key, int frames) { g_input->resetInput(key, frames); }
    static void releaseKey(int key) { g_input->resetInput(key, 0); }

    // Calls the scene directly, without the scene manager or the main loop.
    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->update();
    }

    // The effects of a layer (or overlay) that the scene made, by kind.
    static std::vector<const MadeEffect*> madeIn(const EffectManager::EffectList& layer, const std::string& kind)
    {
        std::vector<const MadeEffect*> found;
        for (const auto& effect : layer) {
            const auto* madeEffect = dynamic_cast<const MadeEffect*>(effect.get());
            if (madeEffect && madeEffect->request.kind == kind)
                found.push_back(madeEffect);
        }
        return found;
    }
    static std::vector<const MadeEffect*> madeInLayer(int layer, const std::string& kind)
    {
        return madeIn(g_effectManager->layers[static_cast<std::size_t>(layer)], kind);
    }
    static std::vector<const MadeEffect*> madeInOverlay(int layer, const std::string& kind)
    {
        return madeIn(g_effectManager->overlays[static_cast<std::size_t>(layer)], kind);
    }

    Log log;
    // Requests in the order they were made. startGameQuietly does not empty this list, so it can
    // include requests from the start of the game.
    std::vector<StgEffectRequest> made;
    std::unique_ptr<SceneManager> manager;
    STGScene* scene = nullptr;

private:
    testing_support::ScratchFolder folder_;
    std::filesystem::path previousFolder_;
};

} // namespace stg_test

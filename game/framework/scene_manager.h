// The scene controller: owns the title scene and the shooting scene for the
// whole run, makes one of them current, and performs the draw-and-present
// step of every frame (clear, scene, frame-rate counter, screenshot key,
// present). It also owns the frame-rate governor and the play settings of
// the current game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <kestrix/fps_manager.h>

class Application;
class SceneManager;

// Abstract scene: the controller calls enter on each switch to it, then
// update and draw once per frame.
class GameScene {
public:
    explicit GameScene(SceneManager* owner)
        : owner(owner)
    {
    }
    virtual ~GameScene() = default;
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    virtual void enter() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;

    SceneManager* owner;
    std::int32_t frame = 0;
    // Set by the scene's first enter, which does its one-time preparation.
    bool prepared = false;
};

// The play settings of one game: made by the difficulty page, completed by
// the character page, read and written by the shooting scene.
struct ReplayData {
    std::int32_t seed = 0;
    // "FERRIN", "HALDE" or "POMELIN".
    std::string playerName;
    std::string difficultyName;
    std::int32_t slowdownPercent = 0;
};

class SceneManager {
public:
    static constexpr int SCENE_COUNT = 4;
    static constexpr int TITLE_SCENE = 0;
    static constexpr int STG_SCENE = 1;
    // How many screenshot names are tried ("SNAPSHOT\SnapShot1.jpg" ...).
    static constexpr int SNAPSHOT_SLOTS = 50;

    // Builds the governor, the common pipeline, the system sounds and both
    // scenes, and enters the title scene.
    explicit SceneManager(Application* owner);
    // Releases the play settings, destroys the scenes from the last slot to
    // the first, then the governor.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void init();
    // Makes scene slot 0 (title) or 1 (shooting) current and enters it.
    void changeScene(int index);
    void drawAndPresent();
    // The measured frame rate in the bottom-right corner.
    void drawFpsCounter();
    // Drops the play settings; nothing when none are held.
    void releasePlaySettings();

    Application* owner;
    std::unique_ptr<Kestrix::FPSManager> fpsManager;
    std::array<std::unique_ptr<GameScene>, SCENE_COUNT> scenes;
    GameScene* current = nullptr;
    double fps = 0.0;
    std::shared_ptr<ReplayData> playSettings;
    // Set while a screenshot key is still held after it fired.
    bool snapshotKeyLatch = false;
};

// Clears the three full-window render targets and binds the default
// sampler.
void clearRenderTargets();
// Saves the picture about to be presented under the first free screenshot
// name;
// false, after a message, when no name is free or the file cannot be
// written (for example without the SNAPSHOT folder).
bool saveSnapshot();
inline constexpr char SNAPSHOT_SAVE_FAILED_MESSAGE[] = "スナップショットを保存できません。";
// The screenshot file name of slot n (1..50).
std::string snapshotPath(int n);

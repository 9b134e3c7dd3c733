// The process-wide objects of the game and the plain globals beside them.
// The objects are all defined in one file, game/stg/process_objects.cpp,
// in one declaration order, so that they are constructed in that order
// before the program starts and destroyed in the reverse order after it
// ends.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/direct_input8_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/random.h"

class Application;
class Player;
class Stage;
class EnemyList;
class PlayerShot;
class ItemBase;
class STGScene;
class TitleScene;

// Declaration order (process_objects.cpp keeps it):
//   g_application, g_audio, g_graphics, g_input, g_effectManager, g_player,
//   g_stage, g_enemyList, g_bulletManager, g_playerShots, g_items, g_random,
//   g_shotSizeTable, g_shotRadiusTable.

// The application object (window, scene controller, pass count), made
// before the program starts.
extern std::unique_ptr<Application> g_application;
// The engine objects, made by the start-up (Application::initDevices).
extern std::unique_ptr<Kestrix::XAudio2Wrapper> g_audio;
extern std::unique_ptr<Kestrix::Direct3D11Wrapper> g_graphics;
extern std::unique_ptr<Kestrix::DirectInput8Wrapper> g_input;
extern std::unique_ptr<EffectManager> g_effectManager;
// The current player character and the current stage: made at each new game
// (the stage again at each stage change).
extern std::unique_ptr<Player> g_player;
extern std::unique_ptr<Stage> g_stage;
// Made by the shooting scene's constructor.
extern std::unique_ptr<EnemyList> g_enemyList;
extern std::unique_ptr<BulletManager> g_bulletManager;
extern std::unique_ptr<std::vector<std::shared_ptr<PlayerShot>>> g_playerShots;
extern std::unique_ptr<std::vector<std::shared_ptr<ItemBase>>> g_items;

// Kind name to sprite width and height; filled by the shooting scene. A
// registry, so that a bullet drawn every frame can keep what its kind found.
extern Kestrix::NameRegistry<std::pair<double, double>> g_shotSizeTable;
// Bullet kind name to hit radius; filled by the shooting scene.
extern std::unordered_map<std::string, double> g_shotRadiusTable;

// The configured client size and the factors from the logical 640x480
// screen to pixels.
extern double g_windowWidth;
extern double g_windowHeight;
extern double g_screenScaleX;
extern double g_screenScaleY;
extern double g_aspectRatio;
// Effects and items that have a point-sprite path draw through it.
extern bool g_usePointSprites;
// The two scenes, owned by the scene controller; set once by
// SceneManager::init.
extern STGScene* g_stgScene;
extern TitleScene* g_titleScene;

// Sets the window size and the factors that follow from it.
void setWindowSize(double width, double height);

// Destroys the process-wide objects in the reverse order of their
// declaration, as the end of the program does, and makes a fresh
// application object, so that the game can be started again in the same
// process (the headless test harness does this between runs).
void resetProcessObjects();

// Edges and centre of the shooting field, and the centre of the screen.
inline constexpr double STG_LEFT = 32.0;
inline constexpr double STG_RIGHT = 416.0;
inline constexpr double STG_CENTER_X = 224.0;
inline constexpr double STG_CENTER_Y = 240.0;
inline constexpr double SCREEN_CENTER_X = 320.0;

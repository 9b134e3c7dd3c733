// The process-wide objects of the game and the plain globals beside them.
// They are all defined in globals.cpp, in one declaration order, so that
// they are constructed in that order before the program starts and
// destroyed in the reverse order after it ends.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>

#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/random.h"

// Declaration order (globals.cpp keeps it):
//   g_application, g_audio, g_graphics, g_input, g_effectManager, g_player,
//   g_stage, g_enemyList, g_bulletManager, g_playerShots, g_items, g_random,
//   g_shotSizeTable, g_shotRadiusTable.
// The application, the engine objects, the player, the stage, the enemy list
// and the player-shot and item lists join this file, at their places in
// that order, as their types are written.

extern std::unique_ptr<EffectManager> g_effectManager;
extern std::unique_ptr<BulletManager> g_bulletManager;

// Kind name to sprite width and height; filled by the shooting scene.
extern std::unordered_map<std::string, std::pair<double, double>> g_shotSizeTable;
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
// g_stgScene and g_titleScene (non-owning pointers to the two scenes, set
// by the scene controller) join these plain globals with the scene types.

// Sets the window size and the factors that follow from it.
void setWindowSize(double width, double height);

// Edges and centre of the shooting field, and the centre of the screen.
inline constexpr double STG_LEFT = 32.0;
inline constexpr double STG_RIGHT = 416.0;
inline constexpr double STG_CENTER_X = 224.0;
inline constexpr double STG_CENTER_Y = 240.0;
inline constexpr double SCREEN_CENTER_X = 320.0;

#include "game/framework/globals.h"

// The process-wide objects, in their declaration order. Keep every one of
// them in this file: construction follows this order, destruction reverses
// it, so the effects, the stage and the player go before the engine objects.

// g_application: the application object (window, scene controller).
// g_audio, g_graphics, g_input: the engine objects, made by the start-up.

std::unique_ptr<EffectManager> g_effectManager;

// g_player: the current player character.
// g_stage: the current stage.
// g_enemyList: the enemy list and its spawn queue.

std::unique_ptr<BulletManager> g_bulletManager;

// g_playerShots: the player's shots (100 places reserved).
// g_items: the items (5000 places reserved).

std::mt19937 g_random;
namespace {
// Still during static initialisation, the default-seeded engine is replaced
// by one seeded from the system's random device.
const bool g_randomSeeded = (g_random = makeRandomDeviceEngine(), true);
} // namespace

std::unordered_map<std::string, std::pair<double, double>> g_shotSizeTable;
std::unordered_map<std::string, double> g_shotRadiusTable;

// Plain globals.
double g_windowWidth = 640.0;
double g_windowHeight = 480.0;
double g_screenScaleX = 1.0;
double g_screenScaleY = 1.0;
double g_aspectRatio = 640.0 / 480.0;
bool g_usePointSprites = false;

void setWindowSize(double width, double height)
{
    g_windowWidth = width;
    g_windowHeight = height;
    g_screenScaleX = width / 640.0;
    g_screenScaleY = height / 480.0;
    g_aspectRatio = width / height;
}

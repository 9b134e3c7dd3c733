// The process-wide objects that globals.h declares, defined here, where
// every class they own is known, rather than in the framework below them.
#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/player/player.h"
#include "game/stage/stage.h"
#include "game/stg/enemy_list.h"

// The process-wide objects, in their declaration order. Keep every one of
// them in this file: construction follows this order, destruction reverses
// it, so the effects, the stage and the player go before the engine objects.

std::unique_ptr<Application> g_application = std::make_unique<Application>();
std::unique_ptr<Kestrix::XAudio2Wrapper> g_audio;
std::unique_ptr<Kestrix::Direct3D11Wrapper> g_graphics;
std::unique_ptr<Kestrix::DirectInput8Wrapper> g_input;
std::unique_ptr<EffectManager> g_effectManager;
std::unique_ptr<Player> g_player;
std::unique_ptr<Stage> g_stage;
std::unique_ptr<EnemyList> g_enemyList;
std::unique_ptr<BulletManager> g_bulletManager;
std::unique_ptr<std::vector<std::shared_ptr<PlayerShot>>> g_playerShots;
std::unique_ptr<std::vector<std::shared_ptr<ItemBase>>> g_items;

std::mt19937 g_random;
namespace {
// Still during static initialisation, the default-seeded engine is replaced
// by one seeded from the system's random device.
const bool g_randomSeeded = (g_random = makeRandomDeviceEngine(), true);
} // namespace

Kestrix::NameRegistry<std::pair<double, double>> g_shotSizeTable;
std::unordered_map<std::string, double> g_shotRadiusTable;

void resetProcessObjects()
{
    g_shotRadiusTable.clear();
    g_shotSizeTable.clear();
    g_items.reset();
    g_playerShots.reset();
    g_bulletManager.reset();
    g_enemyList.reset();
    g_stage.reset();
    g_player.reset();
    g_effectManager.reset();
    g_input.reset();
    g_graphics.reset();
    g_audio.reset();
    g_application.reset();
    g_stgScene = nullptr;
    g_titleScene = nullptr;
    g_application = std::make_unique<Application>();
}

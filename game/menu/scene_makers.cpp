// The game's own scene makers for the scene controller.
#include "game/framework/globals.h"
#include "game/framework/scene_factories.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"

// Fills in the scene controller's callbacks: two makers that return a new scene with its
// ownership, and publish, which stores raw pointers in the globals. Its static_casts are
// unchecked, so title and stg must come in that order.
SceneFactories defaultSceneFactories()
{
    SceneFactories factories;
    factories.title = [](SceneManager* owner) -> std::unique_ptr<GameScene> {
        return std::make_unique<TitleScene>(owner);
    };
    factories.stg = [](SceneManager* owner) -> std::unique_ptr<GameScene> {
        return std::make_unique<STGScene>(owner);
    };
    factories.publish = [](GameScene* title, GameScene* stg) {
        g_titleScene = static_cast<TitleScene*>(title);
        g_stgScene = static_cast<STGScene*>(stg);
    };
    return factories;
}

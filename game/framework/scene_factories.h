// Makers of the scene controller's two scenes, reached through one table so
// that the framework builds the title and shooting scenes without knowing
// their classes. The game's own table is filled in by the menu code.
#pragma once

#include <functional>
#include <memory>

class GameScene;
class SceneManager;

struct SceneFactories {
    // The title scene, owned by the given controller.
    std::function<std::unique_ptr<GameScene>(SceneManager* owner)> title;
    // The shooting scene, owned by the given controller.
    std::function<std::unique_ptr<GameScene>(SceneManager* owner)> stg;
    // Points the game-wide title and shooting scene pointers at the two
    // scenes once the title scene has been entered for the first time.
    std::function<void(GameScene* title, GameScene* stg)> publish;
};

// The table in use; starts with the game's own makers.
SceneFactories& sceneFactories();
// The game's own makers (defined with the scenes they make).
SceneFactories defaultSceneFactories();

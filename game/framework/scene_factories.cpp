/*
 * Builds one shared table on first call; changes must precede SceneManager's construction.
 */
#include "game/framework/scene_factories.h"

SceneFactories& sceneFactories()
{
    static SceneFactories factories = defaultSceneFactories();
    return factories;
}

// Makers of the player characters and the stages, reached through one table
// so that a test can build its own in their place.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Player;
class Stage;
class STGScene;

struct StgFactories {
    // The character of a play-settings name ("FERRIN", "HALDE", "POMELIN",
    // compared exactly); empty for any other name.
    std::function<std::unique_ptr<Player>(const std::string& name, STGScene* owner)> player;
    // Stage 1, 2 or 3 for the stage index 0, 1 or 2; empty for any other.
    std::function<std::unique_ptr<Stage>(int stageIndex, STGScene* owner)> stage;
};

// The table in use; starts with the game's own makers.
StgFactories& stgFactories();
// The game's own makers.
StgFactories defaultStgFactories();

// What each scene of the game drew, kept between runs, so that the OpenGL
// backend can draw every pipeline of a scene once before the scene needs
// it: a software rasterizer compiles the code of a pipeline at its first
// draw, which costs a frame or more. A pipeline is kept as a recipe (the
// words that say which program and which state to draw it with) and the
// text of the programs it names. The list is a cache: a missing or damaged
// file reads as an empty list, and a file that cannot be written is not
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::d3d11::gl {

// The 64-bit FNV-1a hash of some bytes, going on from `hash`.
std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull);

// A linked program as its text: the source of each stage, and what the
// program was given once linked (the texture unit of each sampler, the
// binding and size of each uniform block).
struct ProgramText {
    struct Stage {
        std::uint32_t type = 0; // GL_VERTEX_SHADER, ...
        std::string source;
    };
    struct Sampler {
        std::string name;
        std::vector<std::int32_t> units; // one per element of an array
    };
    struct Block {
        std::string name;
        std::uint32_t binding = 0;
        std::uint32_t size = 0;
    };
    std::vector<Stage> stages;
    std::vector<Sampler> samplers;
    std::vector<Block> blocks;

    // The hash of the stages' types and sources: programs linked from the
    // same text have the same key.
    static std::uint64_t keyOf(const std::vector<Stage>& stages);
};

// One pipeline: the key of its program's text, then the words of its
// state (see the backend's recipe writer and reader).
struct PipelineRecipe {
    std::uint64_t program = 0;
    std::vector<std::uint32_t> words;
    // Saves in a row that the scene played without drawing it.
    std::uint32_t age = 0;

    std::uint64_t key() const;
};

class PipelineList {
public:
    // Saves the scene's list this many times without the recipe before the
    // recipe goes.
    static constexpr std::uint32_t MOST_AGE = 3;
    static constexpr std::size_t MOST_RECIPES_PER_SCENE = 4096;

    // An empty path keeps nothing: loads read nothing, saves write nothing.
    explicit PipelineList(std::filesystem::path file);

    // Reads the file, once; what it holds replaces nothing drawn since.
    void load();
    // Writes the list when it changed since it was read or written: to a
    // file beside it first, which then takes the list's name.
    bool save();

    // The recipes of `scene`, in the order the scene first drew them.
    const std::vector<PipelineRecipe>& recipesOf(const std::string& scene) const;
    // The text of the program of that key, or null.
    const ProgramText* program(std::uint64_t key) const;
    bool knowsProgram(std::uint64_t key) const { return programs_.count(key) != 0; }

    // `recipe` drawn while `scene` plays; `text` is its program's text,
    // needed only when the list does not know the program yet.
    void noteDrawn(const std::string& scene, PipelineRecipe recipe, const ProgramText* text);
    // The scene is over for this run: its list becomes what it drew, in
    // the order drawn, followed by what it drew before and not this time
    // (each a save older, until it is too old to keep).
    void closeScene(const std::string& scene);

    // The list as its file holds it, and back; a text that does not read
    // as a list reads as an empty one (false).
    std::string serialized() const;
    bool deserialize(const std::string& text);

private:
    struct Scene {
        std::vector<PipelineRecipe> recipes;
        // Drawn while the scene plays now, in the order first drawn.
        std::vector<PipelineRecipe> drawn;
        std::unordered_set<std::uint64_t> drawnKeys;
    };
    void dropUnusedPrograms();

    std::filesystem::path file_;
    bool loaded_ = false;
    bool changed_ = false;
    std::map<std::string, Scene> scenes_;
    std::unordered_map<std::uint64_t, ProgramText> programs_;
};

// Where the list is kept: ORVALE_GL_PIPELINES when set (empty: nowhere),
// else "orvale/gl_pipelines.txt" in the user's cache folder
// ($XDG_CACHE_HOME, or ~/.cache).
std::filesystem::path pipelineListPath();

} // namespace platform::d3d11::gl

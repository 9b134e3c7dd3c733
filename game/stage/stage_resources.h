// The graphics a stage makes when it is built and frees when it goes: each
// stage gives its tables of keys and paths (background, bosses, talks), and
// the helpers here walk them in order.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <kestrix/obj_model.h>

// One step of a stage's load, and the release that undoes it.
struct StageResource {
    enum class Kind {
        // Texture `key` from `path`.
        Texture,
        // Whole-texture quad `buffer` over texture `key`, made only when the
        // texture stands.
        Quad,
        // Texture, then its quad.
        TextureQuad,
        // Textures `key` + n from `path` + n + ".png" for n = 1..count, then
        // their quads `key` + n + "_VB"; released texture and quad pair by
        // pair.
        NumberedTextureQuads,
        // One buffer `buffer` + row for rows 0 up to `end` (-1: all) of a
        // one-column sheet of `rows` rows in texture `key`, made only when
        // the texture stands.
        Strip,
        // OBJ model `key` from `path`; the release frees every material
        // texture and the vertex buffer.
        Model,
        // Pixel shader `key` from `path`.
        PixelShader,
        // The sprite cells of boss sheet `key`, `width` x `height` each
        // (createBossCells), with the fifth row of attack cells when
        // `extraAttack`.
        BossCells,
        // A boss's name plate on the talk screen: a texture with an optional
        // quad `buffer`. A talk release frees name plates after the other
        // textures.
        NamePlate,
        // The stage's own step: `load`, and `release` to undo it.
        Custom,
    };

    Kind kind = Kind::Texture;
    std::string key;
    std::string path;
    std::string buffer;
    int rows = 0;
    int end = -1;
    float width = 0.0f;
    float height = 0.0f;
    bool extraAttack = false;
    // Made only for a player character the talk table knows; "{player}" in
    // the path stands for that character's file-name part.
    bool playerOnly = false;
    // A strip that ends at the player character's row count.
    bool endByPlayer = false;
    void (*load)() = nullptr;
    void (*release)() = nullptr;

    static StageResource texture(std::string key, std::string path);
    static StageResource quad(std::string texture, std::string buffer);
    static StageResource textureQuad(std::string key, std::string path, std::string buffer);
    static StageResource numberedTextureQuads(std::string keyStem, std::string pathStem, int count);
    static StageResource strip(std::string texture, std::string base, int rows, int end = -1);
    static StageResource model(std::string key, std::string path);
    static StageResource pixelShader(std::string key, std::string path);
    static StageResource bossCells(std::string sheet, float width, float height, bool extraAttack);
    static StageResource namePlate(std::string key, std::string path, std::string buffer = {});
    static StageResource custom(void (*load)(), void (*release)());
    // The balloon sheet of the player character met, and its rows of
    // `rows` cut up to that character's row count.
    static StageResource playerTexture(std::string key, std::string path);
    static StageResource playerStrip(std::string texture, std::string base, int rows);
};

using StageResourceTable = std::vector<StageResource>;

// Walks the table in order: every step loads, or releases what it loaded.
// Without a graphics object nothing happens.
void loadStageResources(const StageResourceTable& table);
void releaseStageResources(const StageResourceTable& table);

// The balloon sheets of one player character in a stage's talks: the part
// of their file names and the rows cut from the player's sheet.
struct TalkPlayer {
    const char* name;
    const char* fileName;
    int rows;
};

// The talk graphics of a stage.
struct StageTalkResources {
    std::vector<TalkPlayer> players;
    StageResourceTable load;
    // Balloon rows the release frees on every strip, whatever was cut: a
    // boss's opening talk may recut the sheets with rows of its own.
    int releasedRows = 0;
};

// Loads the table for the player character of that name; steps for the
// player character are left out when the table does not know the name.
void loadStageTalk(const StageTalkResources& talk, const std::string& playerName);
// The image files the loads of these tables read, in load order, with the
// talk's for the player character of that name (model materials are read
// from the models and not listed).
std::vector<std::string> stageImages(
    std::initializer_list<const StageResourceTable*> tables, const StageTalkResources& talk, const std::string& playerName);
// Has these image files decoded ahead, off the frame, for the loads that
// follow (see Direct3D11Wrapper::prefetchTextures). Without a graphics
// object nothing happens.
void prefetchImages(const std::vector<std::string>& images);

// The OBJ models the loads of these tables read, name and file, in load
// order.
std::vector<Kestrix::OBJModelFile> stageModels(std::initializer_list<const StageResourceTable*> tables);
// Has these models read ahead, off the frame, for the loads that follow
// (see Kestrix::prefetchOBJModels).
void prefetchModels(const std::vector<Kestrix::OBJModelFile>& models);

// The pixel-shader files the loads of these tables compile, in load order.
std::vector<std::string> stageShaders(std::initializer_list<const StageResourceTable*> tables);
// Has these pixel shaders compiled ahead, off the frame, for the loads that
// follow (see Kestrix::prefetchPixelShaders). Without a graphics object
// nothing happens.
void prefetchShaders(const std::vector<std::string>& paths);

// Has the pipelines of that scene, as it last drew them, drawn ahead over
// the next frames, so that its first draws cost no more than later ones;
// and records the pipelines drawn from now on for that scene (an empty
// name records none). See Direct3D11Wrapper::prefetchPipelines. Without a
// graphics object nothing happens.
void prefetchPipelines(const char* scene);
void recordPipelines(const char* scene);

// The music of the pause and game-over pages, loaded with every stage's.
inline constexpr char PAUSE_MUSIC[] = "GAMEDATA\\music\\Vantrel01.ogg";
// Has these pieces of music opened ahead, off the frame, for the loads
// that start them (see XAudio2Wrapper::prepareBGM). Without an audio
// object nothing happens.
void prefetchMusic(std::initializer_list<const char*> paths);

// Frees the textures in table order with the name plates last, then the
// quads, then rows 0 .. releasedRows - 1 of every strip, row by row.
void releaseStageTalk(const StageTalkResources& talk);

/*
 * Turns tables of load steps into graphics calls and back. The factories fill in a StageResource,
 * loadStep() carries it out and releaseStep() undoes it by rebuilding the same names, so the two
 * must change together. Talk tables take the same load path with a player character added, but
 * have a release order of their own. stepTextures() feeds both the real load and stageImages(),
 * which keeps the list of files to decode ahead equal to what the steps then create. The prefetch
 * calls are only useful before the matching load.
 */
#include "game/stage/stage_resources.h"

#include <utility>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/shader_prefetch.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/framework/globals.h"
#include "game/stage/stage_support.h"

StageResource StageResource::texture(std::string key, std::string path)
{
    StageResource step;
    step.key = std::move(key);
    step.path = std::move(path);
    return step;
}

StageResource StageResource::quad(std::string texture, std::string buffer)
{
    StageResource step;
    step.kind = Kind::Quad;
    step.key = std::move(texture);
    step.buffer = std::move(buffer);
    return step;
}

StageResource StageResource::textureQuad(std::string key, std::string path, std::string buffer)
{
    StageResource step = texture(std::move(key), std::move(path));
    step.kind = Kind::TextureQuad;
    step.buffer = std::move(buffer);
    return step;
}

// The count travels in `rows`, which the load, the release and the image list all read back to
// rebuild the numbered names.
StageResource StageResource::numberedTextureQuads(std::string keyStem, std::string pathStem, int count)
{
    StageResource step = texture(std::move(keyStem), std::move(pathStem));
    step.kind = Kind::NumberedTextureQuads;
    step.rows = count;
    return step;
}

StageResource StageResource::strip(std::string texture, std::string base, int rows, int end)
{
    StageResource step;
    step.kind = Kind::Strip;
    step.key = std::move(texture);
    step.buffer = std::move(base);
    step.rows = rows;
    step.end = end;
    return step;
}

StageResource StageResource::model(std::string key, std::string path)
{
    StageResource step = texture(std::move(key), std::move(path));
    step.kind = Kind::Model;
    return step;
}


StageResource StageResource::pixelShader(std::string key, std::string path)
{
    StageResource step = texture(std::move(key), std::move(path));
    step.kind = Kind::PixelShader;
    return step;
}

StageResource StageResource::bossCells(std::string sheet, float width, float height, bool extraAttack)
{
    StageResource step;
    step.kind = Kind::BossCells;
    step.key = std::move(sheet);
    step.width = width;
    step.height = height;
    step.extraAttack = extraAttack;
    return step;
}

StageResource StageResource::namePlate(std::string key, std::string path, std::string buffer)
{
    StageResource step = textureQuad(std::move(key), std::move(path), std::move(buffer));
    step.kind = Kind::NamePlate;
    return step;
}

StageResource StageResource::custom(void (*load)(), void (*release)())
{
    StageResource step;
    step.kind = Kind::Custom;
    step.load = load;
    step.release = release;
    return step;
}

// The path keeps its "{player}" marker here; it is filled in when the step is loaded or listed, so
// one table serves every character.
StageResource StageResource::playerTexture(std::string key, std::string path)
{
    StageResource step = texture(std::move(key), std::move(path));
    step.playerOnly = true;
    return step;
}

// `end` stays at -1 in the step; loadStep() uses the character's own row count in its place.
StageResource StageResource::playerStrip(std::string texture, std::string base, int rows)
{
    StageResource step = strip(std::move(texture), std::move(base), rows);
    step.playerOnly = true;
    step.endByPlayer = true;
    return step;
}

namespace {

using Kind = StageResource::Kind;

// Replaces the first marker only, and returns the path unchanged when there is no player or no
// marker. With the file name "abc", "balloon_{player}.png" becomes "balloon_abc.png".
std::string playerPath(std::string path, const TalkPlayer* player)
{
    static const std::string marker = "{player}";
    const auto at = path.find(marker);
    if (player && at != std::string::npos)
        path.replace(at, marker.size(), player->fileName);
    return path;
}

// The texture may come from this step or an earlier one, so a Quad step has to stand after the
// step that makes its texture, or it is skipped.
void createQuad(Kestrix::Direct3D11Wrapper& graphics, const std::string& texture, const std::string& buffer)
{
    if (hasTexture(texture))
        graphics.createVertexBuffer2DHelper(texture, buffer);
}

// The textures a step makes, key and image file, in the order it makes
// them.
std::vector<std::pair<std::string, std::string>> stepTextures(const StageResource& step, const TalkPlayer* player)
{
    std::vector<std::pair<std::string, std::string>> textures;
    // Has to agree with the same test in loadStep(), or the image list would name files the load
    // does not read.
    if (step.playerOnly && !player)
        return textures;
    switch (step.kind) {
    case Kind::Texture:
        textures.emplace_back(step.key, playerPath(step.path, player));
        break;
    case Kind::TextureQuad:
    case Kind::NamePlate:
        textures.emplace_back(step.key, step.path);
        break;
    case Kind::NumberedTextureQuads:
        for (int n = 1; n <= step.rows; ++n)
            textures.emplace_back(step.key + std::to_string(n), step.path + std::to_string(n) + ".png");
        break;
    // Models and custom steps may load textures in their own way; those do not show up in this
    // list.
    default:
        break;
    }
    return textures;
}

void loadStep(Kestrix::Direct3D11Wrapper& graphics, const StageResource& step, const TalkPlayer* player)
{
    if (step.playerOnly && !player)
        return;
    // Textures come before the switch because the quads and strips below are made only if
    // hasTexture() already finds their key.
    for (const auto& [key, path] : stepTextures(step, player))
        graphics.createTexture(key, path);
    switch (step.kind) {
    case Kind::Texture:
        break;
    case Kind::Quad:
        createQuad(graphics, step.key, step.buffer);
        break;
    case Kind::TextureQuad:
    case Kind::NamePlate:
        if (!step.buffer.empty())
            createQuad(graphics, step.key, step.buffer);
        break;
    case Kind::NumberedTextureQuads:
        for (int n = 1; n <= step.rows; ++n) {
            const std::string key = step.key + std::to_string(n);
            createQuad(graphics, key, key + "_VB");
        }
        break;
    case Kind::Strip:
        if (hasTexture(step.key)) {
            // `rows` sets how the sheet is divided, `end` how many of those rows get a buffer: a
            // character with 5 rows on an 8-row sheet gets buffers 0 to 4.
            const int end = step.endByPlayer && player ? player->rows : step.end;
            graphics.createVertexBuffer2DHelper_Array(step.key, step.buffer, 0, 0, step.rows, 1, false, end, 0.0, 0.0);
        }
        break;
    case Kind::Model:
        graphics.createMeshFromOBJ_Texture(step.path.c_str(), step.key);
        break;
    case Kind::PixelShader:
        graphics.createPixelShader(step.path, step.key);
        break;
    case Kind::BossCells:
        // No texture check is needed: the cells are cut at fixed fractions of the sheet, without
        // reading its size.
        createBossCells(step.key, step.width, step.height, step.extraAttack);
        break;
    case Kind::Custom:
        if (step.load)
            step.load();
        break;
    }
}

// Deletes by name alone, without asking whether the load made the item or left it out. Steps
// marked playerOnly are not skipped either.
void releaseStep(Kestrix::Direct3D11Wrapper& graphics, const StageResource& step)
{
    switch (step.kind) {
    case Kind::Texture:
        graphics.deleteTexture(step.key);
        break;
    case Kind::Quad:
        graphics.deleteVertexBuffer(step.buffer);
        break;
    case Kind::TextureQuad:
    case Kind::NamePlate:
        graphics.deleteTexture(step.key);
        if (!step.buffer.empty())
            graphics.deleteVertexBuffer(step.buffer);
        break;
    case Kind::NumberedTextureQuads:
        for (int n = 1; n <= step.rows; ++n)
            deleteTextureQuad(step.key + std::to_string(n), step.key + std::to_string(n) + "_VB");
        break;
    case Kind::Strip:
        // The last row is inclusive, hence the - 1: with 8 rows, an `end` of -1 frees 0 to 7 and
        // an `end` of 5 frees 0 to 4.
        deleteVertexBufferRange(step.buffer, 0, (step.end < 0 ? step.rows : step.end) - 1);
        break;
    case Kind::Model:
        deleteModelResources(step.key);
        break;
    case Kind::PixelShader:
        graphics.deletePixelShader(step.key);
        break;
    case Kind::BossCells:
        deleteBossCells(step.key, step.extraAttack);
        break;
    case Kind::Custom:
        if (step.release)
            step.release();
        break;
    }
}

// The known player character of that name, or null.
const TalkPlayer* talkPlayer(const StageTalkResources& talk, const std::string& playerName)
{
    // The scan does not stop at a match, so the last of several equal names wins. The result
    // points into talk.players and holds only while that vector is left unchanged.
    const TalkPlayer* player = nullptr;
    for (const TalkPlayer& known : talk.players)
        if (playerName == known.name)
            player = &known;
    return player;
}

} // namespace

void loadStageResources(const StageResourceTable& table)
{
    if (!g_graphics)
        return;
    // Stage tables are loaded without a player, so a playerOnly step belongs in a talk table; here
    // it is skipped.
    for (const StageResource& step : table)
        loadStep(*g_graphics, step, nullptr);
}

void releaseStageResources(const StageResourceTable& table)
{
    if (!g_graphics)
        return;
    // Goes front to back like the load, not in reverse, so a texture can be freed before a quad
    // that was cut for it.
    for (const StageResource& step : table)
        releaseStep(*g_graphics, step);
}

void loadStageTalk(const StageTalkResources& talk, const std::string& playerName)
{
    if (!g_graphics)
        return;
    const TalkPlayer* player = talkPlayer(talk, playerName);
    for (const StageResource& step : talk.load)
        loadStep(*g_graphics, step, player);
}

std::vector<std::string> stageImages(
    std::initializer_list<const StageResourceTable*> tables, const StageTalkResources& talk, const std::string& playerName)
{
    std::vector<std::string> images;
    // The null player mirrors loadStageResources(), and the looked-up player below mirrors
    // loadStageTalk(). A path used by two steps is listed twice.
    for (const StageResourceTable* table : tables)
        for (const StageResource& step : *table)
            for (auto& texture : stepTextures(step, nullptr))
                images.push_back(std::move(texture.second));
    const TalkPlayer* player = talkPlayer(talk, playerName);
    for (const StageResource& step : talk.load)
        for (auto& texture : stepTextures(step, player))
            images.push_back(std::move(texture.second));
    return images;
}

void prefetchImages(const std::vector<std::string>& images)
{
    if (g_graphics)
        g_graphics->prefetchTextures(images);
}

std::vector<Kestrix::OBJModelFile> stageModels(std::initializer_list<const StageResourceTable*> tables)
{
    std::vector<Kestrix::OBJModelFile> models;
    for (const StageResourceTable* table : tables)
        for (const StageResource& step : *table)
            if (step.kind == Kind::Model)
                models.push_back({step.key, step.path});
    return models;
}

void prefetchModels(const std::vector<Kestrix::OBJModelFile>& models)
{
    // Unlike prefetchImages() and prefetchShaders(), this needs no graphics object and runs even
    // while g_graphics is null.
    Kestrix::prefetchOBJModels(models);
}

std::vector<std::string> stageShaders(std::initializer_list<const StageResourceTable*> tables)
{
    std::vector<std::string> paths;
    for (const StageResourceTable* table : tables)
        for (const StageResource& step : *table)
            if (step.kind == Kind::PixelShader)
                paths.push_back(step.path);
    return paths;
}

void prefetchShaders(const std::vector<std::string>& paths)
{
    if (g_graphics)
        Kestrix::prefetchPixelShaders(*g_graphics, paths);
}

void prefetchPipelines(const char* scene)
{
    if (g_graphics)
        g_graphics->prefetchPipelines(scene);
}

void recordPipelines(const char* scene)
{
    if (g_graphics)
        g_graphics->recordPipelinesFor(scene);
}

void prefetchMusic(std::initializer_list<const char*> paths)
{
    if (!g_audio)
        return;
    for (const char* path : paths)
        g_audio->prepareBGM(path);
}

void releaseStageTalk(const StageTalkResources& talk)
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // The passes handle Texture, TextureQuad, NamePlate, Quad and Strip steps and do not go
    // through releaseStep(). Other kinds are not undone here, so keep them in the stage tables.
    for (const StageResource& step : talk.load)
        if (step.kind == Kind::Texture || step.kind == Kind::TextureQuad)
            graphics.deleteTexture(step.key);
    for (const StageResource& step : talk.load)
        if (step.kind == Kind::NamePlate)
            graphics.deleteTexture(step.key);
    // A strip's `buffer` is only the stem of its row buffers' names, so strips wait for the row
    // loop below.
    for (const StageResource& step : talk.load)
        if (!step.buffer.empty() && step.kind != Kind::Strip)
            graphics.deleteVertexBuffer(step.buffer);
    // With strips A and B and releasedRows = 2 the order is A0, B0, A1, B1. No character is known
    // here, so releasedRows has to cover the largest number of rows cut for any of them.
    for (int row = 0; row < talk.releasedRows; ++row)
        for (const StageResource& step : talk.load)
            if (step.kind == Kind::Strip)
                graphics.deleteVertexBuffer(step.buffer + std::to_string(row));
}

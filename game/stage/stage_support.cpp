/*
 * Gathers what the stages share: sines in degrees, the making of small enemies, sprite cells and
 * quads, and the drawing and culling of models. An enemy goes from an EnemySpawn through
 * spawnEnemy() to the current maker, which looks up its class by name, and ends in g_enemyList.
 * The graphics helpers work on g_graphics under string keys, so whatever creates a buffer and
 * whatever deletes it must build the same name. Without a graphics object they do nothing,
 * hasTexture() says no, and modelMayShow() says yes.
 */
#include "game/stage/stage_support.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include <kestrix/constant_buffers.h>
#include <kestrix/direct3d11_wrapper.h>

#include "game/enemy/enemy_base.h"
#include "game/enemy/fairy.h"
#include "game/enemy/ghost.h"
#include "game/enemy/ice.h"
#include "game/enemy/karasu.h"
#include "game/enemy/kedama.h"
#include "game/enemy/onmyou.h"
#include "game/enemy/sunflower.h"
#include "game/framework/globals.h"
#include "game/stg/enemy_list.h"

namespace {

// Pi / 180 rounded to nine decimals. degSin(90) is still 1 to about fifteen places, but degCos(90)
// gives about -0.00000004, so don't compare with exact zero.
constexpr double DEGREE = 0.017453293;

} // namespace

double stageSin(int t, float k)
{
    // The product is rounded to float before it is widened, so results can differ in the last
    // digits from degSin() of the same product in double.
    return std::sin(static_cast<double>(static_cast<float>(t) * k) * DEGREE);
}

double degSin(double degrees)
{
    return std::sin(degrees * DEGREE);
}

double degCos(double degrees)
{
    return std::cos(degrees * DEGREE);
}

namespace {

using MakeFn = std::shared_ptr<EnemyBase> (*)(const EnemySpawn&);

bool flag(const EnemySpawn& s, std::size_t i)
{
    // Extras are optional: an index past the end reads as false here and as 0.0 in value(), so a
    // spawn without extras has every option off.
    return i < s.extra.size() && s.extra[i] != 0.0;
}

double value(const EnemySpawn& s, std::size_t i)
{
    return i < s.extra.size() ? s.extra[i] : 0.0;
}

// Every small enemy the stage scripts make, by class name.
const std::unordered_map<std::string, MakeFn>& enemyTable()
{
    // Built once, on the first call. The lambdas capture nothing, which is what lets them be
    // stored as plain function pointers. Some classes take fewer fields: Sunflower2_1 and
    // Sunflower2_2 get no x, and the Karasu and Ice kinds no colour, so those values in the spawn
    // are ignored.
    static const std::unordered_map<std::string, MakeFn> table = {
        {"Fairy1_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy1_1>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0), flag(s, 1));
         }},
        {"Fairy1_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy1_2>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0), flag(s, 1));
         }},
        {"Fairy1_3", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy1_3>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Fairy3_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy3_1>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Fairy3_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy3_2>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Fairy3_3", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Fairy3_3>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Ghost1_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Ghost1_1>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Ghost1_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             // The second extra is passed on as a number, not reduced to on or off.
             return std::make_shared<Ghost1_2>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0), value(s, 1));
         }},
        {"Sunflower1_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower1_1>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Sunflower1_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower1_2>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0), flag(s, 1));
         }},
        {"Sunflower2_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower2_1>(s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Sunflower2_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower2_2>(s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Sunflower3_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower3_1>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0), flag(s, 1));
         }},
        {"Sunflower3_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower3_2>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Sunflower3_3", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Sunflower3_3>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Kedama2_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Kedama2_1>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Onmyou2_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Onmyou2_1>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Onmyou2_2", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Onmyou2_2>(s.x, s.y, s.hp, s.colour, s.glow);
         }},
        {"Onmyou2_3", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Onmyou2_3>(s.x, s.y, s.hp, s.colour, s.glow, flag(s, 0));
         }},
        {"Karasu2_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Karasu2_1>(s.x, s.y, s.hp, s.glow, flag(s, 0));
         }},
        {"Karasu3_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Karasu3_1>(s.x, s.y, s.hp, s.glow, flag(s, 0));
         }},
        {"Ice2_1", [](const EnemySpawn& s) -> std::shared_ptr<EnemyBase> {
             return std::make_shared<Ice2_1>(s.x, s.y, s.hp, s.glow);
         }},
    };
    return table;
}

} // namespace

StageEnemyMaker defaultStageEnemyMaker()
{
    // A kind without a class makes nothing.
    return [](const EnemySpawn& spawn) -> std::shared_ptr<EnemyBase> {
        const auto& table = enemyTable();
        const auto found = table.find(spawn.kind);
        return found == table.end() ? nullptr : found->second(spawn);
    };
}

StageEnemyMaker& stageEnemyMaker()
{
    // One maker is shared by the whole program and handed out by reference, so assigning to the
    // result changes every later spawn. Assign defaultStageEnemyMaker() to go back to the table.
    static StageEnemyMaker maker = defaultStageEnemyMaker();
    return maker;
}

void spawnEnemy(EnemySpawn spawn)
{
    auto& maker = stageEnemyMaker();
    // Checked before the maker runs, so without a list no enemy is even constructed. A null result
    // from the maker is dropped below and does not enter the list.
    if (!maker || !g_enemyList)
        return;
    if (auto enemy = maker(spawn))
        g_enemyList->enemies.push_back(std::move(enemy));
}

void clearStageField()
{
    // Enemies are broken before the bullets are cancelled, so cancelAll() also meets any bullet
    // that exists only after the breaking.
    if (g_enemyList)
        g_enemyList->breakFlaggedEnemies();
    if (g_bulletManager)
        g_bulletManager->cancelAll();
}

void createDotCell(const std::string& key, float width, float height, float uL, float uR, float vT, float vB)
{
    if (!g_graphics)
        return;
    // The screen scale is baked into the vertices: a 64-wide cell at scale 1.5 becomes 96 wide.
    // Cells made before a change of scale keep their old size.
    const float w = width * static_cast<float>(g_screenScaleX);
    const float h = height * static_cast<float>(g_screenScaleY);
    Kestrix::POSITION_TEXTURE_VERTEX quad[4];
    // Each row is x, y, u, v. The corners run top left, bottom left, top right, bottom right, the
    // zigzag order in which four vertices form a triangle strip.
    const float corners[4][4] = {{0.0f, 0.0f, uL, vT}, {0.0f, h, uL, vB}, {w, 0.0f, uR, vT}, {w, h, uR, vB}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        quad[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
    g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, key);
}

void createBossCells(const std::string& sheet, float width, float height, bool extraAttack)
{
    auto cell = [&](const std::string& row, int n, int column, float vT) {
        // The sheet is a grid of 4 columns and 5 rows, so a cell spans 0.25 by 0.2 in texture
        // coordinates. RIGHT cell 2 covers u 0.5 to 0.75 and v 0.4 to 0.6, and is stored as sheet
        // + "_RIGHT_VB_2".
        const float uL = 0.25f * static_cast<float>(column);
        createDotCell(sheet + "_" + row + "_VB_" + std::to_string(n), width, height, uL, uL + 0.25f, vT, vT + 0.2f);
    };
    for (int n = 0; n < 4; ++n) {
        cell("NORMAL", n, n, 0.0f);
        cell("ATTACK", n, n, 0.6f);
    }
    for (int n = 0; n < 3; ++n) {
        cell("LEFT", n, n, 0.2f);
        cell("RIGHT", n, n, 0.4f);
    }
    if (extraAttack) {
        // The fifth row continues the attack numbering, so cells 4 and 5 come from columns 0 and
        // 1.
        cell("ATTACK", 4, 0, 0.8f);
        cell("ATTACK", 5, 1, 0.8f);
    }
}

void deleteBossCells(const std::string& sheet, bool extraAttack)
{
    deleteVertexBufferRange(sheet + "_NORMAL_VB_", 0, 3);
    deleteVertexBufferRange(sheet + "_LEFT_VB_", 0, 2);
    deleteVertexBufferRange(sheet + "_RIGHT_VB_", 0, 2);
    // extraAttack must be the value given to createBossCells(); passing false after true would
    // leave attack cells 4 and 5 behind.
    deleteVertexBufferRange(sheet + "_ATTACK_VB_", 0, extraAttack ? 5 : 3);
}

bool hasTexture(const std::string& key)
{
    return g_graphics && g_graphics->textures.count(key) != 0;
}

void createTextureQuad(const std::string& texture, const std::string& path, const std::string& buffer)
{
    if (!g_graphics)
        return;
    g_graphics->createTexture(texture, path);
    if (hasTexture(texture))
        g_graphics->createVertexBuffer2DHelper(texture, buffer);
}

void deleteTextureQuad(const std::string& texture, const std::string& buffer)
{
    if (!g_graphics)
        return;
    g_graphics->deleteTexture(texture);
    g_graphics->deleteVertexBuffer(buffer);
}

void deleteVertexBufferRange(const std::string& base, int first, int last)
{
    if (!g_graphics)
        return;
    // `last` is included, and a range with `last` below `first` deletes nothing, as for a strip of
    // zero rows, which ends at -1.
    for (int n = first; n <= last; ++n)
        g_graphics->deleteVertexBuffer(base + std::to_string(n));
}

void deleteModelResources(const std::string& key)
{
    if (!g_graphics)
        return;
    // The textures go by the keys the loader gave the materials (the model
    // key and the material's number from 1, with "_NORMAL" for a normal
    // map), which each material records.
    if (auto model = g_graphics->getOBJModel(key)) {
        for (const auto& [name, material] : model->materials) {
            if (!material)
                continue;
            for (const std::string* texture : {&material->textureKey, &material->normalMapKey})
                if (!texture->empty())
                    g_graphics->deleteTexture(*texture);
        }
    }
    g_graphics->deleteVertexBuffer(key);
}

void drawModelSubsets(
    const std::string& key, const std::function<void(Kestrix::OBJModel::MATERIAL_TYPE*)>& prepareMaterial)
{
    if (!g_graphics)
        return;
    auto model = g_graphics->getOBJModel(key);
    if (!model)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The shorter list sets the limit, so neither is read past its end. The vertex buffer and
    // shaders are not set here; the caller binds them first.
    const std::size_t subsets = std::min(model->materialNames.size(), model->triangleCounts.size());
    for (std::size_t i = 0; i < subsets; ++i) {
        auto material = model->getMaterial(model->materialNames[i]);
        if (!material)
            continue;
        // The callback runs before each draw so that it can set that material's constants, and
        // must not be empty. Texture slot 0 is bound after it and replaces whatever it put there.
        prepareMaterial(material.get());
        // Index buffers are numbered by subset, so a skipped material does not shift the ones
        // after it.
        graphics.setIndexBuffer(key, static_cast<int>(i));
        graphics.textureToPixelShader(material->textureKey, 0);
        graphics.drawIndexed(3 * model->triangleCounts[i]);
    }
}

bool modelMayShow(const std::string& key, const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    const auto model = g_graphics ? g_graphics->getOBJModel(key) : nullptr;
    // Without a model or with empty bounds (minimum above maximum) nothing can be ruled out, so
    // the answer is the cautious one.
    if (!model || model->boundsMin.x > model->boundsMax.x)
        return true;
    D3DXMATRIX worldView;
    D3DXMATRIX toClip;
    D3DXMatrixMultiply(&worldView, &world, &view);
    D3DXMatrixMultiply(&toClip, &worldView, &projection);
    // Corners beyond each side of the clip volume: -w < x < w, -w < y < w,
    // in front of the eye (w > 0) and nearer than the far plane (z < w).
    // Depth is clamped rather than clipped: a box nearer than the near
    // plane still shows, while one beyond the far plane lands on the far
    // depth, which the depth test never passes.
    int beyond[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of `corner` choose maximum or minimum per axis: corner 5, binary 101,
        // takes x max, y min, z max.
        const float p[3] = {corner & 1 ? model->boundsMax.x : model->boundsMin.x,
            corner & 2 ? model->boundsMax.y : model->boundsMin.y, corner & 4 ? model->boundsMax.z : model->boundsMin.z};
        float clip[4];
        for (UINT c = 0; c < 4; ++c)
            clip[c] = p[0] * toClip(0, c) + p[1] * toClip(1, c) + p[2] * toClip(2, c) + toClip(3, c);
        const float w = clip[3];
        beyond[0] += clip[0] < -w;
        beyond[1] += clip[0] > w;
        beyond[2] += clip[1] < -w;
        beyond[3] += clip[1] > w;
        beyond[4] += w <= 0.0f;
        beyond[5] += clip[2] > w;
    }
    // Each test is linear in the corner's position, so eight corners beyond one side put the whole
    // box beyond it. A box with four corners off the left and four off the right may cross the
    // view and is kept. Some hidden boxes near the view's edges are kept too, which costs a draw
    // but loses no model.
    return std::none_of(std::begin(beyond), std::end(beyond), [](int count) { return count == 8; });
}

void createStageProjection(D3DXMATRIX* out)
{
    // The angle of pi / 2, or 90 degrees, and the 0.1 pass through float first, so the matrix is
    // built from 0.1000000015 and not from 0.1. The ratio 384 / 448 is about 0.857, taller than
    // wide.
    Kestrix::Direct3D11Wrapper::createProjectionMatrix(out, static_cast<double>(static_cast<float>(3.14159265358979 / 2.0)),
        384.0 / 448.0, static_cast<double>(0.1f), 100.0);
}

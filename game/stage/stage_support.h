// Small helpers shared by the three stages: the script's angle terms, the
// enemy spawn table, the boss sprite cells and the model passes of the 3D
// backgrounds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrix/obj_model.h>
#include <platform/d3dx.h>

class EnemyBase;

// sin(k * t degrees) as the scripts compute it: the product in single
// precision, widened, then the game's degree factor.
double stageSin(int t, float k);
// Sine and cosine of an angle already in degrees.
double degSin(double degrees);
double degCos(double degrees);

// One enemy that a stage script asks for. The values are those of the
// enemy's maker, in order: position, hit points, glow colour, then the
// flags and further values of its class (`extra`), with the colour name
// that the call site fixes.
struct EnemySpawn {
    std::string kind;
    std::string colour;
    double x = 0.0;
    double y = 0.0;
    int hp = 0;
    int glow = 0;
    std::vector<double> extra;
};

using StageEnemyMaker = std::function<std::shared_ptr<EnemyBase>(const EnemySpawn&)>;

// The maker in use; a test may put its own in place. An empty result makes
// no enemy.
StageEnemyMaker& stageEnemyMaker();
// The game's own maker, which knows every small-enemy class by name.
StageEnemyMaker defaultStageEnemyMaker();
// Makes the enemy and appends it straight to the live enemy list.
void spawnEnemy(EnemySpawn spawn);

// Clears the field at fixed frames of a script: every breakable enemy
// broken, every bullet cancelled.
void clearStageField();

// One boss sprite cell: a quad of width x height screen units (scaled to
// pixels) over the texture rectangle uL..uR, vT..vB.
void createDotCell(const std::string& key, float width, float height, float uL, float uR, float vT, float vB);

// The cells of a four-column, five-row boss sheet: NORMAL and ATTACK 0..3
// (first row and fourth row), LEFT and RIGHT 0..2 (second and third), and
// with extraAttack ATTACK 4 and 5 from the fifth row. Keys are the sheet key
// followed by "_NORMAL_VB_" + n and so on.
void createBossCells(const std::string& sheet, float width, float height, bool extraAttack);
void deleteBossCells(const std::string& sheet, bool extraAttack);

// Whether a texture is registered under the key.
bool hasTexture(const std::string& key);

// Texture + whole-texture quad, and the matching release.
void createTextureQuad(const std::string& texture, const std::string& path, const std::string& buffer);
void deleteTextureQuad(const std::string& texture, const std::string& buffer);
// Deletes base + n for n in [first, last].
void deleteVertexBufferRange(const std::string& base, int first, int last);

// Deletes the material textures the loader registered for a model and its
// vertex buffer.
void deleteModelResources(const std::string& key);

// Draws every material subset of a model whose vertex buffer, shaders and
// vertex-stage buffers are already bound: per subset the material goes
// through `prepareMaterial` (which fills and binds the material buffer),
// then index buffer, texture and an indexed triangle-list draw. A key
// without a model draws nothing.
void drawModelSubsets(
    const std::string& key, const std::function<void(Kestrix::OBJModel::MATERIAL_TYPE*)>& prepareMaterial);

// False when the box around a model's positions, placed by world and seen
// through view and projection, lies wholly beyond one side of the view, so
// that drawing it would shade no pixel; true otherwise, and for a key
// without a model.
bool modelMayShow(const std::string& key, const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection);

// The left-handed projection every 3D background pass uses.
void createStageProjection(D3DXMATRIX* out);

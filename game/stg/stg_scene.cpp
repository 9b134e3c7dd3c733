#include "game/stg/stg_scene.h"

#include <utility>

#include "game/framework/globals.h"
#include "game/player/player_shot.h"
#include "game/stage/stage.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"

STGScene::STGScene(SceneManager* owner)
    : GameScene(owner)
{
    g_enemyList = std::make_unique<EnemyList>();
    g_bulletManager = std::make_unique<BulletManager>();
    g_playerShots = std::make_unique<std::vector<std::shared_ptr<PlayerShot>>>();
    g_playerShots->reserve(100);
    g_items = std::make_unique<std::vector<std::shared_ptr<ItemBase>>>();
    g_items->reserve(5000);
    pausePages = std::make_unique<PausePageTable>();
    dropPhase = getRandomInt(1, 3);
    dropCount = getRandomInt(1, 2);
}

STGScene::~STGScene() = default;

void STGScene::enter()
{
    if (!prepared) {
        createRenderTargets();
        prepared = true;
    }
}

void STGScene::update()
{
    g_graphics->clearViews("STG_SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    g_enemyList->commit();
    if (paused) {
        if (pausePages->current)
            pausePages->current->update();
    } else {
        ++frame;
        g_bulletManager->update();
        g_effectManager->update();
    }
    // Also while paused.
    g_effectManager->updateOverlay();
    g_audio->manageSE();
}

void STGScene::draw()
{
    if (g_stage)
        g_stage->drawBackground();
    g_effectManager->drawLayer(0);
    if (g_stage)
        g_stage->drawForeground();
    g_effectManager->drawLayer(6);
    g_effectManager->drawLayer(8);
    for (const auto& shot : *g_playerShots)
        shot->draw();
    g_effectManager->drawLayer(2);
    g_effectManager->drawLayer(5);
    for (const auto& item : *g_items)
        item->draw();
    g_bulletManager->draw();
    g_effectManager->drawLayer(11);
    g_effectManager->drawLayer(9);
    g_effectManager->drawLayer(4);
    g_effectManager->drawLayer(10);
    g_effectManager->drawOverlayLayer(2);
    g_effectManager->drawOverlayLayer(0);
    for (const auto& item : *g_items)
        item->drawMarker();
    g_effectManager->drawLayer(3);
    if (!paused)
        g_effectManager->drawLayer(12);
    g_effectManager->drawLayer(7);
    g_effectManager->drawLayer(1);
    g_effectManager->drawOverlayLayer(1);
}

void STGScene::createRenderTargets()
{
    using Kestrix::POSITION_TEXTURE_VERTEX;
    const auto sx = static_cast<float>(g_screenScaleX);
    const auto sy = static_cast<float>(g_screenScaleY);
    auto vertex = [](float x, float y, float u, float v) {
        POSITION_TEXTURE_VERTEX out;
        out.position = D3DXVECTOR3(x, y, 0.0f);
        out.texcoord = D3DXVECTOR2(u, v);
        return out;
    };
    // The playfield rectangle of the window, textured with the playfield
    // part of a 640x480 picture.
    const float u0 = 32.0f / 640.0f;
    const float u1 = 416.0f / 640.0f;
    const float v0 = 16.0f / 480.0f;
    const float v1 = 464.0f / 480.0f;
    POSITION_TEXTURE_VERTEX field[4] = {vertex(32.0f * sx, 16.0f * sy, u0, v0), vertex(32.0f * sx, 464.0f * sy, u0, v1),
        vertex(416.0f * sx, 16.0f * sy, u1, v0), vertex(416.0f * sx, 464.0f * sy, u1, v1)};
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(field, 4, "2D_STG_VB");

    POSITION_TEXTURE_VERTEX board[4] = {vertex(-9.0f, -12.0f, 0.0f, 0.0f), vertex(-9.0f, 12.0f, 0.0f, 1.0f),
        vertex(9.0f, -12.0f, 1.0f, 0.0f), vertex(9.0f, 12.0f, 1.0f, 1.0f)};
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(board, 4, "3D_STG_VB");

    g_graphics->createViews("STG_SECOND", 384, 448);
    const auto width = static_cast<unsigned>(static_cast<int>(640.0 * g_screenScaleX));
    const auto height = static_cast<unsigned>(static_cast<int>(480.0 * g_screenScaleY));
    g_graphics->createViews("FOURTH", width, height);
    g_graphics->createViews("SAVED", width, height);
    g_graphics->createViews("SAVED2", width, height);
    g_graphics->createViewport("STG_SCREEN", 32.0f * sx, 16.0f * sy, 384.0f * sx, 448.0f * sy, 0.0f, 1.0f);
}

void STGScene::setSpellBack(bool on, std::shared_ptr<SpellBackBase> back)
{
    spellBackActive = on;
    if (on)
        spellBack = std::move(back);
    else
        spellBack.reset();
}

void STGScene::addScore(int points)
{
    score += static_cast<std::uint64_t>(static_cast<std::int64_t>(points));
    if (score > hiScore)
        hiScore = score;
}

std::string getDifficulty()
{
    return g_stgScene ? g_stgScene->difficulty : std::string();
}

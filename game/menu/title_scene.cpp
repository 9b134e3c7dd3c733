#include "game/menu/title_scene.h"

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/load_page.h"
#include "game/menu/music_room_page.h"
#include "game/menu/name_register.h"
#include "game/menu/player_data_page.h"

void TitlePage::draw()
{
    g_effectManager->drawLayer(0);
    g_effectManager->drawLayer(2);
    g_effectManager->drawLayer(1);
}

TitleScene::TitleScene(SceneManager* owner)
    : GameScene(owner)
{
}

TitleScene::~TitleScene() = default;

void TitleScene::enter()
{
    if (!prepared) {
        if (!pages[LOAD_PAGE])
            pages[LOAD_PAGE] = std::make_unique<LoadPage>(this);
        if (!pages[PlayerDataPage::PAGE_NUMBER])
            pages[PlayerDataPage::PAGE_NUMBER] = std::make_unique<PlayerDataPage>(this);
        if (!pages[MusicRoomPage::PAGE_NUMBER])
            pages[MusicRoomPage::PAGE_NUMBER] = std::make_unique<MusicRoomPage>(this);
        if (!pages[NameRegisterPage::PAGE_NUMBER])
            pages[NameRegisterPage::PAGE_NUMBER] = std::make_unique<NameRegisterPage>(this);
        currentPage = pages[LOAD_PAGE].get();
        if (currentPage)
            currentPage->enter(&currentPageIndex, 0);
        prepared = true;
    }
}

void TitleScene::update()
{
    if (currentPage)
        currentPage->update();
    g_audio->manageSE();
}

void TitleScene::draw()
{
    drawBackground();
    if (currentPage)
        currentPage->draw();
}

void TitleScene::changePage(int index)
{
    if (index < 0 || index >= PAGE_COUNT || !pages[static_cast<std::size_t>(index)])
        return;
    currentPage = pages[static_cast<std::size_t>(index)].get();
    currentPage->enter(&currentPageIndex, 0);
}

void TitleScene::drawBackground()
{
    if (currentPageIndex == LOAD_PAGE)
        drawLoadingScreen();
}

void TitleScene::drawLoadingScreen()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeWholeScreen2D();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "LOAD_SCREEN");
}

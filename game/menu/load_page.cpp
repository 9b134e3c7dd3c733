#include "game/menu/load_page.h"

#include <memory>

#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/sprite_drawing.h"
#include "game/framework/title_assets.h"

namespace {

constexpr int MAIN_MENU_PAGE = 1;

} // namespace

void LoadPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    this->cursor = cursor;
    if (initialized)
        return;

    g_graphics->createTexture("LOAD_SCREEN", "GAMEDATA\\img\\title\\load_screen.png");
    g_graphics->createTexture("LOAD_SCREEN_STR", "GAMEDATA\\img\\title\\load_screen_str.png");
    // The cover of every fade; it stays for the whole run.
    g_graphics->createTexture("COVER", "GAMEDATA\\img\\system\\cover.png");
    g_effectManager->add(std::make_shared<EF_load_string>(HAND_OVER_FRAME, false), 0);
    // Fade in from black.
    g_effectManager->add(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
    initialized = true;
}

void LoadPage::update()
{
    ++frame;
    if (frame == RIPPLE_FRAME)
        g_effectManager->add(std::make_shared<EF_water_ripple>(HAND_OVER_FRAME), 0);
    else if (frame == HAND_OVER_FRAME)
        handOver();
    // At the hand-over this runs after the switch, so what the main menu
    // adds on entering is updated once in this same frame.
    g_effectManager->update();
}

void LoadPage::handOver()
{
    g_graphics->deleteTexture("LOAD_SCREEN");
    g_graphics->deleteTexture("LOAD_SCREEN_STR");
    registerTitleTextures();
    registerTitleVertexBuffers();
    registerTitlePixelShaders();
    // The caption and the ripple go with everything else.
    g_effectManager->clear();
    g_graphics->clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    g_graphics->clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));

    // The main menu is entered with the index still 0, which tells it that it
    // follows the loading page. Without a main menu the index alone moves on.
    if (owner->pages[MAIN_MENU_PAGE])
        owner->changePage(MAIN_MENU_PAGE);
    else
        owner->currentPageIndex = MAIN_MENU_PAGE;
}

void LoadPage::draw()
{
    g_effectManager->drawLayer(0);
    drawScreenString();
    g_effectManager->drawLayer(1);
}

void LoadPage::drawScreenString()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeWholeScreen2D();
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "LOAD_SCREEN_STR");
    g_graphics->setBlendState("NOTHING");
}

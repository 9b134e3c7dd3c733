/*
 * Keeps a table of title pages with one current, and updates and draws that page over a shared
 * background. The first enter builds the table and opens the loading page; a later one tidies up
 * after a game and goes to name entry or the main menu. Each page writes its number into
 * currentPageIndex on entering, and that number picks the background. The background's counters
 * advance in the draw calls, not in update. startGameTransition leads out to the shooting scene,
 * and title_input turns key hold times into menu actions and sounds.
 */
#include "game/menu/title_scene.h"

#include <climits>
#include <memory>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/config_page.h"
#include "game/menu/difficulty_page.h"
#include "game/menu/key_config_page.h"
#include "game/menu/load_page.h"
#include "game/menu/main_menu_page.h"
#include "game/menu/manual_pages.h"
#include "game/menu/music_room_page.h"
#include "game/menu/name_register.h"
#include "game/menu/player_data_page.h"
#include "game/menu/select_player_page.h"
#include "game/menu/title_effects.h"
#include "game/stage/stage1.h"
#include "game/stage/stage_resources.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr int CLOUDS_AT_ONCE = 20;

// Spreads the clouds over x 0 to 640 so that the sky is already filled, unlike the single clouds
// of drawBackdrop, which start at -150 and have to drift in.
void addClouds(TitleScene* scene)
{
    for (int i = 0; i < CLOUDS_AT_ONCE; ++i)
        g_effectManager->add(std::make_shared<EF_cloud>(scene, static_cast<double>(getRandomInt(0, 640))), 0);
}

} // namespace

// Later layers land on top: the clouds of layer 0 lie under the header plates of layer 2, and the
// start-game picture of layer 1 covers both.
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

// The page table, built once; 4, 5, 7 and 9 stay empty.
void TitleScene::buildPages()
{
    pages[LOAD_PAGE] = std::make_unique<LoadPage>(this);
    pages[MAIN_MENU_PAGE] = std::make_unique<MainMenuPage>(this);
    pages[DIFFICULTY_PAGE] = std::make_unique<SelectDifficultyPage>(this);
    pages[SELECT_PLAYER_PAGE] = std::make_unique<SelectPlayerPage>(this);
    pages[PLAYER_DATA_PAGE] = std::make_unique<PlayerDataPage>(this);
    pages[MUSIC_ROOM_PAGE] = std::make_unique<MusicRoomPage>(this);
    pages[CONFIG_PAGE] = std::make_unique<ConfigPage>(this);
    pages[KEY_CONFIG_PAGE] = std::make_unique<KeyConfigPage>(this);
    pages[MANUAL_PAGE] = std::make_unique<ManualPage>(this);
    pages[NAME_REGISTER_PAGE] = std::make_unique<NameRegisterPage>(this);
}

void TitleScene::enter()
{
    if (prepared) {
        returnFromGame();
        return;
    }
    buildPages();
    currentPage = pages[LOAD_PAGE].get();
    currentPage->enter(&currentPageIndex, 0);
    prepared = true;
}

// Back from a finished game: fresh clouds, the music table emptied, the
// score offered to the ranking, then name entry or the main menu.
void TitleScene::returnFromGame()
{
    // Layer 1 keeps the title-screen effects and the tail of the game-start
    // transition.
    g_effectManager->clearLayer(0);
    for (int layer = 2; layer < EffectManager::LAYER_COUNT; ++layer)
        g_effectManager->clearLayer(layer);
    addClouds(this);

    // currentPage is still the page the game was started from. Its closing state is wiped before
    // another page takes over, since the page objects are kept and used again.
    if (currentPage) {
        currentPage->frame = 0;
        currentPage->goingBack = false;
        currentPage->closing = false;
        currentPage->decisionFrames = 0;
    }

    g_audio->stopBGM("MAIN");
    g_audio->stopBGM("NEREL");
    g_audio->stopBGM("VOSSA");
    g_audio->clearBGMHashTable();

    // Without a play scene the score counts as not ranked. The ranked path returns before the
    // title music is loaded and the play settings are released.
    const bool ranked = g_stgScene && g_stgScene->registerScore();
    if (ranked && pages[NAME_REGISTER_PAGE]) {
        // Name entry needs the character and difficulty: the play settings
        // stay.
        currentPage = pages[NAME_REGISTER_PAGE].get();
        currentPage->enter(&currentPageIndex, 0);
        return;
    }
    // The table was emptied above, so the track has to be loaded again before it can play.
    g_audio->loadBGM("MAIN", "GAMEDATA\\music\\title.ogg");
    g_audio->playBGM("MAIN", true, 17.778);
    owner->releasePlaySettings();
    currentPage = pages[MAIN_MENU_PAGE].get();
    if (currentPage)
        currentPage->enter(&currentPageIndex, 0);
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

// An index outside the table or an empty slot such as 4 leaves the current page as it was. The old
// page stays alive in the table, and currentPageIndex still holds its number when the new page's
// enter runs.
void TitleScene::changePage(int index)
{
    if (index < 0 || index >= PAGE_COUNT || !pages[static_cast<std::size_t>(index)])
        return;
    currentPage = pages[static_cast<std::size_t>(index)].get();
    currentPage->enter(&currentPageIndex, 0);
}

void TitleScene::drawBackground()
{
    switch (currentPageIndex) {
    case LOAD_PAGE:
        drawLoadingScreen();
        break;
    case MAIN_MENU_PAGE:
    case DIFFICULTY_PAGE:
    case SELECT_PLAYER_PAGE:
    case PLAYER_DATA_PAGE:
    case MUSIC_ROOM_PAGE:
    case MANUAL_PAGE:
    case CONFIG_PAGE:
    case KEY_CONFIG_PAGE:
    case NAME_REGISTER_PAGE:
        drawBackdrop();
        drawGlow();
        drawCaption();
        break;
    default:
        break;
    }
}

void TitleScene::drawLoadingScreen()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeWholeScreen2D();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "LOAD_SCREEN");
}

// The backdrop scrolls slowly to the right and lets a new cloud in every
// 150 frames.
void TitleScene::drawBackdrop()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // The picture is 1280 wide and centred on backScrollX: at 0 it spans -640 to 640, near 640 it
    // spans 0 to 1280, so the 640-wide screen stays covered. A full pass takes about 6400 draws.
    placeSprite2D(backScrollX, 240.0, 1280.0, 480.0, 1.0, 1.0, 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "TITLE_BACK_VB", "TITLE_BACK");

    backScrollX += 0.1f;
    if (backScrollX >= 640.0)
        backScrollX = 0.0;
    // Clouds enter at counts 75, 225, 375 and so on.
    if (backFrame % 150 == 75)
        g_effectManager->add(std::make_shared<EF_cloud>(this, -150.0), 0);
    if (backFrame != INT_MAX)
        ++backFrame;
}

// A radial-blur glow of the backdrop; it fades out while the main menu is
// left and back in when it returns.
void TitleScene::drawGlow()
{
    g_graphics->setViews(backFrame < BACKDROP_HIDDEN_FRAMES ? "THIRD" : "DEFAULT");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ADD");
    placeWholeScreen2D();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", blurAlpha);
    drawSprite(1, "2D", "RADIAL_BLUR", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_ALL_VB", "SECOND");
    g_graphics->setBlendState("NOTHING");

    const TitlePage* mainMenu = pages[MAIN_MENU_PAGE].get();
    const bool menuClosing = mainMenu && mainMenu->closing;
    // blurSteps bounds the fade both ways, so a reversal midway resumes from the alpha reached.
    // After 25 closing draws it is 35 and the alpha 0.6; after all 60 the alpha is about 0.04, not
    // zero.
    if (!menuClosing && blurSteps < 60) {
        ++blurSteps;
        blurAlpha += 0.016f;
    } else if (menuClosing && blurSteps > 0) {
        --blurSteps;
        blurAlpha -= 0.016f;
    }
}

void TitleScene::drawCaption()
{
    g_graphics->setViews(backFrame < BACKDROP_HIDDEN_FRAMES ? "THIRD" : "DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(540.0, 475.0, 168.0, 12.0, 1.0, 1.0, 0.0);
    const double alpha = backFrame < 30 ? backFrame * static_cast<double>(0.033f) : 1.0;
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "WARNING_VB", "WARNING");
    g_graphics->setBlendState("NOTHING");
}

// Frame n after the decision on the character page: the wipe pieces fall
// from n 30 to 102, the music stops and the start-game picture comes at 30,
// and the shooting scene takes over at 180.
void TitleScene::startGameTransition(int frame)
{
    // Multiples of 3 from 30 to 102 make 25 rounds of two pieces, 50 in all.
    if (frame >= 30 && frame <= 104 && frame % 3 == 0) {
        g_effectManager->add(std::make_shared<EF_change_scene_stencil>(), 7);
        g_effectManager->add(std::make_shared<EF_change_scene_stencil>(), 7);
    }
    // The tests for 30 and 180 are exact, so the caller must not skip a frame number: without 30
    // the music plays on, without 180 the scene never changes.
    if (frame == 30) {
        g_audio->stopBGM("MAIN");
        title_input::playSE("SMALL_NOISE");
        g_effectManager->add(std::make_shared<EF_change_scene_back>(), 1);
        g_effectManager->add(std::make_shared<EF_load_string>(330, true), 1);
        g_effectManager->add(std::make_shared<EF_water_ripple>(330, true), 1);
        // Stage 1's pipelines are drawn while the wipe shows.
        prefetchPipelines(Stage1::PIPELINES);
    }
    if (frame == 180)
        owner->changeScene(SceneManager::STG_SCENE);
}

// --- Input conventions -------------------------------------------------------

namespace title_input {

// With period 8 a held key fires at frames 1, 32, 40 and 48. A period of 0 or less gives the first
// frame only, and testing it first keeps the modulo from dividing by zero.
bool fires(int heldFrames, int period)
{
    return heldFrames == 1 || (heldFrames > 30 && period > 0 && heldFrames % period == 0);
}

bool keyFires(int key, int period)
{
    return fires(g_input->checkInput(key), period);
}

bool pressed(int key)
{
    return g_input->checkInput(key) == 1;
}

bool enterDown()
{
    return g_input->checkInputByKeyCode(ENTER_KEY_CODE);
}

// Key 4 counts on its first frame only, but Enter keeps this true for as long as it is down, so a
// caller that wants one decision per press needs its own latch.
bool decide()
{
    return pressed(DECIDE) || enterDown();
}

bool cancel()
{
    return pressed(CANCEL) || pressed(PAUSE);
}

void playSE(const std::string& name)
{
    g_audio->playSE_Overwrite(name, 1.0f, false);
    // Calling an empty std::function throws, hence the test.
    if (soundListener())
        soundListener()(name);
}

// Returns a reference, so assigning to the result installs a listener for all later sounds.
std::function<void(const std::string&)>& soundListener()
{
    static std::function<void(const std::string&)> listener;
    return listener;
}

} // namespace title_input

// Tests the type of the current scene, not whether it is this very object; the argument only leads
// to the scene manager. No current scene gives false.
bool titleSceneIsCurrent(const TitleScene* scene)
{
    return scene && scene->owner && dynamic_cast<const TitleScene*>(scene->owner->current) != nullptr;
}

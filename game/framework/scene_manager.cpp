#include "game/framework/scene_manager.h"

#include <stdexcept>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include "game/framework/application.h"
#include "game/framework/common_pipeline.h"
#include "game/framework/globals.h"
#include "game/framework/scene_factories.h"
#include "game/framework/sprite_drawing.h"

namespace {

// Keyboard scan codes of the screenshot keys.
constexpr int KEY_P = 0x19;
constexpr int KEY_HOME = 0xC7;

// Whether a file system entry of that game path exists; one whose status
// cannot be read counts as absent.
bool snapshotExists(const std::string& gamePath)
{
    boost::system::error_code error;
    const bool found = boost::filesystem::exists(platform::loosePath(gamePath), error);
    return found && !error;
}

// Saves into the first free slot; false when all are taken. The picture is
// the back buffer about to be presented: the passes that cover the screen
// (the black under a loading caption, a ripple) draw into it alone, and the
// second target still holds the picture under them.
enum class SlotSave { Saved, NoFreeSlot, WriteFailed };

SlotSave saveIntoFreeSlot()
{
    for (int n = 1; n <= SceneManager::SNAPSHOT_SLOTS; ++n) {
        const std::string path = snapshotPath(n);
        if (!snapshotExists(path))
            return g_graphics->saveRenderTargetAsFile("DEFAULT", path) ? SlotSave::Saved : SlotSave::WriteFailed;
    }
    return SlotSave::NoFreeSlot;
}

// A scene from its maker; a missing maker, or one that makes nothing, stops
// the start-up with the scene's name rather than a null scene.
std::unique_ptr<GameScene> makeScene(
    const std::function<std::unique_ptr<GameScene>(SceneManager*)>& maker, SceneManager* owner, const char* name)
{
    if (!maker)
        throw std::logic_error(std::string("no maker for the ") + name + " scene");
    std::unique_ptr<GameScene> scene = maker(owner);
    if (!scene)
        throw std::logic_error(std::string("the maker of the ") + name + " scene made nothing");
    return scene;
}

// One digit-sized sprite of the frame-rate counter.
void drawFpsSprite(float x, float y, double width, double height, const std::string& vertexBuffer,
    const std::string& texture)
{
    placeSprite2D(x, y, width, height);
    drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", vertexBuffer, texture);
}

} // namespace

SceneManager::SceneManager(Application* owner)
    : owner(owner)
{
    init();
}

SceneManager::~SceneManager()
{
    playSettings.reset();
    for (int slot = SCENE_COUNT - 1; slot >= 0; --slot)
        scenes[static_cast<std::size_t>(slot)].reset();
    current = nullptr;
    fpsManager.reset();
}

void SceneManager::init()
{
    fpsManager = std::make_unique<Kestrix::FPSManager>();
    createSamplersAndCommonBuffers();
    loadSystemSounds();
    const SceneFactories& makers = sceneFactories();
    if (!makers.publish)
        throw std::logic_error("no publisher for the scene pointers");
    scenes[TITLE_SCENE] = makeScene(makers.title, this, "title");
    scenes[STG_SCENE] = makeScene(makers.stg, this, "shooting");
    current = scenes[TITLE_SCENE].get();
    current->enter();
    makers.publish(scenes[TITLE_SCENE].get(), scenes[STG_SCENE].get());
}

void SceneManager::changeScene(int index)
{
    // Only the two scenes can be made current; slots 2 and 3 stay empty.
    if (index != TITLE_SCENE && index != STG_SCENE)
        return;
    current = scenes[static_cast<std::size_t>(index)].get();
    current->enter();
}

void SceneManager::drawAndPresent()
{
    clearRenderTargets();
    current->draw();
    if (current == scenes[STG_SCENE].get())
        drawFpsCounter();

    // One screenshot per press, however long the key is held.
    const bool keyDown = g_input->checkInputByKeyCode(KEY_P) || g_input->checkInputByKeyCode(KEY_HOME);
    if (!snapshotKeyLatch && keyDown) {
        saveSnapshot();
        snapshotKeyLatch = true;
    } else if (snapshotKeyLatch && !keyDown) {
        snapshotKeyLatch = false;
    }

    g_graphics->presentBackBuffer();
}

void SceneManager::drawFpsCounter()
{
    int whole = static_cast<int>(fps);
    if (whole < 0)
        whole = 0;
    const int tenth = static_cast<int>((fps - static_cast<double>(whole)) * 10.0);

    D3DXVECTOR4 colour(0.349f, 0.349f, 1.0f, 0.0f);
    if (whole <= 20) {
        colour.x = 0.0f;
        colour.y = 0.0f;
        colour.z = 0.509f;
    }
    if (whole <= 40)
        colour.w = 0.25f;

    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", colour);

    // Whole part from the units digit leftward, at least one digit.
    int i = 0;
    do {
        const float x = 602.0f - 8.0f * static_cast<float>(i);
        drawFpsSprite(x, 475.0f, 9.3, 10.0, "FPS_NUMBER_VB_" + std::to_string(whole % 10), "FPS_NUMBER");
        whole /= 10;
        ++i;
    } while (whole > 0);

    drawFpsSprite(609.0f, 478.0f, 4.0, 5.0, "FPS_SIGN_VB", "FPS_SIGN");
    drawFpsSprite(614.0f, 475.0f, 9.3, 10.0, "FPS_NUMBER_VB_" + std::to_string(tenth), "FPS_NUMBER");
    drawFpsSprite(630.0f, 475.0f, 15.0, 11.0, "FPS_STRING_VB", "FPS_STRING");

    g_graphics->setBlendState("NOTHING");
}

void SceneManager::releasePlaySettings()
{
    playSettings.reset();
}

void clearRenderTargets()
{
    g_graphics->clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    g_graphics->clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    g_graphics->samplerStateToPixelShader("LINEARSAMPLER");
}

std::string snapshotPath(int n)
{
    return "SNAPSHOT\\SnapShot" + std::to_string(n) + ".jpg";
}

bool saveSnapshot()
{
    SlotSave result = saveIntoFreeSlot();
    if (result == SlotSave::NoFreeSlot) {
        showErrorMessage("スナップショットを保存する空き容量がありません。");
        // A slot freed while the box was open is used.
        result = saveIntoFreeSlot();
    }
    // The graphics object leaves no partial file behind.
    if (result == SlotSave::WriteFailed)
        showErrorMessage(SNAPSHOT_SAVE_FAILED_MESSAGE);
    return result == SlotSave::Saved;
}

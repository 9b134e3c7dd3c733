#include "game/stg/stg_scene.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "game/boss/spell_back_base.h"
#include "game/bullet/bullet_feedback.h"
#include "game/enemy/enemy_base.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/menu/pause_pages.h"
#include "game/player/player.h"
#include "game/player/player_shot.h"
#include "game/stage/stage.h"
#include "game/stage/stage3.h"
#include "game/stage/stage_resources.h"
#include "game/stg/enemy_list.h"
#include "game/stg/field_clip.h"
#include "game/stg/item_base.h"
#include "game/stg/items.h"
#include "game/stg/stg_assets.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_effect_points.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_services.h"

namespace {

// Pause-page slots the scene opens itself.
constexpr int PAUSE_MENU_PAGE = 0;
constexpr int GAME_OVER_MENU_PAGE = 6;
constexpr int NAME_REGISTER_PAGE = 7;

// Game key of the pause.
constexpr int PAUSE_KEY = 8;

// Frames of the scene's own events.
constexpr int WIPE_FIRST_FRAME = 15;
constexpr int WIPE_END_FRAME = 90;
constexpr int ITEM_LINE_FRAME = 111;
constexpr int PAUSE_ALLOWED_FRAME = 120;

// Room for the items out on the field before a bulk cancel adds its own.
constexpr std::size_t ITEMS_OUT = 5000;

// Gives `list` room for `count` elements and writes that room once, so that
// its pages already belong to the process when a frame first fills it (a
// list that grows mid-frame moves everything and faults in fresh pages).
template <class T>
void reserveTouched(std::vector<T>& list, std::size_t count)
{
    const std::size_t kept = list.size();
    list.reserve(count);
    list.resize(std::max(count, kept));
    list.resize(kept);
}

bool keyWentDown(int key)
{
    return g_input && g_input->checkInput(key) == 1;
}

void drawEffectLayer(int layer)
{
    if (g_effectManager)
        g_effectManager->drawLayer(layer);
}

void drawOverlay(int layer)
{
    if (g_effectManager)
        g_effectManager->drawOverlayLayer(layer);
}

int objectWalksUnderWay = 0;

std::vector<std::shared_ptr<void>>& objectsKeptForTheWalk()
{
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

// The field up to its bullets.
void drawFieldBelowBullets(const STGScene& scene)
{
    if (scene.spellBackActive && scene.spellBack) {
        scene.spellBack->draw();
    } else if (!scene.spellBackActive) {
        if (g_stage)
            g_stage->drawBackground();
        drawEffectLayer(0);
        if (g_stage)
            g_stage->drawForeground();
    }
    drawEffectLayer(6);
    drawEffectLayer(8);
    if (g_playerShots) {
        for (const auto& shot : *g_playerShots) {
            if (shot)
                shot->draw();
        }
    }
    if (g_player) {
        g_player->drawOptions();
        g_player->drawPlayer();
    }
    drawEffectLayer(2);
    if (g_enemyList)
        g_enemyList->draw();
    drawEffectLayer(5);
    if (g_items) {
        for (const auto& item : *g_items) {
            if (item)
                item->draw();
        }
    }
}

// The bullets and what lies above them in the field.
void drawFieldFromBullets(STGScene& scene)
{
    if (g_bulletManager)
        g_bulletManager->draw();
    drawEffectLayer(11);
    drawEffectLayer(9);
    drawEffectLayer(4);
    scene.drawNumbers();
    drawEffectLayer(10);
}

} // namespace

ObjectListWalk::ObjectListWalk()
{
    ++objectWalksUnderWay;
}

ObjectListWalk::~ObjectListWalk()
{
    if (--objectWalksUnderWay == 0 && !objectsKeptForTheWalk().empty()) {
        // Released outside every pass, from a list of their own: a
        // destructor that lets go of more objects finds nothing half done.
        std::vector<std::shared_ptr<void>> released;
        released.swap(objectsKeptForTheWalk());
    }
}

bool ObjectListWalk::underWay()
{
    return objectWalksUnderWay > 0;
}

void ObjectListWalk::keep(std::shared_ptr<void> object)
{
    if (object)
        objectsKeptForTheWalk().push_back(std::move(object));
}

void updatePlayerShotList(std::vector<std::shared_ptr<PlayerShot>>& list)
{
    updateObjectList(list);
}

STGScene::STGScene(SceneManager* owner)
    : GameScene(owner)
{
    g_enemyList = std::make_unique<EnemyList>();
    g_bulletManager = std::make_unique<BulletManager>();
    g_playerShots = std::make_unique<std::vector<std::shared_ptr<PlayerShot>>>();
    g_playerShots->reserve(100);
    g_items = std::make_unique<std::vector<std::shared_ptr<ItemBase>>>();
    // The scene is made when the game starts: the sparkles and items of the
    // largest bulk cancel get their memory now, not in that frame, and so
    // does the item list, which that cancel adds to the items already out.
    reserveTouched(*g_items, ITEMS_OUT + LARGEST_BULK_CANCEL);
    reserveCancelFeedback(LARGEST_BULK_CANCEL);
    pausePages = std::make_unique<PausePageTable>();
    dropPhase = getRandomInt(1, 3);
    dropCount = getRandomInt(1, 2);
}

STGScene::~STGScene()
{
    // What the pages after the game draw is no stage's.
    recordPipelines("");
}

const std::string& STGScene::playerName() const
{
    static const std::string none;
    if (owner && owner->playSettings)
        return owner->playSettings->playerName;
    return none;
}

void STGScene::enter()
{
    if (!prepared) {
        createRenderTargets();
        registerSTGAssets();
        prepared = true;
    }
    startGame();
}

void STGScene::reset()
{
    if (g_effectManager) {
        g_effectManager->clearLayer(0);
        for (int layer = 2; layer <= 12; ++layer)
            g_effectManager->clearLayer(layer);
        g_effectManager->clearOverlay();
    }

    lifePieces = 0;
    bombPieces = 0;
    pointPool = 10000;
    poolDecayCounter = 0;
    score = 0;
    rainGauge = 0;
    raining = false;
    paused = false;
    talkActive = false;

    if (spellBackActive) {
        spellBackActive = false;
        spellBack.reset();
    }
    frame = 0;

    // The stage goes first, then the player it may still refer to.
    g_stage.reset();
    g_player.reset();
    auto& factories = stgFactories();
    if (factories.player)
        g_player = factories.player(playerName(), this);

    // Emptying only lets go of the lists' shares; no object is told.
    if (g_enemyList)
        releaseObjectList(g_enemyList->enemies);
    if (g_items)
        releaseObjectList(*g_items);
    if (g_bulletManager) {
        g_bulletManager->clearLayers();
        g_bulletManager->clearSubLayers();
    }
    if (g_playerShots)
        releaseObjectList(*g_playerShots);

    // The calendar time in whole seconds.
    const auto seed = static_cast<std::uint32_t>(currentTime100ns() / 10'000'000);
    g_random.seed(seed);
    if (owner && owner->playSettings)
        owner->playSettings->seed = static_cast<std::int32_t>(seed);

    const std::string name = (owner && owner->playSettings) ? owner->playSettings->difficultyName : std::string();
    difficulty = difficultyFromName(name);

    addStgEffect(makeStgDifficulty(name), 3);
    addStgEffect(makePoolWater(), 3);

    startTime = currentTime100ns();
    playedFrames = 0;
}

void STGScene::startGame()
{
    reset();
    lives = 2;
    bombs = 3;
    continues = 5;
    loadHighScore();
    stageIndex = 0;
    g_stage.reset();
    auto& factories = stgFactories();
    if (factories.stage)
        g_stage = factories.stage(0, this);
}

void STGScene::nextStage()
{
    stageIndex += 1;
    // The old stage releases its resources before the new one loads its own.
    g_stage.reset();
    auto& factories = stgFactories();
    if ((stageIndex == 1 || stageIndex == 2) && factories.stage)
        g_stage = factories.stage(stageIndex, this);
    nextStageRequested = false;
}

void STGScene::continueGame()
{
    lives = 2;
    bombs = 3;
    lifePieces = 0;
    bombPieces = 0;
    pointPool = 10000;
    poolDecayCounter = 0;
    score = 0;
    if (g_player)
        g_player->grazeCount = 0;
    continues -= 1;
    startTime = currentTime100ns();
    playedFrames = 0;
}

void STGScene::createRenderTargets()
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    const double sx = g_screenScaleX;
    const double sy = g_screenScaleY;

    // The playfield rectangle of the window, showing the playfield part of a
    // 640x480 picture.
    const float left = static_cast<float>(32.0 * sx);
    const float top = static_cast<float>(16.0 * sy);
    const float right = static_cast<float>(416.0 * sx);
    const float bottom = static_cast<float>(464.0 * sy);
    const float uLeft = 32.0f / 640.0f;
    const float uRight = 416.0f / 640.0f;
    const float vTop = 16.0f / 480.0f;
    const float vBottom = 464.0f / 480.0f;
    POSITION_TEXTURE_VERTEX field[4] = {
        makeTexturedVertex(left, top, 0.0f, uLeft, vTop),
        makeTexturedVertex(left, bottom, 0.0f, uLeft, vBottom),
        makeTexturedVertex(right, top, 0.0f, uRight, vTop),
        makeTexturedVertex(right, bottom, 0.0f, uRight, vBottom),
    };
    graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(field, 4, "2D_STG_VB");

    POSITION_TEXTURE_VERTEX card[4] = {
        makeTexturedVertex(-9.0f, -12.0f, 0.0f, 0.0f, 0.0f),
        makeTexturedVertex(-9.0f, 12.0f, 0.0f, 0.0f, 1.0f),
        makeTexturedVertex(9.0f, -12.0f, 0.0f, 1.0f, 0.0f),
        makeTexturedVertex(9.0f, 12.0f, 0.0f, 1.0f, 1.0f),
    };
    graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(card, 4, "3D_STG_VB");

    graphics->createViews("STG_SECOND", 384, 448);
    const auto width = static_cast<unsigned>(static_cast<int>(640.0 * sx));
    const auto height = static_cast<unsigned>(static_cast<int>(480.0 * sy));
    graphics->createViews("FOURTH", width, height);
    graphics->createViews("SAVED", width, height);
    graphics->createViews("SAVED2", width, height);
    graphics->createViews(PAUSE_BLUR_PICTURE, width, height);
    graphics->createViews(PAUSED_FIELD_PICTURE, width, height);
    graphics->createViews(PAUSED_FIELD_WITH_BULLETS_PICTURE, width, height);
    graphics->createViewport("STG_SCREEN", static_cast<float>(32.0 * sx), static_cast<float>(16.0 * sy),
        static_cast<float>(384.0 * sx), static_cast<float>(448.0 * sy), 0.0f, 1.0f);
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

void STGScene::update()
{
    if (g_graphics)
        g_graphics->clearViews("STG_SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    if (g_enemyList) {
        if (!g_enemyList->pending.empty())
            ++fieldChanges;
        g_enemyList->commit();
    }
    if (nextStageRequested) {
        nextStage();
        ++fieldChanges;
    }

    if (paused) {
        if (pausePages && pausePages->current)
            pausePages->current->update();
    } else {
        ++fieldChanges;
        // Scene-in wipe, unless the game was restarted from a pause page.
        if (!restarted && frame >= WIPE_FIRST_FRAME && frame < WIPE_END_FRAME && frame % 3 == 0) {
            addStgEffect(makeChangeSceneStencil(), 7);
            addStgEffect(makeChangeSceneStencil(), 7);
        }
        if (frame == ITEM_LINE_FRAME) {
            restarted = false;
            addStgEffect(makeItemBorderLine(static_cast<float>(itemCollectionLine())), 2);
        }
        frame += 1;

        // The point pool drains in open play only.
        if (!talkActive && !stageCleared) {
            if (poolDecayCounter % 20 == 19) {
                pointPool -= 10;
                if (pointPool < 0)
                    pointPool = 0;
            }
            poolDecayCounter += 1;
        }

        if (g_stage) {
            g_stage->updateScript();
            g_stage->updateBackground();
        }
        if (spellBackActive && spellBack)
            spellBack->update();
        if (g_enemyList)
            updateObjectList(g_enemyList->enemies);
        if (g_items)
            updateObjectList(*g_items);
        if (g_bulletManager)
            g_bulletManager->update();
        if (g_player) {
            g_player->updatePlayer();
            g_player->updateOptions();
        }
        if (g_playerShots)
            updatePlayerShotList(*g_playerShots);
        if (g_effectManager)
            g_effectManager->update();

        startRain();
        // Rain timer: stands still during conversations.
        if (!talkActive) {
            rainTime -= static_cast<double>(0.0166f);
            if (rainTime < 0.0)
                raining = false;
        }
        spawnRainDrops();

        if (frame >= PAUSE_ALLOWED_FRAME && keyWentDown(PAUSE_KEY))
            openPauseMenu();
        if (lives == -1)
            gameOver();
        else
            playedFrames += 1;
    }

    // Also while paused.
    if (g_effectManager)
        g_effectManager->updateOverlay();
    if (g_audio)
        g_audio->manageSE();
}

void STGScene::openPausePage(int index)
{
    if (!pausePages)
        return;
    PausePage* page = pausePages->pages[static_cast<std::size_t>(index)].get();
    pausePages->current = page;
    if (page)
        page->enter(0, 0);
}

void STGScene::openPauseMenu()
{
    playStgSE("PAUSE");
    if (g_audio)
        g_audio->pauseBGM("MAIN", true);
    if (stageIndex == 2)
        pauseBossBGM(true);
    addStgOverlay(makeBoxFilterSampling(), 2);
    openPausePage(PAUSE_MENU_PAGE);
    paused = true;
}

void STGScene::gameOver()
{
    if (g_audio)
        g_audio->pauseBGM("MAIN", true);
    if (stageIndex == 2)
        pauseBossBGM(true);
    if (g_audio) {
        char path[] = "GAMEDATA\\music\\Vantrel01.ogg";
        g_audio->loadBGM("PAUSE", path);
    }
    unlockMusicTrack(3);
    if (g_audio)
        g_audio->playBGM("PAUSE", true, 22.153);

    addStgOverlay(makeBoxFilterSampling(), 2);
    addStgOverlay(makeCredit(), 0);

    // A game over never counts a clear.
    recordPlay(false);
    const bool ranked = registerScore();

    openPausePage(ranked ? NAME_REGISTER_PAGE : GAME_OVER_MENU_PAGE);
    paused = true;
}

EF_box_filter_sampling* STGScene::blurOverField() const
{
    if (!paused || !g_effectManager)
        return nullptr;
    const auto& overlay = g_effectManager->overlays[2];
    return overlay.empty() ? nullptr : dynamic_cast<EF_box_filter_sampling*>(overlay.front().get());
}

void STGScene::draw()
{
    // While the field stands still under the pause blur, the blur shows the
    // picture it kept of it, and the field is not drawn again.
    const EF_box_filter_sampling* blur = blurOverField();
    fieldRedrawnPart = {};
    if (!blur || !blur->holdsPictureOf(fieldChanges)) {
        const std::uint32_t changesBefore = fieldChanges;
        drawField();
        fieldDrawnStill = fieldChanges == changesBefore;
    }
    drawOverlay(2);
    drawOverlay(0);
    drawFrame();
    drawFrameLines();
    drawFrameStrings();
    drawScores();
    drawRainGauge();
    drawPointPool();
    if (g_items) {
        for (const auto& item : *g_items) {
            if (item)
                item->drawMarker();
        }
    }
    drawWarning();
    drawEffectLayer(3);
    if (!paused)
        drawEffectLayer(12);
    drawEffectLayer(7);
    drawEffectLayer(1);
    drawOverlay(1);
}

void STGScene::drawField()
{
    // Paused under the blur, the field below the bullets is drawn once and
    // then put back from its copy for as long as nothing changes it; when
    // only a part of the field moved in the last frame, the field with its
    // bullets is put back too and that part alone drawn again. A bomb's
    // background reads the field's targets anywhere: no copy then.
    EF_box_filter_sampling* blur = blurOverField();
    PausedFieldPicture* kept = blur ? &blur->fieldBelowBullets : nullptr;
    if (kept && bombBackOnField()) {
        kept->drop();
        kept = nullptr;
    }
    const std::uint32_t changesAtStart = fieldChanges;
    D3D11_RECT redrawn{};
    const bool inPart = kept && kept->holdsAllButMovedPart(fieldChanges);
    if (inPart) {
        redrawn = kept->movedPart();
        kept->restoreWithBullets();
        kept->restore(redrawn);
    } else if (kept && kept->holds(fieldChanges)) {
        kept->restore();
    } else {
        const std::uint32_t changesBefore = fieldChanges;
        drawFieldBelowBullets(*this);
        if (kept && fieldChanges == changesBefore)
            kept->keep();
        else if (kept)
            kept->drop();
    }

    const std::uint32_t changesBefore = fieldChanges;
    const std::uint32_t movesBefore = fieldMovesWithin;
    fieldMovedArea = {};
    if (inPart)
        beginClip(redrawn);
    drawFieldFromBullets(*this);
    if (inPart)
        endFieldClip();
    if (kept) {
        kept->drawnAt(fieldChanges);
        // The next frame may draw again only what moved in this one, if all
        // of it moved within known parts of the field.
        const D3D11_RECT moved = commonRect(fieldMovedArea, fieldClipRect(FIELD_READ_MARGIN));
        const bool movedWithin = fieldChanges - changesBefore == fieldMovesWithin - movesBefore;
        kept->keepWithBullets(inPart ? &redrawn : nullptr, movedWithin ? &moved : nullptr);
    }
    fieldRedrawnPart = redrawn;
    fieldRedrawnSince = changesAtStart;
}

std::string getDifficulty()
{
    return std::string(difficultyName(playDifficulty()));
}

Difficulty playDifficulty()
{
    return g_stgScene ? g_stgScene->difficulty : Difficulty::Unknown;
}

int getDifficultyIndex()
{
    return indexOf(playDifficulty());
}

void pauseBossBGM(bool pause)
{
    const auto* stage = dynamic_cast<const Stage3*>(g_stage.get());
    if (!stage || stage->scriptFrame < 2500 || !stage->bossTalkStarted || !g_audio)
        return;
    g_audio->pauseBGM("NEREL", pause);
    g_audio->pauseBGM("VOSSA", pause);
}

// The fish boss's sprite, her water splash, the items of her breaks, the
// escape phases and the stage-3 boss music layers.
#include "game/boss/nerelwyn/nerelwyn.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/spell_backs.h"
#include "game/boss/spell_card.h"
#include "game/boss/spell_cutins.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage3.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

void addItem(std::shared_ptr<ItemBase> item)
{
    if (g_items)
        g_items->push_back(std::move(item));
}

constexpr SpellCardLook LOOK{2, 0.0f, 0.5f, 0.5f, &makeCardPicture<SpellBack_Nerel, SpellBackBase>,
    &makeCardPicture<EF_cutin_nerel, Effect>};

// In the order of NerelCard.
constexpr SpellCard CARDS[] = {
    {.look = &LOOK, .slotBase = 33, .nameRows = {0, 0, 0, 0, 1}, .bonusStage = 3, .hp = 1500, .abyssHp = 1250,
        .seconds = 45, .continued = false, .gaugeKind = 1, .gaugeGrows = true, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 38, .nameRows = {2, 3, 4, 4, 5}, .bonusStage = 3, .hp = 1200, .seconds = 60,
        .stars = 3, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 48, .nameRows = {8, 8, 9, 9, 10}, .bonusStage = 3, .hp = 1200, .seconds = 60,
        .stars = 1, .firstActiveFrameIsOne = true},
};

} // namespace

const SpellCard& nerelCard(NerelCard card)
{
    // The enum value is used directly as the index, so a new NerelCard needs its row at the same
    // position in CARDS.
    return CARDS[static_cast<int>(card)];
}

// ------------------------------------------------------------------- music

namespace nerel_music {

namespace {
// A static inside the function is built on first use, so it does not depend on the order in which
// globals are initialised. It outlives a single fight, which is why startLayers empties it.
std::unordered_map<std::string, float>& layerVolumes()
{
    static std::unordered_map<std::string, float> volumes;
    return volumes;
}
} // namespace

// Loads all the layers before starting any, so that file loading does not pull their starts apart.
// They share one LOOP_POINT to stay in step when they repeat.
void startLayers()
{
    if (!g_audio)
        return;
    g_audio->stopBGM(MAIN);
    g_audio->loadBGM(MAIN, "GAMEDATA\\music\\boss03_1.ogg");
    g_audio->loadBGM(NEREL, "GAMEDATA\\music\\boss03_2.ogg");
    g_audio->loadBGM(VOSSA, "GAMEDATA\\music\\boss03_3.ogg");
    // Volumes remembered from an earlier run would no longer describe the newly loaded tracks.
    layerVolumes().clear();
    for (const char* key : {MAIN, NEREL, VOSSA})
        g_audio->playBGM(key, true, LOOP_POINT);
}

void setLayerVolume(const char* key, float volume)
{
    // Recorded even without audio, so lastLayerVolume gives the same answer either way.
    layerVolumes()[key] = volume;
    if (g_audio)
        g_audio->setVolumeBGM(key, volume);
}

float lastLayerVolume(const std::string& key)
{
    const auto found = layerVolumes().find(key);
    // -1 cannot be mistaken for a real volume; it means the layer has not been set since
    // startLayers last ran.
    return found == layerVolumes().end() ? -1.0f : found->second;
}

float masterVolume()
{
    return g_audio ? g_audio->getMasterVolumeBGM() : 1.0f;
}

} // namespace nerel_music

// ---------------------------------------------------------------- the boss

Nerelwyn::Nerelwyn(double x, double y, int bobCounter)
    : Boss(x, y, bobCounter)
{
    animPeriod = 10;
}

// Normally loops through cells 0 to 7. On every third arrival at cell 6 it jumps to the extra
// cells 8, 9 and 10 instead.
void Nerelwyn::animate()
{
    ++animFrame;
    if (attackPose)
        return;
    // 9 and 10 are spared so the extra cells can play out. The next step gives 11, which wraps to
    // 3, and the loop carries on from there.
    if (animFrame != 9 && animFrame != 10)
        animFrame %= 8;
    if (animFrame == 6) {
        // Cell 8 is set after the wrap above, so it is shown. poseCounter starts the detour at 0,
        // then counts 1 and 2 for two plain rounds.
        if (poseCounter == 0)
            animFrame = 8;
        poseCounter = (poseCounter + 1) % 3;
    }
}

void Nerelwyn::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 88.0, 100.0, 0.88f, 0.88f, 0.0);
    g_graphics->setBlendState("ALPHA");
    if (attackPose) {
        drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "NEREL_DOT_ATTACK_VB_" + std::to_string(animFrame),
            "NEREL_DOT");
        // The attack pose ends here and not in animate(), so its last cell is drawn before the
        // normal loop resumes. draw() must therefore run at least once while animFrame is 11.
        if (animFrame == 11) {
            attackPose = false;
            attackPoseEnding = false;
            animFrame = 0;
        }
    } else {
        drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "NEREL_DOT_NORMAL_VB_" + std::to_string(animFrame),
            "NEREL_DOT");
    }
    g_graphics->setBlendState("NOTHING");
}

void Nerelwyn::startAttackPose()
{
    // These flags are dropped so that no turning or landing pose remains set when the attack pose
    // ends.
    facingLeft = false;
    facingRight = false;
    landing = false;
    attackPose = true;
    animFrame = 0;
}

void Nerelwyn::splashPuffs(int layer)
{
    for (int i = 0; i < 40; ++i) {
        const int direction = getRandomInt(0, 360);
        // Whole numbers scaled by 0.01 give speeds from 0 to about 8, so the puffs spread into a
        // filled cloud and not a single ring.
        const double speed = getRandomInt(0, 800) * static_cast<double>(0.01f);
        addStgEffect(std::make_shared<EF_smoke>(x, y, speed, static_cast<double>(direction), 20), layer);
    }
}

void Nerelwyn::splash(int layer)
{
    if (g_audio)
        g_audio->playSE_Overwrite("WATER", 2.0f, false);
    splashPuffs(layer);
}

Stage3* currentStage3()
{
    // Null when there is no stage or when the running one is not Stage3, so callers must check the
    // result.
    return dynamic_cast<Stage3*>(g_stage.get());
}

// Breaking her inside the rain area doubles the reward: 6 bomb pieces for 3, 4 life pieces for 2,
// 2 bombs for 1, and twice the ring of rain items.
void dropNerelItems(const Nerelwyn& boss, NerelDrop kind, int ringOutside)
{
    const double x = boss.x;
    const double y = boss.y;
    const int offset = getRandomInt(0, 360);
    const bool inRain = boss.isInRainArea();
    switch (kind) {
    case NerelDrop::BombPieces:
        if (inRain) {
            for (auto [dx, dy] : {std::pair{0.0, -30.0}, {-15.0, 0.0}, {15.0, 0.0}, {0.0, 30.0}, {-30.0, 30.0},
                     {30.0, 30.0}})
                addItem(std::make_shared<ItemBombPiece>(x + dx, y + dy));
        } else {
            for (auto [dx, dy] : {std::pair{0.0, -20.0}, {-20.0, 20.0}, {20.0, 20.0}})
                addItem(std::make_shared<ItemBombPiece>(x + dx, y + dy));
        }
        break;
    case NerelDrop::LifePieces:
        if (inRain) {
            for (auto [dx, dy] : {std::pair{-20.0, -20.0}, {20.0, -20.0}, {-20.0, 20.0}, {20.0, 20.0}})
                addItem(std::make_shared<ItemLifePiece>(x + dx, y + dy));
        } else {
            addItem(std::make_shared<ItemLifePiece>(x - 20.0, y));
            addItem(std::make_shared<ItemLifePiece>(x + 20.0, y));
        }
        break;
    case NerelDrop::Bombs:
        if (inRain) {
            addItem(std::make_shared<ItemBomb>(x - 20.0, y));
            addItem(std::make_shared<ItemBomb>(x + 20.0, y));
        } else {
            addItem(std::make_shared<ItemBomb>(x, y));
        }
        break;
    }
    const int n = inRain ? ringOutside * 2 : ringOutside;
    // A ringOutside of 10 gives steps of 36 degrees, or 20 items 18 degrees apart in the rain.
    // With 0 the loop never runs and no ring appears.
    const float step = 360.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // The single random offset turns the whole ring, so the spacing stays even while its
        // orientation varies between drops.
        const double a = (i * static_cast<double>(step) + offset) * DEGREE;
        addItem(std::make_shared<ItemRain>(x + 60.0 * std::cos(a), y + 60.0 * std::sin(a)));
    }
}

// ---------------------------------------------------------- escape phases

namespace {

// The shared set-up of the two escapes: untouchable, 1 hit point and a
// timer that never runs out before the dive.
void setUpEscape(Nerelwyn& boss, int circleCounter, bool cancelBullets, bool marker)
{
    boss.hp = 1;
    boss.maxHp = 1;
    boss.totalTime = 99.0;
    boss.timeLeft = 99.0;
    boss.secondsShown = 99;
    // Optional because the two escapes differ: NerelM_escape clears the field, Nerel_escape leaves
    // the bullets flying.
    if (cancelBullets && g_bulletManager)
        g_bulletManager->cancelAll();
    addStgEffect(std::make_shared<EF_distortion>(&boss), 6);
    addStgEffect(std::make_shared<EF_boss_back_aura>(&boss, false, 0.0f, 0.5f, 0.5f), 8);
    addStgEffect(std::make_shared<EF_magic_circle>(&boss, true, circleCounter), 8);
    if (marker)
        addStgEffect(std::make_shared<EF_enemy_marker>(&boss), 3);
    boss.intangible = true;
}

void updateEscape(Nerelwyn& boss, int diveFrame)
{
    // Tests for the exact frame, so the splash and its sound happen once. The splash comes from
    // her current position, and she is marked dead in the same step without a next phase being
    // created here.
    if (boss.frame == diveFrame) {
        boss.splash(0);
        boss.dead = true;
    }
    boss.spawnAura(0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    boss.updateCommon();
}

} // namespace

NerelM_escape::NerelM_escape(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    setUpEscape(*this, circleCounter, true, false);
}

void NerelM_escape::update()
{
    // Dives at frame 120, while Nerel_escape goes at 90.
    updateEscape(*this, 120);
}

Nerel_escape::Nerel_escape(double x, double y, int circleCounter, int bobCounter)
    : Nerelwyn(x, y, bobCounter)
{
    setUpEscape(*this, circleCounter, false, true);
}

void Nerel_escape::update()
{
    updateEscape(*this, 90);
}

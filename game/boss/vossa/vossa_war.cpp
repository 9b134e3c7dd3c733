// Vossa's war spells: the first spell card with its single front line, and
// the final spell against the first character with five columns guarded by
// shadows of the boss.
#include <cmath>
#include <memory>
#include <string>

#include "game/boss/boss_helpers.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_common.h"
#include "game/boss/vossa/vossa_effects.h"
#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/save_data.h"
#include "game/player/player.h"
#include "game/stage/stage3.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "game/boss/vossa/vossa_links.h"

using namespace vossa_detail;

namespace {

void addWhiteFade(int duration, int mode)
{
    addEffect(std::make_shared<EF_fadeIO>(duration, mode, 0, 1.0f, 1.0f, 1.0f), 10);
}

// The attack pose of a firing boss or shadow.
void takeAttackPose(Boss& boss)
{
    // The facing and landing flags are cleared so that the attack pose stands alone, and animFrame
    // restarts it from its first picture even if the last one is still playing.
    boss.facingLeft = false;
    boss.facingRight = false;
    boss.landing = false;
    boss.attackPose = true;
    boss.animFrame = 0;
}

// x of the centre of column i of the five-column war.
double columnCentre(int column)
{
    return 32.0 + static_cast<double>(38.4f) + static_cast<double>(static_cast<float>(column) * 76.8f);
}

} // namespace

// ---- First spell: one front line across the field ----

Vossa_spell1::Vossa_spell1(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    // Puts the line at 16 + 448 * 0.75 = 352, where addFrontLine creates it.
    lineRatio = 0.75;
    openSpellCard(vossaCard(VossaCard::War), circleCounter);
}

// Builds up in steps by frame, then holds player and boss on their sides of a line whose height
// comes from lineRatio. The clamps come before updateSpellCard, so a boss pushed to the top has hp
// 0 by the time the card is updated.
void Vossa_spell1::update()
{
    const int level = difficultyIndex();
    if (!spellActive) {
        stepSpellDeclaration();
    } else {
        if (frame == 60) {
            playSEOverwrite("LONGPOWER");
            addEffect(std::make_shared<EF_power_creator>(this, 0.5f, 0.5f, 1.0f, true, 90), 11);
        }
        // One frame longer than the wait until frame 180, so this fade overlaps the next while the
        // area, the line and the boss's new place are set up.
        if (frame == 150)
            addWhiteFade(31, 1);
        if (frame == 180) {
            addEffect(std::make_shared<EF_war_back>(this), 6);
            addWhiteFade(30, 0);
            addEffect(std::make_shared<EF_information>(this, 135.0, 41.0, 247.0, 195.0, 600.0, 0.65, 0.00166,
                          "INFO_MESSAGE_3_1"),
                10);
            addFrontLine(this);
            x = 224.0;
            y = 240.0;
        }
        const double lineY = 16.0 + 448.0 * lineRatio;
        // Holds the player 52 below the line for 30 frames. The clamp takes over at 210, when the
        // player can move freely.
        if (frame >= 180 && frame <= 209)
            placePlayer(224.0, 404.0);
        // The player stays below the line, the boss above it; the line only
        // ever pushes the boss up.
        if (frame >= 210 && g_player && g_player->y < lineY)
            g_player->y = lineY;
        if (y > lineY - 43.0)
            y = lineY - 43.0;
        // The boss has run out of room. As it is held 43 above the line, this happens once lineY
        // is 86 or less, a lineRatio of 70 / 448, about 0.156.
        if (y <= 43.0)
            hp = 0;
        // The first wave comes at frame 320, the first multiple of 160 past 270, and then every
        // 160 frames. It starts above the field and spans its full width of 384.
        if (level >= 0 && frame >= 270 && frame % 160 == 0) {
            takeAttackPose(*this);
            playSE("WAVE_LONG", 2.0f);
            fireWaveEmitter2(224.0, -16.0, 1.5, 90.0, 384.0);
        }
    }
    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    updateSpellCard();
}

void Vossa_spell1::onBreak()
{
    spellBreakItems();
    // The cast gives null for another kind of stage or for no stage, and the scroll step is then
    // left alone.
    if (auto* stage = dynamic_cast<Stage3*>(g_stage.get()))
        stage->groundScrollStep = 0.0;
    playSEOverwrite("BOSS_BREAK_MID");
    endSpellCard();
    handOver<Vossa_escape>(*this);
    queueNerelAttack2(*this);
}

// ---- Final spell against the first character: five columns ----

namespace {

// Frames between waves, by difficulty and then column. The rows must cover each index that
// difficultyIndex can return from 0 up. At level 4 a shadow may lose 120 and 60 at once, and the
// shortest entry, 200, still leaves 20; an entry of 180 or less could stop the firing.
constexpr int SHADOW_INTERVALS[5][5] = {
    {550, 270, 400, 300, 240},
    {500, 260, 390, 290, 230},
    {370, 230, 330, 260, 200},
    {370, 230, 330, 260, 200},
    {310, 230, 290, 260, 200},
};

} // namespace

Vossa_spell2::Vossa_spell2(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    openSpellCard(vossaCard(VossaCard::Columns), circleCounter);
}

// Shared by the time-out in onBreak and by the last shadow to fall, which calls it from outside.
void Vossa_spell2::beginEnding()
{
    beginFinalEnding(ending);
}

// Sets the war up and then mostly waits: the shadows do the firing and report back through
// shadowsLeft, supportRequest and hasteSignal. The spell itself keeps the player in the strip and
// runs the music fade.
void Vossa_spell2::update()
{
    const int level = difficultyIndex();
    if (ending) {
        stepFinalEnding(endingFrames);
    } else if (!spellActive) {
        stepSpellDeclaration();
        // True on the one frame when the declaration completes. The ratios are thus set well
        // before the shadows and lines that read them exist.
        if (spellActive) {
            for (double& ratio : columnRatio)
                ratio = 0.75;
        }
    } else {
        if (frame == 30) {
            playSEOverwrite("LONGPOWER");
            addEffect(std::make_shared<EF_power_creator>(this, 0.5f, 0.5f, 1.0f, true, 60), 11);
        }
        if (frame == 120) {
            playSEOverwrite("BIG_NOISE");
            // A negative level would index outside the interval table, so no shadows are made for
            // it.
            if (level >= 0 && g_enemyList) {
                for (int i = 0; i < 5; ++i) {
                    g_enemyList->addLater(std::make_shared<Vossa_shadow>(
                        this, i, SHADOW_INTERVALS[level][i], circleCounter, bobCounter, x, y));
                }
            }
            // Must follow the loop above: the shadows start from the boss's place and fly out to
            // their columns, while the boss itself waits far off the field.
            x = -9999.0;
            y = -9999.0;
        }
        if (frame == 210)
            addWhiteFade(31, 1);
        if (frame == 240) {
            addEffect(std::make_shared<EF_war_back2>(this), 6);
            addWhiteFade(30, 0);
            addEffect(std::make_shared<EF_information>(this, 135.0, 41.0, 247.0, 210.0, 530.0, 0.725, 0.00188,
                          "INFO_MESSAGE_3_2"),
                10);
            for (int i = 0; i < 5; ++i)
                addColumnLine(this, i);
            for (int k = 0; k < 4; ++k)
                addColumnWall(this, k);
            // A row of fixed rings just above the player's strip.
            if (g_bulletManager) {
                // The 49 rings, 8 apart, run from 32 to 416, the full width of the field, 8 above
                // the height of 400 at which the player is stopped.
                for (int i = 0; i < 49; ++i) {
                    g_bulletManager->add(makePooled<CommonShot_Normal>(ShotArgs{.x = 32.0 + 8.0 * i,
                                             .y = 392.0,
                                             .kind = "WAKU",
                                             .colour = "YELLOW",
                                             .spin = 150.0,
                                             .erasable = false}),
                        0);
                }
            }
        }
        if (frame == 330) {
            // From here the shadows start counting how long the player stays in or out of their
            // columns. Resetting fadeFrames starts the music ramp below on this same frame.
            supportJoined = true;
            fadeFrames = 0;
            queueNerelSupport(this);
        }
        if (frame >= 240 && frame <= 269)
            placePlayer(224.0, 432.0);
        if (frame >= 270 && g_player && g_player->y < 400.0)
            g_player->y = 400.0;
        // The steps run from 0 to 89 ninetieths of the master volume, then the exact value is set.
        // The counter stays at 90 and so shuts this block off.
        if (frame >= 330 && fadeFrames < 90) {
            const float v = masterBGM();
            setBGM("NEREL", v / 90.0f * static_cast<float>(fadeFrames));
            if (++fadeFrames == 90)
                setBGM("NEREL", v);
        }
    }
    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    updateSpellCard();
}

void Vossa_spell2::onBreak()
{
    // Only the time-out: the hit points of the war never fall.
    beginEnding();
}

// ---- Shadow guarding one column ----

Vossa_shadow::Vossa_shadow(Vossa_spell2* parent, int column, int fireInterval, int circleCounter, int bobCounter,
    double x, double y)
    : Vossa(x, y, bobCounter)
    , parent(parent)
    , column(column)
    , fireInterval(fireInterval)
{
    // Placeholder values, since a shadow falls by being pushed to the top. Its update does not
    // touch hp or timeLeft.
    hp = 9999;
    maxHp = 9999;
    timeLeft = 99.0;
    totalTime = 99.0;
    secondsShown = 99;
    addEffect(std::make_shared<EF_distortion>(this), 6);
    addEffect(std::make_shared<EF_boss_back_aura>(this, false, 0.5f, 0.5f, 0.5f), 8);
    addEffect(std::make_shared<EF_magic_circle>(this, true, circleCounter), 8);
    addEffect(std::make_shared<EF_enemy_marker>(this), 3);
    intangible = true;
}

// First flies to its column, then waits, then fires and reacts to the player. The column test
// comes first because column indexes several arrays of the parent.
void Vossa_shadow::update()
{
    Vossa_spell2* spell = parent.get();
    if (!spell || spell->dead || column < 0 || column > 4) {
        // The war is over without this shadow's line deciding it.
        playSE("BOSS_BREAK_FINAL", 1.0f);
        burstParticles();
        dead = true;
        return;
    }

    if (entering) {
        // Faces the way it flies out from the boss; the middle column faces neither way.
        if (column <= 1)
            facingLeft = true;
        else if (column >= 3)
            facingRight = true;
        if (frame < 90) {
            if (frame == 90 - landingLead)
                landing = true;
            easeToward(columnCentre(column), 166.0, frame * 90.0 / 120.0);
        }
        if (frame == 90) {
            entering = false;
            facingLeft = false;
            facingRight = false;
            landing = false;
            animFrame = 0;
            // Restarts the count for the guarding stage, whose actions begin at 120. That falls at
            // about frame 330 of the war, when the support joins.
            frame = 0;
        }
    } else if (frame >= 120) {
        const int level = difficultyIndex();
        // Fires on the last frame of an interval: with 270, on frames 269, 539 and so on. The test
        // for a positive interval also keeps the remainder from dividing by zero.
        if (level >= 0 && fireInterval > 0 && frame % fireInterval == fireInterval - 1) {
            takeAttackPose(*this);
            playSE("WAVE_SHORT", 1.0f);
            fireWaveEmitter2(x, -16.0, 1.5, 90.0, static_cast<double>(76.8f));
        }
        // Half a column to either side of the shadow; false when there is no player.
        const bool inColumn = g_player && std::abs(g_player->x - x) <= static_cast<double>(38.4f);
        if (level == 4 && spell->hasteSignal[column]) {
            // The interval is cut once at the start and restored after 120 frames. The signal is
            // cleared only then, so one raised again in the meantime neither cuts twice nor
            // extends the haste.
            if (hasteFrames == 0) {
                addEffect(std::make_shared<EF_war_talk>(this, 6, x, y + 60.0), 10);
                fireInterval -= 120;
            }
            if (++hasteFrames == 120) {
                fireInterval += 120;
                hasteFrames = 0;
                spell->hasteSignal[column] = false;
            }
        }
        if ((level == 1 || level == 2) && spell->supportJoined && inColumn) {
            // The count is not reset when the player leaves, so visits add up: 100 frames and
            // later 140 more make the 240 that call for support.
            if (++lingerFrames == 240) {
                addEffect(std::make_shared<EF_war_talk>(this, 2, x, y + 60.0), 10);
                spell->supportRequest[column] = true;
                lingerFrames = 0;
            }
        }
        if ((level == 3 || level == 4) && spell->supportJoined) {
            if (inColumn) {
                if (awayFrames != 0) {
                    fireInterval += 60;
                    awayFrames = 0;
                }
                if (++lingerFrames == 180) {
                    addEffect(std::make_shared<EF_war_talk>(this, 2, x, y + 60.0), 10);
                    spell->supportRequest[column] = true;
                    lingerFrames = 0;
                }
            } else if (++awayFrames == 240) {
                // Tested for equality, so one absence cuts the interval once although the count
                // runs on.
                addEffect(std::make_shared<EF_war_talk>(this, 4, x, y + 60.0), 10);
                fireInterval -= 60;
            }
        }
        // Held above its column's line; pushed up to the top, it breaks.
        const double limit = 16.0 + 384.0 * spell->columnRatio[column] - 43.0;
        if (y > limit)
            y = limit;
        if (y <= 43.0)
            breakPhase();
    }

    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    ++bobCounter;
    if (frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
}

// Ends this shadow and reports to the war. The effects come before the parent is looked up, so
// they play even if the war is already gone.
void Vossa_shadow::onBreak()
{
    playSE("BOSS_BREAK_FINAL", 1.0f);
    burstParticles();
    dead = true;
    Vossa_spell2* spell = parent.get();
    if (!spell)
        return;
    spell->shadowsLeft -= 1;
    // The boss has been waiting at (-9999, -9999), so it has to be moved back before the ending
    // starts, or the ending would play off the field.
    if (spell->shadowsLeft == 0) {
        // The boss comes back where its last shadow fell.
        spell->x = x;
        spell->y = y;
        spell->beginEnding();
    }
}

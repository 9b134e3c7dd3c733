// What the shooting scene shows outside of play itself: the music banner,
// the extra-life banner, the item-collection line, the blur behind the
// pause pages, the difficulty plate and the point pool's water.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"
#include "game/stg/paused_field.h"

// Names the piece of music that has just started, sliding in at the lower
// right of the field. A fading banner fades in and out; the other is drawn
// opaque and slides out through the bottom edge.
class EF_bgm_title : public Effect {
public:
    EF_bgm_title(int titleIndex, bool fades);
    void update() override;
    void draw() override;

    double x = 488.0;
    double y = 455.0;
    std::int32_t titleIndex = 0;
    double alpha = 0.0;
    bool fades = false;
};

// The extra-life banner at the top of the field: unfolds, stays, fades.
class EF_extend_string : public Effect {
public:
    EF_extend_string() = default;
    void update() override;
    void draw() override;

    double y = 31.0;
    double alpha = 1.0;
    double scaleY = 0.0;
};

// The blinking line and label at the height above which items fly to the
// player by themselves; shown once near the start of each game.
class EF_item_border_line : public Effect {
public:
    explicit EF_item_border_line(float y);
    void update() override;
    void draw() override;

    double y = 0.0;
    double lineAlpha = 0.0;
    double labelAlpha = static_cast<double>(0.8f);
    double labelScaleY = 0.0;
};

// The render target where the pause blur keeps its picture of the field.
inline constexpr char PAUSE_BLUR_PICTURE[] = "PAUSE_BLUR";

// The blurred field behind the pause, game-over and name pages. The frame
// counter is the blur strength (0 to 8): it grows while the game is paused
// and shrinks once it resumes.
//
// A paused field at full blur looks the same from frame to frame, so the
// blur lying first over it keeps a copy of its picture and shows that copy
// for as long as the field stands still (STGScene::fieldChanges), while the
// scene leaves the field undrawn. When the scene draws the field again only
// in part (STGScene::fieldRedrawnPart), the blur blurs anew only as far as
// it reaches from that part, into its copy.
class EF_box_filter_sampling : public Effect {
public:
    EF_box_filter_sampling() = default;
    void update() override;
    void draw() override;

    // The kept picture shows the field after the given count of changes, at
    // the present strength.
    bool holdsPictureOf(std::uint32_t fieldChanges) const;

    bool closing = false;
    // The field below its bullets, kept for the scene while this blur lies
    // over it.
    PausedFieldPicture fieldBelowBullets;

private:
    // The copy shows the field after keptAt_ changes; keptStill_: and the
    // field moved nothing by itself in that draw.
    bool kept_ = false;
    bool keptStill_ = false;
    std::uint32_t keptAt_ = 0;
};

// The plate naming the difficulty: blinks above the field, then folds away
// and unfolds at its place in the panel. It owns "STG_DIFFICULTY_VB", the
// row of the difficulty picture for its difficulty.
class EF_stg_difficulty : public Effect {
public:
    explicit EF_stg_difficulty(const std::string& difficultyName);
    ~EF_stg_difficulty() override;
    void update() override;
    void draw() override;
};

// The water in the point-pool box, rising with the pool.
class EF_pool_water : public Effect {
public:
    EF_pool_water() = default;
    void update() override;
    void draw() override;
};

// Row of the difficulty picture for a difficulty name; -1 for a name that
// has none.
int difficultyPlateIndex(const std::string& difficultyName);

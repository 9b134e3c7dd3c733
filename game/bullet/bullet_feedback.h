// Feedback of bullets: the graze spark thrown off the player and the
// sparkle left where a bullet is cancelled, with their creation helpers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <platform/d3dx.h>

#include "game/framework/effect.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stg/items.h"

class KeyStrip;

namespace Kestrix {
template <class T>
struct RememberedName;
}
struct ID3D11Buffer;

// The key and found quad of the cell a feedback effect showed last, kept
// until its cell changes.
struct FeedbackCell {
    // Most draws show the cell shown last: that answer is given here.
    void show(KeyStrip& cells, int index)
    {
        if (index != cell || index < 0)
            change(cells, index);
    }
    void change(KeyStrip& cells, int index);

    int cell = -1;
    const std::string* key = nullptr;
    Kestrix::RememberedName<ID3D11Buffer*>* found = nullptr;
};

class EF_graze_fire : public Effect {
public:
    EF_graze_fire(double x, double y, std::string colour);
    void update() override;
    void draw() override;

    double x;
    double y;
    double rotation;
    double direction;
    std::string colour;
    int cell;
    double speed;

private:
    KeyStrip* cells_; // "GRAZE_FIRE_VB_" + colour + cell
    FeedbackCell shown_;
};

// A cancel sparkle's colour as the sparkles keep it: its name and its strip,
// both kept for the whole run, so thousands of sparkles share them.
struct SparkleColour {
    const std::string* colour;
    KeyStrip* cells;
};

class EF_bullet_delete final : public Effect {
public:
    EF_bullet_delete(double x, double y, const std::string& colour);
    // The same with the colour already found (see CancelFeedback). Defined
    // here, so that a bulk cancel making thousands folds it in; the turn is
    // the one random draw.
    EF_bullet_delete(double x, double y, const SparkleColour& found)
        : x(x)
        , y(y)
        , rotation(getRandomInt(0, 360))
        , colour(*found.colour)
        , cells_(found.cells)
    {
    }
    void update() override;
    void draw() override;

    double x;
    double y;
    double rotation;
    // The name kept with the colour's strip, not the caller's string.
    const std::string& colour;
    int cell = 0;

private:
    // What the world matrix was made from.
    struct Placement {
        double x;
        double y;
        double rotation;
        double screenScaleX;
        double screenScaleY;
        bool operator==(const Placement&) const = default;
    };

    KeyStrip* cells_; // "BULLET_DELETE_VB_" + colour + cell
    FeedbackCell shown_;
    Placement placement_{};
    bool placed_ = false;
    D3DXMATRIX world_;
};

std::shared_ptr<EF_graze_fire> makeGrazeFire(double x, double y, const std::string& colour);
std::shared_ptr<EF_bullet_delete> makeBulletDelete(double x, double y, const std::string& colour);
// The cancel item; the caller appends it to g_items.
std::shared_ptr<ItemTamakeshi> makeItemTamakeshi(double x, double y);

// What a cancelled bullet leaves where it was: its sparkle on an effect
// layer and, when asked, a cancel item after it, as makeBulletDelete and
// makeItemTamakeshi make them. A laser leaves one per node or point in one
// colour, so the colour's strip, the layer and the item list are found once
// for them all; the sparkle and item go straight into their lists without a
// share changing hands. Made for one cancel: the effect manager and the
// item list must not be replaced while it is in use.
class CancelFeedback {
public:
    CancelFeedback(const std::string& colour, int layer);
    // Defined here, so that a cancel's loop can fold it in: a node laser
    // leaves a hundred in one (see SetLaser_Node::erase).
    void leave(double x, double y, bool dropItem)
    {
        std::shared_ptr<Effect> sparkle = makePooled<EF_bullet_delete>(x, y, found_);
        if (sparkles_)
            sparkles_->push_back(std::move(sparkle));
        else if (strayLayer_)
            addToStrayLayer(std::move(sparkle));
        if (dropItem && items_)
            items_->push_back(makePooled<ItemTamakeshi>(x, y));
    }

private:
    // A layer the effect manager does not have: handed to it all the same.
    [[gnu::noinline]] void addToStrayLayer(std::shared_ptr<Effect> sparkle) const;

    SparkleColour found_;
    int layer_;
    // The sparkles' layer and the item list; null where there is none.
    std::vector<std::shared_ptr<Effect>>* sparkles_ = nullptr;
    std::vector<std::shared_ptr<ItemBase>>* items_ = nullptr;
    bool strayLayer_ = false;
};

// The most bullets one cancel takes off the field, with room to spare: the
// road of the last stage cancels about 6,500 at once.
inline constexpr std::size_t LARGEST_BULK_CANCEL = 7000;

// Makes room beforehand for the sparkles and items of `bullets` cancelled
// bullets, so that the frame of a bulk cancel takes no fresh memory for
// them. Made once when the game starts.
void reserveCancelFeedback(std::size_t bullets);

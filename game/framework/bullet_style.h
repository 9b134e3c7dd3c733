// The look of a bullet or laser: its kind and colour, and what they name
// in the kind tables and the sprite registries.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "game/framework/sprite_drawing.h"

// The sprite sheets a kind and colour are drawn from, each with its own
// spelling of the keys: texture, then strip (whose numbered cells follow).
enum class BulletSheet : unsigned char {
    Shot,      // "B_" + kind, "B_" + kind + "_VB_" + colour
    Laser,     // "L_" + kind, "L_" + kind + "_VB_" + colour
    NodeLaser, // "L_" + kind, "NODE_" + kind + "_VB_" + colour
    LaserTip,  // "LASER_TOP", "LASER_TOP_VB_" + colour: the kind plays no part
};

// One record for each kind and colour, made at their first use and kept for
// the whole run: a bullet points at its record, found once when it is made
// and again only when its kind or colour changes, so that a draw reads its
// keys, and what they found, without comparing or building text.
class BulletStyle {
public:
    // A sheet's keys and what they found, shared by every bullet drawn from
    // that sheet in this kind and colour.
    struct Keys {
        std::string texture;
        std::string strip;
        RememberedTexture textureFound;
        RememberedQuad stripFound;

        // The strip followed by n in decimal, with what that key found. A
        // negative n's key is made afresh and valid until the next such
        // call, and its found is kept by nobody.
        KeyStrip::Cell cellOf(int n)
        {
            if (!cells_)
                cells_ = &keyStrip(strip);
            return cells_->cell(n);
        }

    private:
        KeyStrip* cells_ = nullptr;
    };

    // The record of kind and colour. Bullets are made and drawn on the game
    // thread alone.
    static BulletStyle& of(std::string_view kind, std::string_view colour);

    BulletStyle(const BulletStyle&) = delete;
    BulletStyle& operator=(const BulletStyle&) = delete;

    const std::string& kind() const { return kind_; }
    const std::string& colour() const { return colour_; }

    Keys& keys(BulletSheet sheet)
    {
        const std::unique_ptr<Keys>& made = sheets_[static_cast<std::size_t>(sheet)];
        return made ? *made : makeKeys(sheet);
    }

    // The width and height of the kind's sprite, 0 by 0 for a kind the size
    // table does not hold. The table is only read, as it stands at each ask
    // (it is filled when the shooting scene loads its assets).
    std::pair<double, double> spriteSize();
    // The hit radius of the kind as the radius table holds it now, 0 for a
    // kind it does not hold. The table is only read.
    double hitRadius() const;

private:
    BulletStyle(std::string_view kind, std::string_view colour);
    Keys& makeKeys(BulletSheet sheet);

    std::string kind_;
    std::string colour_;
    Kestrix::RememberedName<std::pair<double, double>> sizeFound_;
    std::array<std::unique_ptr<Keys>, 4> sheets_;
};

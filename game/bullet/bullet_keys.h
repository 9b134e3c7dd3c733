// The registry keys of the bullet and laser sprite sheets, shared by every
// bullet that shows the same kind and colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "game/framework/sprite_drawing.h"

// The registry keys of a bullet's sprite sheet, made from its kind and
// colour: the texture sheetPrefix + kind, the quad stripPrefix + kind +
// "_VB_" + colour, and its numbered cells. The keys of one kind and colour
// are made once for the whole run and shared by every bullet that shows
// them, with what the keys found: a bullet finds its set when it is made,
// then points at it and finds it again only when its kind or colour has
// changed, so that no draw, making or release builds or frees text.
class BulletKeys {
public:
    // One kind and colour's keys and what they found.
    struct Shared {
        const char* sheetPrefix;
        const char* stripPrefix;
        std::string kind;
        std::string colour;
        std::string texture;
        std::string strip;
        RememberedTexture textureFound;
        RememberedQuad stripFound;
        Kestrix::RememberedName<std::pair<double, double>> sizeFound;
        // The shared strip of strip's cells, once a cell has been asked for.
        KeyStrip* cells = nullptr;
    };

    BulletKeys(const char* sheetPrefix, const char* stripPrefix)
        : sheetPrefix_(sheetPrefix)
        , stripPrefix_(stripPrefix)
    {
    }

    // Brings the keys up to date with kind and colour. Every bullet's draw
    // asks it and almost always finds its keys as they were: that test is
    // made in the draw itself, the search for new keys out of line.
    [[gnu::always_inline]] void refresh(const std::string& kind, const std::string& colour)
    {
        if (shared_ && sameText(kind, shared_->kind) && sameText(colour, shared_->colour)) [[likely]]
            return;
        shared_ = &sharedKeys(sheetPrefix_, stripPrefix_, kind, colour);
    }

    // Whether two texts are the same. Every draw of every bullet asks it of
    // its kind and colour, a few letters each: they are read eight or four
    // at a time, the last word overlapping the one before it where the
    // length is not a multiple, never past the text's end.
    static bool sameText(const std::string& a, const std::string& b)
    {
        const std::size_t n = a.size();
        return n == b.size() && sameChars(a.data(), b.data(), n);
    }

    const std::string& texture() const { return shared_->texture; }
    const std::string& strip() const { return shared_->strip; }
    // What the texture and the strip found.
    RememberedTexture& textureFound() { return shared_->textureFound; }
    RememberedQuad& stripFound() { return shared_->stripFound; }
    // The width and height of the kind's sprite, 0 by 0 for a kind the
    // table does not hold. The table is only read: asking never adds the
    // kind to it.
    std::pair<double, double> spriteSize();
    // The strip followed by n in decimal, with what that key found: taken
    // from the strip's keys shared by every bullet of the same kind and
    // colour, so that a key is made and looked up once for all of them. A
    // negative n's key is made afresh and valid until the next such call,
    // and its found is kept by nobody.
    KeyStrip::Cell cellOf(int n)
    {
        if (!shared_->cells)
            shared_->cells = &keyStrip(shared_->strip);
        return shared_->cells->cell(n);
    }

private:
    template <class Word>
    static bool sameWord(const char* a, const char* b)
    {
        Word x;
        Word y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x == y;
    }

    static bool sameChars(const char* a, const char* b, std::size_t n)
    {
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                if (!sameWord<std::uint64_t>(a + i, b + i))
                    return false;
            return sameWord<std::uint64_t>(a + n - 8, b + n - 8);
        }
        if (n >= 4)
            return sameWord<std::uint32_t>(a, b) && sameWord<std::uint32_t>(a + n - 4, b + n - 4);
        // One to three letters: the first, middle and last cover them all.
        return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
    }

    // The keys of the prefixes, kind and colour, made at their first use.
    // Bullets are drawn on the game thread alone.
    static Shared& sharedKeys(
        const char* sheetPrefix, const char* stripPrefix, const std::string& kind, const std::string& colour);

    const char* sheetPrefix_;
    const char* stripPrefix_;
    Shared* shared_ = nullptr;
};

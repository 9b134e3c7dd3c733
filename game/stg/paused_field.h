// The field's picture while the game is paused. Nothing in a paused field
// moves but what moves by itself in its draw (an appearing or animated
// bullet, the numbers above it), so the draws before the bullets give the
// same picture from frame to frame until STGScene::fieldChanges counts a
// change. The first paused frame keeps a copy of it; the next ones put the
// copy back instead of drawing them.
//
// When all that moved in the last draw moved within a known part of the
// field (fieldMovedInDrawWithin), the field with its bullets is kept too:
// the next frame puts that back and draws again only the part that moved.
#pragma once

#include <cstdint>

#include <platform/d3d11.h>

// The render targets that hold the copies: the field below its bullets, and
// the field with them.
inline constexpr char PAUSED_FIELD_PICTURE[] = "PAUSED_FIELD";
inline constexpr char PAUSED_FIELD_WITH_BULLETS_PICTURE[] = "PAUSED_FIELD_WITH_BULLETS";

class PausedFieldPicture {
public:
    // The copy shows the field below its bullets as it is now: it was kept,
    // and the field has not changed since the field draw that used it or
    // made it ended at fieldChanges.
    bool holds(std::uint32_t fieldChanges) const { return kept_ && keptAt_ == fieldChanges; }
    // The same, and the field with its bullets is kept as that draw left
    // it: only what moved in that draw, within movedPart(), differs now.
    bool holdsAllButMovedPart(std::uint32_t fieldChanges) const { return holds(fieldChanges) && withBulletsKept_; }
    const D3D11_RECT& movedPart() const { return movedPart_; }
    // Copies the second target, over the field and as far past it as later
    // draws read, into the copy.
    void keep();
    // Puts the copy back into the default and second targets, over the
    // field and its margin, or within part alone.
    void restore() const;
    void restore(const D3D11_RECT& part) const;
    // Puts the field with its bullets back, over the field and its margin.
    void restoreWithBullets() const;
    // The field draw that used or made the copy ended at fieldChanges.
    void drawnAt(std::uint32_t fieldChanges) { keptAt_ = fieldChanges; }
    // After that draw: keeps the field with its bullets for the next frame
    // when its moves all lay within moved (not empty), copying the second
    // target within redrawn alone if the draw restored the rest, else
    // whole; otherwise lets it go.
    void keepWithBullets(const D3D11_RECT* redrawn, const D3D11_RECT* moved);
    void drop()
    {
        kept_ = false;
        withBulletsKept_ = false;
    }

private:
    bool kept_ = false;
    std::uint32_t keptAt_ = 0;
    bool withBulletsKept_ = false;
    D3D11_RECT movedPart_{};
};

// The field's picture below its bullets while the game is paused. Nothing
// in a paused field moves but what moves by itself in its draw (an
// appearing or animated bullet, the numbers above it), so the draws before
// the bullets give the same picture from frame to frame until
// STGScene::fieldChanges counts a change. The first paused frame keeps a
// copy of it; the next ones put the copy back instead of drawing them.
#pragma once

#include <cstdint>

// The render target that holds the copy.
inline constexpr char PAUSED_FIELD_PICTURE[] = "PAUSED_FIELD";

class PausedFieldPicture {
public:
    // The copy shows the field below its bullets as it is now: it was kept,
    // and the field has not changed since the field draw that used it or
    // made it ended at fieldChanges.
    bool holds(std::uint32_t fieldChanges) const { return kept_ && keptAt_ == fieldChanges; }
    // Copies the second target, over the field and as far past it as later
    // draws read, into the copy.
    void keep();
    // Puts the copy back into the default and second targets.
    void restore() const;
    // The field draw that used or made the copy ended at fieldChanges.
    void drawnAt(std::uint32_t fieldChanges) { keptAt_ = fieldChanges; }
    void drop() { kept_ = false; }

private:
    bool kept_ = false;
    std::uint32_t keptAt_ = 0;
};

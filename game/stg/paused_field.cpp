/*
 * Copies field pictures between the scene's targets and two kept ones by drawing a whole-screen
 * quad under a clip. Copies are taken from SECOND and put back through DEF_SEC. keep() has to come
 * before keepWithBullets(), which stores nothing while no field picture is kept.
 */
#include "game/stg/paused_field.h"

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/field_clip.h"

namespace {

// The whole screen of source over target within clip, or limited to the
// field and the margin that later draws read; the field's targets are bound
// after it, as after the field's own draws.
void copyFieldPicture(const char* target, const char* source, const D3D11_RECT* clip = nullptr)
{
    g_graphics->setViews(target);
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("NOTHING");
    // Only a clip that was begun may be ended: the caller's rectangle counts as begun, while for
    // the field clip the result of beginFieldClip() decides.
    bool clipped = true;
    if (clip)
        beginClip(*clip);
    else
        clipped = beginFieldClip();
    placeWholeScreen2D();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", source);
    if (clipped)
        endFieldClip();
    g_graphics->setViews("DEF_SEC");
}

} // namespace

void PausedFieldPicture::keep()
{
    if (!g_graphics)
        return;
    copyFieldPicture(PAUSED_FIELD_PICTURE, "SECOND");
    kept_ = true;
    // The other copy was made over the previous field picture; clearing this makes the next
    // keepWithBullets() copy the whole field.
    withBulletsKept_ = false;
}

void PausedFieldPicture::restore() const
{
    if (g_graphics)
        copyFieldPicture("DEF_SEC", PAUSED_FIELD_PICTURE);
}

void PausedFieldPicture::restore(const D3D11_RECT& part) const
{
    if (g_graphics)
        copyFieldPicture("DEF_SEC", PAUSED_FIELD_PICTURE, &part);
}

void PausedFieldPicture::restoreWithBullets() const
{
    if (g_graphics)
        copyFieldPicture("DEF_SEC", PAUSED_FIELD_WITH_BULLETS_PICTURE);
}

void PausedFieldPicture::keepWithBullets(const D3D11_RECT* redrawn, const D3D11_RECT* moved)
{
    if (!g_graphics || !kept_ || !moved || isEmptyRect(*moved)) {
        withBulletsKept_ = false;
        return;
    }
    // A partial copy is enough only on top of an earlier full one; an empty redrawn part leaves
    // that copy as it is.
    if (redrawn && withBulletsKept_) {
        if (!isEmptyRect(*redrawn))
            copyFieldPicture(PAUSED_FIELD_WITH_BULLETS_PICTURE, "SECOND", redrawn);
    } else {
        copyFieldPicture(PAUSED_FIELD_WITH_BULLETS_PICTURE, "SECOND");
    }
    withBulletsKept_ = true;
    movedPart_ = *moved;
}

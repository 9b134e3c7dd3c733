#include "game/bullet/shot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "game/bullet/bullet_feedback.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/field_clip.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

} // namespace

Shot::Shot(const ShotArgs& args, ShotTint tint)
    : BulletBase(args.x, args.y, args.speed, args.angle, args.kind, args.colour, args.scaleX, args.scaleY,
          args.erasable, args.seVolume)
    , spin(args.spin)
    , appearFrames(args.appearFrames)
    // An unknown kind has radius 0 and never collides on its own. The
    // radius stays the one the bullet was made with.
    , hitRadius(style().hitRadius())
    , drawStyle(args.drawStyle)
    , blend(args.blend)
    , tintR(tint.r)
    , tintG(tint.g)
    , tintB(tint.b)
    , tintA(tint.a)
{
}

void Shot::hitTest()
{
    if (!active || !g_player)
        return;
    Player& player = *g_player;
    if (player.state != 0 || player.invincibleTimer != 0)
        return;
    if (grazeable)
        graze();
    const double r = hitRadius * scaleX + player.hitRadius;
    const double dx = x - player.x;
    const double dy = y - player.y;
    if (r * r > dx * dx + dy * dy) {
        if (g_audio)
            g_audio->playSE_Overwrite("MISS", 1.0f, false);
        player.state = 1;
    }
}

void Shot::graze()
{
    if (!g_player)
        return;
    Player& player = *g_player;
    const double g = hitRadius * scaleX + player.grazeRadius;
    const double dx = x - player.x;
    const double dy = y - player.y;
    if (!(g * g > dx * dx + dy * dy))
        return;
    if (g_audio)
        g_audio->playSE_Overwrite("GRAZE", 1.0f, false);
    addStgEffect(makeGrazeFire(player.x, player.y, colour()), 2);
    if (g_stgScene)
        g_stgScene->addGrazeScore();
    player.grazeCount += 1;
    player.grazeTimer = 30;
    grazeable = false;
}

[[gnu::flatten]] void Shot::erase(bool dropItem)
{
    if (!(deleteLeft < x && x < deleteRight && deleteTop < y && y < deleteBottom))
        return;
    CancelFeedback(colour(), 2).leave(x, y, dropItem);
}

void Shot::draw()
{
    if (!g_graphics)
        return;
    setFieldViews();
    drawStyled(blend == 1 ? FieldBlend::Add : FieldBlend::Alpha);
    setFieldBlend(FieldBlend::Nothing);
}

void Shot::drawStyled(FieldBlend blendState)
{
    if (drawStyle < 0 || drawStyle > 3)
        return;

    BulletStyle& style = this->style();
    BulletStyle::Keys& keys = style.keys(BulletSheet::Shot);
    const auto [w, h] = style.spriteSize();

    // The passes are made once for the run; held here, a draw does not ask
    // for them again.
    static const SpritePass& plainPass = alphaSpritePass();
    static const SpritePass& tintedPass = colourAlphaSpritePass();
    const SpritePass* pass = &plainPass;
    if (tintA == 0.0f) {
        fillPixelAlpha(alpha);
    } else {
        fillPixelColorAlpha(D3DXVECTOR4(tintR, tintG, tintB, tintA), alpha);
        pass = &tintedPass;
    }

    double drawX = x;
    double drawY = y;
    double rotation = angle + 90.0 + frame * spin;
    const std::string* vertexBuffer = &keys.strip;
    RememberedQuad* found = &keys.stripFound;
    RememberedQuad unkept;
    bool animated = false;
    int cell = 0;
    switch (drawStyle) {
    case 1:
        animated = true;
        cell = animCounter % 5;
        break;
    case 2:
        drawY = y - 7.5;
        break;
    case 3:
        drawY = y - 12.0;
        rotation = 0.0;
        animated = true;
        cell = (animCounter % 6) / 2;
        break;
    default:
        break;
    }
    if (animated) {
        const KeyStrip::Cell strip = keys.cellOf(cell);
        vertexBuffer = strip.key;
        // A negative cell's key is made afresh each time: nothing is kept.
        found = cell >= 0 ? strip.found : &unkept;
    }

    // A bullet's quads are built from its kind's size, the one it is
    // centred by; what changes in its next draw changes within the quad
    // just placed. Only a paused field is drawn again in part: in play every
    // frame counts a change anyway, and where is not worked out.
    D3DXMATRIX world;
    const auto place = [&](double scaledX, double scaledY) {
        shape_.make(&world, drawX, drawY, w, h, scaledX, scaledY, rotation);
        placeWorld2D(&world);
    };
    const auto moved = [&] {
        const std::optional<D3D11_RECT> area =
            g_stgScene && g_stgScene->paused ? placedQuadRect(world, w, h) : std::nullopt;
        if (area)
            fieldMovedInDrawWithin(*area);
        else
            fieldMovedInDraw();
    };
    if (frame < appearFrames) {
        // Appearing: shrinks from twice its size, additive, not yet colliding.
        const float s = 2.0f - (1.0f / static_cast<float>(appearFrames)) * static_cast<float>(frame);
        place(s * scaleX, s * scaleY);
        setFieldBlend(FieldBlend::Add);
        drawSprite(2, *pass, *vertexBuffer, *found, keys.texture, keys.textureFound);
        active = false;
        // Brightens with every draw, paused or not.
        alpha += maxAlpha / appearFrames;
        moved();
    } else {
        // The first draw after appearing still has the opacity the bullet
        // grew to; the ones after it have the full one.
        const bool brightens = alpha != maxAlpha;
        alpha = maxAlpha;
        place(scaleX, scaleY);
        setFieldBlend(blendState);
        drawSprite(1, *pass, *vertexBuffer, *found, keys.texture, keys.textureFound);
        if (!noHit)
            active = true;
        if (brightens)
            moved();
    }

    if ((drawStyle == 1 || drawStyle == 3) && frame % 4 == 0) {
        // Steps with every draw, paused or not.
        animCounter += 1;
        moved();
    }
}

void Shot::keepStep()
{
    const double a = angle * DEGREE;
    stepCos_ = std::cos(a);
    stepSin_ = std::sin(a);
    stepAngle_ = angle;
    stepKept_ = true;
}

void Shot::leaveAfterimage()
{
    const BulletStyle::Keys& keys = style().keys(BulletSheet::Shot);
    const auto size = style().spriteSize();
    addStgEffect(std::make_shared<EF_afterimage>(x, y, size.first, size.second, angle + 90.0, 10, scaleX,
                     keys.strip, keys.texture),
        8);
}

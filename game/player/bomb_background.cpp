/*
 * Ages a bomb's backdrop in update and paints it in draw through the scratch target "THIRD", which
 * is then copied to the screen and cleared. addBombBack queues one effect per call.
 */
#include "game/player/bomb_background.h"

#include <memory>
#include <utility>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"

EF_bomb_back::EF_bomb_back(double x, double y, int duration, double sizeStep, std::string character)
    : x(x)
    , y(y)
    , duration(duration)
    , sizeStep(sizeStep)
    , character(std::move(character))
{
}

void EF_bomb_back::update()
{
    // With duration 200 the fade starts at frame 140 and the effect dies when frame reaches 201. A
    // duration under 60 fades from the start.
    if (frame >= duration - 60)
        alpha -= static_cast<double>(0.0166f);
    frame += 1;
    size += sizeStep;
    if (frame > duration)
        dead = true;
}

int EF_bomb_back::characterIndex() const
{
    if (character == "FERRIN")
        return 0;
    if (character == "HALDE")
        return 1;
    if (character == "POMELIN")
        return 2;
    return -1;
}

void EF_bomb_back::draw()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;

    // The field through the bomb shader into "THIRD".
    graphics.setViews("THIRD");
    graphics.setDepthStencilState("NOTHING");
    placeSprite2D(STG_CENTER_X - 32.0, STG_CENTER_Y - 16.0, 384.0, 448.0);
    const D3DXVECTOR2 centre(static_cast<float>(x * g_screenScaleX), static_cast<float>(y * g_screenScaleY));
    // size itself grows by sizeStep per update, so frame * size grows with the square of time:
    // with step 0.02, frame 50 gives 1.0 * 50 = 50.
    graphics.prepareCBPixelCircle("CB_PIXEL_CIRCLE", centre, frame * size, alpha, characterIndex());
    drawSprite(1, "2D", "BOMB_BACK", "CB_VERTEX_2D", "CB_PIXEL_CIRCLE", "2D_STG_VB", "SECOND");

    // The result over the whole screen.
    graphics.setViews("DEF_SEC");
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "THIRD");

    // Leaves "THIRD" opaque black, so nothing of this bomb remains for its next user.
    graphics.clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

void addBombBack(const std::string& character, double x, double y, int duration, float sizeStep)
{
    if (g_effectManager)
        g_effectManager->add(
            std::make_shared<EF_bomb_back>(x, y, duration, static_cast<double>(sizeStep), character), BOMB_BACK_LAYER);
}

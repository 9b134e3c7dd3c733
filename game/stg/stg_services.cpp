/*
 * Passes sounds and effects on to the global managers, dropping them while those are absent, and
 * tallies in the scene what draws move by themselves.
 */
#include "game/stg/stg_services.h"

#include "game/framework/globals.h"
#include "game/stg/field_clip.h"
#include "game/stg/stg_scene.h"

void playStgSE(const std::string& name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

void addStgEffect(std::shared_ptr<Effect> effect, int layer)
{
    if (effect && g_effectManager)
        g_effectManager->add(std::move(effect), layer);
}

void addStgOverlay(std::shared_ptr<Effect> effect, int overlay)
{
    if (effect && g_effectManager)
        g_effectManager->addOverlay(std::move(effect), overlay);
}

void fieldMovedInDraw()
{
    if (g_stgScene)
        ++g_stgScene->fieldChanges;
}

void fieldMovedInDrawWithin(const D3D11_RECT& area)
{
    if (!g_stgScene)
        return;
    STGScene& scene = *g_stgScene;
    // Both counters rise together because drawField compares their growth: 3 changes against 2
    // moves means something moved outside any known area.
    ++scene.fieldChanges;
    ++scene.fieldMovesWithin;
    scene.fieldMovedArea = unitedRect(scene.fieldMovedArea, area);
}

const std::string& currentPlayerName()
{
    // Static, since the returned reference must outlive the call.
    static const std::string none;
    return g_stgScene ? g_stgScene->playerName() : none;
}

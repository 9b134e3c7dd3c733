#include "game/framework/globals.h"

// The process-wide objects themselves are defined with the shooting scene
// (game/stg/process_objects.cpp), where every class they own is known.

// Plain globals.
double g_windowWidth = 640.0;
double g_windowHeight = 480.0;
double g_screenScaleX = 1.0;
double g_screenScaleY = 1.0;
double g_aspectRatio = 640.0 / 480.0;
bool g_usePointSprites = false;
STGScene* g_stgScene = nullptr;
TitleScene* g_titleScene = nullptr;

void setWindowSize(double width, double height)
{
    g_windowWidth = width;
    g_windowHeight = height;
    g_screenScaleX = width / 640.0;
    g_screenScaleY = height / 480.0;
    g_aspectRatio = width / height;
}

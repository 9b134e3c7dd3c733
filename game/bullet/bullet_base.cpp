/*
 * Gets the sprite size for the current kind, trying the remembered lookup first.
 */
#include "game/bullet/bullet_base.h"

#include "game/framework/globals.h"

std::pair<double, double> BulletKeys::spriteSize()
{
    if (const std::pair<double, double>* size = g_shotSizeTable.lookup(kind_, sizeFound_))
        return *size;
    return g_shotSizeTable[kind_];
}

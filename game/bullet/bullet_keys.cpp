#include "game/bullet/bullet_keys.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "game/framework/globals.h"

std::pair<double, double> BulletKeys::spriteSize()
{
    if (const std::pair<double, double>* size = g_shotSizeTable.lookup(shared_->kind, shared_->sizeFound))
        return *size;
    return {0.0, 0.0};
}

BulletKeys::Shared& BulletKeys::sharedKeys(
    const char* sheetPrefix, const char* stripPrefix, const std::string& kind, const std::string& colour)
{
    // Bullets come in runs of one kind and colour: the set found last is
    // tried first. The prefixes are the bullet classes' own constants, so
    // the same pointers mean the same prefixes.
    static Shared* last = nullptr;
    if (last && last->sheetPrefix == sheetPrefix && last->stripPrefix == stripPrefix &&
        sameText(kind, last->kind) && sameText(colour, last->colour))
        return *last;
    // Kept to the end of the run: a bullet released while the program exits
    // still points into it.
    static auto* known = new std::unordered_map<std::string, std::unique_ptr<Shared>>();
    std::string name;
    name.reserve(std::strlen(sheetPrefix) + std::strlen(stripPrefix) + kind.size() + colour.size() + 3);
    name.append(sheetPrefix).push_back('\n');
    name.append(stripPrefix).push_back('\n');
    name.append(kind).push_back('\n');
    name.append(colour);
    std::unique_ptr<Shared>& found = (*known)[name];
    if (!found) {
        found = std::make_unique<Shared>();
        found->sheetPrefix = sheetPrefix;
        found->stripPrefix = stripPrefix;
        found->kind = kind;
        found->colour = colour;
        found->texture = sheetPrefix + kind;
        found->strip = stripPrefix + kind + "_VB_" + colour;
    }
    last = found.get();
    return *last;
}

#include "game/framework/bullet_style.h"

#include <string>
#include <unordered_map>

#include "game/framework/globals.h"

BulletStyle::BulletStyle(std::string_view kind, std::string_view colour)
    : kind_(kind)
    , colour_(colour)
{
}

BulletStyle& BulletStyle::of(std::string_view kind, std::string_view colour)
{
    // Bullets are made in runs of one kind and colour: the record found
    // last is tried first.
    static BulletStyle* last = nullptr;
    if (last && last->kind_ == kind && last->colour_ == colour)
        return *last;
    // Kept to the end of the run: a bullet released while the program exits
    // still points at its record. The name asked for is spelled in one
    // buffer, so that finding a known record allocates nothing.
    static auto* known = new std::unordered_map<std::string, std::unique_ptr<BulletStyle>>();
    static std::string name;
    name.assign(kind).push_back('\n');
    name.append(colour);
    auto found = known->find(name);
    if (found == known->end())
        found = known->emplace(name, std::unique_ptr<BulletStyle>(new BulletStyle(kind, colour))).first;
    last = found->second.get();
    return *last;
}

BulletStyle::Keys& BulletStyle::makeKeys(BulletSheet sheet)
{
    auto keys = std::make_unique<Keys>();
    switch (sheet) {
    case BulletSheet::Shot:
        keys->texture = "B_" + kind_;
        keys->strip = "B_" + kind_ + "_VB_" + colour_;
        break;
    case BulletSheet::Laser:
        keys->texture = "L_" + kind_;
        keys->strip = "L_" + kind_ + "_VB_" + colour_;
        break;
    case BulletSheet::NodeLaser:
        keys->texture = "L_" + kind_;
        keys->strip = "NODE_" + kind_ + "_VB_" + colour_;
        break;
    case BulletSheet::LaserTip:
        keys->texture = "LASER_TOP";
        keys->strip = "LASER_TOP_VB_" + colour_;
        break;
    }
    std::unique_ptr<Keys>& made = sheets_[static_cast<std::size_t>(sheet)];
    made = std::move(keys);
    return *made;
}

std::pair<double, double> BulletStyle::spriteSize()
{
    if (const std::pair<double, double>* size = g_shotSizeTable.lookup(kind_, sizeFound_))
        return *size;
    return {0.0, 0.0};
}

double BulletStyle::hitRadius() const
{
    const auto found = g_shotRadiusTable.find(kind_);
    return found == g_shotRadiusTable.end() ? 0.0 : found->second;
}

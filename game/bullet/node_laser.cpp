#include "game/bullet/node_laser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "game/bullet/bullet_feedback.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;
constexpr int STRIP_COUNT = 100;

int colourColumn(const std::string& colour)
{
    static const char* const COLUMNS[] = {
        "RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "DBLUE", "PURPLE", "PINK", "WHITE"};
    for (int c = 0; c < 10; ++c) {
        if (colour == COLUMNS[c])
            return c;
    }
    return 0;
}

// The names of a laser's strip buffers, "NODE_<kind>_VB_<colour><n>": one
// string whose number is rewritten for each strip, so that making or
// releasing the hundred strips builds no string per strip.
class StripNames {
public:
    StripNames(const std::string& kind, const std::string& colour)
    {
        name_.reserve(5 + kind.size() + 4 + colour.size() + 2);
        name_ += "NODE_";
        name_ += kind;
        name_ += "_VB_";
        name_ += colour;
        stem_ = name_.size();
    }

    // The name of strip n; valid until the next call.
    const std::string& operator()(int n)
    {
        char digits[16];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
        name_.resize(stem_);
        name_.append(digits, end);
        return name_;
    }

private:
    std::string name_;
    std::size_t stem_ = 0;
};

// Whether two nodes fill the tint buffer alike: their colours and
// opacities the same to the bit.
bool sameTint(const Laser_Node::Node& a, const Laser_Node::Node& b)
{
    return std::memcmp(&a.colour, &b.colour, sizeof a.colour) == 0 &&
        std::bit_cast<std::uint64_t>(a.alpha) == std::bit_cast<std::uint64_t>(b.alpha);
}

} // namespace

void createNodeLaserVertexBuffer(const std::string& kind, const std::string& colour)
{
    if (!g_graphics)
        return;
    const float width = static_cast<float>((kind == "SET" ? 26.0 : 16.0) * g_screenScaleX);
    const float height = static_cast<float>(2.56 * g_screenScaleY);
    const float u0 = static_cast<float>(colourColumn(colour)) * 0.1f;
    const float u1 = u0 + 0.1f;
    StripNames stripName(kind, colour);
    for (int n = 0; n < STRIP_COUNT; ++n) {
        // A strip made ahead, while the stage before ended, is kept.
        const std::string& name = stripName(n);
        if (const auto made = g_graphics->vertexBuffers.find(name); made != g_graphics->vertexBuffers.end() && made->second)
            continue;
        const float v0 = static_cast<float>(n) * 0.01f;
        const float v1 = v0 + 0.01f;
        Kestrix::POSITION_TEXTURE_VERTEX quad[4];
        quad[0].position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        quad[0].texcoord = D3DXVECTOR2(u0, v0);
        quad[1].position = D3DXVECTOR3(0.0f, height, 0.0f);
        quad[1].texcoord = D3DXVECTOR2(u0, v1);
        quad[2].position = D3DXVECTOR3(width, 0.0f, 0.0f);
        quad[2].texcoord = D3DXVECTOR2(u1, v0);
        quad[3].position = D3DXVECTOR3(width, height, 0.0f);
        quad[3].texcoord = D3DXVECTOR2(u1, v1);
        g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, name);
    }
}

void deleteNodeLaserVertexBuffer(const std::string& kind, const std::string& colour)
{
    if (!g_graphics)
        return;
    StripNames stripName(kind, colour);
    for (int n = 0; n < STRIP_COUNT; ++n)
        g_graphics->deleteVertexBuffer(stripName(n));
}

Laser_Node::Laser_Node(const NodeLaserArgs& args)
    : BulletBase(args.x, args.y, args.speed, args.angle, args.kind, args.colour, args.scaleX, args.scaleY,
          args.erasable, args.seVolume)
    , hitWidth(args.hitWidth)
    , grazeWidth(args.grazeWidth)
{
    // A hundred nodes a laser, made and released together when a volley of
    // lasers comes or is cancelled: from the pool, not the heap.
    nodes.reserve(static_cast<std::size_t>(std::max(args.nodeCount, 0)));
    for (int i = 0; i < args.nodeCount; ++i)
        nodes.push_back(makePooled<Node>());
}

SetLaser_Node::SetLaser_Node(const NodeLaserArgs& args)
    : Laser_Node(args)
{
}

void SetLaser_Node::rebuildGeometry()
{
    placeAreas(false);
}

void SetLaser_Node::rebuildHittingGeometry()
{
    placeAreas(true);
}

void SetLaser_Node::placeAreas(bool hittingOnly)
{
    if (nodes.empty())
        return;
    const auto [w, h] = style().spriteSize();
    const double segment = h / static_cast<double>(nodes.size());
    // The nodes of a laser mostly share one angle: its cosines and sines are
    // taken once and used again while the next node's angle is the same to
    // the bit.
    bool turnKept = false;
    double keptAngle = 0.0;
    double cosD = 0.0;
    double sinD = 0.0;
    double cosN = 0.0;
    double sinN = 0.0;
    for (const auto& node : nodes) {
        if (hittingOnly && !node->canHit)
            continue;
        const double length = node->lengthScale * segment * 0.5;
        const double s = node->widthScale * w * 0.5 * hitWidth;
        if (!turnKept || std::bit_cast<std::uint64_t>(node->angle) != std::bit_cast<std::uint64_t>(keptAngle)) {
            const double d = node->angle * DEGREE;
            const double n = (node->angle + 90.0) * DEGREE;
            cosD = std::cos(d);
            sinD = std::sin(d);
            cosN = std::cos(n);
            sinN = std::sin(n);
            keptAngle = node->angle;
            turnKept = true;
        }
        const double backX = node->x - cosD * length;
        const double backY = node->y - sinD * length;
        const double frontX = node->x + cosD * length;
        const double frontY = node->y + sinD * length;
        const auto fill = [&](LaserQuad& quad, double half) {
            const double hx = cosN * half;
            const double hy = sinN * half;
            quad[0][0] = static_cast<float>(backX + hx);
            quad[0][1] = static_cast<float>(backY + hy);
            quad[1][0] = static_cast<float>(backX - hx);
            quad[1][1] = static_cast<float>(backY - hy);
            quad[2][0] = static_cast<float>(frontX + hx);
            quad[2][1] = static_cast<float>(frontY + hy);
            quad[3][0] = static_cast<float>(frontX - hx);
            quad[3][1] = static_cast<float>(frontY - hy);
        };
        fill(node->hitQuad, s);
        fill(node->grazeQuad, s * grazeWidth);
    }
}

void SetLaser_Node::draw()
{
    if (!g_graphics || nodes.empty())
        return;
    BulletStyle& style = this->style();
    BulletStyle::Keys& keys = style.keys(BulletSheet::NodeLaser);
    const auto [w, h] = style.spriteSize();
    const double segment = h / static_cast<double>(nodes.size());
    setFieldViews();
    const SpritePass& pass = colourAlphaSpritePass();
    // The nodes come in runs of one colour and opacity (a bright window
    // among dim nodes): the tint buffer is filled again only where they
    // change, as nothing else writes it between two nodes of one laser.
    const Node* tinted = nullptr;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = *nodes[i];
        // The nodes of a laser mostly share one width, length and turn: the
        // shape is made once for them and only moved from node to node.
        nodeShape_.place(node.x, node.y, w, segment, node.widthScale, node.lengthScale, node.angle + 90.0);
        setFieldBlend(FieldBlend::Add);
        if (!tinted || !sameTint(*tinted, node)) {
            fillPixelColorAlpha(node.colour, node.alpha);
            tinted = &node;
        }
        const KeyStrip::Cell strip = keys.cellOf(static_cast<int>(i));
        drawSprite(1, pass, *strip.key, *strip.found, keys.texture, keys.textureFound);
    }
    setFieldBlend(FieldBlend::Nothing);
}

void SetLaser_Node::hitTest()
{
    Player* player = g_player.get();
    if (!player || player->state != 0 || player->invincibleTimer != 0)
        return;
    if (frame % 3 == 0)
        graze();
    for (const auto& node : nodes) {
        if (!node->canHit)
            continue;
        if (hitTestCircleQuad(node->hitQuad, nullptr, player->x, player->y, player->hitRadius)) {
            if (g_audio)
                g_audio->playSE_Overwrite("MISS", 1.0f, false);
            player->state = 1;
            return;
        }
    }
}

void SetLaser_Node::graze()
{
    Player* player = g_player.get();
    if (!player)
        return;
    for (const auto& node : nodes) {
        if (!node->canHit)
            continue;
        if (!hitTestCircleQuad(node->grazeQuad, nullptr, player->x, player->y, player->hitRadius))
            continue;
        if (g_audio)
            g_audio->playSE_Overwrite("GRAZE", 1.0f, false);
        addStgEffect(makeGrazeFire(player->x, player->y, colour()), 2);
        if (g_stgScene)
            g_stgScene->addGrazeScore();
        player->grazeCount += 1;
        player->grazeTimer = 30;
        return;
    }
}

// Flattened: the hundred leaves of one laser run as one loop, with the
// sparkle's and item's making and the turn's draw folded into it.
[[gnu::flatten]] void SetLaser_Node::erase(bool dropItem)
{
    CancelFeedback feedback(colour(), 4);
    for (const auto& node : nodes)
        feedback.leave(node->x, node->y, dropItem);
}

SetLaser_Node_flick::SetLaser_Node_flick(const NodeLaserArgs& args, Params params)
    : SetLaser_Node([&args] {
        NodeLaserArgs own = args;
        own.grazeWidth = 2.25;
        return own;
    }())
    , waitFrames(params.waitFrames)
    , growFrames(params.growFrames)
    , holdFrames(params.holdFrames)
    , shrinkFrames(params.shrinkFrames == -1 ? params.growFrames : params.shrinkFrames)
    , turnBack(params.turnBack)
{
    SetLaser_Node_flick::layoutNodes();
}

void SetLaser_Node_flick::layoutNodes()
{
    if (nodes.empty())
        return;
    const double step = static_cast<double>(256.0f / static_cast<float>(nodes.size()));
    const double a = angle * DEGREE;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& node = *nodes[i];
        node.x = x + std::cos(a) * step * 3.0 * static_cast<double>(i);
        node.y = y + std::sin(a) * step * 3.0 * static_cast<double>(i);
        node.widthScale = 0.1;
        node.lengthScale = 3.0;
        node.alpha = 1.0;
        node.angle = angle;
        node.canHit = false;
        node.colour = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    rebuildGeometry();
}

void SetLaser_Node_flick::update()
{
    const int f = frame;
    const int w = waitFrames;
    const int g = growFrames;
    const int h = holdFrames;
    const int s = shrinkFrames;
    if (f == w && g_audio)
        g_audio->playSE_Overwrite("SET_LASER", seVolume, false);

    if (f < w) {
        // The warning line.
    } else if (f < w + g) {
        for (const auto& node : nodes)
            node->widthScale += (scaleX - 0.1) / g;
    } else if (f < w + g + h) {
        // Holding.
    } else if (f >= w + g + h + s) {
        dead = true;
        return;
    } else {
        const bool closed = f >= w + g + h + 0.75 * s;
        for (const auto& node : nodes) {
            node->widthScale -= scaleX / s;
            if (closed)
                node->canHit = false;
        }
    }

    const float rate = byDifficulty(playDifficulty(), 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.6f);
    double turn = static_cast<double>(rate);
    if (turnBack)
        turn = -turn;

    y += 0.5;
    angle += turn;

    if (!nodes.empty()) {
        const double step = static_cast<double>(256.0f / static_cast<float>(nodes.size()));
        const double a = angle * DEGREE;
        const int m = f % 100;
        const bool harmfulTime = w + 0.75 * g <= f && f < w + g + h + 0.75 * s;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Node& node = *nodes[i];
            const int k = static_cast<int>(i) + 1;
            node.x = x + std::cos(a) * step * 3.0 * static_cast<double>(i);
            node.y = y + std::sin(a) * step * 3.0 * static_cast<double>(i);
            node.y += 0.5;
            node.angle += turn;
            if (f <= w) {
                node.alpha = 1.0;
            } else if (m - 25 < k && k < m) {
                node.alpha = 1.0;
                if (harmfulTime)
                    node.canHit = true;
            } else {
                node.alpha = 0.25;
                if (harmfulTime)
                    node.canHit = false;
            }
        }
    }
    // Only the nodes that can hit are tested, and only they need their areas.
    rebuildHittingGeometry();
    hitTest();
    frame += 1;
}

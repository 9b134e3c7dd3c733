// The frame log's storage and queries.
#include <algorithm>
#include <sstream>

#include "platform/frame_log.h"

namespace platform {

namespace {

// Linear search by slot number: the vectors hold records that carry their own slot, so an index
// into the vector is not a slot. Returns a pointer into the caller's vector, or null when no
// record has that slot; with duplicates the first wins.
template <class T>
const T* findSlot(const std::vector<T>& items, UINT slot)
{
    for (const T& item : items)
        if (item.slot == slot)
            return &item;
    return nullptr;
}

const char* topologyName(D3D11_PRIMITIVE_TOPOLOGY t)
{
    switch (t) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: return "POINTLIST";
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: return "LINELIST";
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: return "LINESTRIP";
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return "TRIANGLELIST";
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return "TRIANGLESTRIP";
    default: return "UNDEFINED";
    }
}

// How an object shows in a summary: its name, "?" when it has none, "-"
// for an empty slot.
std::string label(const LoggedObject& o)
{
    if (!o)
        return "-";
    return o.name.empty() ? "?" : o.name;
}

template <class Record>
void dropBefore(std::deque<Record>& records, std::uint64_t firstKept)
{
    // Stops at the first record young enough to keep, which is enough because records are appended
    // with a frame number that only grows until reset() empties the deques. If none qualifies, the
    // whole deque is erased.
    auto keep = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.frame >= firstKept; });
    records.erase(records.begin(), keep);
}

} // namespace

const LoggedBuffer* LoggedStage::constantBuffer(UINT slot) const { return findSlot(constantBuffers, slot); }
const LoggedView* LoggedStage::shaderResource(UINT slot) const { return findSlot(shaderResources, slot); }
const LoggedSampler* LoggedStage::sampler(UINT slot) const { return findSlot(samplers, slot); }

// Prefers the view's own name and falls back to the name of the texture behind it. An empty result
// can mean either that the slot has no record or that neither object is named.
std::string LoggedStage::textureName(UINT slot) const
{
    const LoggedView* view = shaderResource(slot);
    if (!view)
        return {};
    return view->name.empty() ? view->texture.name : view->name;
}

const LoggedStage& DrawRecord::stage(ShaderStage which) const
{
    switch (which) {
    case ShaderStage::Vertex: return vs;
    case ShaderStage::Geometry: return gs;
    // Leaves the switch so that the return below serves the pixel stage and also gives every path
    // a value.
    case ShaderStage::Pixel: break;
    }
    return ps;
}

const LoggedBuffer* DrawRecord::vertexBuffer(UINT slot) const { return findSlot(vertexBuffers, slot); }

std::string DrawRecord::summary() const
{
    std::ostringstream out;
    // The argument order follows the D3D11 calls, so a line reads like the call itself: count 36,
    // start index 0 and base vertex 4 give "DrawIndexed(36, 0, 4)".
    if (indexed)
        out << "DrawIndexed(" << count << ", " << startIndex << ", " << baseVertex << ")";
    else
        out << "Draw(" << count << ", " << startVertex << ")";
    out << " frame " << frame << " " << topologyName(topology) << " vs=" << label(vs.shader)
        << " gs=" << label(gs.shader) << " ps=" << label(ps.shader) << " layout=" << label(inputLayout);
    for (const LoggedBuffer& b : vertexBuffers)
        out << " vb" << b.slot << "=" << label(b) << "/" << b.stride;
    if (indexBuffer)
        out << " ib=" << label(indexBuffer);
    for (const auto* stageRecord : {&vs, &gs, &ps}) {
        // The loop variable carries no stage tag, so the stage is told by comparing addresses with
        // this record's own members.
        const char* prefix = stageRecord == &vs ? "vs" : stageRecord == &gs ? "gs" : "ps";
        for (const LoggedBuffer& b : stageRecord->constantBuffers)
            out << " " << prefix << ".cb" << b.slot << "=" << label(b);
        for (const LoggedView& v : stageRecord->shaderResources)
            out << " " << prefix << ".t" << v.slot << "=" << (v.name.empty() ? label(v.texture) : v.name);
        for (const LoggedSampler& s : stageRecord->samplers)
            out << " " << prefix << ".s" << s.slot << "=" << label(s);
    }
    out << " blend=" << label(blendState) << " depth=" << label(depthStencilState)
        << " raster=" << label(rasterizerState) << " rt=[";
    // Empty targets print as "-" instead of being skipped, so position in the list stays the
    // target's index: "[-,scene]" means that index 1 is bound.
    for (std::size_t i = 0; i < renderTargets.size(); ++i)
        out << (i ? "," : "") << label(renderTargets[i]);
    out << "] ds=" << label(depthStencilView);
    // Scissor rectangles matter only when the rasterizer state enables the test, so they are left
    // out otherwise. Just the first rectangle is printed.
    if (rasterizerDesc.ScissorEnable) {
        out << " scissor=";
        if (scissorRects.empty())
            out << "none";
        else
            out << "(" << scissorRects[0].left << "," << scissorRects[0].top << ")-(" << scissorRects[0].right << ","
                << scissorRects[0].bottom << ")";
    }
    return out.str();
}

const DrawRecord* FrameLog::lastDraw() const { return draws_.empty() ? nullptr : &draws_.back(); }

std::vector<const DrawRecord*> FrameLog::drawsOfFrame(std::uint64_t frame) const
{
    return drawsWhere([frame](const DrawRecord& d) { return d.frame == frame; });
}

std::vector<const DrawRecord*> FrameLog::lastFrameDraws() const
{
    // addPresent() has already moved frame_ on, so the last finished frame is frame_ - 1. Before
    // the first present this falls back to frame 0, the one still being recorded, and avoids
    // unsigned wraparound.
    return drawsOfFrame(frame_ > 0 ? frame_ - 1 : 0);
}

// The results, oldest first, point into draws_. Appending to a deque leaves them valid, but they
// dangle once their record is dropped by dropOldFrames() or reset().
std::vector<const DrawRecord*> FrameLog::drawsWhere(const std::function<bool(const DrawRecord&)>& test) const
{
    std::vector<const DrawRecord*> found;
    for (const DrawRecord& d : draws_)
        if (test(d))
            found.push_back(&d);
    return found;
}

std::vector<const DrawRecord*> FrameLog::drawsWithShader(std::string_view name) const
{
    return drawsWhere([name](const DrawRecord& d) {
        return (d.vs.shader && d.vs.shader.name == name) || (d.gs.shader && d.gs.shader.name == name) ||
               (d.ps.shader && d.ps.shader.name == name);
    });
}

// Searches the pixel stage alone; a texture bound only to the vertex or geometry stage is not
// found. Either the view's name or its texture's name may match.
std::vector<const DrawRecord*> FrameLog::drawsWithTexture(std::string_view name) const
{
    return drawsWhere([name](const DrawRecord& d) {
        for (const LoggedView& v : d.ps.shaderResources)
            if (v.name == name || v.texture.name == name)
                return true;
        return false;
    });
}

std::vector<const DrawRecord*> FrameLog::drawsInto(std::string_view targetName) const
{
    return drawsWhere([targetName](const DrawRecord& d) {
        for (const LoggedView& v : d.renderTargets)
            if (v && v.name == targetName)
                return true;
        return false;
    });
}

std::vector<const ClearRecord*> FrameLog::clearsOf(const ID3D11View* view) const
{
    std::vector<const ClearRecord*> found;
    for (const ClearRecord& c : clears_)
        if (c.view.is(static_cast<const void*>(view)))
            found.push_back(&c);
    return found;
}

std::vector<const ClearRecord*> FrameLog::clearsOf(std::string_view viewName) const
{
    std::vector<const ClearRecord*> found;
    for (const ClearRecord& c : clears_)
        if (c.view && c.view.name == viewName)
            found.push_back(&c);
    return found;
}

std::vector<const BindRecord*> FrameLog::bindsOf(std::string_view call) const
{
    std::vector<const BindRecord*> found;
    for (const BindRecord& b : binds_)
        if (b.call == call)
            found.push_back(&b);
    return found;
}

// Clears the records and restarts frame numbering, but keeps the enabled state, the retention
// setting and the sequence counter, so sequence numbers go on rising across a reset.
void FrameLog::reset()
{
    draws_.clear();
    clears_.clear();
    presents_.clear();
    binds_.clear();
    spritePlaces_.clear();
    lastSpritePlaces_.clear();
    frame_ = 0;
}

namespace {

// Uses the raw bytes of 16 floats as the key, so world must point to a full matrix. Matching is
// bitwise: 0.0 and -0.0 give different keys, and a recomputed matrix with a rounding difference
// won't match.
std::string matrixKey(const float* world)
{
    return std::string(reinterpret_cast<const char*>(world), 16 * sizeof(float));
}

} // namespace

void FrameLog::noteSpritePlace(const float* world, SpritePlace place)
{
    spritePlaces_[matrixKey(world)] = place;
}

// Looks in the current frame's places first, then in those of the frame before, so a newer note
// hides an older one for the same matrix.
const SpritePlace* FrameLog::spritePlace(const float* world) const
{
    const std::string key = matrixKey(world);
    for (const auto* places : {&spritePlaces_, &lastSpritePlaces_}) {
        const auto it = places->find(key);
        if (it != places->end())
            return &it->second;
    }
    return nullptr;
}

void FrameLog::setEnabled(bool enabled)
{
    enabled_ = enabled;
    explicit_ = true;
}

// Takes effect only until setEnabled() has been called once; after that the explicit choice
// stands, even through reset().
void FrameLog::enableByDefault(bool enabled)
{
    if (!explicit_)
        enabled_ = enabled;
}

void FrameLog::setRetainedFrames(std::size_t frames)
{
    retainedFrames_ = frames;
    dropOldFrames();
}

template <class Record>
Record& FrameLog::append(std::deque<Record>& records)
{
    Record& record = records.emplace_back();
    // One counter serves draws, clears, binds and presents, so sequence numbers give the order of
    // events across the separate deques.
    record.sequence = ++sequence_;
    record.frame = frame_;
    return record;
}

DrawRecord& FrameLog::addDraw() { return append(draws_); }
ClearRecord& FrameLog::addClear() { return append(clears_); }
BindRecord& FrameLog::addBind() { return append(binds_); }

PresentRecord& FrameLog::addPresent()
{
    // The present belongs to the frame it ends; frames past the retained
    // number go now.
    append(presents_);
    // Keeps the finished frame's sprite places for one more frame. The clear after the move is
    // needed because a moved-from container has no guaranteed contents.
    lastSpritePlaces_ = std::move(spritePlaces_);
    spritePlaces_.clear();
    ++frame_;
    dropOldFrames();
    // Still the record appended above: trimming keeps at least the frame just ended. With one
    // retained frame and frame_ now 6, firstKept is 5, which is this present's frame.
    return presents_.back();
}

void FrameLog::dropOldFrames()
{
    // Zero means no limit. The second test also keeps the unsigned subtraction below from
    // wrapping.
    if (retainedFrames_ == 0 || frame_ <= retainedFrames_)
        return;
    // With 3 retained frames and frame_ at 10, firstKept is 7: finished frames 7, 8 and 9 stay,
    // along with whatever frame 10 has recorded so far.
    const std::uint64_t firstKept = frame_ - retainedFrames_;
    dropBefore(draws_, firstKept);
    dropBefore(clears_, firstKept);
    dropBefore(presents_, firstKept);
    dropBefore(binds_, firstKept);
}

FrameLog& frameLog()
{
    static FrameLog log;
    return log;
}

void resetFrameLog() { frameLog().reset(); }

} // namespace platform

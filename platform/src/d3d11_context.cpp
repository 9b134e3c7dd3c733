// The immediate context: the bound pipeline state, clears, draws, buffer
// maps and copies, and what the frame log records of them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "d3d11_internal.h"
#include "platform/d3d11_writes.h"

namespace platform::d3d11 {

namespace {

// The static casts here and below hold only because the interface pointers passed in come from
// this device's creating calls, which make the concrete classes. A null pointer stays null through
// them, so callers can test the result instead of the argument.
Buffer* bufferOf(ID3D11Buffer* buffer) { return static_cast<Buffer*>(buffer); }
ShaderResourceView* viewOf(ID3D11ShaderResourceView* view) { return static_cast<ShaderResourceView*>(view); }
RenderTargetView* viewOf(ID3D11RenderTargetView* view) { return static_cast<RenderTargetView*>(view); }
DepthStencilView* viewOf(ID3D11DepthStencilView* view) { return static_cast<DepthStencilView*>(view); }

// A buffer may only be bound where its bind flags allow; otherwise the
// slot gets nothing, as with Direct3D.
Buffer* bindable(ID3D11Buffer* buffer, UINT bindFlag)
{
    Buffer* b = bufferOf(buffer);
    // A null buffer gives null as well, so callers can pass on a missing entry without a test of
    // their own. A buffer made with D3D11_BIND_INDEX_BUFFER alone, asked for as a vertex buffer,
    // ANDs to zero and comes out as null too.
    return b && (b->desc.BindFlags & bindFlag) ? b : nullptr;
}

// core and object name the same object twice: core through its ObjectCore base, object as its
// interface pointer, whose address may differ when a class has several bases. texture may be null,
// which is what logDraw passes for an empty render target slot.
LoggedView loggedView(const ObjectCore* core, const void* object, const Texture2D* texture, UINT slot)
{
    LoggedView v;
    // Assigning through a reference to the base fills only the LoggedObject part, leaving the
    // view's own fields to the lines after it.
    static_cast<LoggedObject&>(v) = loggedObject(core, object);
    v.slot = slot;
    v.texture = loggedTexture(texture);
    return v;
}

LoggedBuffer loggedBuffer(const Buffer* buffer, UINT slot)
{
    LoggedBuffer b;
    // Without a buffer the record keeps its defaults, and the slot argument is not written into
    // it.
    if (!buffer)
        return b;
    static_cast<LoggedObject&>(b) = loggedObject(buffer, static_cast<const ID3D11Buffer*>(buffer));
    b.slot = slot;
    b.desc = buffer->desc;
    b.bytes = buffer->data;
    return b;
}

// Interface cannot be deduced from the argument, so callers spell out both types, as in
// loggedShader<VertexShader, ID3D11VertexShader>. A stage with no shader gives a record of
// defaults.
template <class Shader, class Interface>
LoggedShader loggedShader(const Ref<Shader>& shader)
{
    LoggedShader s;
    if (!shader)
        return s;
    static_cast<LoggedObject&>(s) = loggedObject(shader.get(), static_cast<const Interface*>(shader.get()));
    s.entryPoint = shader->binary.entryPoint;
    s.profile = shader->binary.profile;
    return s;
}

// Walks only the slots below the three high-water marks, not the full arrays. Empty slots are left
// out, so a position in a list is no slot number: with buffers in slots 0 and 3 the list has two
// entries, whose slot fields read 0 and 3. The shader is not filled in here; logDraw adds it.
LoggedStage loggedStage(const StageBindings& bindings)
{
    LoggedStage stage;
    for (UINT i = 0; i < bindings.constantBufferSlots; ++i)
        if (const Buffer* b = bindings.constantBuffers[i].get())
            stage.constantBuffers.push_back(loggedBuffer(b, i));
    for (UINT i = 0; i < bindings.shaderResourceSlots; ++i)
        if (const ShaderResourceView* v = bindings.shaderResources[i].get())
            stage.shaderResources.push_back(
                loggedView(v, static_cast<const ID3D11ShaderResourceView*>(v), v->texture.get(), i));
    for (UINT i = 0; i < bindings.samplerSlots; ++i)
        if (const SamplerState* s = bindings.samplers[i].get()) {
            LoggedSampler logged;
            static_cast<LoggedObject&>(logged) = loggedObject(s, static_cast<const ID3D11SamplerState*>(s));
            logged.slot = i;
            logged.desc = s->desc;
            stage.samplers.push_back(std::move(logged));
        }
    return stage;
}

// Points a binding at object; binding what is bound already leaves the
// references as they are.
template <class T>
void rebind(Ref<T>& binding, T* object)
{
    if (binding.get() != object)
        binding = object;
}

// Compares textures, not views, because two different views of one texture clash just the same. A
// null on either side matches nothing.
bool sameTexture(const ShaderResourceView* view, const Texture2D* texture)
{
    return view && texture && view->texture.get() == texture;
}

} // namespace

// The backend is asked once whether it ignores draws and the answer is kept, so a change of its
// mind later would go unnoticed by this context.
Context::Context(Device* device)
    : Child(device), owner_(device), backend_(&device->backend()), backendIgnoresDraws_(backend_->ignoresDraws())
{
}

Context::~Context()
{
    // Bindings go first; the device reference goes with the base.
    state_ = PipelineState{};
    // The device holds a plain pointer to its context and hands it out again from
    // GetImmediateContext, so it has to forget the pointer before this memory goes. The base still
    // holds its device reference at this point, which keeps owner_ usable.
    if (owner_)
        owner_->contextGone(this);
}

// Appends a record without asking whether the log is on; logHeldBind tests recording() before it
// comes here. Both pointers may be null, for an empty slot or for a call that binds no object.
void Context::logBind(const char* call, UINT slot, const ObjectCore* core, const void* object)
{
    BindRecord& record = log_.addBind();
    record.call = call;
    record.slot = slot;
    record.object = loggedObject(core, object);
}

// --- input assembler -------------------------------------------------------

void Context::IASetInputLayout(ID3D11InputLayout* inputLayout)
{
    // A null layout is a valid argument: rebind then empties the binding, and the log shows the
    // null.
    auto* layout = static_cast<InputLayout*>(inputLayout);
    rebind(state_.inputLayout, layout);
    recordBind("IASetInputLayout", 0, layout, inputLayout);
}

void Context::IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers,
                                 const UINT* strides, const UINT* offsets)
{
    // The count is compared with the room left instead of adding the two numbers, since startSlot
    // + numBuffers could wrap around in a UINT. With 32 slots, a start of 30 leaves room for 2, so
    // a count of 3 is refused whole and no slot changes.
    if (startSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT ||
        numBuffers > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT - startSlot)
        return;
    for (UINT i = 0; i < numBuffers; ++i) {
        VertexBufferBinding& slot = state_.vertexBuffers[startSlot + i];
        // A null array empties the whole range, just as an array of null entries would.
        Buffer* buffer = bindable(buffers ? buffers[i] : nullptr, D3D11_BIND_VERTEX_BUFFER);
        rebind(slot.buffer, buffer);
        // An empty slot gets stride and offset 0 even if the caller gave values, so a refused
        // buffer leaves no stale layout behind. Both are written also when rebind kept the same
        // buffer, because they can change on their own.
        slot.stride = buffer && strides ? strides[i] : 0;
        slot.offset = buffer && offsets ? offsets[i] : 0;
        recordBind("IASetVertexBuffers", startSlot + i, buffer, static_cast<ID3D11Buffer*>(buffer));
    }
}

void Context::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    Buffer* b = bindable(buffer, D3D11_BIND_INDEX_BUFFER);
    // A format other than the two index formats empties the binding rather than keeping the
    // previous buffer. So whenever an index buffer is held, indexFormat is one of the two.
    if (b && format != DXGI_FORMAT_R32_UINT && format != DXGI_FORMAT_R16_UINT)
        b = nullptr;
    state_.indexBuffer = b;
    state_.indexFormat = b ? format : DXGI_FORMAT_UNKNOWN;
    state_.indexOffset = b ? offset : 0;
    recordBind("IASetIndexBuffer", 0, b, static_cast<ID3D11Buffer*>(b));
}

void Context::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    // Higher values, such as the adjacency and patch lists, are dropped without a log entry, and
    // the topology set before stays in force.
    if (topology > D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
        return;
    state_.topology = topology;
    // There is no object to log here, so the topology's number travels in the slot field.
    // RSSetViewports and RSSetScissorRects put their counts there in the same way.
    recordBind("IASetPrimitiveTopology", static_cast<UINT>(topology), nullptr, nullptr);
}

// --- shader stages ---------------------------------------------------------

void Context::VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const*, UINT)
{
    // A null shader empties the stage. The class instance parameters are ignored, here and in the
    // calls for the other two stages.
    auto* s = static_cast<VertexShader*>(shader);
    rebind(state_.vertexShader, s);
    recordBind("VSSetShader", 0, s, shader);
}

void Context::GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const*, UINT)
{
    auto* s = static_cast<GeometryShader*>(shader);
    rebind(state_.geometryShader, s);
    recordBind("GSSetShader", 0, s, shader);
}

void Context::PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*, UINT)
{
    auto* s = static_cast<PixelShader*>(shader);
    rebind(state_.pixelShader, s);
    recordBind("PSSetShader", 0, s, shader);
}

// The shared body of the three stages' calls; call is the name that goes into the log. A range
// reaching past the last slot is refused whole. Within a valid range a null array empties the
// slots, and a buffer without the constant-buffer bind flag empties just its own.
void Context::setConstantBuffers(StageIndex stage, const char* call, UINT startSlot, UINT numBuffers,
                                 ID3D11Buffer* const* buffers)
{
    auto& slots = state_.stages[stage].constantBuffers;
    if (startSlot >= slots.size() || numBuffers > slots.size() - startSlot)
        return;
    // Binding the buffer a slot holds already changes nothing; a held
    // buffer passed the checks when it was bound.
    if (numBuffers == 1 && buffers && buffers[0] && slots[startSlot].get() == bufferOf(buffers[0]) && !recording())
        return;
    // A high-water mark, one past the highest slot addressed so far in this stage: with the mark
    // at 2, binding two buffers from slot 3 raises it to 5. Unbinding does not lower it.
    // loggedStage relies on no slot at or above it being filled.
    UINT& used = state_.stages[stage].constantBufferSlots;
    used = std::max(used, startSlot + numBuffers);
    for (UINT i = 0; i < numBuffers; ++i) {
        Buffer* b = bindable(buffers ? buffers[i] : nullptr, D3D11_BIND_CONSTANT_BUFFER);
        rebind(slots[startSlot + i], b);
        recordBind(call, startSlot + i, b, static_cast<ID3D11Buffer*>(b));
    }
}

void Context::setShaderResources(StageIndex stage, const char* call, UINT startSlot, UINT numViews,
                                 ID3D11ShaderResourceView* const* views)
{
    auto& slots = state_.stages[stage].shaderResources;
    if (startSlot >= slots.size() || numViews > slots.size() - startSlot)
        return;
    // A view a slot still holds is no render target: becoming one empties
    // the slots that hold it.
    if (numViews == 1 && views && views[0] && slots[startSlot].get() == viewOf(views[0]) && !recording())
        return;
    // This mark matters beyond the log: OMSetRenderTargets searches only the slots below it when
    // it takes a new target's texture away from the shaders. A view stored without raising the
    // mark would be missed there.
    UINT& used = state_.stages[stage].shaderResourceSlots;
    used = std::max(used, startSlot + numViews);
    for (UINT i = 0; i < numViews; ++i) {
        // The view is dropped if a bound colour target shares its texture, whichever mip levels
        // the two name. The depth target needs no test: makeTexture2D gives depth formats no bind
        // flag but depth-stencil, and CreateShaderResourceView refuses such textures.
        ShaderResourceView* v = viewOf(views ? views[i] : nullptr);
        // A texture being rendered to cannot be read at the same time:
        // Direct3D binds nothing in its place.
        if (v)
            for (const auto& target : state_.renderTargets)
                if (target && target->texture.get() == v->texture.get())
                    v = nullptr;
        rebind(slots[startSlot + i], v);
        recordBind(call, startSlot + i, v, static_cast<ID3D11ShaderResourceView*>(v));
    }
}

// Samplers carry no bind flags and cannot clash with a render target, so the slot range is the
// only check. A sampler already held gets no early return; rebind leaves its reference alone
// anyway.
void Context::setSamplers(StageIndex stage, const char* call, UINT startSlot, UINT numSamplers,
                          ID3D11SamplerState* const* samplers)
{
    auto& slots = state_.stages[stage].samplers;
    if (startSlot >= slots.size() || numSamplers > slots.size() - startSlot)
        return;
    UINT& used = state_.stages[stage].samplerSlots;
    used = std::max(used, startSlot + numSamplers);
    for (UINT i = 0; i < numSamplers; ++i) {
        auto* s = static_cast<SamplerState*>(samplers ? samplers[i] : nullptr);
        rebind(slots[startSlot + i], s);
        recordBind(call, startSlot + i, s, static_cast<ID3D11SamplerState*>(s));
    }
}

// The calls from here to PSSetSamplers add only their stage index and their own name; the range
// checks and the treatment of null arrays are in the shared setters.
void Context::VSSetConstantBuffers(UINT start, UINT n, ID3D11Buffer* const* b)
{
    setConstantBuffers(VS, "VSSetConstantBuffers", start, n, b);
}
void Context::GSSetConstantBuffers(UINT start, UINT n, ID3D11Buffer* const* b)
{
    setConstantBuffers(GS, "GSSetConstantBuffers", start, n, b);
}
void Context::PSSetConstantBuffers(UINT start, UINT n, ID3D11Buffer* const* b)
{
    setConstantBuffers(PS, "PSSetConstantBuffers", start, n, b);
}
void Context::VSSetShaderResources(UINT start, UINT n, ID3D11ShaderResourceView* const* v)
{
    setShaderResources(VS, "VSSetShaderResources", start, n, v);
}
void Context::GSSetShaderResources(UINT start, UINT n, ID3D11ShaderResourceView* const* v)
{
    setShaderResources(GS, "GSSetShaderResources", start, n, v);
}
void Context::PSSetShaderResources(UINT start, UINT n, ID3D11ShaderResourceView* const* v)
{
    setShaderResources(PS, "PSSetShaderResources", start, n, v);
}
void Context::VSSetSamplers(UINT start, UINT n, ID3D11SamplerState* const* s)
{
    setSamplers(VS, "VSSetSamplers", start, n, s);
}
void Context::GSSetSamplers(UINT start, UINT n, ID3D11SamplerState* const* s)
{
    setSamplers(GS, "GSSetSamplers", start, n, s);
}
void Context::PSSetSamplers(UINT start, UINT n, ID3D11SamplerState* const* s)
{
    setSamplers(PS, "PSSetSamplers", start, n, s);
}

// --- rasterizer and output merger ------------------------------------------

void Context::RSSetState(ID3D11RasterizerState* state)
{
    auto* s = static_cast<RasterizerState*>(state);
    rebind(state_.rasterizerState, s);
    recordBind("RSSetState", 0, s, state);
}

void Context::RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports)
{
    // A count of 0 is valid even with a null pointer and empties the list, since assign then gets
    // an empty range. A refused call leaves the old list as it was. The scissor rectangles below
    // follow the same rule.
    if (numViewports > D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (numViewports > 0 && !viewports))
        return;
    state_.viewports.assign(viewports, viewports + numViewports);
    recordBind("RSSetViewports", numViewports, nullptr, nullptr);
}

void Context::RSSetScissorRects(UINT numRects, const D3D11_RECT* rects)
{
    if (numRects > D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (numRects > 0 && !rects))
        return;
    state_.scissorRects.assign(rects, rects + numRects);
    recordBind("RSSetScissorRects", numRects, nullptr, nullptr);
}

void Context::OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* renderTargetViews,
                                 ID3D11DepthStencilView* depthStencilView)
{
    // Null entries count towards numViews and become empty places in the list, so the views after
    // them keep their slot numbers.
    if (numViews > D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT || (numViews > 0 && !renderTargetViews))
        return;
    DepthStencilView* depth = viewOf(depthStencilView);
    // The same views again change nothing: no shader slot can hold a texture
    // that is already a target, since binding it there is refused.
    bool unchanged = numViews == state_.renderTargets.size() && depth == state_.depthStencilView.get();
    // Views are compared by identity, so another view of the same texture counts as a change. The
    // loop stops at the first difference.
    for (UINT i = 0; unchanged && i < numViews; ++i)
        unchanged = viewOf(renderTargetViews[i]) == state_.renderTargets[i].get();
    if (unchanged && !recording())
        return;
    // While the log records, an unchanged call still goes through the loop below, but only to
    // write its records; the held views and the shader slots are not touched.
    if (!unchanged)
        state_.renderTargets.clear();
    for (UINT i = 0; i < numViews; ++i) {
        RenderTargetView* view = viewOf(renderTargetViews[i]);
        recordBind("OMSetRenderTargets", i, view, static_cast<ID3D11RenderTargetView*>(view));
        if (unchanged)
            continue;
        // The list was cleared above, so appending puts view i at index i, a null view included.
        state_.renderTargets.emplace_back(view);
        // A texture that becomes a target stops being readable by shaders.
        // Only the slots ever bound can hold it.
        if (view)
            for (auto& stage : state_.stages)
                for (UINT slot = 0; slot < stage.shaderResourceSlots; ++slot)
                    if (sameTexture(stage.shaderResources[slot].get(), view->texture.get()))
                        stage.shaderResources[slot] = nullptr;
    }
    if (!unchanged)
        state_.depthStencilView = depth;
    // The depth view is logged under the number one past the last colour slot, which tells it
    // apart from the colour targets.
    recordBind("OMSetRenderTargets", D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, depth,
               static_cast<ID3D11DepthStencilView*>(depth));
}

// Binding and logging are separate halves so that each can be had alone: bindBlendStateUnlogged
// uses only the first, the free function logBlendStateAsked only the second.
void Context::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    setBlendState(state, blendFactor, sampleMask);
    logBlendStateAsked(state);
}

void Context::setBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    rebind(state_.blendState, static_cast<BlendState*>(state));
    if (blendFactor)
        std::copy(blendFactor, blendFactor + 4, state_.blendFactor.begin());
    else
        state_.blendFactor = {1.0f, 1.0f, 1.0f, 1.0f};
    // A null factor means four ones, as in Direct3D. This flag keeps a null apart from an explicit
    // {1, 1, 1, 1}, which the stored values alone could not show in a draw record.
    state_.blendFactorGiven = blendFactor != nullptr;
    state_.sampleMask = sampleMask;
}

void Context::logBlendStateAsked(ID3D11BlendState* state)
{
    recordBind("OMSetBlendState", 0, static_cast<BlendState*>(state), state);
}

// Writes the record a bind call would write, but takes the object from the held state and binds
// nothing. The state must therefore already hold what the log is to show. The buffer and texture
// kinds read slot 0 only.
void Context::logHeldBind(HeldBind bind)
{
    if (!recording())
        return;
    const auto buffer = [](const Buffer* b) { return static_cast<const ID3D11Buffer*>(b); };
    const auto constantBuffer = [&](StageIndex stage, const char* call) {
        const Buffer* b = state_.stages[stage].constantBuffers[0].get();
        logBind(call, 0, b, buffer(b));
    };
    switch (bind) {
    case HeldBind::VertexShader:
        logBind("VSSetShader", 0, state_.vertexShader.get(),
                static_cast<ID3D11VertexShader*>(state_.vertexShader.get()));
        break;
    case HeldBind::GeometryShader:
        logBind("GSSetShader", 0, state_.geometryShader.get(),
                static_cast<ID3D11GeometryShader*>(state_.geometryShader.get()));
        break;
    case HeldBind::PixelShader:
        logBind("PSSetShader", 0, state_.pixelShader.get(), static_cast<ID3D11PixelShader*>(state_.pixelShader.get()));
        break;
    case HeldBind::VertexConstantBuffer:
        constantBuffer(VS, "VSSetConstantBuffers");
        break;
    case HeldBind::GeometryConstantBuffer:
        constantBuffer(GS, "GSSetConstantBuffers");
        break;
    case HeldBind::PixelConstantBuffer:
        constantBuffer(PS, "PSSetConstantBuffers");
        break;
    case HeldBind::VertexBuffer: {
        const Buffer* b = state_.vertexBuffers[0].buffer.get();
        logBind("IASetVertexBuffers", 0, b, buffer(b));
        break;
    }
    case HeldBind::InputLayout:
        logBind("IASetInputLayout", 0, state_.inputLayout.get(),
                static_cast<ID3D11InputLayout*>(state_.inputLayout.get()));
        break;
    case HeldBind::PrimitiveTopology:
        logBind("IASetPrimitiveTopology", static_cast<UINT>(state_.topology), nullptr, nullptr);
        break;
    case HeldBind::PixelTexture: {
        const ShaderResourceView* v = state_.stages[PS].shaderResources[0].get();
        logBind("PSSetShaderResources", 0, v, static_cast<const ID3D11ShaderResourceView*>(v));
        break;
    }
    // Keeps the order and numbering of OMSetRenderTargets: a record for each target, then the
    // depth view one past the last colour slot, even when there is none.
    case HeldBind::RenderTargets: {
        for (UINT i = 0; i < state_.renderTargets.size(); ++i) {
            const RenderTargetView* v = state_.renderTargets[i].get();
            logBind("OMSetRenderTargets", i, v, static_cast<const ID3D11RenderTargetView*>(v));
        }
        const DepthStencilView* depth = state_.depthStencilView.get();
        logBind("OMSetRenderTargets", D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, depth,
                static_cast<const ID3D11DepthStencilView*>(depth));
        break;
    }
    case HeldBind::DepthStencilState:
        logBind("OMSetDepthStencilState", 0, state_.depthStencilState.get(),
                static_cast<ID3D11DepthStencilState*>(state_.depthStencilState.get()));
        break;
    }
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
    auto* s = static_cast<DepthStencilState*>(state);
    rebind(state_.depthStencilState, s);
    // The reference value can change while the state object stays the same, so it is stored
    // regardless of rebind. The bind record does not carry it; logDraw writes it down.
    state_.stencilRef = stencilRef;
    recordBind("OMSetDepthStencilState", 0, s, state);
}

// --- clears and draws ------------------------------------------------------

void Context::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4])
{
    RenderTargetView* v = viewOf(view);
    if (!v || !colorRGBA)
        return;
    const std::array<float, 4> colour{colorRGBA[0], colorRGBA[1], colorRGBA[2], colorRGBA[3]};
    // The colour is remembered on the texture whether or not the log records. UpdateSubresource
    // turns it into pixels before writing part of a texture, and CopyResource hands it on to the
    // copy.
    v->texture->clearColor = colour;
    if (recording()) {
        ClearRecord& record = log_.addClear();
        record.kind = ClearRecord::Kind::RenderTarget;
        record.view = loggedView(v, view, v->texture.get(), 0);
        std::copy(colour.begin(), colour.end(), record.colour);
    }
    backend().clearRenderTargetView(*v, colour);
}

void Context::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil)
{
    DepthStencilView* v = viewOf(view);
    constexpr UINT BOTH = D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL;
    // A call that names neither part, carries an unknown flag or has a depth outside 0 to 1 is
    // dropped whole, before the log or the backend sees it.
    if (!v || clearFlags == 0 || (clearFlags & ~BOTH) || depth < 0.0f || depth > 1.0f)
        return;
    if (recording()) {
        ClearRecord& record = log_.addClear();
        record.kind = ClearRecord::Kind::DepthStencil;
        record.view = loggedView(v, view, v->texture.get(), 0);
        record.flags = clearFlags;
        record.depth = depth;
        record.stencil = stencil;
    }
    backend().clearDepthStencilView(*v, clearFlags, depth, stencil);
}

// Takes down the whole pipeline state at this draw instead of leaning on earlier bind records, so
// that a draw record can be read by itself.
void Context::logDraw(const DrawCall& call)
{
    DrawRecord& r = log_.addDraw();
    r.indexed = call.indexed;
    r.count = call.count;
    r.startVertex = call.startVertex;
    r.startIndex = call.startIndex;
    r.baseVertex = call.baseVertex;
    r.topology = state_.topology;
    r.inputLayout = loggedObject(state_.inputLayout.get(), static_cast<ID3D11InputLayout*>(state_.inputLayout.get()));
    for (UINT i = 0; i < state_.vertexBuffers.size(); ++i) {
        const VertexBufferBinding& binding = state_.vertexBuffers[i];
        if (!binding.buffer)
            continue;
        LoggedBuffer b = loggedBuffer(binding.buffer.get(), i);
        // Stride and offset belong to the binding, not to the buffer, so loggedBuffer cannot fill
        // them.
        b.stride = binding.stride;
        b.offset = binding.offset;
        r.vertexBuffers.push_back(std::move(b));
    }
    // A draw without indices does not read the index buffer, so the record leaves it out even when
    // one is bound.
    if (call.indexed && state_.indexBuffer) {
        r.indexBuffer = loggedBuffer(state_.indexBuffer.get(), 0);
        r.indexBuffer.offset = state_.indexOffset;
        r.indexFormat = state_.indexFormat;
    }
    r.vs = loggedStage(state_.stages[VS]);
    r.gs = loggedStage(state_.stages[GS]);
    r.ps = loggedStage(state_.stages[PS]);
    // The shaders must come after the stages: loggedStage returns a whole stage with a default
    // shader, and assigning it later would wipe what is set here.
    r.vs.shader = loggedShader<VertexShader, ID3D11VertexShader>(state_.vertexShader);
    r.gs.shader = loggedShader<GeometryShader, ID3D11GeometryShader>(state_.geometryShader);
    r.ps.shader = loggedShader<PixelShader, ID3D11PixelShader>(state_.pixelShader);
    r.blendState = loggedObject(state_.blendState.get(), static_cast<ID3D11BlendState*>(state_.blendState.get()));
    // The description is asked of the pipeline state, not of the bound object, so it is recorded
    // also when no blend state is bound. The depth-stencil and rasterizer descriptions below work
    // alike.
    r.blendDesc = state_.blendDesc();
    std::copy(state_.blendFactor.begin(), state_.blendFactor.end(), r.blendFactor);
    r.blendFactorGiven = state_.blendFactorGiven;
    r.sampleMask = state_.sampleMask;
    r.depthStencilState = loggedObject(state_.depthStencilState.get(),
                                       static_cast<ID3D11DepthStencilState*>(state_.depthStencilState.get()));
    r.depthStencilDesc = state_.depthStencilDesc();
    r.stencilRef = state_.stencilRef;
    r.rasterizerState =
        loggedObject(state_.rasterizerState.get(), static_cast<ID3D11RasterizerState*>(state_.rasterizerState.get()));
    r.rasterizerDesc = state_.rasterizerDesc();
    // Unlike the buffer lists, this one keeps its empty slots, as records of null, so a position
    // equals the slot number.
    for (UINT i = 0; i < state_.renderTargets.size(); ++i) {
        const RenderTargetView* v = state_.renderTargets[i].get();
        r.renderTargets.push_back(loggedView(v, static_cast<const ID3D11RenderTargetView*>(v),
                                             v ? v->texture.get() : nullptr, i));
    }
    if (const DepthStencilView* d = state_.depthStencilView.get())
        r.depthStencilView = loggedView(d, static_cast<const ID3D11DepthStencilView*>(d), d->texture.get(), 0);
    r.viewports = state_.viewports;
    r.scissorRects = state_.scissorRects;
}

void Context::Draw(UINT vertexCount, UINT startVertexLocation)
{
    // Draw and DrawIndexed differ only in the fields they fill; drawWith takes it from there for
    // both.
    DrawCall call;
    call.count = vertexCount;
    call.startVertex = startVertexLocation;
    drawWith(call);
}

void Context::DrawIndexed(UINT indexCount, UINT startIndexLocation, INT baseVertexLocation)
{
    DrawCall call;
    call.indexed = true;
    call.count = indexCount;
    call.startIndex = startIndexLocation;
    // The base is signed and is added to each index read from the index buffer: index 5 with a
    // base of -2 fetches vertex 3.
    call.baseVertex = baseVertexLocation;
    drawWith(call);
}

// --- maps, updates, copies -------------------------------------------------

HRESULT Context::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                     D3D11_MAPPED_SUBRESOURCE* mapped)
{
    // Cleared before the checks, so a refused Map leaves a null pData instead of an old pointer.
    if (mapped)
        *mapped = {};
    Buffer* buffer = asBuffer(resource);
    // The flag is accepted but changes nothing, since this Map hands out held memory and has
    // nothing to wait for.
    constexpr UINT DO_NOT_WAIT = 0x100000;
    // Only dynamic buffers with CPU write access are written from the CPU,
    // and only by discarding or appending.
    if (!buffer || !mapped || subresource != 0 || (mapFlags & ~DO_NOT_WAIT) || buffer->mapped)
        return E_INVALIDARG;
    if (buffer->desc.Usage != D3D11_USAGE_DYNAMIC || !(buffer->desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))
        return E_INVALIDARG;
    // Appending with D3D11_MAP_WRITE_NO_OVERWRITE is open to vertex and index buffers only; a
    // constant buffer has to be discarded.
    const bool appendable = (buffer->desc.BindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER)) != 0;
    if (mapType != D3D11_MAP_WRITE_DISCARD && !(mapType == D3D11_MAP_WRITE_NO_OVERWRITE && appendable))
        return E_INVALIDARG;
    // Until Unmap clears this flag, a second Map and writeDiscard are both refused. Discarding and
    // appending hand out the same held bytes, and a discard does not wipe what was in them.
    buffer->mapped = true;
    mapped->pData = buffer->data.data();
    mapped->RowPitch = buffer->desc.ByteWidth;
    mapped->DepthPitch = buffer->desc.ByteWidth;
    return S_OK;
}

void Context::Unmap(ID3D11Resource* resource, UINT subresource)
{
    Buffer* buffer = asBuffer(resource);
    if (!buffer || subresource != 0 || !buffer->mapped)
        return;
    buffer->mapped = false;
    // Writes through the mapped pointer give no sign of their own, so the change is announced
    // here, once, when the caller is done with it.
    bufferChanged(*buffer);
}

namespace {

// The constant buffers written most, every sprite's among them, are a few
// rows of 16 bytes: those sizes are copied in line, the rest by the library.
// The sizes are tried in the order given.
template <std::size_t... Sizes>
void copyConstants(std::uint8_t* to, const void* from, std::size_t count)
{
    // The fold stops at the first match: a count of 32 fails against 96 and 16, is copied at 32,
    // and 64 is not tried. The comma expression makes a finished copy count as true. Because Sizes
    // is known at compile time, the memcpy can become a few moves. A count of 48 matches none and
    // takes the plain call below.
    const bool copied = ((count == Sizes && (std::memcpy(to, from, Sizes), true)) || ...);
    if (!copied)
        std::memcpy(to, from, count);
}

} // namespace

// Does the work of Map, copy and Unmap in one step, without setting the mapped flag. A false
// result means the buffer was left as it was.
bool Context::writeDiscard(Buffer* buffer, const void* data, std::size_t size)
{
    // What Map allows with D3D11_MAP_WRITE_DISCARD, which any dynamic
    // buffer with CPU write access takes.
    if (!buffer || buffer->mapped || buffer->desc.Usage != D3D11_USAGE_DYNAMIC ||
        !(buffer->desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))
        return false;
    // Map hands out the held bytes with the whole size as its row pitch.
    const std::size_t count = std::min<std::size_t>(size, buffer->desc.ByteWidth);
    // count is capped at the buffer's width: 80 bytes offered to a 64-byte buffer copy 64, and a
    // shorter write leaves the bytes after it alone. With null data or a size of 0 nothing is
    // copied, yet bufferChanged still runs and the call succeeds.
    if (count > 0 && data)
        copyConstants<96, 16, 32, 64>(buffer->data.data(), data, count);
    bufferChanged(*buffer);
    return true;
}

void Context::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                UINT rowPitch, UINT)
{
    if (!resource || !data || subresource != 0)
        return;
    if (Buffer* buffer = asBuffer(resource)) {
        if (buffer->desc.Usage != D3D11_USAGE_DEFAULT)
            return;
        UINT begin = 0;
        UINT end = buffer->desc.ByteWidth;
        // For a buffer the box counts bytes, and only left and right matter. The source is read
        // from its start, not from left: with left 16 and right 48, the first 32 bytes of data
        // land at offset 16.
        if (box) {
            if (box->left >= box->right || box->right > end)
                return;
            begin = box->left;
            end = box->right;
        }
        std::memcpy(buffer->data.data() + begin, data, end - begin);
        bufferChanged(*buffer);
        return;
    }
    Texture2D* texture = asTexture2D(resource);
    if (!texture || texture->desc.Usage != D3D11_USAGE_DEFAULT || formatInfo(texture->desc.Format).depth)
        return;
    const UINT bpp = formatInfo(texture->desc.Format).bytesPerPixel;
    const UINT width = texture->desc.Width;
    const UINT height = texture->desc.Height;
    D3D11_BOX region{0, 0, 0, width, height, 1};
    if (box) {
        if (box->left >= box->right || box->top >= box->bottom || box->right > width || box->bottom > height)
            return;
        region = *box;
    }
    // The smallest pitch that keeps source rows from overlapping: a region 10 pixels wide at 4
    // bytes each needs at least 40. A pitch of 0 is therefore refused too.
    const std::size_t rowBytes = static_cast<std::size_t>(region.right - region.left) * bpp;
    if (rowPitch < rowBytes)
        return;
    // Make the held pixels concrete before writing part of them.
    std::vector<std::uint8_t> current;
    const std::size_t fullBytes = static_cast<std::size_t>(width) * height * bpp;
    // After a clear the contents are known as one colour. Writing a region and dropping that
    // colour would lose the pixels around the region, so for the 8-bit colour formats they are
    // fetched first.
    if (texture->clearColor && formatInfo(texture->desc.Format).colour8) {
        heldPixels(*texture, current);
        // Swaps bytes 0 and 2 of each pixel to bring the result of heldPixels into this format's
        // channel order. Testing i + 3 against the size, rather than i against the size less 3,
        // avoids a wrap-around on an empty vector.
        if (texture->desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM)
            for (std::size_t i = 0; i + 3 < current.size(); i += 4)
                std::swap(current[i], current[i + 2]);
        texture->pixels = std::move(current);
    }
    // From here on the pixels describe the contents. A colour left in place would still claim that
    // the whole texture is one colour.
    texture->clearColor.reset();
    // A texture made without initial data holds no pixels yet; they are added as zeros, so that a
    // partial write has a full image to land in.
    texture->pixels.resize(fullBytes, 0);
    const auto* source = static_cast<const std::uint8_t*>(data);
    // The target offset counts whole rows of the texture, the source offset only rows of the
    // region. For a 256-pixel-wide texture at 4 bytes and a region starting at left 8, top 2, row
    // 3 goes to (3 * 256 + 8) * 4 = 3104 and is read one rowPitch into data.
    for (UINT y = region.top; y < region.bottom; ++y)
        std::memcpy(texture->pixels.data() + (static_cast<std::size_t>(y) * width + region.left) * bpp,
                    source + static_cast<std::size_t>(y - region.top) * rowPitch, rowBytes);
    backend().textureUpdated(*texture);
}

void Context::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    if (!destination || !source || destination == source)
        return;
    Buffer* bd = asBuffer(destination);
    Buffer* bs = asBuffer(source);
    if (bd || bs) {
        // A buffer copies only to a buffer of the same width; one buffer paired with one texture
        // ends here as well. The call returns nothing, so a refusal is silent.
        if (!bd || !bs || bd->desc.ByteWidth != bs->desc.ByteWidth || bd->desc.Usage == D3D11_USAGE_IMMUTABLE)
            return;
        bd->data = bs->data;
    } else {
        Texture2D* td = asTexture2D(destination);
        Texture2D* ts = asTexture2D(source);
        if (!td || !ts || td->desc.Width != ts->desc.Width || td->desc.Height != ts->desc.Height ||
            td->desc.Format != ts->desc.Format || td->desc.Usage == D3D11_USAGE_IMMUTABLE)
            return;
        td->pixels = ts->pixels;
        // The clear colour has to travel with the pixels; otherwise the destination would keep its
        // own old colour beside the new contents.
        td->clearColor = ts->clearColor;
    }
    backend().copyResource(destination, source);
}

void Context::ClearState()
{
    // Replacing the whole state drops the bindings and the slot marks together, so the two stay in
    // step.
    state_ = PipelineState{};
    recordBind("ClearState", 0, nullptr, nullptr);
}

} // namespace platform::d3d11

namespace platform {

void logHeldBind(ID3D11DeviceContext* context, HeldBind bind)
{
    // The device makes no other context than its immediate one.
    if (context)
        static_cast<d3d11::Context*>(context)->logHeldBind(bind);
}

void logBlendStateAsked(ID3D11DeviceContext* context, ID3D11BlendState* state)
{
    // Writes only the record, while bindBlendStateUnlogged changes only the state. Called with the
    // same state object, the two together amount to OMSetBlendState.
    if (context)
        static_cast<d3d11::Context*>(context)->logBlendStateAsked(state);
}

void bindBlendStateUnlogged(
    ID3D11DeviceContext* context, ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    if (context)
        static_cast<d3d11::Context*>(context)->setBlendState(state, blendFactor, sampleMask);
}

bool writeDiscardBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, std::size_t size)
{
    // The device makes no other context than its immediate one.
    if (!context)
        return false;
    // False also comes back for a buffer that is null, mapped or not writable by discarding;
    // nothing has been written then.
    return static_cast<d3d11::Context*>(context)->writeDiscard(static_cast<d3d11::Buffer*>(buffer), data, size);
}

} // namespace platform

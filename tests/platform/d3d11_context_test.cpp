/*
 * Exercises a Direct3D 11 device, context and swap chain, mostly through a frame log that records
 * binds, clears, draws and presents. A fixture creates the objects of one sprite pass, names them
 * and empties the log; tests then bind and draw with them and compare the draw records by name,
 * contents and state. Three of the suites are aliases of that fixture, while the read-back suite
 * uses its base and creates what it needs. The log is reached through one global accessor, so
 * tests that switch recording off or change the retained frames put that back.
 */
#include "d3d11_fixture.h"

#include <platform/d3d11_writes.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

using namespace d3dtest;
using platform::ShaderStage;

namespace {

// Five floats make 20 bytes, which is the stride given when binding. The order must match the
// input layout: position at byte 0, texture coordinates at byte 12.
struct Vertex {
    float x, y, z, u, v;
};

// The objects of one sprite pass, named after their registry keys as the
// engine names them.
class SpritePass : public NullDeviceTest {
protected:
    // The base goes first, since the rest uses its device and swap chain. A failed ASSERT leaves
    // this method at once, so later objects stay unset.
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        const auto vsBytes = spriteVertexShader();
        const auto psBytes = shaderBlob(ShaderStage::Pixel);
        ASSERT_EQ(device->CreateVertexShader(vsBytes.data(), vsBytes.size(), nullptr, vs.put()), S_OK);
        ASSERT_EQ(device->CreatePixelShader(psBytes.data(), psBytes.size(), nullptr, ps.put()), S_OK);
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        // The layout is created against the vertex shader's bytes, because Direct3D matches the
        // element names with that shader's inputs. TEXCOORD is appended after the 12 bytes of
        // POSITION.
        ASSERT_EQ(device->CreateInputLayout(elements, 2, vsBytes.data(), vsBytes.size(), layout.put()), S_OK);

        // Strip order: vertices 0, 1, 2 and then 1, 2, 3 form the two triangles of a 64 by 64
        // square. The buffer is 4 * 20 = 80 bytes.
        const Vertex quad[4] = {{0, 0, 0, 0, 0}, {0, 64, 0, 0, 1}, {64, 0, 0, 1, 0}, {64, 64, 0, 1, 1}};
        const auto vbDesc = bufferDesc(sizeof quad, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER);
        const D3D11_SUBRESOURCE_DATA vbData{quad, 0, 0};
        ASSERT_EQ(device->CreateBuffer(&vbDesc, &vbData, vb.put()), S_OK);
        // Dynamic usage with CPU write access is what lets this buffer be mapped with discard.
        // Constant buffer sizes go in steps of 16 bytes, and 96 is six of them.
        const auto cbDesc = bufferDesc(96, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
        ASSERT_EQ(device->CreateBuffer(&cbDesc, nullptr, cb.put()), S_OK);

        const std::uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
        const auto texDesc = textureDesc(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
        // The pitch of 8 is one row: two texels of four bytes.
        const D3D11_SUBRESOURCE_DATA texData{texels, 8, 0};
        ASSERT_EQ(device->CreateTexture2D(&texDesc, &texData, texture.put()), S_OK);
        ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, srv.put()), S_OK);

        D3D11_BLEND_DESC blendDesc{};
        // Colour becomes source * alpha + target * (1 - alpha), while the alpha channel takes the
        // source's value. The mask 0x0F writes all four channels.
        blendDesc.RenderTarget[0] = {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
                                     D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0x0F};
        ASSERT_EQ(device->CreateBlendState(&blendDesc, alpha.put()), S_OK);

        // The view made from the back buffer holds its own reference to it, so this local pointer
        // can go when SetUp ends.
        Com<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.put())),
                  S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer.get(), nullptr, target.put()), S_OK);

        // The tests look records up by these strings, so a changed name must be changed there too.
        // For the texture and the render target it is the view that gets the name, not the texture
        // behind it.
        platform::setDebugName(vs.get(), "2D_VS");
        platform::setDebugName(ps.get(), "SIMPLE_PS");
        platform::setDebugName(layout.get(), "2D_LAYOUT");
        platform::setDebugName(vb.get(), "TITLE_BACK_VB");
        platform::setDebugName(cb.get(), "CB_VERTEX_2D");
        platform::setDebugName(srv.get(), "TITLE_BACK");
        platform::setDebugName(alpha.get(), "ALPHA");
        platform::setDebugName(target.get(), "DEFAULT");
        // Comes last, so that the counts in the tests start from an empty log at frame 0.
        platform::resetFrameLog();
    }

    // Writes the first four bytes of the 96-byte buffer, which is the value the tests read back
    // from a draw record. A failed map ends this helper but not the test that called it.
    void fillConstants(float first)
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        std::memcpy(mapped.pData, &first, sizeof first);
        context->Unmap(cb.get(), 0);
    }

    // The binds of the engine's sprite helper, then one quad.
    void drawSprite()
    {
        // One colour target and no depth view, which is why the draw record shows an empty
        // depth-stencil view.
        ID3D11RenderTargetView* targets[] = {target.get()};
        context->OMSetRenderTargets(1, targets, nullptr);
        const D3D11_VIEWPORT viewport{0, 0, 640, 480, 0, 1};
        context->RSSetViewports(1, &viewport);
        // A null blend factor stands for 1 in all four channels; the record also notes that none
        // was given.
        context->OMSetBlendState(alpha.get(), nullptr, 0xffffffffu);
        context->VSSetShader(vs.get(), nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->PSSetShader(ps.get(), nullptr, 0);
        ID3D11Buffer* cbs[] = {cb.get()};
        // Slot 0 of the geometry and pixel stages is cleared on purpose: a test may have bound a
        // pixel constant buffer there, and it would otherwise show up in the next sprite draw.
        ID3D11Buffer* none[] = {nullptr};
        context->VSSetConstantBuffers(0, 1, cbs);
        context->GSSetConstantBuffers(0, 1, none);
        context->PSSetConstantBuffers(0, 1, none);
        ID3D11Buffer* vbs[] = {vb.get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        // Stride and offset are passed as arrays with one entry per buffer, hence the addresses of
        // single values.
        context->IASetVertexBuffers(0, 1, vbs, &stride, &offset);
        context->IASetInputLayout(layout.get());
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        // Neither the rasterizer state, the scissor rectangles nor the depth-stencil state is set
        // by this helper, so what a test sets for them stays in force across calls.
        ID3D11ShaderResourceView* views[] = {srv.get()};
        context->PSSetShaderResources(0, 1, views);
        context->Draw(4, 0);
    }

    Com<ID3D11VertexShader> vs;
    Com<ID3D11PixelShader> ps;
    Com<ID3D11InputLayout> layout;
    // vb has default usage and cb is dynamic. The mapping tests rely on this contrast: vb is
    // refused where cb is accepted.
    Com<ID3D11Buffer> vb, cb;
    // Kept beside its view so that a test can try to map it.
    Com<ID3D11Texture2D> texture;
    Com<ID3D11ShaderResourceView> srv;
    Com<ID3D11BlendState> alpha;
    Com<ID3D11RenderTargetView> target;
};

using D3D11FrameLog = SpritePass;
using D3D11NullBinds = SpritePass;
using D3D11Map = SpritePass;
using D3D11ReadBack = NullDeviceTest;

} // namespace

// Draws one sprite and reads the pipeline back from its record. The expected names, sizes and
// values are those set up by the fixture, so a change there shows here.
TEST_F(D3D11FrameLog, DrawCarriesTheWholePipelineByName)
{
    fillConstants(1.5f);
    drawSprite();
    const platform::DrawRecord* draw = platform::frameLog().lastDraw();
    ASSERT_NE(draw, nullptr);
    SCOPED_TRACE(draw->summary());
    EXPECT_FALSE(draw->indexed);
    EXPECT_EQ(draw->count, 4u);
    EXPECT_EQ(draw->startVertex, 0u);
    EXPECT_EQ(draw->topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(draw->vs.shader.name, "2D_VS");
    EXPECT_EQ(draw->vs.shader.entryPoint, "VS");
    EXPECT_FALSE(draw->gs.shader);
    EXPECT_EQ(draw->ps.shader.name, "SIMPLE_PS");
    EXPECT_EQ(draw->inputLayout.name, "2D_LAYOUT");
    // Compares the object itself as well, since two objects could carry the same name.
    EXPECT_TRUE(draw->inputLayout.is(layout.get()));

    const platform::LoggedBuffer* vertices = draw->vertexBuffer(0);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->name, "TITLE_BACK_VB");
    EXPECT_EQ(vertices->stride, 20u);
    // The record holds the buffer's contents: four vertices of 20 bytes.
    EXPECT_EQ(vertices->bytes.size(), 80u);
    // Byte offset 3 * 20 = 60 is the fourth vertex, whose x is 64.
    EXPECT_EQ(vertices->as<Vertex>(3 * sizeof(Vertex)).x, 64.0f);

    ASSERT_NE(draw->vs.constantBuffer(0), nullptr);
    EXPECT_EQ(draw->vs.constantBuffer(0)->name, "CB_VERTEX_2D");
    EXPECT_EQ(draw->vs.constantBuffer(0)->as<float>(), 1.5f);
    EXPECT_EQ(draw->ps.constantBuffer(0), nullptr);
    EXPECT_EQ(draw->gs.constantBuffer(0), nullptr);

    EXPECT_EQ(draw->texture(0), "TITLE_BACK");
    EXPECT_EQ(draw->ps.shaderResource(0)->texture.desc.Width, 2u);
    EXPECT_EQ(draw->blendState.name, "ALPHA");
    EXPECT_TRUE(draw->blendDesc.RenderTarget[0].BlendEnable);
    // No factor was passed, so the record gives the default of 1 and the flag below stays false.
    // That tells it apart from a caller who passes ones.
    EXPECT_EQ(draw->blendFactor[0], 1.0f);
    EXPECT_FALSE(draw->blendFactorGiven);
    ASSERT_EQ(draw->renderTargets.size(), 1u);
    EXPECT_EQ(draw->renderTargets[0].name, "DEFAULT");
    // The swap chain's buffer is stored as BGRA, unlike the RGBA sprite texture.
    EXPECT_EQ(draw->renderTargets[0].texture.desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_FALSE(draw->depthStencilView);
    ASSERT_EQ(draw->viewports.size(), 1u);
    EXPECT_EQ(draw->viewports[0].Width, 640.0f);

    EXPECT_EQ(platform::frameLog().drawsWithTexture("TITLE_BACK").size(), 1u);
    EXPECT_EQ(platform::frameLog().drawsWithShader("SIMPLE_PS").size(), 1u);
    EXPECT_TRUE(platform::frameLog().drawsWithShader("NUMBER_PS").empty());
    EXPECT_NE(draw->summary().find("ps.t0=TITLE_BACK"), std::string::npos);
    // One bind, because the log was emptied after set-up and the helper sets pixel shader
    // resources once.
    EXPECT_EQ(platform::frameLog().bindsOf("PSSetShaderResources").size(), 1u);
}

// Rectangles are recorded with a draw whether or not they apply; the summary mentions them once
// the rasterizer state enables scissoring.
TEST_F(D3D11FrameLog, ScissorRectanglesShowWhereTheRasterizerStateLimitsTheDraw)
{
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_NONE;
    desc.ScissorEnable = TRUE;
    Com<ID3D11RasterizerState> scissored;
    ASSERT_EQ(device->CreateRasterizerState(&desc, scissored.put()), S_OK);
    const D3D11_RECT rects[] = {{10, 20, 300, 400}, {0, 0, 1, 1}};
    context->RSSetScissorRects(2, rects);
    // Too many rectangles, or none given for a count: the call is refused.
    std::vector<D3D11_RECT> tooMany(D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE + 1, rects[1]);
    context->RSSetScissorRects(static_cast<UINT>(tooMany.size()), tooMany.data());
    context->RSSetScissorRects(1, nullptr);
    drawSprite();
    // The checks on this record are finished before the next draw, so nothing here depends on the
    // pointer outliving further recording.
    const platform::DrawRecord* plain = platform::frameLog().lastDraw();
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->scissorRects.size(), 2u);
    EXPECT_EQ(plain->scissorRects[0].right, 300);
    EXPECT_EQ(plain->summary().find("scissor"), std::string::npos);

    context->RSSetState(scissored.get());
    drawSprite();
    const platform::DrawRecord* limited = platform::frameLog().lastDraw();
    ASSERT_NE(limited, nullptr);
    // The text gives left and top, then right and bottom, of the first rectangle.
    EXPECT_NE(limited->summary().find("scissor=(10,20)-(300,400)"), std::string::npos) << limited->summary();
    // Three calls were made but one is logged: a refused call leaves no bind record.
    EXPECT_EQ(platform::frameLog().bindsOf("RSSetScissorRects").size(), 1u);
}

// Both draws use the same buffer, refilled in between. The records must hold copies of the bytes,
// or the first would show 2 as well.
TEST_F(D3D11FrameLog, ConstantsAreThoseOfTheMomentOfEachDraw)
{
    fillConstants(1.0f);
    drawSprite();
    fillConstants(2.0f);
    // The binds of the sprite helper are still in place, so a bare draw is enough.
    context->Draw(4, 0);
    const auto& draws = platform::frameLog().draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vs.constantBuffer(0)->as<float>(), 1.0f);
    EXPECT_EQ(draws[1].vs.constantBuffer(0)->as<float>(), 2.0f);
    EXPECT_LT(draws[0].sequence, draws[1].sequence);
}

// Covers how work is numbered by frame: things recorded before the first present belong to frame
// 0, and a present carries the number of the frame it ends.
TEST_F(D3D11FrameLog, FramesClearsAndPresents)
{
    const float black[4] = {0, 0, 0, 1};
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    context->ClearRenderTargetView(target.get(), black);
    drawSprite();
    swapChain->Present(0, 0);
    context->ClearRenderTargetView(target.get(), grey);
    drawSprite();
    drawSprite();
    swapChain->Present(0, 0);

    platform::FrameLog& log = platform::frameLog();
    // The counter already stands at the frame that follows the second present.
    EXPECT_EQ(log.frame(), 2u);
    ASSERT_EQ(log.presents().size(), 2u);
    EXPECT_EQ(log.presents()[1].frame, 1u);
    EXPECT_EQ(log.drawsOfFrame(0).size(), 1u);
    // Counts the draws of the frame presented last, frame 1, and not those of the frame now open,
    // which has none.
    EXPECT_EQ(log.lastFrameDraws().size(), 2u);
    const auto clears = log.clearsOf("DEFAULT");
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[1]->colour[0], 0.5f);
    EXPECT_EQ(clears[1]->frame, 1u);
    // Clears can be looked up by view pointer as well as by name, with the same result.
    EXPECT_EQ(log.clearsOf(target.get()).size(), 2u);
    // One draw in frame 0 and two in frame 1.
    EXPECT_EQ(log.drawsInto("DEFAULT").size(), 3u);
    EXPECT_TRUE(log.drawsInto("SECOND").empty());

    // Older frames go once more than the retained number were presented.
    log.setRetainedFrames(1);
    EXPECT_TRUE(log.drawsOfFrame(0).empty());
    EXPECT_EQ(log.drawsOfFrame(1).size(), 2u);
    // The limit belongs to the shared log, so it is raised again instead of staying at 1.
    log.setRetainedFrames(8);

    // The reference taken above stays usable: a reset empties the log and sets its frame counter
    // back to 0.
    platform::resetFrameLog();
    EXPECT_TRUE(log.draws().empty());
    EXPECT_TRUE(log.clears().empty());
    EXPECT_EQ(log.frame(), 0u);
    EXPECT_EQ(log.lastDraw(), nullptr);
}

// Nothing done while recording is off may appear later. The log is switched on again before the
// checks, which also leaves it on for the tests that follow.
TEST_F(D3D11FrameLog, RecordingCanBeSwitchedOff)
{
    platform::frameLog().setEnabled(false);
    drawSprite();
    swapChain->Present(0, 0);
    platform::frameLog().setEnabled(true);
    EXPECT_TRUE(platform::frameLog().draws().empty());
    EXPECT_TRUE(platform::frameLog().presents().empty());
}

TEST_F(D3D11NullBinds, NullObjectsUnbindSlotsAndRestoreDefaultStates)
{
    drawSprite();
    const float zero[4] = {0, 0, 0, 0};
    // An explicit factor of zeros must be told apart from a null one, which would be recorded as
    // ones.
    context->OMSetBlendState(alpha.get(), zero, 0xffffffffu);
    context->Draw(4, 0);
    EXPECT_TRUE(platform::frameLog().lastDraw()->blendFactorGiven);
    EXPECT_EQ(platform::frameLog().lastDraw()->blendFactor[3], 0.0f);

    // The empty names of the engine: no geometry shader, no constant
    // buffer, no texture, no states.
    ID3D11Buffer* none[] = {nullptr};
    ID3D11ShaderResourceView* noView[] = {nullptr};
    context->VSSetConstantBuffers(0, 1, none);
    context->PSSetShaderResources(0, 1, noView);
    context->OMSetBlendState(nullptr, nullptr, 0xffffffffu);
    context->OMSetDepthStencilState(nullptr, 0);
    context->RSSetState(nullptr);
    context->IASetInputLayout(nullptr);
    // The records read below are of this draw, made after the slots were emptied.
    context->Draw(4, 0);

    const platform::DrawRecord* draw = platform::frameLog().lastDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->vs.constantBuffer(0), nullptr);
    EXPECT_EQ(draw->texture(0), "");
    EXPECT_FALSE(draw->inputLayout);
    EXPECT_FALSE(draw->blendState);
    // With no state object bound, the record describes Direct3D's defaults instead of zeros:
    // blending off but all four channels written, depth test on with LESS, stencil off, solid fill
    // and back faces culled.
    EXPECT_FALSE(draw->blendDesc.RenderTarget[0].BlendEnable);
    EXPECT_EQ(draw->blendDesc.RenderTarget[0].RenderTargetWriteMask, 0x0F);
    EXPECT_FALSE(draw->depthStencilState);
    EXPECT_TRUE(draw->depthStencilDesc.DepthEnable);
    EXPECT_EQ(draw->depthStencilDesc.DepthFunc, D3D11_COMPARISON_LESS);
    EXPECT_FALSE(draw->depthStencilDesc.StencilEnable);
    EXPECT_EQ(draw->rasterizerDesc.CullMode, D3D11_CULL_BACK);
    EXPECT_EQ(draw->rasterizerDesc.FillMode, D3D11_FILL_SOLID);
}

// A bound view must be kept alive by the context, so a caller may release its own pointers first.
TEST_F(D3D11NullBinds, BoundObjectsStayAliveAfterTheirOwnerLetsGo)
{
    const std::uint8_t texel[4] = {};
    const auto desc = textureDesc(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    const D3D11_SUBRESOURCE_DATA data{texel, 4, 0};
    // Plain pointers are used here so that the test controls when its references are given up.
    ID3D11Texture2D* loaded = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, &data, &loaded), S_OK);
    ASSERT_EQ(device->CreateShaderResourceView(loaded, nullptr, &view), S_OK);
    platform::setDebugName(view, "STAGE_BACK");
    context->PSSetShaderResources(0, 1, &view);
    // Deleted by name while still bound, as a stage end may do.
    loaded->Release();
    // The remaining count shows that someone besides the caller holds the view. Without the
    // context's reference, the draw below would use a deleted object.
    EXPECT_GT(view->Release(), 0u);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "STAGE_BACK");
    ID3D11ShaderResourceView* none = nullptr;
    // Unbinding makes the context let go of the view, which the test does not touch after this.
    context->PSSetShaderResources(0, 1, &none);
}

// A buffer offered for a use missing from its bind flags leaves the slot empty. The draw is
// recorded all the same, with nothing in those places.
TEST_F(D3D11NullBinds, BuffersBindOnlyWhereTheirFlagsAllow)
{
    // A vertex buffer offered as constants, a constant buffer as vertices.
    ID3D11Buffer* vbs[] = {vb.get()};
    ID3D11Buffer* cbs[] = {cb.get()};
    const UINT stride = 20;
    const UINT offset = 0;
    // Slot 1 is used because the fixture's helper does not touch it.
    context->PSSetConstantBuffers(1, 1, vbs);
    context->IASetVertexBuffers(0, 1, cbs, &stride, &offset);
    context->IASetIndexBuffer(vb.get(), DXGI_FORMAT_R32_UINT, 0);
    context->DrawIndexed(6, 0, 0);
    const platform::DrawRecord* draw = platform::frameLog().lastDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->indexed);
    EXPECT_EQ(draw->ps.constantBuffer(1), nullptr);
    EXPECT_TRUE(draw->vertexBuffers.empty());
    EXPECT_FALSE(draw->indexBuffer);

    // Slots past the end are ignored rather than written out of range.
    context->PSSetConstantBuffers(D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, 1, cbs);
    context->IASetVertexBuffers(15, 2, vbs, &stride, &offset);
}

// A texture cannot be a render target and a shader input at once. Setting it as a target removes
// its views from the shader stages, and binding a view while it is a target leaves the slot empty.
TEST_F(D3D11NullBinds, TextureBeingRenderedToIsNotReadAtTheSameTime)
{
    const auto desc = textureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM,
                                  D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    Com<ID3D11Texture2D> second;
    Com<ID3D11RenderTargetView> secondTarget;
    Com<ID3D11ShaderResourceView> secondView;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, second.put()), S_OK);
    ASSERT_EQ(device->CreateRenderTargetView(second.get(), nullptr, secondTarget.put()), S_OK);
    ASSERT_EQ(device->CreateShaderResourceView(second.get(), nullptr, secondView.put()), S_OK);
    platform::setDebugName(secondView.get(), "SECOND");

    // Bound in every stage, up to the last slot: all of them let go.
    ID3D11ShaderResourceView* views[] = {secondView.get()};
    context->PSSetShaderResources(0, 1, views);
    context->PSSetShaderResources(D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT - 1, 1, views);
    context->VSSetShaderResources(3, 1, views);
    context->GSSetShaderResources(1, 1, views);
    // The texture is the second target, so looking at target 0 alone would miss the conflict.
    ID3D11RenderTargetView* targets[] = {target.get(), secondTarget.get()};
    context->OMSetRenderTargets(2, targets, nullptr);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "");
    EXPECT_TRUE(platform::frameLog().lastDraw()->ps.shaderResources.empty());
    EXPECT_TRUE(platform::frameLog().lastDraw()->vs.shaderResources.empty());
    EXPECT_TRUE(platform::frameLog().lastDraw()->gs.shaderResources.empty());

    // Now the other order: the texture is already a target when its view is offered.
    context->PSSetShaderResources(0, 1, views);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "");

    ID3D11RenderTargetView* onlyDefault[] = {target.get()};
    context->OMSetRenderTargets(1, onlyDefault, nullptr);
    // Must be bound again, because the earlier refused bind is not remembered and does not come
    // back when the target goes.
    context->PSSetShaderResources(0, 1, views);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "SECOND");

    // Setting the same targets again changes nothing; the pair again lets go.
    context->OMSetRenderTargets(1, onlyDefault, nullptr);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "SECOND");
    EXPECT_EQ(platform::frameLog().lastDraw()->renderTargets.size(), 1u);
    context->OMSetRenderTargets(2, targets, nullptr);
    context->Draw(4, 0);
    EXPECT_EQ(platform::frameLog().lastDraw()->texture(0), "");
    EXPECT_EQ(platform::frameLog().lastDraw()->renderTargets.size(), 2u);
}

// Covers when a map is accepted, and that a refused one leaves the output without a pointer.
TEST_F(D3D11Map, OnlyDynamicWritableBuffersMapWithDiscard)
{
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    ASSERT_NE(mapped.pData, nullptr);
    // For a buffer the row pitch is its whole size.
    EXPECT_EQ(mapped.RowPitch, 96u);
    // Mapped twice before the unmap.
    D3D11_MAPPED_SUBRESOURCE again{};
    EXPECT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &again), E_INVALIDARG);
    // The buffer has to be unmapped before the cases below, or those on cb would be refused for
    // being mapped already and prove nothing about their own reason.
    context->Unmap(cb.get(), 0);
    context->Unmap(cb.get(), 0); // a second unmap does nothing

    // A case differs in one respect from the map that succeeded above: the resource, the
    // subresource or the map type.
    struct Case {
        const char* what;
        ID3D11Resource* resource;
        UINT subresource;
        D3D11_MAP type;
    } cases[] = {
        {"default-usage vertex buffer", vb.get(), 0, D3D11_MAP_WRITE_DISCARD},
        {"texture", texture.get(), 0, D3D11_MAP_WRITE_DISCARD},
        {"plain write", cb.get(), 0, D3D11_MAP_WRITE},
        {"read", cb.get(), 0, D3D11_MAP_READ},
        {"no-overwrite on constants", cb.get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE},
        {"other subresource", cb.get(), 1, D3D11_MAP_WRITE_DISCARD},
        {"no resource", nullptr, 0, D3D11_MAP_WRITE_DISCARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3D11_MAPPED_SUBRESOURCE out{};
        EXPECT_EQ(context->Map(c.resource, c.subresource, c.type, 0, &out), E_INVALIDARG);
        EXPECT_EQ(out.pData, nullptr);
    }
    EXPECT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, nullptr), E_INVALIDARG);
}

// Fills cb by map, copy and unmap and the other buffer with writeDiscardBuffer, then compares the
// bytes one draw record shows for both.
TEST_F(D3D11Map, OneCallWriteShowsWhatMapCopyUnmapShowed)
{
    // A second constant buffer like cb: one is filled by map, copy and
    // unmap, the other in one call, and both are drawn with.
    const auto cbDesc = bufferDesc(96, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Com<ID3D11Buffer> other;
    ASSERT_EQ(device->CreateBuffer(&cbDesc, nullptr, other.put()), S_OK);
    platform::setDebugName(other.get(), "CB_PIXEL_ALPHA");

    std::vector<std::uint8_t> bytes(200);
    // The values run from 1 to 200, so they fit a byte. They include 0xEE, which is 238, nowhere,
    // so old and new bytes cannot be confused.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    const std::vector<std::uint8_t> older(96, 0xEE);
    // The sizes fall below, on and past multiples of 16, and at both ends: 0 changes nothing, and
    // 200 is cut to the 96 bytes there are.
    struct Case {
        const char* what;
        std::size_t size;
    } cases[] = {
        {"part of the buffer", 12},
        {"one row", 16},
        {"two rows", 32},
        {"four rows", 64},
        {"four rows and a word", 68},
        {"the whole buffer", 96},
        {"more than the buffer holds", 200},
        {"nothing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start from the same older bytes, which a short write keeps.
        for (ID3D11Buffer* buffer : {cb.get(), other.get()}) {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            ASSERT_EQ(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
            // Covers the whole buffer, so no byte is left over from the previous case.
            std::memcpy(mapped.pData, older.data(), older.size());
            context->Unmap(buffer, 0);
        }
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        // Cut by hand to the 96 bytes of the buffer, which the one-call write is expected to do by
        // itself.
        std::memcpy(mapped.pData, bytes.data(), std::min<std::size_t>(c.size, mapped.RowPitch));
        context->Unmap(cb.get(), 0);
        EXPECT_TRUE(platform::writeDiscardBuffer(context.get(), other.get(), bytes.data(), c.size));

        // Has to run before the pixel buffer is bound, since the helper clears pixel slot 0. The
        // draw after it then shows cb in the vertex stage and the other buffer in the pixel stage.
        drawSprite();
        ID3D11Buffer* pixel[] = {other.get()};
        context->PSSetConstantBuffers(0, 1, pixel);
        context->Draw(4, 0);
        const platform::DrawRecord* draw = platform::frameLog().lastDraw();
        ASSERT_NE(draw, nullptr);
        ASSERT_NE(draw->vs.constantBuffer(0), nullptr);
        ASSERT_NE(draw->ps.constantBuffer(0), nullptr);
        EXPECT_EQ(draw->ps.constantBuffer(0)->name, "CB_PIXEL_ALPHA");
        const std::vector<std::uint8_t>& mappedBytes = draw->vs.constantBuffer(0)->bytes;
        EXPECT_EQ(draw->ps.constantBuffer(0)->bytes, mappedBytes);
        ASSERT_EQ(mappedBytes.size(), 96u);
        // For size 68, the first 68 bytes must be 1 to 68 and the remaining 28 must still be 0xEE.
        const std::size_t written = std::min<std::size_t>(c.size, 96);
        EXPECT_TRUE(std::equal(mappedBytes.begin(), mappedBytes.begin() + static_cast<std::ptrdiff_t>(written),
                               bytes.begin()));
        EXPECT_TRUE(std::all_of(mappedBytes.begin() + static_cast<std::ptrdiff_t>(written), mappedBytes.end(),
                                [](std::uint8_t b) { return b == 0xEE; }));
        // The buffer is left unmapped: it maps again.
        ASSERT_EQ(context->Map(other.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        context->Unmap(other.get(), 0);
    }
}

// The one-call write reports false where a map with discard would fail, and for a null context as
// well.
TEST_F(D3D11Map, OneCallWriteRefusesWhatMapRefuses)
{
    const auto staticDesc = bufferDesc(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER);
    Com<ID3D11Buffer> fixed;
    ASSERT_EQ(device->CreateBuffer(&staticDesc, nullptr, fixed.put()), S_OK);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Stays mapped through the whole loop, which is what makes the "buffer mapped already" case
    // fail.
    ASSERT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    const float value = 7.0f;
    struct Case {
        const char* what;
        ID3D11DeviceContext* context;
        ID3D11Buffer* buffer;
    } cases[] = {
        {"default-usage buffer", context.get(), fixed.get()},
        {"vertex buffer without CPU access", context.get(), vb.get()},
        {"buffer mapped already", context.get(), cb.get()},
        {"no buffer", context.get(), nullptr},
        {"no context", nullptr, cb.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::writeDiscardBuffer(c.context, c.buffer, &value, sizeof value));
    }
    // The refused write left the mapped bytes alone.
    EXPECT_NE(std::memcmp(mapped.pData, &value, sizeof value), 0);
    // Comes after the comparison, because the mapped pointer is valid until the unmap.
    context->Unmap(cb.get(), 0);
}

// Binding an object that is already bound may be skipped as needless work. This makes sure that
// such skipping neither loses a bind nor keeps a stale one, and that an active log still records
// repeated calls.
TEST_F(D3D11NullBinds, BindingTheSameTwiceThenAnotherBindsAndRecordsEach)
{
    // A second texture, constant buffer and target besides the pass's own.
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    const auto texDesc = textureDesc(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    const D3D11_SUBRESOURCE_DATA texData{texel, 4, 0};
    Com<ID3D11Texture2D> otherTexture;
    Com<ID3D11ShaderResourceView> otherView;
    ASSERT_EQ(device->CreateTexture2D(&texDesc, &texData, otherTexture.put()), S_OK);
    ASSERT_EQ(device->CreateShaderResourceView(otherTexture.get(), nullptr, otherView.put()), S_OK);
    platform::setDebugName(otherView.get(), "BULLET");
    const auto cbDesc = bufferDesc(96, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Com<ID3D11Buffer> otherConstants;
    ASSERT_EQ(device->CreateBuffer(&cbDesc, nullptr, otherConstants.put()), S_OK);
    platform::setDebugName(otherConstants.get(), "CB_OTHER");
    const auto rtDesc = textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    Com<ID3D11Texture2D> otherTargetTexture;
    Com<ID3D11RenderTargetView> otherTarget;
    ASSERT_EQ(device->CreateTexture2D(&rtDesc, nullptr, otherTargetTexture.put()), S_OK);
    ASSERT_EQ(device->CreateRenderTargetView(otherTargetTexture.get(), nullptr, otherTarget.put()), S_OK);
    platform::setDebugName(otherTarget.get(), "SECOND");
    // Eight vertices instead of four, so this buffer also differs in size from the pass's own.
    const Vertex longQuad[8] = {};
    const auto vbDesc = bufferDesc(sizeof longQuad, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER);
    const D3D11_SUBRESOURCE_DATA vbData{longQuad, 0, 0};
    Com<ID3D11Buffer> otherVertices;
    ASSERT_EQ(device->CreateBuffer(&vbDesc, &vbData, otherVertices.put()), S_OK);
    platform::setDebugName(otherVertices.get(), "OTHER_VB");

    // Each bind made with the pass's object twice, then with the other.
    struct Case {
        const char* what;
        const char* call;
        std::function<void(bool other)> bind;
        std::function<bool(const platform::DrawRecord&, bool other)> shows;
    } cases[] = {
        {"texture", "PSSetShaderResources",
         [&](bool o) {
             // The lambdas capture the local objects by reference, so they must be called within
             // this test, as the loop below does.
             ID3D11ShaderResourceView* v[] = {o ? otherView.get() : srv.get()};
             context->PSSetShaderResources(0, 1, v);
         },
         [](const platform::DrawRecord& d, bool o) { return d.texture(0) == (o ? "BULLET" : "TITLE_BACK"); }},
        {"constant buffer", "VSSetConstantBuffers",
         [&](bool o) {
             ID3D11Buffer* b[] = {o ? otherConstants.get() : cb.get()};
             context->VSSetConstantBuffers(0, 1, b);
         },
         [](const platform::DrawRecord& d, bool o) {
             // An empty slot gives a null pointer, so that is checked before the name is read.
             return d.vs.constantBuffer(0) && d.vs.constantBuffer(0)->name == (o ? "CB_OTHER" : "CB_VERTEX_2D");
         }},
        {"vertex buffer", "IASetVertexBuffers",
         [&](bool o) {
             ID3D11Buffer* b[] = {o ? otherVertices.get() : vb.get()};
             const UINT stride = sizeof(Vertex);
             const UINT offset = 0;
             context->IASetVertexBuffers(0, 1, b, &stride, &offset);
         },
         [](const platform::DrawRecord& d, bool o) {
             return d.vertexBuffer(0) && d.vertexBuffer(0)->name == (o ? "OTHER_VB" : "TITLE_BACK_VB");
         }},
        {"render target", "OMSetRenderTargets",
         [&](bool o) {
             ID3D11RenderTargetView* t[] = {o ? otherTarget.get() : target.get()};
             context->OMSetRenderTargets(1, t, nullptr);
         },
         [](const platform::DrawRecord& d, bool o) {
             return d.renderTargets.size() == 1 && d.renderTargets[0].name == (o ? "SECOND" : "DEFAULT");
         }},
    };
    for (const bool logOn : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (logOn ? ", log on" : ", log off"));
            // Puts the pass's own objects back, undoing what the previous case bound. The reset
            // after it keeps these binds out of the counts.
            drawSprite();
            platform::resetFrameLog();
            platform::frameLog().setEnabled(logOn);
            c.bind(false);
            c.bind(false);
            // With the log off, the second bind of the same object is the
            // one a context may skip: the draw must still see it bound.
            platform::frameLog().setEnabled(true);
            context->Draw(4, 0);
            ASSERT_NE(platform::frameLog().lastDraw(), nullptr);
            EXPECT_TRUE(c.shows(*platform::frameLog().lastDraw(), false));
            // Back to the setting under test, so that the bind of the other object is logged or
            // not like the two before it.
            platform::frameLog().setEnabled(logOn);
            c.bind(true);
            platform::frameLog().setEnabled(true);
            context->Draw(4, 0);
            EXPECT_TRUE(c.shows(*platform::frameLog().lastDraw(), true));
            // With the log on, every bind is recorded as asked; a render
            // target bind records its one view and the depth view.
            const std::size_t perBind = std::string_view(c.call) == "OMSetRenderTargets" ? 2 : 1;
            // Three binds were made under the setting being tested, giving 3 records, or 6 for
            // render targets, and 0 with the log off. The count is taken before the bind below,
            // which runs with the log on.
            EXPECT_EQ(platform::frameLog().bindsOf(c.call).size(), logOn ? 3 * perBind : 0u);
            // Back to the first: the slot holds the other no more.
            c.bind(false);
            context->Draw(4, 0);
            EXPECT_TRUE(c.shows(*platform::frameLog().lastDraw(), false));
        }
    }
}

// Pixels are read back as tightly packed RGBA, whatever the row pitch of the source data or the
// channel order of the texture.
TEST_F(D3D11ReadBack, GivesLoadedPixelsClearColoursAndRefusesDepth)
{
    const std::uint8_t texels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const auto desc = textureDesc(2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    // The row itself is 2 * 4 = 8 bytes, and texels holds no more than that, so the 16 is a step
    // between rows and not a length to copy.
    const D3D11_SUBRESOURCE_DATA data{texels, 16, 0}; // padded rows
    Com<ID3D11Texture2D> image;
    ASSERT_EQ(device->CreateTexture2D(&desc, &data, image.put()), S_OK);
    std::vector<std::uint8_t> rgba;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(platform::readTexturePixels(image.get(), rgba, width, height), S_OK);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(rgba, std::vector<std::uint8_t>(texels, texels + 8));

    // The back buffer holds BGRA; the pixels come back as RGBA.
    Com<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.put())), S_OK);
    Com<ID3D11RenderTargetView> view;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer.get(), nullptr, view.put()), S_OK);
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    context->ClearRenderTargetView(view.get(), orange);
    ASSERT_EQ(platform::readTexturePixels(backBuffer.get(), rgba, width, height), S_OK);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    // Red comes first. Left in the stored BGRA order, this byte would be the blue of the clear
    // colour, 0.
    EXPECT_EQ(rgba[0], 255);
    // 0.5 * 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(rgba[1], 128);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[rgba.size() - 1], 255);

    // Part of a cleared texture rewritten from the CPU, then copied whole.
    const auto targetDesc =
        textureDesc(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    Com<ID3D11Texture2D> rendered, copy;
    Com<ID3D11RenderTargetView> renderedView;
    ASSERT_EQ(device->CreateTexture2D(&targetDesc, nullptr, rendered.put()), S_OK);
    ASSERT_EQ(device->CreateTexture2D(&targetDesc, nullptr, copy.put()), S_OK);
    ASSERT_EQ(device->CreateRenderTargetView(rendered.get(), nullptr, renderedView.put()), S_OK);
    const float white[4] = {1, 1, 1, 1};
    context->ClearRenderTargetView(renderedView.get(), white);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    // Left, top and front come first, then right, bottom and back, which lie just outside the box.
    // That makes it the single pixel at column 1, row 1.
    const D3D11_BOX lastPixel{1, 1, 0, 2, 2, 1};
    context->UpdateSubresource(rendered.get(), 0, &lastPixel, red, 4, 0);
    // Both textures come from the same description, as a whole copy needs equal size and format.
    context->CopyResource(copy.get(), rendered.get());
    ASSERT_EQ(platform::readTexturePixels(copy.get(), rgba, width, height), S_OK);
    // The rewritten pixel starts at byte (1 * 2 + 1) * 4 = 12; the twelve bytes before it keep the
    // white of the clear.
    const std::vector<std::uint8_t> expected = {255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 0,   0,   255};
    EXPECT_EQ(rgba, expected);

    const auto depthDesc = textureDesc(4, 4, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    Com<ID3D11Texture2D> depth;
    ASSERT_EQ(device->CreateTexture2D(&depthDesc, nullptr, depth.put()), S_OK);
    // A depth format has no colour channels to return, so it is refused with the same code as a
    // null texture.
    EXPECT_EQ(platform::readTexturePixels(depth.get(), rgba, width, height), E_INVALIDARG);
    EXPECT_EQ(platform::readTexturePixels(nullptr, rgba, width, height), E_INVALIDARG);
}

// An object without a name and a null object both give an empty string, so a caller can ask
// without checking first.
TEST_F(D3D11ReadBack, DebugNamesRoundTrip)
{
    const auto desc = bufferDesc(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Com<ID3D11Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(&desc, nullptr, buffer.put()), S_OK);
    EXPECT_EQ(platform::debugName(buffer.get()), "");
    platform::setDebugName(buffer.get(), "CB_PIXEL_ALPHA");
    EXPECT_EQ(platform::debugName(buffer.get()), "CB_PIXEL_ALPHA");
    EXPECT_EQ(platform::debugName(nullptr), "");
}

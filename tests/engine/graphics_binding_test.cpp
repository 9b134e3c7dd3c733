// Binding by name as the frame log sees it: view pairs, clears, the states
// init leaves bound, blend factors, and binds of unknown names.
#include <algorithm>
#include <functional>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

// Keeps the slot order and adds one name for each recorded target, so comparing the result with a
// list checks the number of bound targets as well as their order.
std::vector<std::string> targetNames(const platform::DrawRecord& draw)
{
    std::vector<std::string> names;
    for (const auto& target : draw.renderTargets)
        names.push_back(target.name);
    return names;
}

// Gives each test an initialised 640 by 480 wrapper. The base set-up runs before initAt. Tests
// that need a fresh device later call gfx.release() and then initAt again, so what they look up or
// create before that point must be made again.
class GraphicsBindingTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        initAt(640, 480);
    }
};

// Nothing is bound by name here before the draw, so its record shows what initialisation alone
// left in the pipeline.
TEST_F(GraphicsBindingTest, InitLeavesTheDefaultsBound)
{
    const platform::DrawRecord& draw = drawOnce();
    EXPECT_EQ(targetNames(draw), std::vector<std::string>{"DEFAULT"});
    EXPECT_EQ(draw.depthStencilView.name, "DEFAULT");
    EXPECT_EQ(draw.rasterizerState.name, "SOLID_CULL_NONE");
    EXPECT_EQ(draw.depthStencilState.name, "DEPTH_ONLY");
    EXPECT_EQ(draw.blendState.name, "NOTHING");
    // Stops the test before index 0 is read if no viewport was recorded.
    ASSERT_EQ(draw.viewports.size(), 1u);
    EXPECT_FLOAT_EQ(draw.viewports[0].Width, 640.0f);
    EXPECT_FLOAT_EQ(draw.viewports[0].Height, 480.0f);
}

// A pair name binds two targets in a fixed order together with the DEFAULT depth view, while the
// name of a single view binds the target and the depth view of that same name.
TEST_F(GraphicsBindingTest, SetViewsBindsPairsWithTheDefaultDepth)
{
    // SAVETEXPAIR consists of these two views, so both must exist before the pair is bound below.
    gfx.createViews("SAVED", 64, 64);
    gfx.createViews("SAVED2", 64, 64);
    struct Case {
        const char* name;
        std::vector<std::string> targets;
        const char* depth;
    };
    // The single names come after the pairs on purpose of coverage: going from SAVETEXPAIR to
    // SECOND, the record must shrink from two targets to one and its depth view must change from
    // DEFAULT to SECOND.
    const Case cases[] = {
        {"DEF_SEC", {"DEFAULT", "SECOND"}, "DEFAULT"},
        {"DEF_THI", {"DEFAULT", "THIRD"}, "DEFAULT"},
        {"SAVETEXPAIR", {"SAVED", "SAVED2"}, "DEFAULT"},
        {"SECOND", {"SECOND"}, "SECOND"},
        {"SAVED", {"SAVED"}, "SAVED"},
    };
    for (const Case& c : cases) {
        gfx.setViews(c.name);
        const platform::DrawRecord& draw = drawOnce();
        EXPECT_EQ(targetNames(draw), c.targets) << c.name;
        EXPECT_EQ(draw.depthStencilView.name, c.depth) << c.name;
    }
}

// One call clears the target view first and the depth-stencil view of the same name second, the
// latter to depth 1 and stencil 0.
TEST_F(GraphicsBindingTest, ClearViewsClearsOnlyTheNamedViews)
{
    // Drops the records made so far, so that the count of two below belongs to this one call.
    platform::resetFrameLog();
    gfx.clearViews("THIRD", D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1.0f));
    const auto& clears = platform::frameLog().clears();
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].kind, platform::ClearRecord::Kind::RenderTarget);
    EXPECT_EQ(clears[0].view.name, "THIRD");
    // The four components passed in all differ, so finding 0.5 at index 1 also shows that their
    // order was kept.
    EXPECT_FLOAT_EQ(clears[0].colour[1], 0.5f);
    EXPECT_EQ(clears[1].kind, platform::ClearRecord::Kind::DepthStencil);
    EXPECT_EQ(clears[1].view.name, "THIRD");
    EXPECT_EQ(clears[1].flags, static_cast<UINT>(D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL));
    EXPECT_FLOAT_EQ(clears[1].depth, 1.0f);
    EXPECT_EQ(clears[1].stencil, 0);

    platform::resetFrameLog();
    gfx.clearViews("DEF_SEC", D3DXVECTOR4(0, 0, 0, 0)); // pair names mean nothing here
    EXPECT_TRUE(platform::frameLog().clears().empty());
}

// Three ways of handling the blend factor are told apart: SCREEN passes zeros, MUL passes ones,
// and ALPHA passes no factor at all.
TEST_F(GraphicsBindingTest, BlendFactorsAndUnknownStateNames)
{
    gfx.setBlendState("SCREEN");
    // Taken as a copy, so the checks do not depend on what later draws do to the log's own
    // records.
    const platform::DrawRecord screen = drawOnce();
    EXPECT_EQ(screen.blendState.name, "SCREEN");
    EXPECT_FLOAT_EQ(screen.blendFactor[0], 0.0f);
    EXPECT_EQ(screen.sampleMask, 0xFFFFFFFFu);

    // A factor of 0 alone would not show whether one was passed, so the flag is checked as well.
    EXPECT_TRUE(screen.blendFactorGiven);

    gfx.setBlendState("MUL");
    const platform::DrawRecord mul = drawOnce();
    EXPECT_EQ(mul.blendState.name, "MUL");
    EXPECT_TRUE(mul.blendFactorGiven);
    EXPECT_FLOAT_EQ(mul.blendFactor[0], 1.0f);

    gfx.setBlendState("ALPHA");
    const platform::DrawRecord alpha = drawOnce();
    EXPECT_EQ(alpha.blendState.name, "ALPHA");
    EXPECT_FALSE(alpha.blendFactorGiven);

    // Names are case-sensitive: "mul" does not find "MUL". A name that is not found binds no
    // state, so MUL or ALPHA must not stay in force.
    gfx.setBlendState("mul");
    gfx.setDepthStencilState("");
    const platform::DrawRecord none = drawOnce();
    EXPECT_FALSE(none.blendState);
    EXPECT_FALSE(none.depthStencilState);
    // The failed lookup must not leave an entry behind, as operator[] on a standard map would;
    // otherwise the registry would grow with each wrong name.
    EXPECT_EQ(gfx.blendStates.count("mul"), 0u);
    EXPECT_EQ(gfx.depthStencilStates.count(""), 0u);

    // After an unknown name, a known one must bind normally again.
    gfx.setDepthStencilState("STENCIL_ONLY");
    EXPECT_EQ(drawOnce().depthStencilState.name, "STENCIL_ONLY");
    gfx.setRasterizerState("WIRE_CULL_BACK");
    EXPECT_EQ(drawOnce().rasterizerState.name, "WIRE_CULL_BACK");
}

// Binds one resource of each kind, draws once and reads the whole pipeline back from that record,
// then repeats some of the binds with unknown names to see which slots become empty and which keep
// their object.
TEST_F(GraphicsBindingTest, ResourcesBindByTheirKeys)
{
    addTexture("TEX", 16, 16);
    int indices[3] = {0, 1, 2};
    // The last argument becomes part of the key: "MESH" with 2 is recorded as "MESH2", and
    // setIndexBuffer must be given the same 2 to find it.
    ASSERT_TRUE(gfx.createIndexBuffer("MESH", 1, indices, 2));
    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA"));
    ASSERT_TRUE(gfx.createSamplerState("POINT", D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP));
    gfx.createViewport("HALF", 0, 0, 320, 240, 0, 1);

    gfx.textureToPixelShader("TEX", 1);
    gfx.setIndexBuffer("MESH", 2);
    // The last argument decides whether the geometry shader gets the buffer too. With true, slot 3
    // is filled in all three stages, which the loop below checks.
    gfx.constantBufferToAllShader("CB_PIXEL_ALPHA", 3, true);
    // No slot is given, and the sampler is expected in slot 0.
    gfx.samplerStateToPixelShader("POINT");
    gfx.setViewport("HALF");
    gfx.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    gfx.drawIndexed(3);
    const platform::DrawRecord* draw = platform::frameLog().lastDraw();
    // This draw was made directly on the wrapper, so the pointer is checked before it is used.
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->indexed);
    EXPECT_EQ(draw->count, 3u);
    EXPECT_EQ(draw->texture(1), "TEX");
    EXPECT_EQ(draw->indexBuffer.name, "MESH2");
    EXPECT_EQ(draw->indexFormat, DXGI_FORMAT_R32_UINT);
    for (const platform::LoggedStage* stage : {&draw->vs, &draw->ps, &draw->gs}) {
        ASSERT_NE(stage->constantBuffer(3), nullptr);
        EXPECT_EQ(stage->constantBuffer(3)->name, "CB_PIXEL_ALPHA");
    }
    ASSERT_NE(draw->ps.sampler(0), nullptr);
    EXPECT_EQ(draw->ps.sampler(0)->name, "POINT");
    EXPECT_EQ(draw->topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ASSERT_EQ(draw->viewports.size(), 1u);
    EXPECT_FLOAT_EQ(draw->viewports[0].Width, 320.0f);

    // Unknown names unbind their slots; an unknown viewport binds nothing.
    gfx.textureToPixelShader("NONE", 1);
    // With false only the vertex and pixel stages are touched, so their slot 3 is emptied while
    // the geometry stage is left alone.
    gfx.constantBufferToAllShader("NONE", 3, false);
    gfx.setViewport("NONE");
    const platform::DrawRecord& after = drawOnce();
    EXPECT_EQ(after.ps.shaderResource(1), nullptr);
    EXPECT_EQ(after.vs.constantBuffer(3), nullptr);
    // Still holds the buffer bound earlier with true, because the unbinding call left this stage
    // out.
    ASSERT_NE(after.gs.constantBuffer(3), nullptr);
    ASSERT_EQ(after.viewports.size(), 1u);
    // 320 is the width of HALF: the failed lookup neither removed the viewport nor went back to
    // the 640 of the initial one.
    EXPECT_FLOAT_EQ(after.viewports[0].Width, 320.0f);
}

// A sync interval of 0 presents at once instead of waiting for a vertical blank, so presenting
// does not pace the frames.
TEST_F(GraphicsBindingTest, PresentUsesNoSyncInterval)
{
    gfx.presentBackBuffer();
    ASSERT_EQ(platform::frameLog().presents().size(), 1u);
    EXPECT_EQ(platform::frameLog().presents()[0].syncInterval, 0u);
    EXPECT_EQ(platform::frameLog().presents()[0].flags, 0u);
}

// With the frame log off, binds of what is bound already are skipped and
// the blend state waits for the next draw. Whatever the order of sets and
// draws, a draw must then see what the same calls with the log on give.
TEST_F(GraphicsBindingTest, WithTheLogOffDrawsSeeWhatTheLogOnGives)
{
    using Step = std::function<void(Kestrix::Direct3D11Wrapper&)>;
    // These helpers turn a name into a step that can be replayed. Each step copies the pointer,
    // not the text, which is fine for string literals because they live as long as the program.
    auto views = [](const char* name) { return Step([=](Kestrix::Direct3D11Wrapper& g) { g.setViews(name); }); };
    auto blend = [](const char* name) { return Step([=](Kestrix::Direct3D11Wrapper& g) { g.setBlendState(name); }); };
    auto depth = [](const char* name) {
        return Step([=](Kestrix::Direct3D11Wrapper& g) { g.setDepthStencilState(name); });
    };
    auto texture = [](const char* name) {
        return Step([=](Kestrix::Direct3D11Wrapper& g) { g.textureToPixelShader(name, 0); });
    };
    const Step draw = [](Kestrix::Direct3D11Wrapper& g) { g.draw(4); };
    // Remembered lookups, as the sprites of the field make them.
    Kestrix::Direct3D11Wrapper::RememberedViews rememberedViews;
    // The remembered lookups live outside the steps, so they last through each release and
    // initialisation in playThenDraw. A pointer remembered from an earlier device must therefore
    // be looked up again and not bound. The steps capture them by reference, so they must also
    // outlive the sequences.
    Kestrix::RememberedName<ID3D11BlendState*> rememberedAlpha;
    Kestrix::RememberedName<ID3D11BlendState*> rememberedMul;
    const Step rememberedSprite = [&](Kestrix::Direct3D11Wrapper& g) {
        g.setViews("DEF_SEC", rememberedViews);
        g.setBlendState("ALPHA", rememberedAlpha);
        g.draw(4);
        // Put back by name after the draw. With the log off this set only waits, so a following
        // sprite that asks for ALPHA again returns to the state the context already holds.
        g.setBlendState("NOTHING");
    };
    const Step rememberedMulBlend = [&](Kestrix::Direct3D11Wrapper& g) { g.setBlendState("MUL", rememberedMul); };
    // Most sequences end without a draw of their own, so the last sets are still waiting when
    // playThenDraw adds the logged draw. In the second one, ADD is drawn with, then NOTHING, ADD
    // and MUL follow without a draw: the final draw must see MUL and its factor, not the ADD still
    // held by the context.
    const std::vector<std::vector<Step>> sequences = {
        // A sprite's set, draw and put back, again and again.
        {blend("ALPHA"), draw, blend("NOTHING"), blend("ALPHA"), draw, blend("NOTHING"), blend("ALPHA")},
        {blend("ADD"), draw, blend("NOTHING"), blend("ADD"), blend("MUL")},
        {blend("SCREEN"), draw, blend("ALPHA"), blend("SCREEN"), draw},
        {rememberedSprite, rememberedSprite, blend("ADD"), draw, rememberedSprite},
        // Remembered sets last, the draw after them logged; with its factor.
        {rememberedSprite, rememberedMulBlend},
        {rememberedMulBlend, draw, rememberedSprite, draw, rememberedMulBlend},
        {rememberedMulBlend, draw, blend("NOTHING"), rememberedMulBlend},
        {depth("NOTHING"), draw, depth("NOTHING"), depth("STENCIL_ONLY"), draw, depth("STENCIL_ONLY")},
        {views("DEF_SEC"), draw, views("DEF_SEC"), views("SECOND"), views("DEF_SEC"), draw, views("THIRD")},
        // A target read as a texture: binding it as a target empties the
        // slot, and binding it again once it is no target fills it.
        {views("DEFAULT"), texture("SECOND"), draw, views("DEF_SEC"), draw, views("DEFAULT"), texture("SECOND")},
        {views("DEFAULT"), texture("SECOND"), views("DEF_SEC"), views("DEFAULT"), texture("SECOND"), views("DEF_SEC"),
            views("DEF_SEC")},
    };
    // Holds copies of what the final draw saw, so a result stays valid after the next run releases
    // the device. The defaulted comparison covers every member, including the factor when none was
    // given.
    struct Seen {
        std::string blend;
        bool factorGiven;
        float factor;
        std::string depthState;
        std::vector<std::string> targets;
        std::string texture;
        bool operator==(const Seen&) const = default;
    };
    // Replays the steps on a freshly made device, so both runs start from the same binds, and
    // returns what one added draw sees. It leaves the log switched on, which is why the test saves
    // the setting beforehand and restores it at the end.
    auto playThenDraw = [&](const std::vector<Step>& steps, bool logged) {
        gfx.release();
        initAt(640, 480);
        // Switched only after initialisation, so the flag governs the steps and nothing before
        // them.
        platform::frameLog().setEnabled(logged);
        for (const Step& step : steps)
            step(gfx);
        // Must be on before the final draw, since that draw's record is the result. Binds that
        // were skipped or put off while the log was off have to show up correctly here.
        platform::frameLog().setEnabled(true);
        const platform::DrawRecord& last = drawOnce(4);
        return Seen{last.blendState.name, last.blendFactorGiven, last.blendFactor[0], last.depthStencilState.name,
            targetNames(last), last.texture(0)};
    };
    const bool wasLogging = platform::frameLog().enabled();
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Seen logged = playThenDraw(sequences[i], true);
        const Seen unlogged = playThenDraw(sequences[i], false);
        // Targets and blend factor take part in the comparison but are not printed, so a failure
        // whose printed pairs are all equal points to one of those.
        EXPECT_TRUE(logged == unlogged) << "sequence " << i << ": blend " << logged.blend << " / " << unlogged.blend
                                        << ", depth " << logged.depthState << " / " << unlogged.depthState
                                        << ", texture " << logged.texture << " / " << unlogged.texture;
    }
    // A draw with the log off binds the blend state it waited for: the
    // next draw, logged, finds it bound and has nothing left to bind.
    platform::resetFrameLog();
    EXPECT_EQ(playThenDraw({blend("ADD"), draw}, false).blend, "ADD");
    const auto& binds = platform::frameLog().binds();
    // Initialisation runs after the reset and may record blend binds of its own, so the search is
    // for ADD in particular and not for any blend bind.
    EXPECT_TRUE(std::none_of(binds.begin(), binds.end(), [](const platform::BindRecord& bind) {
        return bind.call == "OMSetBlendState" && bind.object.name == "ADD";
    }));
    platform::frameLog().setEnabled(wasLogging);
}

// The pipeline of a sprite, bound in one call, skips with the log off what
// the wrapper bound last; whatever was bound by name in between, or a
// texture emptied by becoming a target, is bound again.
TEST_F(GraphicsBindingTest, APipelineBoundInOneCallDrawsAsTheCallsByNameDo)
{
    using Step = std::function<void(Kestrix::Direct3D11Wrapper&)>;
    const std::string shaders = dataFile("gfx_sprite.hlsl");
    // The appended element starts right after the three 4-byte floats of POSITION, at byte 12.
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    // Zeroed vertices are enough, because the test compares binds and not pixels.
    Kestrix::POSITION_TEXTURE_VERTEX quad[4]{};
    // Makes most kinds of resource in pairs, so that a step can replace what a sprite bound with
    // something else. It must run after each initialisation, as the device is made anew for every
    // run. ASSERT_TRUE returns from the enclosing function on failure, so this lambda has to
    // return void.
    auto makeResources = [&] {
        ASSERT_TRUE(gfx.createVertexShader(shaders, "2D", "2D_LAYOUT", elements, 2));
        ASSERT_TRUE(gfx.createVertexShader(shaders, "3D", "3D_LAYOUT", elements, 2));
        ASSERT_TRUE(gfx.createPixelShader(shaders, "A"));
        ASSERT_TRUE(gfx.createPixelShader(shaders, "B"));
        ASSERT_TRUE(gfx.createGeometryShader(shaders, "G"));
        ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB1"));
        ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB2"));
        ASSERT_TRUE(gfx.createVertexBuffer(quad, 4, "Q1"));
        ASSERT_TRUE(gfx.createVertexBuffer(quad, 4, "Q2"));
        addTexture("T1", 4, 4);
        addTexture("T2", 4, 4);
    };
    // The sprite: "2D", no geometry shader, pixel shader ps, "CB1" at
    // vertex and pixel slot 0, quad "Q1", triangle strip, texture.
    auto sprite = [](const char* ps, const char* texture) {
        // The lookups happen when the step runs, not when the sequence is built: the resources do
        // not exist yet at that point, and they are replaced for each run, so pointers fetched
        // early would be stale.
        return Step([=](Kestrix::Direct3D11Wrapper& g) {
            using Kestrix::getHashTableValue;
            Kestrix::Direct3D11Wrapper::PipelineBinds binds;
            binds.vertexShader = getHashTableValue(g.vertexShaders, "2D");
            binds.geometryShader = getHashTableValue(g.geometryShaders, "");
            binds.pixelShader = getHashTableValue(g.pixelShaders, ps);
            binds.vertexConstantBuffer = getHashTableValue(g.constantBuffers, "CB1");
            binds.geometryConstantBuffer = getHashTableValue(g.constantBuffers, "");
            binds.pixelConstantBuffer = getHashTableValue(g.constantBuffers, "CB1");
            binds.vertexBuffer = getHashTableValue(g.vertexBuffers, "Q1");
            // The stride belongs to the vertex buffer bind. One sequence below binds the same "Q1"
            // as POSITION_VERTEX in between, and the next sprite must restore this stride although
            // the buffer has not changed.
            binds.vertexStride = sizeof(Kestrix::POSITION_TEXTURE_VERTEX);
            binds.inputLayout = getHashTableValue(g.inputLayouts, "2D_LAYOUT");
            binds.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
            binds.texture = getHashTableValue(g.textures, texture);
            g.bindPipeline(binds);
            g.draw(4);
        });
    };
    // Adds no behaviour; it marks a step in the lists as a bind by name.
    auto byName = [](std::function<void(Kestrix::Direct3D11Wrapper&)> call) { return Step(std::move(call)); };
    auto views = [](const char* name) { return Step([=](Kestrix::Direct3D11Wrapper& g) { g.setViews(name); }); };
    // Many sequences run a sprite, change one bind by name and run the same sprite again. Take the
    // pixel shader: the first sprite binds A, the call by name binds B, and the second sprite must
    // bind A. If bindPipeline compared only with the previous sprite, it would find no difference,
    // skip the bind and draw with B.
    const std::vector<std::vector<Step>> sequences = {
        {sprite("A", "T1"), sprite("A", "T1"), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setPixelShader("B"); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setVertexShader("3D"); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setGeometryShader("G"); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setInputLayout("3D_LAYOUT"); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.constantBufferToVertexShader("CB2", 0); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.constantBufferToPixelShader("CB2", 0); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.constantBufferToGeometryShader("CB2", 0); }), sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>("Q2"); }),
            sprite("A", "T1")},
        // The same quad with another stride.
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setVertexBuffer<Kestrix::POSITION_VERTEX>("Q1"); }),
            sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST); }),
            sprite("A", "T1")},
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.textureToPixelShader("T2", 0); }), sprite("A", "T1")},
        // Other slots are bound by name alone and leave slot 0 as it is.
        {sprite("A", "T1"), byName([](Kestrix::Direct3D11Wrapper& g) { g.textureToPixelShader("T2", 1); }),
            byName([](Kestrix::Direct3D11Wrapper& g) { g.constantBufferToPixelShader("CB2", 1); }), sprite("A", "T1")},
        {sprite("A", "T1"), sprite("B", "T2"), sprite("A", "T1")},
        // The same sprite twice, then another: the third binds what differs.
        {sprite("A", "T1"), sprite("A", "T1"), sprite("B", "T2")},
        {sprite("A", "T1"), sprite("A", "T1"), sprite("A", "T2")},
        // A target read as a texture: binding it as a target empties the
        // slot, and the next sprite once it is no target fills it again.
        {views("DEFAULT"), sprite("A", "SECOND"), views("DEF_SEC"), sprite("A", "SECOND"), views("DEFAULT"),
            sprite("A", "SECOND")},
        {views("DEFAULT"), sprite("A", "SECOND"), views("DEF_SEC"), views("DEFAULT"), sprite("A", "SECOND")},
    };
    // The constant buffers are listed as vertex slot 0, geometry slot 0, pixel slot 0 and pixel
    // slot 1. Pixel slot 1 and the second texture are there for the sequence that binds other
    // slots, which the sprites must leave untouched.
    struct Seen {
        std::string vertexShader;
        std::string geometryShader;
        std::string pixelShader;
        std::string inputLayout;
        std::vector<std::string> constantBuffers;
        std::string vertexBuffer;
        UINT stride = 0;
        D3D11_PRIMITIVE_TOPOLOGY topology{};
        std::string texture;
        std::string texture1;
        bool operator==(const Seen&) const = default;
    };
    // An empty slot is a null pointer; the dash stands for it in comparisons.
    auto nameOf = [](const platform::LoggedBuffer* buffer) { return buffer ? buffer->name : std::string("-"); };
    // Works as in the test before, but makes the resources again after each initialisation and
    // before the log is switched, so creating them is the same in both runs.
    auto playThenDraw = [&](const std::vector<Step>& steps, bool logged) {
        gfx.release();
        initAt(640, 480);
        makeResources();
        platform::frameLog().setEnabled(logged);
        for (const Step& step : steps)
            step(gfx);
        platform::frameLog().setEnabled(true);
        const platform::DrawRecord& last = drawOnce(4);
        // The values must follow the order of the members of Seen. A draw without a vertex buffer
        // gives a dash and stride 0, so the first element is not read from an empty list.
        Seen seen{last.vs.shader.name, last.gs.shader.name, last.ps.shader.name, last.inputLayout.name,
            {nameOf(last.vs.constantBuffer(0)), nameOf(last.gs.constantBuffer(0)), nameOf(last.ps.constantBuffer(0)),
                nameOf(last.ps.constantBuffer(1))},
            last.vertexBuffers.empty() ? std::string("-") : last.vertexBuffers[0].name,
            last.vertexBuffers.empty() ? 0u : last.vertexBuffers[0].stride, last.topology, last.texture(0),
            last.texture(1)};
        return seen;
    };
    const bool wasLogging = platform::frameLog().enabled();
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Seen logged = playThenDraw(sequences[i], true);
        const Seen unlogged = playThenDraw(sequences[i], false);
        EXPECT_TRUE(logged == unlogged) << "sequence " << i << ": " << logged.vertexShader << "/"
                                        << unlogged.vertexShader << " " << logged.pixelShader << "/"
                                        << unlogged.pixelShader << " " << logged.vertexBuffer << "/"
                                        << unlogged.vertexBuffer << " " << logged.texture << "/" << unlogged.texture;
    }
    // The sprite alone binds what it names, in the order of the calls by name.
    platform::resetFrameLog();
    // Runs with the log on, so the calls can be read back one by one, including binds that would
    // be skipped as already held.
    playThenDraw({sprite("A", "T1")}, true);
    std::vector<std::string> calls;
    for (const platform::BindRecord& bind : platform::frameLog().binds())
        calls.emplace_back(bind.call);
    const std::vector<std::string> expected = {"VSSetShader", "GSSetShader", "PSSetShader", "VSSetConstantBuffers",
        "GSSetConstantBuffers", "PSSetConstantBuffers", "IASetVertexBuffers", "IASetInputLayout",
        "IASetPrimitiveTopology", "PSSetShaderResources"};
    // Guards the subtraction below: with fewer than ten recorded calls, it would reach before the
    // start of the list.
    ASSERT_GE(calls.size(), expected.size());
    // Only the last ten calls are compared, because the log also holds whatever initialisation
    // recorded after the reset. This relies on the final draw adding no binds of its own.
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(expected.size()), calls.end()),
        expected);
    platform::frameLog().setEnabled(wasLogging);
}

// Views and depth-stencil state set in one call, as the field's sprites set
// them before every draw: with the log off, a call that finds both bound
// already does nothing, so whatever changed them behind it (another bind by
// name, a state or view made again under its name, the device made again)
// must make it bind again. The draw that follows sees the objects the names
// hold now.
TEST_F(GraphicsBindingTest, ViewsAndDepthStateInOneCallFollowWhatChangedBehindThem)
{
    using Step = std::function<void(Kestrix::Direct3D11Wrapper&)>;
    // Kept over every case, as the game keeps them for the run.
    Kestrix::Direct3D11Wrapper::RememberedViews views;
    Kestrix::RememberedName<ID3D11DepthStencilState*> depth;
    // The step under test: it fills both remembered lookups and then draws, so whatever comes next
    // in a case changes something the wrapper believes to be bound.
    const Step field = [&](Kestrix::Direct3D11Wrapper& g) {
        g.setViewsAndDepthStencilState("DEF_SEC", views, "NOTHING", depth);
        g.draw(4);
    };
    // Takes an object out of its registry so that it can be created again under the same name. The
    // object is released before the entry is erased, since the entry holds the pointer needed for
    // that. An unknown name changes nothing.
    auto remade = [](auto& registry, const char* name) {
        auto found = registry.find(name);
        if (found != registry.end()) {
            platform::safeRelease(found->second);
            registry.erase(found);
        }
    };
    // The name stays the same but the object behind it changes, so comparing names alone would
    // wrongly find the state already bound.
    const Step remakeDepthState = [&](Kestrix::Direct3D11Wrapper& g) {
        remade(g.depthStencilStates, "NOTHING");
        g.createDepthStencilState();
    };
    // Binds DEFAULT first, so that SECOND is no longer a target when its objects are released. The
    // target view, depth view and texture share the name, and all three entries go before
    // createViews fills them again. The size stays 640 by 480 because Direct3D 11 wants targets
    // and depth view bound together to match in size.
    const Step remakeSecondViews = [&](Kestrix::Direct3D11Wrapper& g) {
        g.setViews("DEFAULT");
        remade(g.renderTargetViews, "SECOND");
        remade(g.depthStencilViews, "SECOND");
        remade(g.textures, "SECOND");
        g.createViews("SECOND", 640, 480);
    };
    // After this, every object the lookups remember belongs to a released device, so both the
    // views and the state must be found anew.
    const Step remakeDevice = [&](Kestrix::Direct3D11Wrapper& g) {
        g.release();
        ASSERT_TRUE(g.init(640, 480, 60, nullptr, false, "5_0"));
    };
    // Each case fills the lookups with field and then, except in the first, changes something by
    // another route. The call after the steps has to notice that change.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"again and again", {field, field, field}},
        {"other views by name", {field, [](Kestrix::Direct3D11Wrapper& g) { g.setViews("THIRD"); }}},
        {"the same views by name", {field, [](Kestrix::Direct3D11Wrapper& g) { g.setViews("DEF_SEC"); }}},
        {"another depth state by name",
            {field, [](Kestrix::Direct3D11Wrapper& g) { g.setDepthStencilState("STENCIL_ONLY"); }}},
        {"the depth state made again", {field, remakeDepthState}},
        {"a target made again", {field, remakeSecondViews}},
        {"the device made again", {field, remakeDevice}},
        {"the registries cleared and filled again", {field, [](Kestrix::Direct3D11Wrapper& g) {
             // Empties the whole registry instead of replacing one entry, so a remembered lookup
             // cannot rely on the entry it found earlier still being there.
             for (auto& entry : g.depthStencilStates)
                 platform::safeRelease(entry.second);
             g.depthStencilStates.clear();
             g.createDepthStencilState();
         }}},
    };
    const bool wasLogging = platform::frameLog().enabled();
    // The device is not reset between cases: each starts from what the one before left bound, with
    // the same remembered lookups, so its first step is already a check on the previous change.
    for (const auto& c : cases) {
        platform::frameLog().setEnabled(false);
        for (const Step& step : c.steps)
            step(gfx);
        // The call under test runs with the log still off, so it may skip binds. The log is
        // switched on only for the draw that shows the outcome.
        gfx.setViewsAndDepthStencilState("DEF_SEC", views, "NOTHING", depth);
        platform::frameLog().setEnabled(true);
        const platform::DrawRecord& last = drawOnce(4);
        ASSERT_EQ(last.renderTargets.size(), 2u) << c.what;
        // Compares objects and not names, because a view made again has the same name as the one
        // it replaced. Using at() makes a missing entry throw instead of quietly adding a null
        // one.
        EXPECT_TRUE(last.renderTargets[0].is(gfx.renderTargetViews.at("DEFAULT"))) << c.what;
        EXPECT_TRUE(last.renderTargets[1].is(gfx.renderTargetViews.at("SECOND"))) << c.what;
        EXPECT_TRUE(last.depthStencilView.is(gfx.depthStencilViews.at("DEFAULT"))) << c.what;
        EXPECT_TRUE(last.depthStencilState.is(gfx.depthStencilStates.at("NOTHING"))) << c.what;
    }

    // The log switched on between two calls: the second records both binds,
    // in the order of the two calls by name.
    platform::frameLog().setEnabled(false);
    // Leaves both views and state bound while nothing is recorded, so the next call has nothing
    // new to bind and would do nothing with the log off.
    field(gfx);
    platform::resetFrameLog();
    platform::frameLog().setEnabled(true);
    gfx.setViewsAndDepthStencilState("DEF_SEC", views, "NOTHING", depth);
    std::vector<std::string> calls;
    for (const platform::BindRecord& bind : platform::frameLog().binds())
        calls.emplace_back(bind.call);
    // The pair accounts for three records, one for each target and one for the depth view, and the
    // state follows. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"OMSetRenderTargets", "OMSetRenderTargets", "OMSetRenderTargets",
                         "OMSetDepthStencilState"}));
    platform::frameLog().setEnabled(wasLogging);
}

// The log adds records, never other binds: a bind the wrapper leaves out
// as held is left out with the log on too, and recorded as the object the
// context holds. A slot changed behind the wrapper's back then shows in the
// logged draw and in its record just as it goes unlogged.
TEST_F(GraphicsBindingTest, WithTheLogOnTheSameBindsAreLeftOutAndRecordedAsHeld)
{
    using Behind = std::function<void(ID3D11DeviceContext&)>;
    // Each case changes one bind directly on the device context, which the wrapper does not
    // notice, and names the call to look for and the part of the draw record that shows the
    // change.
    const struct {
        const char* what;
        const char* call;
        Behind behind;
        std::function<std::string(const platform::DrawRecord&)> seen;
    } cases[] = {
        {"texture", "PSSetShaderResources",
            [](ID3D11DeviceContext& c) {
                // The call takes an array of views, so emptying one slot needs the address of a
                // null pointer and not a null array.
                ID3D11ShaderResourceView* none = nullptr;
                c.PSSetShaderResources(0, 1, &none);
            },
            [](const platform::DrawRecord& d) { return d.texture(0); }},
        {"depth state", "OMSetDepthStencilState", [](ID3D11DeviceContext& c) { c.OMSetDepthStencilState(nullptr, 0); },
            [](const platform::DrawRecord& d) { return d.depthStencilState.name; }},
    };
    const bool wasLogging = platform::frameLog().enabled();
    for (const auto& c : cases) {
        // Indexed by the flag of the loop below: 0 for the run with the log off, 1 for the run
        // with it on.
        std::string seen[2];
        std::string recorded[2];
        for (const bool logged : {false, true}) {
            gfx.release();
            initAt(640, 480);
            // On for the preparation in both runs, so they differ only in the two repeated calls
            // further down.
            platform::frameLog().setEnabled(true);
            gfx.setDepthStencilState("STENCIL_ONLY");
            gfx.textureToPixelShader("THIRD", 0);
            gfx.draw(4);
            // From here on the wrapper still believes its own bind is in place while the context
            // holds something else.
            c.behind(*gfx.deviceContext);
            platform::frameLog().setEnabled(logged);
            // Leaves only the repeated calls and the final draw in the log, so the preparation's
            // binds cannot be mistaken for theirs.
            platform::resetFrameLog();
            // Asks for the same state and texture as before. The wrapper counts both as held and
            // sends neither to the context, so the change made behind it survives.
            gfx.setDepthStencilState("STENCIL_ONLY");
            gfx.textureToPixelShader("THIRD", 0);
            platform::frameLog().setEnabled(true);
            seen[logged] = c.seen(drawOnce(4));
            const auto binds = platform::frameLog().bindsOf(c.call);
            // "none" means that no record was made at all, which differs from a record whose
            // object has no name because the context holds nothing there.
            recorded[logged] = binds.empty() ? std::string("none") : binds.back()->object.name;
        }
        // If the logged run did bind again, the texture case would show THIRD here while the
        // unlogged run showed an empty slot, and the log would be hiding the change.
        EXPECT_EQ(seen[1], seen[0]) << c.what;
        EXPECT_EQ(seen[0], "") << c.what;
        EXPECT_EQ(recorded[1], "") << c.what;
        EXPECT_EQ(recorded[0], "none") << c.what;
    }
    platform::frameLog().setEnabled(wasLogging);
}

// With the log on, every call is recorded as it was asked.
TEST_F(GraphicsBindingTest, WithTheLogOnEveryBindIsRecorded)
{
    // Initialisation may have recorded binds too, and the counts below are exact.
    platform::resetFrameLog();
    for (int i = 0; i < 3; ++i) {
        gfx.setViews("DEF_SEC");
        gfx.setDepthStencilState("NOTHING");
        gfx.setBlendState("ALPHA");
        gfx.draw(4);
        gfx.setBlendState("NOTHING");
    }
    // Three passes with two blend sets each, ALPHA and NOTHING, make 6. The second and third pass
    // ask for views and a depth state that are already bound, and those requests must be counted
    // as well.
    EXPECT_EQ(platform::frameLog().bindsOf("OMSetBlendState").size(), 6u);
    EXPECT_EQ(platform::frameLog().bindsOf("OMSetDepthStencilState").size(), 3u);
    // Two targets and the depth view a call.
    EXPECT_EQ(platform::frameLog().bindsOf("OMSetRenderTargets").size(), 9u);
}

} // namespace
} // namespace graphics_test

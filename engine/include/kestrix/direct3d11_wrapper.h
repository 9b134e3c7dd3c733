// Kestrix's graphics layer: the device, its context and the swap chain of
// the game window, and the name-keyed registries in which every view,
// shader, buffer, texture, state, viewport and model lives. The game draws
// by naming keys.
//
// The order and the types of the fields are shared with the game, which
// compiles the template members at the end of this header into itself.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <kestrix/constant_buffers.h>
#include <kestrix/export.h>
#include <kestrix/name_registry.h>
#include <kestrix/obj_model.h>
#include <platform/d3d11.h>
#include <platform/d3d11_held_binds.h>
#include <platform/d3dx.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

namespace Kestrix {

// Shows a failure the way every graphics failure is shown: no owner window,
// caption "Error", exclamation icon.
inline void showGraphicsError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// Gives a created object its registry key as its name in the frame log, so
// that a recorded draw reads as the names the game used.
template <class T>
inline void nameGraphicsObject(T* object, const std::string& key)
{
    if (object)
        platform::setDebugName(object, key);
}

class KESTRIX_API Direct3D11Wrapper {
public:
    template <class T>
    using Registry = NameRegistry<T>;

    Direct3D11Wrapper();
    ~Direct3D11Wrapper();
    // The wrapper owns one reference per registered object; copies would
    // release them twice.
    Direct3D11Wrapper(const Direct3D11Wrapper&) = delete;
    Direct3D11Wrapper& operator=(const Direct3D11Wrapper&) = delete;

    // Device, views and fixed states.
    bool init(double width, double height, int refreshRate, HWND window, bool fullscreen, std::string shaderModel);
    bool release();
    bool createDeviceAndSwapChain(int refreshRate, HWND window, bool fullscreen);
    void createDefaultViews();
    void createViews(const std::string& name, unsigned width, unsigned height);
    void setViews(const std::string& name);
    void clearViews(const std::string& name, D3DXVECTOR4 color);
    void createViewport(const std::string& name, float topLeftX, float topLeftY, float width, float height, float minDepth, float maxDepth);
    void setViewport(const std::string& name);
    void createRasterizerState();
    void createDepthStencilState();
    void createBlendState();
    void setRasterizerState(const std::string& name);
    // The rectangle of the target (in its pixels; right and bottom just
    // outside) that draws reach under a "_SCISSOR" rasterizer state.
    void setScissorRect(LONG left, LONG top, LONG right, LONG bottom);
    void setDepthStencilState(const std::string& name);
    void setBlendState(const std::string& name);
    bool createSamplerState(const std::string& name, D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE addressMode);
    void samplerStateToPixelShader(const std::string& name);
    void setPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY topology);
    void draw(int vertexCount);
    void drawIndexed(int indexCount);
    void presentBackBuffer();

    // Named resources.
    bool createTexture(const std::string& name, const std::string& path);
    // The same texture from an image decoded already (platform::decodeImage)
    // out of the bytes its file holds now, with the same failures. The path
    // of that file, when given, names the texture as createTexture(name,
    // path) does: the frame log then tells which file a draw shows.
    bool createTexture(const std::string& name, platform::DecodedImage&& image, const std::string& sourcePath = std::string());
    // Starts decoding image files on a worker thread, so that a later
    // createTexture of one of these paths only makes the texture, provided
    // the file still holds the same bytes. Failures are not reported here:
    // createTexture reports them as ever. A new list replaces the images of
    // the last one that were not used.
    void prefetchTextures(const std::vector<std::string>& paths);
    // True when every image of the last prefetchTextures is decoded.
    bool prefetchedTexturesReady() const;
    // How many of the images decoded ahead are textures already.
    std::size_t prefetchedTexturesMade() const;
    // Makes the textures of images decoded ahead, as many as a few
    // milliseconds allow (presentBackBuffer does it every frame, from the
    // frame after the one that listed them), so that
    // the loads that use them only name them: a stage's textures are made
    // over the frames before it rather than all in the frame it begins.
    // True when it made any.
    bool makePrefetchedTextures();
    // The pipelines (shaders with the states they draw under) that `scene`
    // drew when it was last played are drawn ahead, a few each frame, into
    // targets nobody sees, so that its first draws of them cost the frame
    // nothing more; those drawn after recordPipelinesFor(scene) are kept for
    // its next playing (an empty name keeps none). See
    // platform::prefetchPipelines.
    void prefetchPipelines(const std::string& scene);
    void recordPipelinesFor(const std::string& scene);
    // True when the pipelines of the last prefetchPipelines are all drawn.
    bool prefetchedPipelinesReady() const;
    bool createVertexShader(const std::string& path, const std::string& shaderName, const std::string& layoutName, D3D11_INPUT_ELEMENT_DESC* elements, unsigned elementCount);
    bool createPixelShader(const std::string& path, const std::string& name);
    bool createGeometryShader(const std::string& path, const std::string& name);
    bool createIndexBuffer(const std::string& name, int triangleCount, int* indices, int number);
    void createVertexBuffer2DHelper(const std::string& textureName, const std::string& bufferName);
    void createVertexBuffer2DHelper_Array(const std::string& textureName, const std::string& baseName, int row, int column, int rows, int columns, bool horizontal, int end, double uStep, double vStep);
    // False when nothing was written (no such texture, or the write failed).
    bool saveTextureAsFile(const std::string& textureName, const std::string& path);
    // The same for the picture of a render target ("DEFAULT": the back
    // buffer, what the window shows once presented).
    bool saveRenderTargetAsFile(const std::string& viewName, const std::string& path);
    // Pixel size of a registered texture; false without one.
    bool textureSize(const std::string& textureName, unsigned* width, unsigned* height);

    void setVertexShader(const std::string& name);
    void setPixelShader(const std::string& name);
    void setGeometryShader(const std::string& name);
    void setInputLayout(const std::string& name);
    void constantBufferToVertexShader(const std::string& name, int slot);
    void constantBufferToPixelShader(const std::string& name, int slot);
    void constantBufferToGeometryShader(const std::string& name, int slot);
    void constantBufferToAllShader(const std::string& name, int slot, bool withGeometry);
    void textureToPixelShader(const std::string& name, int slot);
    void setIndexBuffer(const std::string& name, int number);

    // The same binds for a caller that names the same key on every draw and
    // keeps what the name found in remembered (one per key it names).
    void setVertexShader(const std::string& name, RememberedName<ID3D11VertexShader*>& remembered);
    void setPixelShader(const std::string& name, RememberedName<ID3D11PixelShader*>& remembered);
    void setGeometryShader(const std::string& name, RememberedName<ID3D11GeometryShader*>& remembered);
    void setInputLayout(const std::string& name, RememberedName<ID3D11InputLayout*>& remembered);
    void constantBufferToVertexShader(const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered);
    void constantBufferToPixelShader(const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered);
    void constantBufferToGeometryShader(const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered);
    void textureToPixelShader(const std::string& name, int slot, RememberedName<ID3D11ShaderResourceView*>& remembered);

    // What a quad or model draw binds besides its views and states, each
    // looked up beforehand (getHashTableValue with the same names).
    struct PipelineBinds {
        ID3D11VertexShader* vertexShader = nullptr;
        ID3D11GeometryShader* geometryShader = nullptr;
        ID3D11PixelShader* pixelShader = nullptr;
        // Slot 0 of each stage.
        ID3D11Buffer* vertexConstantBuffer = nullptr;
        ID3D11Buffer* geometryConstantBuffer = nullptr;
        ID3D11Buffer* pixelConstantBuffer = nullptr;
        // Input slot 0, at offset 0.
        ID3D11Buffer* vertexBuffer = nullptr;
        ID3D11InputLayout* inputLayout = nullptr;
        // Slot 0 of the pixel shader.
        ID3D11ShaderResourceView* texture = nullptr;
        // The two words side by side, after the pointers: with no padding
        // between members, a sprite's binds are written member by member,
        // not cleared as a whole first.
        UINT vertexStride = 0;
        D3D_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    };
    // Binds them as setVertexShader, setGeometryShader, setPixelShader,
    // constantBufferToVertexShader, constantBufferToGeometryShader and
    // constantBufferToPixelShader at slot 0, setVertexBuffer, setInputLayout,
    // setPrimitiveTopology and textureToPixelShader at slot 0 bind them, in
    // that order: one call for the sprites that come by the thousand. In
    // line while the pipeline is bound already.
    void bindPipeline(const PipelineBinds& binds);

    // What a setViews name found: its render targets and depth view.
    struct RememberedViews {
        RememberedName<ID3D11RenderTargetView*> first;
        RememberedName<ID3D11RenderTargetView*> second;
        RememberedName<ID3D11DepthStencilView*> depth;
        // Which of the paired names it is (0 when none), once known.
        int pair = -1;
        // Kept by setViewsAndDepthStencilState once it has bound what its
        // names find: the registries' latest epoch then, and the wrapper's
        // epoch of its bound views and depth state.
        std::uint64_t namesEpoch = 0;
        std::uint64_t boundEpoch = 0;
    };
    void setViews(const std::string& name, RememberedViews& remembered);
    // setViews(views, rememberedViews) and then
    // setDepthStencilState(depthState, rememberedDepth), in one call: what
    // sprites drawn by the thousand set before each of them. In line while
    // nothing is left to bind.
    void setViewsAndDepthStencilState(const std::string& views, RememberedViews& rememberedViews,
        const std::string& depthState, RememberedName<ID3D11DepthStencilState*>& rememberedDepth);
    void setDepthStencilState(const std::string& name, RememberedName<ID3D11DepthStencilState*>& remembered);
    // In line while the state only waits for the next draw.
    void setBlendState(const std::string& name, RememberedName<ID3D11BlendState*>& remembered);

    void deleteVertexShader(const std::string& shaderName, const std::string& layoutName);
    void deletePixelShader(const std::string& name);
    void deleteGeometryShader(const std::string& name);
    void deleteConstantBuffer(const std::string& name);
    void deleteVertexBuffer(const std::string& name);
    void deleteTexture(const std::string& name);

    // Constant-buffer fills: each maps the named buffer with discard and
    // writes its whole structure.
    void prepareCBVertex2D(const std::string& name, D3DXMATRIX* world);
    void prepareCBVertex3D(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection);
    void prepareCBVertex3DWorld(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection);
    void prepareCBVertex3DWorldInverse(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection);
    void prepareCBVertexBump(const std::string& name, D3DXVECTOR4 a, D3DXVECTOR4 b);
    void prepareCBGeometryPointSprite2D(const std::string& name, D3DXMATRIX* world, double spriteWidth, double spriteHeight);
    void prepareCBGeometryPointSprite3D(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection, double a, double b);
    void prepareCBPixelAlpha(const std::string& name, double alpha);
    void prepareCBPixel2Param(const std::string& name, double a, double b);
    void prepareCBPixel6Param(const std::string& name, double a, double b, double c, double d, double e, double f);
    void prepareCBPixelColor(const std::string& name, D3DXVECTOR4 color);
    void prepareCBBothCamera(const std::string& name, D3DXVECTOR4 position);
    void prepareCBPixelColorAlpha(const std::string& name, D3DXVECTOR4 color, double alpha);
    void prepareCBPixelDirectionalLight(const std::string& name, D3DXVECTOR4 vector, double value);
    void prepareCBPixelLifeGauge(const std::string& name, double a, double b, double c, D3DXVECTOR3 color);
    void prepareCBPixelDistortion(const std::string& name, double a, double b, double c, D3DXVECTOR2 vector);
    void prepareCBPixelCircle(const std::string& name, D3DXVECTOR2 center, double a, double b, int value);
    void prepareCBPixelLambertMaterial(const std::string& name, OBJModel::MATERIAL_TYPE* material, double a, double b, double c, bool useColor, D3DXVECTOR4 color);
    void prepareCBPixelPhongMaterial(const std::string& name, OBJModel::MATERIAL_TYPE* material, double a, double b, double c, double d, double e, bool useColor, D3DXVECTOR4 color);
    // The same fills for a caller that names the same buffer on every draw.
    void prepareCBVertex2D(const std::string& name, D3DXMATRIX* world, RememberedName<ID3D11Buffer*>& remembered);
    void prepareCBPixelAlpha(const std::string& name, double alpha, RememberedName<ID3D11Buffer*>& remembered);
    void prepareCBPixelColorAlpha(const std::string& name, D3DXVECTOR4 color, double alpha, RememberedName<ID3D11Buffer*>& remembered);

    // Matrices. 2D positions and sizes are in the logical 640x480 screen;
    // angles in degrees unless said otherwise.
    void createWorldMatrix2D(D3DXMATRIX* out, double x, double y, double width, double height, double scaleX, double scaleY, double angle);
    void createWorldMatrix2D_NotCentering(D3DXMATRIX* out, double x, double y, double scaleX, double scaleY, double angle);
    // The same world matrix in two steps, for a sprite drawn again and again
    // with one size, scale and angle in new places: its shape (centred,
    // scaled and turned), then that shape put at (x, y). The same floats to
    // the bit as createWorldMatrix2D, which takes these two steps itself.
    void createSpriteShape2D(D3DXMATRIX* out, double width, double height, double scaleX, double scaleY, double angle);
    void placeSpriteShape2D(D3DXMATRIX* out, const D3DXMATRIX& shape, double x, double y);
    void createWorldMatrix3D(D3DXMATRIX* out, double x, double y, double z, double scaleX, double scaleY, double scaleZ, double rotX, double rotY, double rotZ);
    void createViewMatrix(D3DXMATRIX* out, D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up);
    static void createProjectionMatrix(D3DXMATRIX* out, double fovY, double aspect, double nearZ, double farZ);
    static void createResultMatrix2D(D3DXMATRIX* out, D3DXMATRIX* world);
    static void createResultMatrix3D(D3DXMATRIX* out, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection);

    // OBJ models.
    void createMeshFromOBJ_Texture(const char* path, const std::string& name);
    void createMeshFromOBJ_Material(const char* path, const std::string& name);
    void createMeshFromOBJ_Bump(const char* path, const std::string& name);
    void registerOBJModel(OBJReader* reader, const std::string& name);
    std::shared_ptr<OBJModel> getOBJModel(const std::string& name);
    void deleteModels();
    static D3DXVECTOR4 calcTangent(D3DXVECTOR3 p0, D3DXVECTOR3 p1, D3DXVECTOR3 p2, D3DXVECTOR2 uv0, D3DXVECTOR2 uv1, D3DXVECTOR2 uv2, D3DXVECTOR3 normal);

    // Makes every vertex buffer of the library: exactly `count` vertices.
    template <class T>
    bool createNamedVertexBuffer(const std::string& name, T* vertices, int count);

    // Compiled into the game from this header.
    template <class T>
    bool createVertexBuffer(T* vertices, int count, const std::string& name);
    template <class T>
    bool createConstantBuffer(const std::string& name);
    template <class T>
    void setVertexBuffer(const std::string& name);
    template <class T>
    void setVertexBuffer(const std::string& name, RememberedName<ID3D11Buffer*>& remembered);

    ID3D11Device* device;
    IDXGISwapChain* swapChain;
    ID3D11DeviceContext* deviceContext;
    Registry<ID3D11RenderTargetView*> renderTargetViews;
    Registry<ID3D11DepthStencilView*> depthStencilViews;
    Registry<ID3D11VertexShader*> vertexShaders;
    Registry<ID3D11PixelShader*> pixelShaders;
    Registry<ID3D11GeometryShader*> geometryShaders;
    Registry<ID3D11Buffer*> constantBuffers;
    Registry<ID3D11InputLayout*> inputLayouts;
    Registry<ID3D11Buffer*> vertexBuffers;
    Registry<ID3D11Buffer*> indexBuffers;
    Registry<ID3D11ShaderResourceView*> textures;
    Registry<ID3D11SamplerState*> samplerStates;
    Registry<ID3D11DepthStencilState*> depthStencilStates;
    Registry<ID3D11BlendState*> blendStates;
    Registry<ID3D11RasterizerState*> rasterizerStates;
    Registry<std::shared_ptr<D3D11_VIEWPORT>> viewports;
    Registry<std::shared_ptr<OBJModel>> objModels;
    std::int32_t screenWidth;
    std::int32_t screenHeight;
    double screenScaleX;
    double screenScaleY;
    std::string shaderModel;

private:
    // Names a texture made and registers it (a name taken keeps its texture).
    bool registerTexture(const std::string& name, ID3D11ShaderResourceView* view, const std::string& sourcePath);
    // Lets go of the images decoded ahead and the textures made of them.
    void dropPrefetchedTextures();
    // Makes one pixel shader compiled ahead (prefetchPixelShaders) when
    // `mayMake`, from the frame after the one that listed it, so that its
    // createPixelShader only names it while the file compiles to the same
    // code. presentBackBuffer lets it make one at a present that made no
    // texture.
    void makePrefetchedShader(bool mayMake);
    // Lets go of the shaders compiled and made ahead.
    void dropPrefetchedShaders();
    enum class ShaderKind { Vertex, Pixel, Geometry };

    // The two calls above, when their answer kept is not enough.
    void bindViewsAndDepthStencilStateByName(const std::string& views, RememberedViews& rememberedViews,
        const std::string& depthState, RememberedName<ID3D11DepthStencilState*>& rememberedDepth);
    void setBlendStateByName(const std::string& name, RememberedName<ID3D11BlendState*>& remembered);
    // bindPipeline for what the wrapper has not bound already, or with the
    // log on, which records the binds it leaves out.
    void bindPipelineAsAsked(const PipelineBinds& binds);
    // With the log on, records a bind left out as its object is bound.
    void logHeld(platform::HeldBind bind);
    template <class Slot, class T, class Bind>
    void bindUnlessHeld(Slot& kept, T object, platform::HeldBind held, Bind bind);
    // Whether the slots kept hold the whole pipeline already.
    bool holdsPipeline(const PipelineBinds& binds) const;
    // The blend factor that goes with a blend state's name: "MUL" multiplies
    // by ones, "SCREEN" by zeros, the others give none.
    [[gnu::always_inline]] static const float* blendFactorOf(const std::string& name)
    {
        static constexpr float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Told apart by length first: most names are neither.
        constexpr std::string_view MUL = "MUL";
        constexpr std::string_view SCREEN = "SCREEN";
        if (name.size() == MUL.size() && sameNameText(name.data(), MUL.data(), MUL.size()))
            return kOnes;
        if (name.size() == SCREEN.size() && sameNameText(name.data(), SCREEN.data(), SCREEN.size()))
            return kZeros;
        return nullptr;
    }
    // The process's one frame log, asked by the binds made in line.
    const platform::FrameLog& frameLog_ = platform::frameLog();

    // Registers object under name when the name holds nothing yet (absent,
    // or an entry left empty by a failed creation); a name that holds an
    // object keeps it, and the new object is released. True when an object
    // stands under the name afterwards (the new one, or the first one kept).
    template <class T>
    static bool registerObject(Registry<T>& registry, const std::string& name, T object);
    template <class T>
    static void deleteObject(Registry<T*>& registry, const std::string& name);
    template <class T>
    static void releaseAll(Registry<T*>& registry);
    bool createShader(const std::string& path, const char* entryPoint, const char* profilePrefix, const char* failureText, ShaderKind kind, const std::string& shaderName, const std::string& layoutName, const D3D11_INPUT_ELEMENT_DESC* elements, unsigned elementCount);
    void buildQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float width, float height, double uMin, double uMax, double vMin, double vMax);
    // prepareCBVertex2D into a buffer found already.
    void fillVertex2D(ID3D11Buffer* buffer, const D3DXMATRIX& world);
    template <class T>
    void fill(const std::string& name, const T& data);
    template <class T>
    void fill(ID3D11Buffer* buffer, const T& data);
    void bindViews(UINT count, ID3D11RenderTargetView* const* targets, ID3D11DepthStencilView* depth);
    // Whether the wrapper bound these views last.
    bool viewsBound(UINT count, ID3D11RenderTargetView* const* targets, ID3D11DepthStencilView* depth) const;
    void bindDepthStencilState(ID3D11DepthStencilState* state);
    void bindBlendState(ID3D11BlendState* state, const float* factor);
    // Hands the context what was set but not yet bound; before every draw.
    void bindPendingStates();
    // The binds of the pipeline the sprites and models set before each
    // draw; a bind of what the wrapper bound there last is left out, and
    // recorded while the frame log is on. Slot 0 alone is kept for the
    // buffers and textures; other slots are bound as asked.
    void bindVertexShader(ID3D11VertexShader* shader);
    void bindPixelShader(ID3D11PixelShader* shader);
    void bindGeometryShader(ID3D11GeometryShader* shader);
    void bindInputLayout(ID3D11InputLayout* layout);
    void bindConstantBuffer(ShaderKind stage, int slot, ID3D11Buffer* buffer);
    void bindTexture(int slot, ID3D11ShaderResourceView* view);
    void bindVertexBuffer(ID3D11Buffer* buffer, UINT stride);

    // The states that only the wrapper binds, as it last bound them, so
    // that binding the same again is left out: a call into the context for
    // each of a sprite's dozen binds costs more than the sprite's draw. The
    // frame log records a bind left out as if it were made, from what the
    // context holds, so logged runs take this same way. The blend state is
    // bound at the next draw: sprites that set theirs before they draw and
    // put "NOTHING" back after change nothing between alike draws. The
    // context holds a reference to every bound object, so none of these
    // can be released and its address reused while it is bound.
    struct BoundStates {
        bool viewsKnown = false;
        UINT targetCount = 0;
        ID3D11RenderTargetView* targets[2] = {};
        ID3D11DepthStencilView* depthView = nullptr;
        bool depthStencilKnown = false;
        ID3D11DepthStencilState* depthStencil = nullptr;
        // A fresh epoch each time views or a depth state are bound, and
        // when all this is forgotten: never the same in two wrappers.
        std::uint64_t viewsEpoch = freshNameRegistryEpoch();
        bool blendKnown = false;
        ID3D11BlendState* blend = nullptr;
        const float* blendFactor = nullptr;
        // Set and not yet bound; the registry keeps the object alive.
        bool blendPending = false;
        ID3D11BlendState* pendingBlend = nullptr;
        const float* pendingBlendFactor = nullptr;

        // One binding as the wrapper last made it, once it has made one.
        template <class T>
        struct Slot {
            bool known = false;
            T object{};
            bool holds(T candidate) const { return known && object == candidate; }
            void set(T candidate)
            {
                known = true;
                object = candidate;
            }
        };
        Slot<ID3D11VertexShader*> vertexShader;
        Slot<ID3D11PixelShader*> pixelShader;
        Slot<ID3D11GeometryShader*> geometryShader;
        Slot<ID3D11InputLayout*> inputLayout;
        // Slot 0 of the vertex, pixel and geometry stages.
        Slot<ID3D11Buffer*> constantBuffers[3];
        Slot<ID3D11Buffer*> vertexBuffer;
        UINT vertexStride = 0;
        Slot<D3D_PRIMITIVE_TOPOLOGY> topology;
        // The context empties a texture slot whose texture becomes a render
        // target, so this one is forgotten whenever the targets change.
        Slot<ID3D11ShaderResourceView*> pixelTexture;
    };
    BoundStates bound_;
};

inline void Direct3D11Wrapper::setViewsAndDepthStencilState(const std::string& views,
    RememberedViews& rememberedViews, const std::string& depthState,
    RememberedName<ID3D11DepthStencilState*>& rememberedDepth)
{
    // The field's sprites set the same views and the same state before
    // every draw. Once a call has bound what these names find, nothing is
    // left to do while no registry has changed and this wrapper has bound
    // no other views or depth state since; the log records both binds.
    if (rememberedViews.namesEpoch == latestNameRegistryEpoch() && rememberedViews.boundEpoch == bound_.viewsEpoch)
        [[likely]] {
        if (frameLog_.enabled()) [[unlikely]] {
            platform::logHeldBind(deviceContext, platform::HeldBind::RenderTargets);
            platform::logHeldBind(deviceContext, platform::HeldBind::DepthStencilState);
        }
        return;
    }
    bindViewsAndDepthStencilStateByName(views, rememberedViews, depthState, rememberedDepth);
}

inline void Direct3D11Wrapper::setBlendState(const std::string& name, RememberedName<ID3D11BlendState*>& remembered)
{
    // Sprites set a blend state before and after every draw: a name found
    // before and without a blend factor waits for the next draw here, as
    // bindBlendState has it wait.
    if (remembered.epoch == blendStates.epoch() && deviceContext && !blendFactorOf(name)) [[likely]] {
        ID3D11BlendState* const state = remembered.entry ? *remembered.entry : nullptr;
        if (frameLog_.enabled()) [[unlikely]]
            platform::logBlendStateAsked(deviceContext, state);
        bound_.blendPending = true;
        bound_.pendingBlend = state;
        bound_.pendingBlendFactor = nullptr;
        return;
    }
    setBlendStateByName(name, remembered);
}

inline void Direct3D11Wrapper::draw(int vertexCount)
{
    if (!deviceContext || vertexCount <= 0)
        return;
    // Mostly the blend state the last draw bound, set again: then nothing
    // is left to bind, and no call is made to find that out.
    if (bound_.blendPending && bound_.blendKnown && bound_.blend == bound_.pendingBlend &&
        bound_.blendFactor == bound_.pendingBlendFactor)
        bound_.blendPending = false;
    else
        bindPendingStates();
    deviceContext->Draw(static_cast<UINT>(vertexCount), 0);
}

inline bool Direct3D11Wrapper::holdsPipeline(const PipelineBinds& binds) const
{
    // Every slot known, and no bit of any object different, put together
    // without a branch.
    const BoundStates& b = bound_;
    const bool known = b.vertexShader.known & b.geometryShader.known & b.pixelShader.known &
        b.constantBuffers[0].known & b.constantBuffers[2].known & b.constantBuffers[1].known & b.vertexBuffer.known &
        b.inputLayout.known & b.topology.known & b.pixelTexture.known;
    const auto bits = [](const auto* object) { return reinterpret_cast<std::uintptr_t>(object); };
    const std::uintptr_t different = (bits(b.vertexShader.object) ^ bits(binds.vertexShader)) |
        (bits(b.geometryShader.object) ^ bits(binds.geometryShader)) |
        (bits(b.pixelShader.object) ^ bits(binds.pixelShader)) |
        (bits(b.constantBuffers[0].object) ^ bits(binds.vertexConstantBuffer)) |
        (bits(b.constantBuffers[2].object) ^ bits(binds.geometryConstantBuffer)) |
        (bits(b.constantBuffers[1].object) ^ bits(binds.pixelConstantBuffer)) |
        (bits(b.vertexBuffer.object) ^ bits(binds.vertexBuffer)) | (b.vertexStride ^ binds.vertexStride) |
        (bits(b.inputLayout.object) ^ bits(binds.inputLayout)) |
        static_cast<std::uintptr_t>(static_cast<unsigned>(b.topology.object) ^ static_cast<unsigned>(binds.topology)) |
        (bits(b.pixelTexture.object) ^ bits(binds.texture));
    return known & (different == 0);
}

inline void Direct3D11Wrapper::bindPipeline(const PipelineBinds& binds)
{
    // Alike sprites one after another bind nothing new; with the log on,
    // the binds left out are recorded.
    if (deviceContext && holdsPipeline(binds)) [[likely]] {
        if (frameLog_.enabled()) [[unlikely]]
            bindPipelineAsAsked(binds);
        return;
    }
    bindPipelineAsAsked(binds);
}

template <class T>
bool Direct3D11Wrapper::registerObject(Registry<T>& registry, const std::string& name, T object)
{
    const auto [entry, added] = registry.try_emplace(name);
    if (added || !entry->second) {
        entry->second = std::move(object);
        return static_cast<bool>(entry->second);
    }
    if constexpr (std::is_pointer_v<T>) {
        if (object)
            object->Release();
    }
    return true;
}

template <class T>
bool Direct3D11Wrapper::createNamedVertexBuffer(const std::string& name, T* vertices, int count)
{
    return createVertexBuffer<T>(vertices, count, name);
}

template <class T>
bool Direct3D11Wrapper::createVertexBuffer(T* vertices, int count, const std::string& name)
{
    D3D11_BUFFER_DESC desc{};
    // A count that does not fit one buffer makes the creation fail.
    const bool fits = count > 0 && static_cast<unsigned long long>(count) <= 0xFFFFFFFFull / sizeof(T);
    desc.ByteWidth = fits ? static_cast<UINT>(sizeof(T) * static_cast<std::size_t>(count)) : 0u;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    D3D11_SUBRESOURCE_DATA data{};
    data.pSysMem = vertices;
    data.SysMemPitch = 0;
    data.SysMemSlicePitch = 0;
    ID3D11Buffer* buffer = nullptr;
    if (!device || FAILED(device->CreateBuffer(&desc, &data, &buffer))) {
        showGraphicsError("頂点バッファの作成に失敗しました。");
        return false;
    }
    nameGraphicsObject(buffer, name);
    return registerObject(vertexBuffers, name, buffer);
}

template <class T>
bool Direct3D11Wrapper::createConstantBuffer(const std::string& name)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(sizeof(T));
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    ID3D11Buffer* buffer = nullptr;
    if (!device || FAILED(device->CreateBuffer(&desc, nullptr, &buffer))) {
        showGraphicsError("コンスタントバッファの作成に失敗しました。");
        return false;
    }
    nameGraphicsObject(buffer, name);
    return registerObject(constantBuffers, name, buffer);
}

template <class T>
void Direct3D11Wrapper::setVertexBuffer(const std::string& name)
{
    ID3D11Buffer* buffer = getHashTableValue(vertexBuffers, name);
    if (deviceContext)
        bindVertexBuffer(buffer, static_cast<UINT>(sizeof(T)));
}

template <class T>
void Direct3D11Wrapper::setVertexBuffer(const std::string& name, RememberedName<ID3D11Buffer*>& remembered)
{
    ID3D11Buffer* buffer = getHashTableValue(vertexBuffers, name, remembered);
    if (deviceContext)
        bindVertexBuffer(buffer, static_cast<UINT>(sizeof(T)));
}

} // namespace Kestrix

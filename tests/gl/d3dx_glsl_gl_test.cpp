// The compiler's GLSL on a real OpenGL 4.5 driver: it compiles, the stages
// link, and a sprite drawn with mul(position, world) lands where Direct3D
// puts it.
#include <gtest/gtest.h>

#include <platform/d3dx.h>
#include <platform/shader_binary.h>

// Compiles HLSL samples with the D3D compiler, decodes each result into a ShaderBinary, and hands
// its GLSL text to a live OpenGL context. The fixture owns a hidden window, the context and a
// table of driver functions, and its helpers turn decoded stages into linked programs. One test
// stops at linking; the other feeds constants, vertices and a texture through the binding numbers
// and locations the decoded shader gives, draws off screen and checks single pixels. The define
// below must precede the OpenGL header, which then declares the prototypes whose types Gl copies.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/hlsl_samples.h"

namespace {

using hlsl_samples::SPRITE_PS;
using hlsl_samples::SPRITE_VS;

const char* const PASS_VS = R"(
float4 VS(float3 pos : POSITION) : SV_POSITION { return float4(pos, 1); }
)";

// Each float3 pad fills its 16-byte register, so world takes registers 0 to 3, spriteWidth starts
// register 4 and spriteHeight register 5. The corners come out as (0,0), (0,1), (1,0), (1,1), the
// order a four-vertex strip needs. This stage is compiled and linked here but not drawn with.
const char* const POINT_SPRITE_GS = R"(
cbuffer CB_GEOMETRY_POINT_SPRITE_2D : register(b0)
{
    float4x4 world;
    float spriteWidth; float3 pad0;
    float spriteHeight; float3 pad1;
};
struct GS_IN { float4 pos : SV_POSITION; };
struct GS_OUT { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; float4 tint : COLOR0; };
[maxvertexcount(4)]
void GS(point GS_IN input[1], inout TriangleStream<GS_OUT> stream)
{
    GS_OUT o;
    for (int i = 0; i < 4; ++i) {
        float2 c = float2(i / 2, i % 2);
        o.pos = mul(float4(c.x * spriteWidth, c.y * spriteHeight, 0, 1), world);
        o.uv = c;
        o.tint = float4(1, 1, 1, 1);
        stream.Append(o);
    }
}
)";

// A failed compile is recorded as a test failure and gives an empty ShaderBinary, so the caller
// runs on and may report further failures that follow from the first.
platform::ShaderBinary compile(const char* source, const char* entry, const char* profile)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const HRESULT hr = D3DX11CompileFromMemory(source, std::strlen(source), "test.hlsl", nullptr, nullptr, entry,
                                               profile, 0, 0, nullptr, &code, &errors, nullptr);
    // Copied into a string because the text belongs to the blob, which is released before the
    // message is used.
    std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors)
        errors->Release();
    EXPECT_EQ(hr, S_OK) << text;
    if (!code)
        return {};
    auto binary = platform::decodeShaderBinary(code->GetBufferPointer(), code->GetBufferSize());
    code->Release();
    return binary ? *binary : platform::ShaderBinary{};
}

// The OpenGL entry points the test uses, fetched from the driver.
struct Gl {
// The member hides the global function of the same name, so the leading :: is what reaches the
// header's prototype. The initialisers run when a Gl is constructed, which is why that has to wait
// for a context.
#define ORVALE_GL(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name))
    ORVALE_GL(glGetError);
    ORVALE_GL(glCreateShader);
    ORVALE_GL(glShaderSource);
    ORVALE_GL(glCompileShader);
    ORVALE_GL(glGetShaderiv);
    ORVALE_GL(glGetShaderInfoLog);
    ORVALE_GL(glDeleteShader);
    ORVALE_GL(glCreateProgram);
    ORVALE_GL(glAttachShader);
    ORVALE_GL(glLinkProgram);
    ORVALE_GL(glGetProgramiv);
    ORVALE_GL(glGetProgramInfoLog);
    ORVALE_GL(glDeleteProgram);
    ORVALE_GL(glUseProgram);
    ORVALE_GL(glGenBuffers);
    ORVALE_GL(glBindBuffer);
    ORVALE_GL(glBufferData);
    ORVALE_GL(glBindBufferBase);
    ORVALE_GL(glDeleteBuffers);
    ORVALE_GL(glGenVertexArrays);
    ORVALE_GL(glBindVertexArray);
    ORVALE_GL(glDeleteVertexArrays);
    ORVALE_GL(glEnableVertexAttribArray);
    ORVALE_GL(glVertexAttribPointer);
    ORVALE_GL(glGenTextures);
    ORVALE_GL(glBindTexture);
    ORVALE_GL(glActiveTexture);
    ORVALE_GL(glTexImage2D);
    ORVALE_GL(glTexParameteri);
    ORVALE_GL(glDeleteTextures);
    ORVALE_GL(glGenFramebuffers);
    ORVALE_GL(glBindFramebuffer);
    ORVALE_GL(glFramebufferTexture2D);
    ORVALE_GL(glCheckFramebufferStatus);
    ORVALE_GL(glDeleteFramebuffers);
    ORVALE_GL(glViewport);
    ORVALE_GL(glClearColor);
    ORVALE_GL(glClear);
    ORVALE_GL(glDrawArrays);
    ORVALE_GL(glReadPixels);
#undef ORVALE_GL
};

class GlslOnDriver : public ::testing::Test {
protected:
    // Serves as window size, target size and the shader's screen size, so one unit of sprite space
    // is one pixel.
    static constexpr int SIZE = 64;

    void SetUp() override
    {
        // Video and the OpenGL library stay up for the process: unloading the
        // driver would lose track of its memory.
        static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoReady) << SDL_GetError();
        // These attributes apply to windows and contexts made afterwards, so they are set before
        // both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("glsl", 0, 0, SIZE, SIZE, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        // SDL_GL_CreateContext has just made the context current, so the driver functions can be
        // looked up now.
        gl_.emplace();
    }
    // GoogleTest calls this even when SetUp stopped at an assertion, so each member may still be
    // empty. The context goes before the window it was made for.
    void TearDown() override
    {
        gl_.reset();
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // Returns the shader name even when compiling failed; the failure message carries the driver's
    // log and the whole GLSL text.
    GLuint shader(GLenum kind, const std::string& glsl)
    {
        const GLuint s = gl_->glCreateShader(kind);
        const char* text = glsl.c_str();
        gl_->glShaderSource(s, 1, &text, nullptr);
        gl_->glCompileShader(s);
        GLint ok = 0;
        gl_->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        char log[4096] = {};
        gl_->glGetShaderInfoLog(s, sizeof log, nullptr, log);
        EXPECT_TRUE(ok) << log << "\n" << glsl;
        return s;
    }

    // Links the given stages into a program the caller must delete. The binaries are only read
    // during the call.
    GLuint program(const std::vector<std::pair<GLenum, const platform::ShaderBinary*>>& stages)
    {
        const GLuint p = gl_->glCreateProgram();
        std::vector<GLuint> shaders;
        for (const auto& [kind, binary] : stages) {
            shaders.push_back(shader(kind, binary->glsl));
            gl_->glAttachShader(p, shaders.back());
        }
        gl_->glLinkProgram(p);
        GLint ok = 0;
        gl_->glGetProgramiv(p, GL_LINK_STATUS, &ok);
        char log[4096] = {};
        gl_->glGetProgramInfoLog(p, sizeof log, nullptr, log);
        EXPECT_TRUE(ok) << log;
        // An attached shader is only marked for deletion here and goes with its program, so
        // callers have just the program to delete.
        for (GLuint s : shaders)
            gl_->glDeleteShader(s);
        return p;
    }

    // Leaves the new buffer attached to the indexed binding point, where the draw finds it; the
    // caller deletes it.
    GLuint uniformBuffer(GLuint binding, const void* bytes, std::size_t size)
    {
        GLuint buffer = 0;
        gl_->glGenBuffers(1, &buffer);
        gl_->glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        gl_->glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
        gl_->glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
        return buffer;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::optional<Gl> gl_;
};

TEST_F(GlslOnDriver, StagesCompileAndLinkIntoPrograms)
{
    const auto vs = compile(SPRITE_VS, "VS", "vs_4_0");
    const auto ps = compile(SPRITE_PS, "PS", "ps_4_0");
    const auto pass = compile(PASS_VS, "VS", "vs_5_0");
    const auto gs = compile(POINT_SPRITE_GS, "GS", "gs_5_0");
    const GLuint sprite = program({{GL_VERTEX_SHADER, &vs}, {GL_FRAGMENT_SHADER, &ps}});
    const GLuint point = program({{GL_VERTEX_SHADER, &pass}, {GL_GEOMETRY_SHADER, &gs}, {GL_FRAGMENT_SHADER, &ps}});
    gl_->glDeleteProgram(sprite);
    gl_->glDeleteProgram(point);
    // OpenGL keeps an error until it is asked for, so this one check covers the calls before it.
    EXPECT_EQ(gl_->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlslOnDriver, SpriteLandsWhereTheWorldMatrixPutsIt)
{
    const auto vs = compile(SPRITE_VS, "VS", "vs_4_0");
    const auto ps = compile(SPRITE_PS, "PS", "ps_4_0");
    const GLuint p = program({{GL_VERTEX_SHADER, &vs}, {GL_FRAGMENT_SHADER, &ps}});
    gl_->glUseProgram(p);

    // An 8 x 8 quad at the origin, stretched to 16 x 8 and moved to (20, 30):
    // it must cover x 20..36 and y 30..38 of the 64 x 64 target (y down).
    D3DXMATRIX scale, move, world, transposed;
    D3DXMatrixScaling(&scale, 2, 1, 1);
    D3DXMatrixTranslation(&move, 20, 30, 0);
    // Row vectors apply the left matrix first: corner (8, 8) becomes (16, 8), then (36, 38). The
    // other order would double the move as well, to x 40.
    world = scale * move;
    // D3DXMATRIX stores rows, while HLSL constant buffers hold matrices by column unless told
    // otherwise.
    D3DXMatrixTranspose(&transposed, &world);
    // Six registers of four floats: the matrix fills elements 0 to 15, so register 4 starts at
    // element 16 and register 5 at 20.
    float vertexConstants[24] = {};
    std::memcpy(vertexConstants, static_cast<const float*>(transposed), 64);
    vertexConstants[16] = SIZE; // screenWidth, register 4
    vertexConstants[20] = SIZE; // screenHeight, register 5
    const float pixelConstants[4] = {1, 0, 0, 0};
    // Both stages use register 0, but OpenGL has one set of uniform binding points for all stages,
    // so glBinding is given the stage too.
    const GLuint buffers[2] = {
        uniformBuffer(platform::glBinding(platform::ShaderStage::Vertex, 0), vertexConstants, sizeof vertexConstants),
        uniformBuffer(platform::glBinding(platform::ShaderStage::Pixel, 0), pixelConstants, sizeof pixelConstants),
    };

    // POSITION and TEXCOORD at the locations the reflection gives.
    const float quad[] = {0, 0, 0, 0, 0, 0, 8, 0, 0, 1, 8, 0, 0, 1, 0, 8, 8, 0, 1, 1};
    GLuint vao = 0, vbo = 0;
    gl_->glGenVertexArrays(1, &vao);
    gl_->glBindVertexArray(vao);
    gl_->glGenBuffers(1, &vbo);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl_->glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // The loop treats whatever is not POSITION as the two-float texture coordinate, so it needs
    // exactly these two inputs.
    ASSERT_EQ(vs.inputs.size(), 2u);
    for (const auto& in : vs.inputs) {
        const bool position = in.semanticName == "POSITION";
        gl_->glEnableVertexAttribArray(in.location);
        gl_->glVertexAttribPointer(in.location, position ? 3 : 2, GL_FLOAT, GL_FALSE, 20,
                                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(position ? 0 : 12)));
    }

    // A white texture at the unit of texture register 0 of the pixel stage.
    GLuint texture = 0;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gl_->glActiveTexture(GL_TEXTURE0 + platform::glBinding(platform::ShaderStage::Pixel, 0));
    gl_->glGenTextures(1, &texture);
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLuint target = 0, fbo = 0;
    // Binding replaces what the active unit holds. The target therefore goes through unit 0, which
    // relies on the white texture's unit being another one.
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glGenTextures(1, &target);
    gl_->glBindTexture(GL_TEXTURE_2D, target);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_->glGenFramebuffers(1, &fbo);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl_->glViewport(0, 0, SIZE, SIZE);
    // Clearing to zero makes every pixel outside the sprite fail the test for red 255 below.
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<std::uint8_t> pixels(SIZE * SIZE * 4);
    gl_->glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(gl_->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Rows come bottom first; y counts down from the top as in Direct3D.
    auto lit = [&](int x, int y) { return pixels[((SIZE - 1 - y) * SIZE + x) * 4] == 255; };
    // Pixel (28, 34) is read from row 63 - 34 = 29, at byte (29 * 64 + 28) * 4 = 7536. Without the
    // stretch the sprite would end at x 28, leaving this and the next point dark.
    EXPECT_TRUE(lit(21, 31));
    EXPECT_TRUE(lit(28, 34));
    EXPECT_TRUE(lit(35, 37));
    EXPECT_FALSE(lit(19, 34)) << "left of the sprite";
    EXPECT_FALSE(lit(37, 34)) << "right of the stretched sprite";
    // An upside-down picture would cover y 26 to 33 and light this point.
    EXPECT_FALSE(lit(28, 29)) << "above";
    EXPECT_FALSE(lit(28, 39)) << "below";
    // Lit if the move were lost, since the quad would then stay at the origin.
    EXPECT_FALSE(lit(4, 4));

    gl_->glDeleteFramebuffers(1, &fbo);
    gl_->glDeleteTextures(1, &target);
    gl_->glDeleteTextures(1, &texture);
    gl_->glDeleteBuffers(1, &vbo);
    gl_->glDeleteBuffers(2, buffers);
    gl_->glDeleteVertexArrays(1, &vao);
    gl_->glDeleteProgram(p);
}

} // namespace

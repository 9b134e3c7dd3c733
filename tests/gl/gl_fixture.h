// A graphics object on the OpenGL backend, with a hidden window of its own,
// the game's common shaders copied into a temporary working folder, and
// helpers that draw sprites the way the game does and read pixels back.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/win32.h>

#include "bench/bench_support.h"

namespace gl_test {

using Rgba = std::array<int, 4>;

class GlTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    void SetUp() override
    {
        session_.emplace("gl");
        platform::fault::reset();
        previousFolder_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() /
                  ("orvale_gl_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "GAMEDATA");
        // The game's shader sources, from the repository this test lives in.
        const std::filesystem::path shaders = std::filesystem::path(ORVALE_SOURCE_DIR) / "data" / "GAMEDATA" / "line_hlsl";
        std::filesystem::copy(shaders, folder_ / "GAMEDATA" / "line_hlsl", std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        platform::clearRecordedMessageBoxes();

        if (!session_->startGraphics(gfx, bench_support::FrameRecording::AsBackendDecides))
            GTEST_SKIP() << "no OpenGL 4.5 core context can be made here (no display and no offscreen video driver?)";
        ready_ = true;
        platform::clearRecordedMessageBoxes();
    }

    void TearDown() override
    {
        gfx.release();
        destroyWindow();
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        std::filesystem::current_path(previousFolder_);
        std::filesystem::remove_all(folder_);
        platform::fault::reset();
        session_.reset();
    }

    static std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& record : platform::recordedMessageBoxes())
            texts.push_back(record.text);
        return texts;
    }

    // The common pipeline the sprite draws need: samplers, shaders and
    // constant buffers, as the game makes them at start-up.
    void createSpritePipeline()
    {
        ASSERT_TRUE(gfx.createSamplerState("LINEARSAMPLER", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP));
        ASSERT_TRUE(gfx.createSamplerState("POINTSAMPLER", D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP));
        auto sprite = bench_support::spriteLayout();
        ASSERT_TRUE(gfx.createVertexShader("GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw2D.hlsl", "2D_VS",
                                           "2D_LAYOUT", sprite.data(), 2));
        ASSERT_TRUE(gfx.createVertexShader("GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw3D.hlsl", "3D_VS",
                                           "3D_LAYOUT", sprite.data(), 2));
        D3D11_INPUT_ELEMENT_DESC point[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        ASSERT_TRUE(gfx.createVertexShader("GAMEDATA\\line_hlsl\\VertexShader\\common\\NotProcedure.hlsl", "NOT_VS",
                                           "NOT_LAYOUT", point, 1));
        for (const char* name : {"Simple", "Simple_Single", "Simple_Alpha", "Simple_Color", "Simple_Color_Alpha",
                                 "Simple_Alpha_Strict"}) {
            std::string key = name;
            for (char& c : key)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ASSERT_TRUE(gfx.createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + name + ".hlsl",
                                              key + "_PS"))
                << name;
        }
        ASSERT_TRUE(gfx.createGeometryShader("GAMEDATA\\line_hlsl\\GeometryShader\\PointSprite2D.hlsl",
                                             "POINT_SPRITE_2D_GS"));
        ASSERT_TRUE(gfx.createGeometryShader("GAMEDATA\\line_hlsl\\GeometryShader\\PointSprite3D.hlsl",
                                             "POINT_SPRITE_3D_GS"));
        gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D");
        gfx.createConstantBuffer<Kestrix::CB_VERTEX_3D>("CB_VERTEX_3D");
        gfx.createConstantBuffer<Kestrix::CB_GEOMETRY_POINT_SPRITE_2D>("CB_GEOMETRY_POINT_SPRITE_2D");
        gfx.createConstantBuffer<Kestrix::CB_GEOMETRY_POINT_SPRITE_3D>("CB_GEOMETRY_POINT_SPRITE_3D");
        gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
        gfx.createConstantBuffer<Kestrix::CB_PIXEL_COLOR>("CB_PIXEL_COLOR");
        gfx.createConstantBuffer<Kestrix::CB_PIXEL_COLOR_ALPHA>("CB_PIXEL_COLOR_ALPHA");
        Kestrix::POSITION_VERTEX origin{};
        origin.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        gfx.createVertexBuffer<Kestrix::POSITION_VERTEX>(&origin, 1, "POINT_SPRITE_VB");
        gfx.samplerStateToPixelShader("POINTSAMPLER");
        EXPECT_TRUE(messages().empty()) << messages().front();
    }

    // A texture of width x height RGBA8 pixels (rows top first) registered
    // under name, with its texture-sized quad name + "_VB".
    void addTexture(const std::string& name, UINT width, UINT height, const std::vector<std::uint8_t>& rgba)
    {
        ASSERT_TRUE(bench_support::addRgbaTexture(gfx, name, width, height, rgba.data()));
    }

    // A 16 x 16 half-transparent disc with a gradient, so that overlapping
    // sprites blend differently in every order; `tinted`, another one.
    void addDiscTexture(const std::string& name, bool tinted = false)
    {
        std::vector<std::uint8_t> rgba(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 16 + x) * 4];
                p[0] = static_cast<std::uint8_t>(tinted ? 40 : 16 * x);
                p[1] = static_cast<std::uint8_t>(16 * y);
                p[2] = static_cast<std::uint8_t>(tinted ? 250 : 90);
                p[3] = static_cast<std::uint8_t>((x - 8) * (x - 8) + (y - 8) * (y - 8) < 56 ? 100 + 9 * x : 0);
            }
        addTexture(name, 16, 16, rgba);
    }

    // A one-texel texture of one colour.
    void addFlatTexture(const std::string& name, Rgba colour)
    {
        addTexture(name, 1, 1,
                   {static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
                    static_cast<std::uint8_t>(colour[2]), static_cast<std::uint8_t>(colour[3])});
    }

    // A sprite quad of width x height back-buffer pixels (texture
    // coordinates 0 to 1), made on first use; its vertex-buffer name.
    std::string quad(int width, int height)
    {
        const std::string name = "QUAD_" + std::to_string(width) + "x" + std::to_string(height);
        if (gfx.vertexBuffers.count(name))
            return name;
        Kestrix::POSITION_TEXTURE_VERTEX v[4];
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float corners[4][4] = {{0, 0, 0, 0}, {0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
            v[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
        }
        gfx.createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(v, 4, name);
        return name;
    }

    // The game's sprite pass: a quad of width x height centred at (x, y) of
    // the logical screen, drawn through the named shaders and buffers.
    void drawSprite(const std::string& pixelShader, const std::string& pixelBuffer, const std::string& texture,
                    double x, double y, int width, int height, double angle = 0.0,
                    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, UINT vertices = 4)
    {
        const std::string vertexBuffer = quad(width, height);
        D3DXMATRIX world;
        gfx.createWorldMatrix2D(&world, x, y, width, height, 1.0, 1.0, angle);
        gfx.prepareCBVertex2D("CB_VERTEX_2D", &world);
        gfx.setVertexShader("2D_VS");
        gfx.setGeometryShader("");
        gfx.setPixelShader(pixelShader + "_PS");
        gfx.constantBufferToVertexShader("CB_VERTEX_2D", 0);
        gfx.constantBufferToGeometryShader("", 0);
        gfx.constantBufferToPixelShader(pixelBuffer, 0);
        gfx.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(vertexBuffer);
        gfx.setInputLayout("2D_LAYOUT");
        gfx.setPrimitiveTopology(topology);
        gfx.textureToPixelShader(texture, 0);
        gfx.draw(vertices);
    }

    // The game's point-sprite pass.
    void drawPointSprite(const std::string& geometryShader, const std::string& geometryBuffer,
                         const std::string& pixelShader, const std::string& pixelBuffer, const std::string& texture)
    {
        gfx.setVertexShader("NOT_VS");
        gfx.setGeometryShader(geometryShader + "_GS");
        gfx.setPixelShader(pixelShader + "_PS");
        gfx.constantBufferToVertexShader("", 0);
        gfx.constantBufferToGeometryShader(geometryBuffer, 0);
        gfx.constantBufferToPixelShader(pixelBuffer, 0);
        gfx.setVertexBuffer<Kestrix::POSITION_VERTEX>("POINT_SPRITE_VB");
        gfx.setInputLayout("NOT_LAYOUT");
        gfx.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        gfx.textureToPixelShader(texture, 0);
        gfx.draw(4);
    }

    // RGBA8 pixels of a registered texture (a named target or "DEFAULT"'s
    // back buffer), rows top first.
    std::vector<std::uint8_t> pixelsOf(ID3D11Resource* resource)
    {
        std::vector<std::uint8_t> rgba;
        UINT width = 0, height = 0;
        EXPECT_TRUE(SUCCEEDED(platform::readTexturePixels(resource, rgba, width, height)));
        width_ = width;
        return rgba;
    }

    std::vector<std::uint8_t> targetPixels(const std::string& view)
    {
        ID3D11Resource* resource = nullptr;
        gfx.renderTargetViews[view]->GetResource(&resource);
        std::vector<std::uint8_t> rgba = pixelsOf(resource);
        resource->Release();
        return rgba;
    }

    Rgba at(const std::vector<std::uint8_t>& rgba, int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * 4;
        if (i + 3 >= rgba.size())
            return {-1, -1, -1, -1};
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 2)
    {
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(actual[c] - expected[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                       << ") is not (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                       << expected[3] << ")";
        return ::testing::AssertionSuccess();
    }

    static D3DXVECTOR4 colour(Rgba c)
    {
        return D3DXVECTOR4(static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
                           static_cast<float>(c[2]) / 255.0f, static_cast<float>(c[3]) / 255.0f);
    }

    // Lets the graphics object go and starts it again in the same window,
    // as a new run of the game would: every object it made is gone.
    bool restartGraphics()
    {
        gfx.release();
        return session_ && session_->startGraphics(gfx, bench_support::FrameRecording::AsBackendDecides);
    }

    // Closes the window under the graphics object, as the game's quit does.
    void destroyWindow()
    {
        if (session_)
            session_->destroyWindow();
    }

    Kestrix::Direct3D11Wrapper gfx;
    bool ready_ = false;

private:
    std::filesystem::path previousFolder_;
    std::filesystem::path folder_;
    std::optional<bench_support::VideoSession> session_;
    UINT width_ = WIDTH;
};

// A GlTest with the game's sprite pipeline made; each test class adds its
// own textures and states in prepare().
class GlSpriteTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (!ready_)
            return;
        createSpritePipeline();
        prepare();
    }

    virtual void prepare() {}
};

} // namespace gl_test

// Images decoded ahead on worker threads: the textures made from them are
// those of an ordinary load, failures are reported by the load as ever, and
// a file changed since (or an archive replaced since) is read anew.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <kestrix/shader_prefetch.h>

#include <platform/d3d11_backend.h>

#include "tests/engine/graphics_fixture.h"
#include "tests/support/audio_files.h"

namespace graphics_test {
namespace {

class TexturePrefetchTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        initAt(640, 480);
        std::filesystem::create_directories(platform::loosePath("img"));
    }

    static void copyImage(const char* fixture, const std::string& path)
    {
        std::filesystem::copy_file(dataFile(fixture), platform::loosePath(path),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static audio_test::Bytes fixtureBytes(const char* fixture)
    {
        std::ifstream file(dataFile(fixture), std::ios::binary);
        return audio_test::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Opens an archive of these entries in a file of that name; the archive
    // open before is let go first, since its file may be written anew.
    static void openArchive(const std::string& file, const std::vector<std::pair<std::string, audio_test::Bytes>>& entries)
    {
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        audio_test::writeFile(std::filesystem::current_path() / file, audio_test::makeArchive(entries));
        MemoryMapManager::createMemoryMapManager(file.c_str());
        ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    }

    // Waits for the decoding started by prefetchTextures.
    void waitForPrefetch()
    {
        while (!gfx.prefetchedTexturesReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Presents as the frames after the one that listed the images do, until
    // `images` of them are textures: the present of the frame that lists
    // them makes none, since that frame has begun something already.
    void makeAhead(std::size_t images)
    {
        gfx.presentBackBuffer();
        EXPECT_EQ(gfx.prefetchedTexturesMade(), 0u);
        for (int frame = 0; frame < 100 && gfx.prefetchedTexturesMade() < images; ++frame)
            gfx.presentBackBuffer();
        EXPECT_EQ(gfx.prefetchedTexturesMade(), images);
    }

    // The size and pixels of a registered texture.
    std::vector<std::uint8_t> pixelsOf(const std::string& name, UINT& width, UINT& height)
    {
        std::vector<std::uint8_t> pixels;
        ID3D11Resource* resource = nullptr;
        gfx.textures.at(name)->GetResource(&resource);
        EXPECT_EQ(platform::readTexturePixels(resource, pixels, width, height), S_OK);
        resource->Release();
        return pixels;
    }
};

TEST_F(TexturePrefetchTest, PrefetchedLoadsGiveTheSameTexturesAndFailures)
{
    const std::string bad = std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks at all";
    const std::vector<std::string> paths = {"img\\a.png", "img\\bad.png", "img\\b.png", "img\\missing.png"};

    // As loaded without any prefetching.
    struct Loaded {
        bool made = false;
        UINT width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };
    auto loadAll = [&] {
        std::vector<Loaded> loaded;
        for (const std::string& path : paths) {
            Loaded one;
            one.made = gfx.createTexture("T", path);
            if (one.made)
                one.pixels = pixelsOf("T", one.width, one.height);
            gfx.deleteTexture("T");
            loaded.push_back(one);
        }
        return loaded;
    };
    // From loose files, and from entries of an archive, which the worker
    // reads where they lie.
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose files");
        if (archived) {
            openArchive("GAMEDATA.dat", {{"img\\a.png", fixtureBytes("gfx_64x64.png")},
                                         {"img\\bad.png", audio_test::Bytes(bad.begin(), bad.end())},
                                         {"img\\b.png", fixtureBytes("gfx_256x64.png")}});
        } else {
            copyImage("gfx_64x64.png", "img\\a.png");
            copyImage("gfx_256x64.png", "img\\b.png");
            writeFile("img\\bad.png", bad);
        }
        platform::clearRecordedMessageBoxes();
        const std::vector<Loaded> plain = loadAll();
        const std::vector<std::string> plainMessages = messages();
        ASSERT_EQ(plainMessages, std::vector<std::string>(2, "テクスチャの作成に失敗しました。"));
        ASSERT_EQ(plain[2].width, 256u);
        platform::clearRecordedMessageBoxes();

        // Decoded ahead; then also made into textures ahead, as a present
        // does between the frames.
        for (const bool madeAhead : {false, true}) {
            SCOPED_TRACE(madeAhead ? "textures made ahead" : "decoded ahead");
            platform::clearRecordedMessageBoxes();
            gfx.prefetchTextures(paths);
            waitForPrefetch();
            if (madeAhead)
                makeAhead(2); // the undecodable image is left to its load
            EXPECT_TRUE(messages().empty()) << "the prefetch reports nothing itself";
            const std::vector<Loaded> ahead = loadAll();
            for (std::size_t i = 0; i < paths.size(); ++i) {
                EXPECT_EQ(ahead[i].made, plain[i].made) << paths[i];
                EXPECT_EQ(ahead[i].width, plain[i].width) << paths[i];
                EXPECT_EQ(ahead[i].height, plain[i].height) << paths[i];
                EXPECT_EQ(ahead[i].pixels, plain[i].pixels) << paths[i];
            }
            EXPECT_EQ(messages(), plainMessages);
        }
    }
}

// An archive's entries are decoded where they lie: the archive may be
// replaced while the worker is at it, and an image decoded from an archive
// that is no longer the one in use is read anew from the new one. Once the
// decoding is done nothing holds the old archive's file.
TEST_F(TexturePrefetchTest, AnImageOfAReplacedArchiveIsReadAnew)
{
    const audio_test::Bytes narrow = fixtureBytes("gfx_64x64.png");
    const audio_test::Bytes wide = fixtureBytes("gfx_256x64.png");
    openArchive("first.dat", {{"img\\p.png", narrow}, {"img\\q.png", narrow}});
    gfx.prefetchTextures({"img\\p.png", "img\\q.png"});
    // Replaced at once, while the worker may still be reading the first.
    openArchive("second.dat", {{"img\\p.png", wide}});
    waitForPrefetch();

    ASSERT_TRUE(gfx.createTexture("P", "img\\p.png"));
    UINT width = 0, height = 0;
    pixelsOf("P", width, height);
    EXPECT_EQ(width, 256u);
    EXPECT_FALSE(gfx.createTexture("Q", "img\\q.png"));
    EXPECT_EQ(messages(), std::vector<std::string>{"テクスチャの作成に失敗しました。"});

    openArchive("first.dat", {{"img\\p.png", wide}});
    gfx.prefetchTextures({"img\\p.png"});
    waitForPrefetch();
    // The archive the image was decoded from can be opened again at once.
    openArchive("first.dat", {{"img\\p.png", narrow}});
    ASSERT_TRUE(gfx.createTexture("P2", "img\\p.png"));
    pixelsOf("P2", width, height);
    EXPECT_EQ(width, 64u);
}

TEST_F(TexturePrefetchTest, AFileChangedAfterThePrefetchIsReadAnew)
{
    copyImage("gfx_64x64.png", "img\\p.png");
    copyImage("gfx_64x64.png", "img\\q.png");
    gfx.prefetchTextures({"img\\p.png", "img\\q.png"});
    waitForPrefetch();
    copyImage("gfx_256x64.png", "img\\p.png");
    writeFile("img\\q.png", "no longer a picture");

    ASSERT_TRUE(gfx.createTexture("P", "img\\p.png"));
    UINT width = 0, height = 0;
    pixelsOf("P", width, height);
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 64u);
    EXPECT_FALSE(gfx.createTexture("Q", "img\\q.png"));
    EXPECT_EQ(messages(), std::vector<std::string>{"テクスチャの作成に失敗しました。"});
}

TEST_F(TexturePrefetchTest, ANewListLetsTheImagesOfTheLastGoAndTheyLoadAsUsual)
{
    copyImage("gfx_64x64.png", "img\\a.png");
    copyImage("gfx_256x64.png", "img\\b.png");
    gfx.prefetchTextures({"img\\a.png", "img\\b.png"});
    // Replaced at once, while the worker may still be on the first list.
    gfx.prefetchTextures({"img\\b.png"});
    waitForPrefetch();
    for (const auto& [path, width] : {std::pair<const char*, UINT>{"img\\a.png", 64u}, {"img\\b.png", 256u}}) {
        ASSERT_TRUE(gfx.createTexture("T", path)) << path;
        UINT w = 0, h = 0;
        EXPECT_FALSE(pixelsOf("T", w, h).empty()) << path;
        EXPECT_EQ(w, width) << path;
        EXPECT_EQ(h, 64u) << path;
        gfx.deleteTexture("T");
    }
    // Each image is used once: a second load reads the file again.
    ASSERT_TRUE(gfx.createTexture("B", "img\\b.png"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(TexturePrefetchTest, APlannedFailureStillFailsAPrefetchedLoad)
{
    copyImage("gfx_64x64.png", "img\\a.png");
    for (const bool madeAhead : {false, true}) {
        SCOPED_TRACE(madeAhead ? "texture made ahead" : "decoded ahead");
        platform::clearRecordedMessageBoxes();
        gfx.prefetchTextures({"img\\a.png"});
        waitForPrefetch();
        if (madeAhead)
            makeAhead(1);
        platform::fault::failNext("D3DX11CreateShaderResourceViewFromMemory");
        EXPECT_FALSE(gfx.createTexture("A", "img\\a.png"));
        EXPECT_EQ(messages(), std::vector<std::string>{"テクスチャの作成に失敗しました。"});
        EXPECT_EQ(gfx.textures.count("A"), 0u);
    }
}


// Pixel shaders compiled ahead, and made ahead at the presents after: each
// create call afterwards makes the same shader, or fails with the same
// message, as without the compile ahead, from loose files and from an
// archive.
TEST_F(TexturePrefetchTest, ShadersCompiledAheadAreMadeAsUsual)
{
    const audio_test::Bytes good = fixtureBytes("gfx_sprite.hlsl");
    const std::string brokenText = "float4 PS( : SV_Target { return 1; }";
    const audio_test::Bytes broken(brokenText.begin(), brokenText.end());
    const std::vector<std::string> paths = {"hlsl\\good.hlsl", "hlsl\\broken.hlsl", "hlsl\\missing.hlsl"};
    auto createAll = [&] {
        std::vector<std::pair<bool, std::vector<std::string>>> results;
        for (const std::string& path : paths) {
            platform::clearRecordedMessageBoxes();
            const bool made = gfx.createPixelShader(path, "PS_T");
            results.emplace_back(made, messages());
            gfx.deletePixelShader("PS_T");
        }
        return results;
    };
    for (const bool archived : {false, true})
        for (const bool madeAhead : {false, true}) {
            SCOPED_TRACE(archived ? "archive" : "loose files");
            SCOPED_TRACE(madeAhead ? "made ahead" : "compiled ahead");
            // A text of its own, so that the compile ahead is its first.
            audio_test::Bytes goodHere = good;
            const std::string mark = std::string("\n// ") + (archived ? "archive" : "loose") +
                (madeAhead ? " made" : " compiled") + "\n";
            goodHere.insert(goodHere.end(), mark.begin(), mark.end());
            if (archived) {
                openArchive("shaders.dat", {{paths[0], goodHere}, {paths[1], broken}});
            } else {
                std::filesystem::create_directories(platform::loosePath("hlsl"));
                audio_test::writeFile(platform::loosePath(paths[0]), goodHere);
                audio_test::writeFile(platform::loosePath(paths[1]), broken);
            }
            platform::clearRecordedMessageBoxes();
            Kestrix::prefetchPixelShaders(gfx, paths);
            while (!Kestrix::prefetchedShadersReady())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (madeAhead) {
                // Not at the present of the frame that listed them; the one
                // that compiles at the next.
                gfx.presentBackBuffer();
                EXPECT_EQ(Kestrix::prefetchedShadersMade(), 0u);
                gfx.presentBackBuffer();
                EXPECT_EQ(Kestrix::prefetchedShadersMade(), 1u);
            }
            EXPECT_TRUE(messages().empty()); // nothing is shown ahead
            const auto ahead = createAll();
            EXPECT_EQ(Kestrix::prefetchedShadersMade(), 0u); // used up
            ASSERT_TRUE(ahead[0].first);
            EXPECT_TRUE(ahead[0].second.empty());
            EXPECT_FALSE(ahead[1].first);
            EXPECT_FALSE(ahead[2].first);
            EXPECT_FALSE(ahead[2].second.empty());
            EXPECT_EQ(ahead, createAll());
        }
}

// A shader made ahead is not used by a create call whose file compiles to
// other code now (or to none), and a planned failure of the making still
// fails the create.
TEST_F(TexturePrefetchTest, AShaderMadeAheadIsOnlyUsedForTheSameCode)
{
    const std::string path = "hlsl\\ahead.hlsl";
    const audio_test::Bytes sprite = fixtureBytes("gfx_sprite.hlsl");
    const std::string spriteText(sprite.begin(), sprite.end());
    const std::string sample = "return spriteTexture.Sample(spriteSampler, input.texcoord);";
    ASSERT_NE(spriteText.find(sample), std::string::npos);
    std::string halvedText = spriteText;
    halvedText.replace(halvedText.find(sample), sample.size(),
                       "return spriteTexture.Sample(spriteSampler, input.texcoord) * 0.25;");
    enum class After { PlannedFailure, Broken, OtherCode };
    std::filesystem::create_directories(platform::loosePath("hlsl"));
    for (const After after : {After::PlannedFailure, After::Broken, After::OtherCode}) {
        SCOPED_TRACE(static_cast<int>(after));
        const std::string text = spriteText + "\n// case " + std::to_string(static_cast<int>(after)) + "\n";
        audio_test::writeFile(platform::loosePath(path), audio_test::Bytes(text.begin(), text.end()));
        Kestrix::prefetchPixelShaders(gfx, {path});
        while (!Kestrix::prefetchedShadersReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gfx.presentBackBuffer();
        gfx.presentBackBuffer();
        ASSERT_EQ(Kestrix::prefetchedShadersMade(), 1u);
        platform::clearRecordedMessageBoxes();
        const std::string brokenText = "float4 PS( : SV_Target { return 1; }";
        if (after == After::PlannedFailure)
            platform::fault::failNext("CreatePixelShader");
        else
            audio_test::writeFile(platform::loosePath(path), after == After::Broken
                    ? audio_test::Bytes(brokenText.begin(), brokenText.end())
                    : audio_test::Bytes(halvedText.begin(), halvedText.end()));
        const bool made = gfx.createPixelShader(path, "PS_A");
        EXPECT_EQ(Kestrix::prefetchedShadersMade(), 0u); // the entry is gone either way
        if (after == After::OtherCode) {
            // The shader of the file as it is now, not the one made ahead.
            ASSERT_TRUE(made);
            EXPECT_TRUE(messages().empty());
            const auto* shader = static_cast<platform::d3d11::PixelShader*>(gfx.pixelShaders.at("PS_A"));
            EXPECT_NE(shader->binary.glsl.find("0.25"), std::string::npos) << shader->binary.glsl;
            gfx.deletePixelShader("PS_A");
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_EQ(gfx.pixelShaders.count("PS_A"), 0u);
        ASSERT_EQ(messages().size(), 1u);
        if (after == After::Broken)
            EXPECT_NE(messages()[0].find("ahead.hlsl"), std::string::npos) << messages()[0]; // the compiler's error
        else
            EXPECT_EQ(messages()[0], "ピクセルシェーダの作成に失敗しました。");
    }
}

} // namespace
} // namespace graphics_test

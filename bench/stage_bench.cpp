// The stages on the game's own data (made by scripts/make_data.sh; the
// folder is ORVALE_PLAY_DATA, else build/play of the repository):
//   - entering a stage: one construction and destruction of the stage
//     object, that is its background, boss and talk loads and releases, on
//     the null graphics backend; also with the stage's images decoded,
//     its models read (their pictures decoded) and its shaders compiled
//     ahead on a worker thread (prefetchTextures, prefetchOBJModels,
//     prefetchPixelShaders), as the stage before has them. The archive is
//     opened afresh before each run, outside the time, so that every entry
//     meets its files untouched, as the game's one entry into the stage
//     does;
//   - changing the music, as a boss conversation does when the fight
//     begins: the old piece stopped, the new one opened and started, on the
//     null audio backend; also with the new piece opened ahead on a worker
//     thread (prepareBGM), as the stage scripts have it;
//   - a spell card's history at its start: the attempt counted in
//     SAVEDATA\spell.svd, the file handed to the background writer; and,
//     to compare, the same with the write waited for on the spot (written
//     and flushed to disk on the game thread, as it once was);
//   - the stage-2 sky: one frame of the cloud sprites of a field grown by
//     the stage's own spawning for 1,500 frames (and, parted, for 180 more
//     with the clouds sliding apart), drawn and presented. On the OpenGL
//     backend (Mesa's software rasterizer when there is no display) the
//     frame ends by reading the back buffer back, so that the time includes
//     the rasterizing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <kestrix/obj_model.h>
#include <kestrix/shader_prefetch.h>
#include <kestrix/xaudio2_wrapper.h>
#include <platform/backend.h>
#include <platform/win32.h>

#include "bench/bench_support.h"
#include "game/framework/common_pipeline.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/title_assets.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"

namespace {

std::filesystem::path playFolder()
{
    if (const char* folder = std::getenv("ORVALE_PLAY_DATA"))
        return folder;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "build" / "play";
}

// The game's graphics object on a backend, in the data folder; undone by
// the destructor.
class BenchGraphics {
public:
    explicit BenchGraphics(const char* backend)
        : previousFolder_(std::filesystem::current_path())
        , session_(backend)
    {
        const std::filesystem::path folder = playFolder();
        if (!std::filesystem::exists(folder / "GAMEDATA.dat"))
            return;
        std::filesystem::current_path(folder);
        MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
        g_graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
        ready_ = session_.startGraphics(*g_graphics);
    }
    // Closes the archive and opens it again, as it is when the game has
    // just started: none of its pages read yet. The archive holds its file
    // alone, so the one open is let go first.
    static void reopenArchive()
    {
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
    }

    ~BenchGraphics()
    {
        g_effectManager.reset();
        if (g_graphics)
            g_graphics->release();
        g_graphics.reset();
        session_.destroyWindow();
        std::filesystem::current_path(previousFolder_);
    }
    BenchGraphics(const BenchGraphics&) = delete;
    BenchGraphics& operator=(const BenchGraphics&) = delete;

    bool ready() const { return ready_; }

private:
    std::filesystem::path previousFolder_;
    bench_support::VideoSession session_;
    bool ready_ = false;
};

template <class S>
void enterStage(benchmark::State& state)
{
    BenchGraphics graphics("null");
    if (!graphics.ready()) {
        state.SkipWithError("no game data (scripts/make_data.sh) or no graphics device");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BenchGraphics::reopenArchive();
        state.ResumeTiming();
        auto stage = std::make_unique<S>(nullptr);
        benchmark::DoNotOptimize(stage.get());
    }
}

// Entering a stage, as above, when its images were announced ahead (some
// frames before, while the previous stage still ran) and decoded on a
// worker thread.
template <class S>
void enterStagePrefetched(benchmark::State& state)
{
    BenchGraphics graphics("null");
    if (!graphics.ready()) {
        state.SkipWithError("no game data (scripts/make_data.sh) or no graphics device");
        return;
    }
    // Without an owner the stage knows no player character.
    const std::vector<std::string> images = S::images(std::string());
    std::vector<Kestrix::OBJModelFile> models;
    if constexpr (requires { S::models(); })
        models = S::models();
    std::vector<std::string> shaders;
    if constexpr (requires { S::shaders(); })
        shaders = S::shaders();
    for (auto _ : state) {
        state.PauseTiming();
        BenchGraphics::reopenArchive();
        g_graphics->prefetchTextures(images);
        Kestrix::prefetchOBJModels(models);
        Kestrix::prefetchPixelShaders(*g_graphics, shaders);
        while (!g_graphics->prefetchedTexturesReady() || !Kestrix::prefetchedOBJModelsReady() ||
            !Kestrix::prefetchedShadersReady())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        auto stage = std::make_unique<S>(nullptr);
        benchmark::DoNotOptimize(stage.get());
    }
}

// The frame's share of announcing a stage's images: prefetchTextures alone,
// the decoding it starts waited for outside the time.
template <class S>
void announceStageImages(benchmark::State& state)
{
    BenchGraphics graphics("null");
    if (!graphics.ready()) {
        state.SkipWithError("no game data (scripts/make_data.sh) or no graphics device");
        return;
    }
    const std::vector<std::string> images = S::images("FERRIN");
    for (auto _ : state) {
        g_graphics->prefetchTextures(images);
        state.PauseTiming();
        while (!g_graphics->prefetchedTexturesReady())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        g_graphics->prefetchTextures({});
        state.ResumeTiming();
    }
}

// The music change of a boss conversation: the piece playing stopped, the
// boss's piece opened and started.
void changeMusic(benchmark::State& state, bool openedAhead)
{
    BenchGraphics graphics("null");
    if (!graphics.ready()) {
        state.SkipWithError("no game data (scripts/make_data.sh) or no graphics device");
        return;
    }
    platform::setBackendOverride(platform::Family::Audio, "null");
    g_audio = std::make_unique<Kestrix::XAudio2Wrapper>();
    if (!g_audio->init()) {
        g_audio.reset();
        state.SkipWithError("no audio device");
        return;
    }
    g_audio->loadBGM("MAIN", "GAMEDATA\\music\\stage02.ogg");
    g_audio->playBGM("MAIN", true, 0.0);
    for (auto _ : state) {
        if (openedAhead) {
            state.PauseTiming();
            g_audio->prepareBGM("GAMEDATA\\music\\boss02.ogg");
            while (!g_audio->preparedBGMReady())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            state.ResumeTiming();
        }
        g_audio->stopBGM("MAIN");
        g_audio->loadBGM("MAIN", "GAMEDATA\\music\\boss02.ogg");
        g_audio->playBGM("MAIN", true, 11.034);
    }
    g_audio->release();
    g_audio.reset();
    platform::setBackendOverride(platform::Family::Audio, "");
}

// A spell card's start counts an attempt in the spell history, in a
// folder of its own; with waited set the write is finished on the spot.
void countSpellAttempt(benchmark::State& state, bool waited)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "orvale-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directory(folder / "SAVEDATA");
    std::filesystem::current_path(folder);
    if (!createDefaultSaveData()) {
        state.SkipWithError("the save files cannot be made");
    } else {
        // The slots in turn, each far from 999 (where nothing is written)
        // within the runs' fixed counts.
        int slot = 0;
        for (auto _ : state) {
            slot = (slot + 1) % SpellStatsRecord::SLOT_COUNT;
            addSpellAttempt(0, slot);
            if (waited)
                finishSaveWrites();
        }
    }
    finishSaveWrites();
    std::filesystem::current_path(previous);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// Moves the clouds of layer 0 as their update does on stage 2 and drops
// those that have fallen out.
void moveClouds(bool parting)
{
    auto& layer = g_effectManager->layers[0];
    for (auto& effect : layer) {
        auto* cloud = dynamic_cast<EF_back_cloud*>(effect.get());
        if (!cloud)
            continue;
        cloud->y += cloud->speed;
        if (cloud->y >= 592.0)
            cloud->dead = true;
        if (parting)
            cloud->x += cloud->x < STG_CENTER_X ? -static_cast<double>(1.66f) : static_cast<double>(1.66f);
    }
    std::erase_if(layer, [](const auto& effect) { return effect->dead; });
}

void frameOfCloudField(benchmark::State& state, const char* backend, bool parted)
{
    BenchGraphics graphics(backend);
    if (!graphics.ready()) {
        state.SkipWithError("no game data (scripts/make_data.sh) or no graphics device");
        return;
    }
    createSamplersAndCommonBuffers();
    createCommonVertexShaders();
    createCommonPixelShaders();
    createCommonGeometryShaders();
    createCommonConstantBuffers();
    registerTitleTextures();
    registerTitleVertexBuffers();
    g_graphics->samplerStateToPixelShader("LINEARSAMPLER");
    g_effectManager = std::make_unique<EffectManager>();
    // The same field on every run.
    g_random.seed(20261215u);
    {
        Stage2 stage(nullptr);
        for (int frame = 0; frame < 1500; ++frame) {
            stage.totalFrames = frame;
            stage.updateBackground();
            moveClouds(false);
        }
        if (parted) {
            stage.cloudsParting = true;
            for (int frame = 1500; frame < 1680; ++frame) {
                stage.totalFrames = frame;
                stage.updateBackground();
                moveClouds(true);
            }
        }
    }
    ID3D11Resource* backBuffer = nullptr;
    g_graphics->renderTargetViews["DEFAULT"]->GetResource(&backBuffer);
    std::vector<std::uint8_t> pixels;
    auto frame = [&] {
        g_graphics->clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        g_graphics->clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        g_effectManager->drawLayer(0);
        g_graphics->presentBackBuffer();
        UINT width = 0;
        UINT height = 0;
        platform::readTexturePixels(backBuffer, pixels, width, height);
        benchmark::DoNotOptimize(pixels.data());
    };
    // The driver compiles its shader variants during the first frames.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        frame();
    for (auto _ : state)
        frame();
    if (backBuffer)
        backBuffer->Release();
    std::size_t onScreen = 0;
    for (const auto& effect : g_effectManager->layers[0])
        if (auto* cloud = dynamic_cast<EF_back_cloud*>(effect.get()); cloud && cloud->onScreen())
            ++onScreen;
    state.SetLabel(std::to_string(g_effectManager->layers[0].size()) + " clouds, " + std::to_string(onScreen) +
        " on the screen");
}

} // namespace

BENCHMARK_TEMPLATE(enterStage, Stage2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(enterStage, Stage3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(enterStagePrefetched, Stage2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(enterStagePrefetched, Stage3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(announceStageImages, Stage3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK_CAPTURE(changeMusic, opened_on_the_frame, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(changeMusic, opened_ahead, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(countSpellAttempt, in_the_background, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(5000);
BENCHMARK_CAPTURE(countSpellAttempt, waited_for, true)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
BENCHMARK_CAPTURE(frameOfCloudField, gl, "gl", false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(frameOfCloudField, gl_parted, "gl", true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(frameOfCloudField, null, "null", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(frameOfCloudField, null_parted, "null", true)->Unit(benchmark::kMillisecond)->UseRealTime();

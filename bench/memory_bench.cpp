// The memory the game holds in play: the real program, headless, from the
// title's menus into stage 1 and on into stage 2, for a bounded number of
// frames (bosses and enemies worn down from outside so that stage 2 comes
// soon). Printed: the peak resident memory of the process (VmHWM) from the
// game's start on, and the resident memory where it was highest among the samples
// taken every few frames, broken down by what holds it: the heaps (the
// game's own allocations and the driver's: its textures, shaders and the
// work it has queued), the mapped game archive, the driver's libraries
// (Mesa, LLVM), other libraries, mappings of the driver (shared memory,
// device files) and the rest; with the bytes malloc has handed out.
//
//   SDL_VIDEODRIVER=offscreen build-rel/bench/orvale_bench --benchmark_filter=memoryInPlay
//
// The gl run needs an OpenGL 4.5 context (SDL's offscreen driver with Mesa
// when there is no display) and is skipped without one. The game runs on
// the data set of ORVALE_PLAY_DATA (made by scripts/make_data.sh) when it
// holds GAMEDATA.dat, else on one generated here. Build with
// -DCMAKE_BUILD_TYPE=Release or RelWithDebInfo.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/menu/title_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

// Frames of play after stage 2 begins (its cloud field grows for a while),
// and the most frames before giving up on reaching it.
constexpr int STAGE2_FRAMES = 1800;
constexpr int FRAME_LIMIT = 30000;
constexpr int SAMPLE_EVERY = 60;

constexpr double MIB = 1024.0 * 1024.0;

// Resident memory by what holds it, in bytes.
struct Breakdown {
    enum Holder { Heap, Anonymous, Archive, Llvm, Mesa, Libraries, DriverMaps, Stack, Other, HOLDERS };
    static constexpr std::array<const char*, HOLDERS> NAMES = {"main heap",
        "anonymous (thread heaps, large blocks)", "game archive (mapped)", "LLVM library", "Mesa and GL libraries",
        "other libraries and program", "driver mappings (device, shared)", "stacks", "other"};
    std::array<double, HOLDERS> rss{};
    double total = 0.0;
};

Breakdown::Holder holderOf(const std::string& path)
{
    if (path == "[heap]")
        return Breakdown::Heap;
    if (path.empty() || path.rfind("[anon", 0) == 0)
        return Breakdown::Anonymous;
    if (path.find("GAMEDATA.dat") != std::string::npos)
        return Breakdown::Archive;
    if (path.rfind("[stack", 0) == 0)
        return Breakdown::Stack;
    if (path.find("libLLVM") != std::string::npos)
        return Breakdown::Llvm;
    if (path.find("/dri/") != std::string::npos || path.find("gallium") != std::string::npos ||
        path.find("libGL") != std::string::npos || path.find("libEGL") != std::string::npos ||
        path.find("libglapi") != std::string::npos || path.find("mesa") != std::string::npos ||
        path.find("libgbm") != std::string::npos)
        return Breakdown::Mesa;
    if (path.rfind("/dev/", 0) == 0 || path.rfind("/memfd:", 0) == 0 || path.rfind("/SYSV", 0) == 0 ||
        path.find("(deleted)") != std::string::npos)
        return Breakdown::DriverMaps;
    if (path[0] == '/')
        return Breakdown::Libraries;
    return Breakdown::Other;
}

Breakdown residentNow()
{
    Breakdown breakdown;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Breakdown::Holder holder = Breakdown::Other;
    while (std::getline(smaps, line)) {
        if (line.empty())
            continue;
        // A mapping's head: "start-end perms offset dev inode [path]".
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream head(line);
            std::string range, perms, offset, device, inode, path;
            head >> range >> perms >> offset >> device >> inode;
            std::getline(head >> std::ws, path);
            holder = holderOf(path);
        } else if (line.rfind("Rss:", 0) == 0) {
            const double bytes = std::strtod(line.c_str() + 4, nullptr) * 1024.0;
            breakdown.rss[holder] += bytes;
            breakdown.total += bytes;
        }
    }
    return breakdown;
}

// VmHWM of this process, in bytes.
double peakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    return 0.0;
}

// Starts the peak over from what is resident now (Linux 4.0 on); false
// when the kernel does not let it.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::filesystem::path gameArchive(std::string& why)
{
    if (const char* folder = std::getenv("ORVALE_PLAY_DATA")) {
        const std::filesystem::path archive = std::filesystem::path(folder) / "GAMEDATA.dat";
        if (std::filesystem::exists(archive))
            return archive;
    }
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        why = "no game data: " + data.error();
        return {};
    }
    return data.archive();
}

void printBreakdown(const char* when, const Breakdown& breakdown, double heapInUse)
{
    std::printf("%s: resident %.1f MB\n", when, breakdown.total / MIB);
    for (std::size_t p = 0; p < Breakdown::HOLDERS; ++p)
        std::printf("  %-36s %8.1f MB\n", Breakdown::NAMES[p], breakdown.rss[p] / MIB);
    std::printf("  %-36s %8.1f MB\n", "(of the heaps: in use by malloc)", heapInUse / MIB);
}

double mallocInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void memoryInPlay(benchmark::State& state, const char* backend)
{
    const std::string video = backend;
    bench_support::preferOffscreenVideo(video);
    setenv("ORVALE_NO_DIALOGS", "1", 0);
    std::string why;
    const std::filesystem::path archive = gameArchive(why);
    if (archive.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        const bool peakReset = resetPeak();
        testing_support::HeadlessOptions options;
        options.gameArchive = archive;
        options.video = video;
        testing_support::HeadlessGame game(options);
        if (!game.start()) {
            state.SkipWithError(video == "gl" ? "no OpenGL context here" : "the game did not start");
            return;
        }
        // The recorded frame log is for tests; the game does not keep it.
        platform::frameLog().setEnabled(false);
        if (!testing_support::stepUntil(
                game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600)) {
            state.SkipWithError("the title's main menu did not come");
            return;
        }
        const Breakdown atTitle = residentNow();
        const double titleHeap = mallocInUse();
        if (!testing_support::startGameAs(game, "FERRIN", "NORMAL", why)) {
            state.SkipWithError(("no game: " + why).c_str());
            return;
        }
        testing_support::PlayRules rules;
        rules.bossPhaseFrames = 120;
        rules.enemyFrames = 30;
        rules.spellCardFrames = 240;
        testing_support::WholeGamePlay play(game, rules, 1u);
        Breakdown highest = residentNow();
        double highestHeap = mallocInUse();
        int stage2Frames = 0;
        while (play.inPlay() && play.frames() < FRAME_LIMIT && stage2Frames < STAGE2_FRAMES) {
            if (!play.step())
                break;
            if (play.stage() >= 1)
                ++stage2Frames;
            if (play.frames() % SAMPLE_EVERY == 0) {
                const Breakdown now = residentNow();
                if (now.total > highest.total) {
                    highest = now;
                    highestHeap = mallocInUse();
                }
            }
        }
        if (stage2Frames < STAGE2_FRAMES) {
            const std::string stuck = "play did not go on into stage 2: " + std::to_string(play.frames()) +
                " frames, stage " + std::to_string(play.stage() + 1);
            state.SkipWithError(stuck.c_str());
            return;
        }
        const double peak = peakResident();
        std::printf("\nmemory in play on the %s backend, title to stage 2 (%d frames of play)\n", backend,
            play.frames());
        printBreakdown("at the title", atTitle, titleHeap);
        printBreakdown("highest sample in play", highest, highestHeap);
        std::printf("peak resident (VmHWM) %s: %.1f MB\n\n", peakReset ? "from the game's start" : "of the process",
            peak / MIB);
        std::fflush(stdout);
        state.counters["peak_MB"] = peak / MIB;
        state.counters["title_MB"] = atTitle.total / MIB;
        state.counters["play_MB"] = highest.total / MIB;
        state.counters["heap_MB"] = (highest.rss[Breakdown::Heap] + highest.rss[Breakdown::Anonymous]) / MIB;
    }
}

} // namespace

BENCHMARK_CAPTURE(memoryInPlay, gl, "gl")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(memoryInPlay, null, "null")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The pixel work of fixed frames on the OpenGL backend, draw by draw: the
// real program, headless, on the route of the whole-game benchmark (the
// title's menus into stage 1 on "ABYSS", without a single shot). Each
// audited frame is drawn with the draw audit on (platform/draw_audit.h)
// and the frame log recording:
//
//   SDL_VIDEODRIVER=offscreen build-rel/bench/orvale_bench --benchmark_filter=pixelWork
//
// The frames: stage 1's road at pass 2000 of the route, the pause menu
// opened over it (in a second game, so that the route stays the benchmark's
// own), and the road of stages 2 and 3 at their 2000th pass. With
// ORVALE_PIXEL_WORK_SECTIONS=N the game is played to its end, and the Nth
// pass of every stage section and boss phase (as the whole-game benchmark
// names them) is audited too. With ORVALE_BENCH_STAGE=N (2 or 3) play starts
// at stage N and only its road is audited.
//
// Printed for each frame: its draws (the game's calls, and the draws the
// driver was given: merged runs of sprites are one), its passes (changes of
// render targets from draw to draw), the samples shaded and the pixels
// changed (in any byte, and in colour, alpha aside), each in 640 x 480
// screens (a pixel drawn over twice by one draw of the driver counts once),
// a digest of the back buffer's pixels (two builds that show the same
// print the same digest), and the CPU time the game's thread spent in each
// of the 100 passes before it, which ran as in play, without the audit
// (median and most). Then the draws of the driver grouped by what the
// frame log knows of their first draw (shaders, texture, targets, blend
// state), largest shading first: the largest groups with the pixels they
// change (where the frame's shading goes), the draws that shade pixels and
// change none, and those that change only alpha. After the pause menu, the
// two paused frames that follow are compared draw by draw: how far the
// second draws what the first drew, and which of its draws differ. The
// numbers hold for one build on one driver; two builds are compared in one
// run of each, pinned with taskset.
//
// Needs an OpenGL 4.5 context (SDL's offscreen driver with Mesa when there
// is no display) and is skipped without one. ORVALE_GL_NO_MERGE=1 gives
// every draw of the game to the driver on its own, so that each is audited
// apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>

#include <platform/d3d11.h>
#include <platform/dinput.h>
#include <platform/draw_audit.h>
#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/framework/globals.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"
#include "tests/support/draw_digest.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

constexpr double SCREEN = 640.0 * 480.0;
// Passes into stage 1, 2 and 3 of the frames always audited.
constexpr int ROAD_PASS = 2000;
// Passes before an audited frame whose game-thread CPU time is reported.
constexpr std::size_t CPU_PASSES = 100;
// Passes from pressing the pause key to the audited frame: the menu's
// opening is over by then.
constexpr int PAUSE_PASSES = 60;
// Groups of draws listed by where the frame's shading goes.
constexpr std::size_t LARGEST_GROUPS = 12;
// Play frames before giving up on the end of the game.
constexpr int FRAME_LIMIT = 250000;

// What the frame log knows of a draw, to find its code by.
std::string describe(const platform::DrawRecord& draw)
{
    const auto name = [](const platform::LoggedObject& object) {
        return object ? (object.name.empty() ? std::string("?") : object.name) : std::string("-");
    };
    std::string targets;
    for (const platform::LoggedView& target : draw.renderTargets) {
        if (!target)
            continue;
        targets += targets.empty() ? "" : "+";
        targets += target.name.empty() ? target.texture.name : target.name;
    }
    const std::string texture = draw.texture(0);
    return name(draw.vs.shader) + " " + name(draw.gs.shader) + " " + name(draw.ps.shader) + " | " +
        (texture.empty() ? "-" : texture) + " -> " + (targets.empty() ? "-" : targets) + " | blend " +
        name(draw.blendState);
}

// Render-target changes from draw to draw, the first draw's targets counted.
int passes(const std::vector<const platform::DrawRecord*>& draws)
{
    int count = 0;
    const std::vector<platform::LoggedView>* last = nullptr;
    for (const platform::DrawRecord* draw : draws) {
        const auto same = [&](const std::vector<platform::LoggedView>& targets) {
            return targets.size() == draw->renderTargets.size() &&
                std::equal(targets.begin(), targets.end(), draw->renderTargets.begin(),
                    [](const platform::LoggedView& a, const platform::LoggedView& b) { return a.is(b.object); });
        };
        if (!last || !same(*last))
            ++count;
        last = &draw->renderTargets;
    }
    return count;
}

// Driver draws by what their first draw was: what they shade and change.
struct DrawGroup {
    std::size_t driverDraws = 0;
    std::size_t draws = 0;
    std::uint64_t samples = 0;
    std::uint64_t changed = 0;
    std::uint64_t colourChanged = 0;

    void add(const DrawGroup& other)
    {
        driverDraws += other.driverDraws;
        draws += other.draws;
        samples += other.samples;
        changed += other.changed;
        colourChanged += other.colourChanged;
    }
};
using DrawGroups = std::map<std::string, DrawGroup>;

// The groups' sum, then the groups themselves, largest shading first, at
// most `rows` of them.
void printGroups(const char* title, const DrawGroups& groups, std::uint64_t frameSamples, std::size_t rows)
{
    DrawGroup all;
    for (const auto& [what, group] : groups)
        all.add(group);
    std::printf("  %s: %zu (%zu of the driver), %.2f M samples, %.0f%% of the frame's shading\n", title, all.draws,
        all.driverDraws, static_cast<double>(all.samples) / 1e6,
        frameSamples ? 100.0 * static_cast<double>(all.samples) / static_cast<double>(frameSamples) : 0.0);
    std::vector<std::pair<std::string, DrawGroup>> sorted(groups.begin(), groups.end());
    std::sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a.second.samples > b.second.samples; });
    sorted.resize(std::min(sorted.size(), rows));
    for (const auto& [what, group] : sorted) {
        std::printf("  %6zu draws (%5zu) %9.3f M samples, changed %.3f M (colour %.3f M)  %s\n", group.draws,
            group.driverDraws, static_cast<double>(group.samples) / 1e6, static_cast<double>(group.changed) / 1e6,
            static_cast<double>(group.colourChanged) / 1e6, what.c_str());
    }
}

double screens(std::uint64_t pixels)
{
    return static_cast<double>(pixels) / SCREEN;
}

// The game thread's CPU time in the last CPU_PASSES passes, in ms.
class RecentCpu {
public:
    // Runs step() and keeps its CPU time.
    bool timed(const std::function<bool()>& step)
    {
        const double start = bench_support::threadCpuMs();
        const bool stepped = step();
        costs_.push_back(bench_support::threadCpuMs() - start);
        if (costs_.size() > CPU_PASSES)
            costs_.pop_front();
        return stepped;
    }
    std::string summary() const
    {
        if (costs_.empty())
            return "no passes timed";
        std::vector<double> sorted(costs_.begin(), costs_.end());
        std::sort(sorted.begin(), sorted.end());
        char text[120];
        std::snprintf(text, sizeof text, "game-thread CPU of the %zu passes before: median %.2f ms, most %.2f ms",
            sorted.size(), sorted[sorted.size() / 2], sorted.back());
        return text;
    }

private:
    std::deque<double> costs_;
};

// The frame just presented, its audit taken: the table's line, where the
// shading goes and the draws that changed nothing.
void report(const std::string& label, const std::vector<platform::AuditedDraw>& audited,
    const std::vector<std::uint8_t>& backBuffer, const RecentCpu& cpu)
{
    const platform::FrameLog& log = platform::frameLog();
    const std::vector<const platform::DrawRecord*> draws = log.lastFrameDraws();
    std::map<std::uint64_t, const platform::DrawRecord*> bySequence;
    for (const platform::DrawRecord* draw : draws)
        bySequence[draw->sequence] = draw;
    std::uint64_t samples = 0;
    std::uint64_t changed = 0;
    std::uint64_t colourChanged = 0;
    DrawGroups unchanged;
    DrawGroups alphaOnly;
    DrawGroups shading;
    for (const platform::AuditedDraw& draw : audited) {
        samples += draw.samples;
        changed += draw.changed;
        colourChanged += draw.colourChanged;
        if (draw.samples == 0)
            continue;
        const auto first = draw.records.empty() ? bySequence.end() : bySequence.find(draw.records.front());
        const std::string what =
            first == bySequence.end() ? std::string("(not in the frame log)") : describe(*first->second);
        const DrawGroup one{1, draw.draws, draw.samples, draw.changed, draw.colourChanged};
        shading[what].add(one);
        if (draw.colourChanged == 0)
            (draw.changed == 0 ? unchanged : alphaOnly)[what].add(one);
    }
    testing_support::Digest digest;
    digest.add(backBuffer.data(), backBuffer.size());
    std::printf("\n%s\n", label.c_str());
    std::printf("  draws %zu (driver %zu), passes %d, shaded %.2f screens, changed %.2f (colour %.2f), shaded "
                "without changing %.2f (colour %.2f); back buffer %016llx\n",
        draws.size(), audited.size(), passes(draws), screens(samples), screens(changed), screens(colourChanged),
        screens(samples - std::min(samples, changed)), screens(samples - std::min(samples, colourChanged)),
        static_cast<unsigned long long>(digest.value()));
    std::printf("  %s\n", cpu.summary().c_str());
    printGroups("draws that shade, by what they draw (the largest)", shading, samples, LARGEST_GROUPS);
    printGroups("draws that shade and change no pixel", unchanged, samples, SIZE_MAX);
    printGroups("draws that shade and change only alpha", alphaOnly, samples, SIZE_MAX);
    std::fflush(stdout);
}

// A game on the route, in play: the program, its play and the CPU time of
// its last passes.
struct Route {
    std::unique_ptr<testing_support::HeadlessGame> game;
    std::unique_ptr<testing_support::WholeGamePlay> play;
    RecentCpu cpu;
};

// A game started on the route; null when there is none (the reason in why).
std::unique_ptr<Route> startRoute(std::string& why)
{
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        why = "no game data: " + data.error();
        return nullptr;
    }
    testing_support::HeadlessOptions options;
    options.gameArchive = data.archive();
    options.video = "gl";
    auto route = std::make_unique<Route>();
    route->game = std::make_unique<testing_support::HeadlessGame>(options);
    testing_support::HeadlessGame& game = *route->game;
    if (!game.start()) {
        why = "no OpenGL context here";
        return nullptr;
    }
    if (!testing_support::stepUntil(
            game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600) ||
        !testing_support::startGameAs(game, "FERRIN", "ABYSS", why)) {
        why = "no game: " + why;
        return nullptr;
    }
    // The frame log records the audited frames only.
    platform::frameLog().setEnabled(false);
    testing_support::PlayRules rules;
    route->play = std::make_unique<testing_support::WholeGamePlay>(game, rules, 1u);
    return route;
}

// Runs one pass (step) with the audit on and reports it.
bool auditedPass(const std::string& label, const std::function<bool()>& step, const RecentCpu& cpu)
{
    platform::resetFrameLog();
    platform::frameLog().setEnabled(true);
    platform::frameLog().setRetainedFrames(1);
    platform::setDrawAudit(true);
    const bool stepped = step();
    const std::vector<platform::AuditedDraw> audited = platform::takeAuditedDraws();
    platform::setDrawAudit(false);
    std::vector<std::uint8_t> pixels;
    ID3D11Resource* backBuffer = nullptr;
    if (g_graphics && g_graphics->renderTargetViews["DEFAULT"])
        g_graphics->renderTargetViews["DEFAULT"]->GetResource(&backBuffer);
    if (backBuffer) {
        UINT width = 0;
        UINT height = 0;
        platform::readTexturePixels(backBuffer, pixels, width, height);
        backBuffer->Release();
    }
    if (stepped)
        report(label, audited, pixels, cpu);
    platform::frameLog().setEnabled(false);
    platform::resetFrameLog();
    return stepped;
}

// Two paused frames after the audited one, draw by draw: how many draws
// the second draws as the first did before the first that differs, and
// which differ.
void comparePausedFrames(testing_support::HeadlessGame& game)
{
    platform::resetFrameLog();
    platform::frameLog().setEnabled(true);
    platform::frameLog().setRetainedFrames(2);
    game.step();
    game.step();
    const platform::FrameLog& log = platform::frameLog();
    const std::vector<const platform::DrawRecord*> first = log.drawsOfFrame(log.frame() - 2);
    const std::vector<const platform::DrawRecord*> second = log.drawsOfFrame(log.frame() - 1);
    std::size_t same = 0;
    while (same < first.size() && same < second.size() &&
        testing_support::drawDigest(*first[same]) == testing_support::drawDigest(*second[same]))
        ++same;
    // Per kind of draw: how many differ, and the draws they are.
    std::map<std::string, std::pair<int, std::string>> differing;
    for (std::size_t i = same; i < second.size(); ++i) {
        if (i < first.size() && testing_support::drawDigest(*first[i]) == testing_support::drawDigest(*second[i]))
            continue;
        auto& [count, which] = differing[describe(*second[i])];
        ++count;
        if (!which.empty())
            which += ' ';
        which += std::to_string(i);
    }
    const std::string firstDiffering = same < second.size() ? describe(*second[same]) : std::string("none");
    std::printf("\nthe next two paused frames: draws %zu and %zu, the same up to draw %zu (first differing: %s)\n",
        first.size(), second.size(), same, firstDiffering.c_str());
    for (const auto& [what, draws] : differing)
        std::printf("  %5d differ  %s (draws %s)\n", draws.first, what.c_str(), draws.second.c_str());
    std::fflush(stdout);
    platform::frameLog().setEnabled(false);
    platform::resetFrameLog();
}

int sectionPass()
{
    const char* value = std::getenv("ORVALE_PIXEL_WORK_SECTIONS");
    return value ? std::max(0, std::atoi(value)) : 0;
}

void pixelWork(benchmark::State& state)
{
    bench_support::preferOffscreenVideo("gl");
    setenv("ORVALE_NO_DIALOGS", "1", 0);
    const int eachSection = sectionPass();
    const int firstStage = bench_support::countFromEnvironment("ORVALE_BENCH_STAGE");
    for (auto _ : state) {
        std::string why;
        int audits = 0;
        // The pause menu over stage 1's frame, in a game of its own.
        if (firstStage <= 1) {
            auto route = startRoute(why);
            if (!route) {
                state.SkipWithError(why.c_str());
                return;
            }
            testing_support::HeadlessGame& game = *route->game;
            testing_support::WholeGamePlay& play = *route->play;
            RecentCpu& cpu = route->cpu;
            while (play.inPlay() && play.frames() < ROAD_PASS - 1 && cpu.timed([&] { return play.step(); })) {
            }
            auditedPass("stage 1 road, pass " + std::to_string(ROAD_PASS) + " (" + play.section() + ")",
                [&] { return play.step(); }, cpu);
            ++audits;
            game.pressKey(DIK_ESCAPE);
            game.step();
            game.releaseKey(DIK_ESCAPE);
            for (int i = 1; i < PAUSE_PASSES - 1; ++i)
                cpu.timed([&] { return game.step(); });
            if (!g_stgScene || !g_stgScene->paused) {
                state.SkipWithError("the pause key did not pause the game");
                return;
            }
            auditedPass("pause menu over it", [&] { return game.step(); }, cpu);
            ++audits;
            comparePausedFrames(game);
        }
        auto route = startRoute(why);
        if (!route) {
            state.SkipWithError(why.c_str());
            return;
        }
        testing_support::WholeGamePlay& play = *route->play;
        RecentCpu& cpu = route->cpu;
        testing_support::skipToStage(*route->game, firstStage);
        std::vector<int> stageStart;
        std::string section;
        int sectionFrames = 0;
        bool roads[3] = {false, false, false};
        while (play.inPlay() && play.frames() < FRAME_LIMIT) {
            // What the next pass will be: stage and section are those of
            // the pass before until it has run.
            const int stage = play.stage();
            if (stage >= 0 && static_cast<int>(stageStart.size()) <= stage)
                stageStart.resize(static_cast<std::size_t>(stage) + 1, play.frames());
            const std::string now = play.section();
            sectionFrames = now == section ? sectionFrames + 1 : 1;
            section = now;
            const int intoStage = stage >= 0 ? play.frames() - stageStart[static_cast<std::size_t>(stage)] : 0;
            std::string label;
            if (stage >= 1 && stage <= 2 && intoStage == ROAD_PASS - 1 && !roads[stage]) {
                roads[stage] = true;
                label = "stage " + std::to_string(stage + 1) + " road, pass " + std::to_string(ROAD_PASS) +
                    " of the stage (" + now + ")";
            } else if (eachSection > 0 && sectionFrames == eachSection) {
                label = now + ", pass " + std::to_string(eachSection) + " of the section";
            }
            const auto step = [&] { return play.step(); };
            const bool stepped = label.empty() ? cpu.timed(step) : auditedPass(label, step, cpu);
            audits += label.empty() ? 0 : 1;
            if (!stepped || (eachSection == 0 && (roads[2] || (firstStage == 2 && roads[1]))))
                break;
        }
        state.counters["frames_audited"] = audits;
    }
}

} // namespace

BENCHMARK(pixelWork)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

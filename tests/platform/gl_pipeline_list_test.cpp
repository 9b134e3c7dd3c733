// The pipelines kept between runs: what each scene drew, in the order it
// drew it, ageing out what later runs no longer draw; a list file that does
// not read whole reads as empty.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/src/gl_pipeline_list.h"
#include "tests/support/scratch_folder.h"

namespace {

using platform::d3d11::gl::PipelineList;
using platform::d3d11::gl::PipelineRecipe;
using platform::d3d11::gl::ProgramText;

// Only the pixel source differs between callers, so two different pixel texts give two programs
// with different keys. It sits at stages[1], which is where the first test looks when it reads a
// program back.
ProgramText programText(const std::string& pixel)
{
    ProgramText text;
    text.stages = {{0x8B31, "void main() { gl_Position = vec4(0.0); }\n"}, {0x8B30, pixel}};
    // The second sampler has several units, so a round trip has to keep the whole list and its
    // order.
    text.samplers = {{"ps_combined_t0", {0}}, {"orvale_t0[0]", {0, 3, 6}}};
    text.blocks = {{"orvale_records", 60, 16384}};
    return text;
}

// Names the program by the key of its stages alone. The text itself travels separately, as the
// last argument of noteDrawn.
PipelineRecipe recipe(const ProgramText& text, std::vector<std::uint32_t> words)
{
    PipelineRecipe made;
    made.program = ProgramText::keyOf(text.stages);
    made.words = std::move(words);
    return made;
}

// Reduces recipes to their words so one comparison checks content, count and order together.
// Program keys are not compared.
std::vector<std::vector<std::uint32_t>> wordsOf(const std::vector<PipelineRecipe>& recipes)
{
    std::vector<std::vector<std::uint32_t>> words;
    for (const PipelineRecipe& r : recipes)
        words.push_back(r.words);
    return words;
}

TEST(GlPipelineList, KeepsEachScenesRecipesInTheOrderDrawnAndAgesOutWhatLaterRunsDoNotDraw)
{
    const testing_support::ScratchFolder folder;
    const std::string file = folder.file("cache/gl_pipelines.txt");
    const ProgramText a = programText("out vec4 c; void main() { c = vec4(1.0); }\n");
    const ProgramText b = programText("out vec4 c;\nvoid main() { c = vec4(0.5); }\n\n");

    {
        // Each run gets its own list object, so whatever it knows at the start has come through
        // the file.
        PipelineList list(file);
        list.load();
        list.noteDrawn("STAGE1", recipe(a, {3, 1}), &a);
        list.noteDrawn("STAGE1", recipe(b, {2}), &b);
        // The repeat must not add an entry: the next run expects {3, 1} once, still ahead of {2}.
        // The text may be null because the list already holds this program from its first draw.
        list.noteDrawn("STAGE1", recipe(a, {3, 1}), nullptr); // drawn again
        list.noteDrawn("STAGE2", recipe(b, {7}), nullptr);
        list.closeScene("STAGE1");
        list.closeScene("STAGE2");
        ASSERT_TRUE(list.save());
    }
    // The list must be the only entry, so a save that left a second file beside it would fail
    // here.
    EXPECT_EQ(testing_support::entryNames(folder.path() / "cache"), std::vector<std::string>{"gl_pipelines.txt"});

    // The next run reads it back whole, programs and all; it draws the
    // second recipe first, and a new one, but not the first.
    for (int run = 1; run <= static_cast<int>(PipelineList::MOST_AGE) + 1; ++run) {
        PipelineList list(file);
        list.load();
        // Read before this run notes anything, so the checks below see the order as loaded.
        const std::vector<PipelineRecipe>& recipes = list.recipesOf("STAGE1");
        if (run == 1) {
            EXPECT_EQ(wordsOf(recipes), (std::vector<std::vector<std::uint32_t>>{{3, 1}, {2}}));
            EXPECT_EQ(wordsOf(list.recipesOf("STAGE2")), (std::vector<std::vector<std::uint32_t>>{{7}}));
            const ProgramText* read = list.program(ProgramText::keyOf(b.stages));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->stages[1].source, b.stages[1].source);
            ASSERT_EQ(read->samplers.size(), 2u);
            EXPECT_EQ(read->samplers[1].units, (std::vector<std::int32_t>{0, 3, 6}));
            ASSERT_EQ(read->blocks.size(), 1u);
            EXPECT_EQ(read->blocks[0].binding, 60u);
            EXPECT_EQ(read->blocks[0].size, 16384u);
        } else {
            // What the last run drew comes first, in its order, and the undrawn {3, 1} falls
            // behind. At the start of run r the file has been saved r - 1 times without it, so it
            // is still kept after MOST_AGE such saves and the save of the final run drops it.
            EXPECT_EQ(wordsOf(recipes), (std::vector<std::vector<std::uint32_t>>{{2}, {9}, {3, 1}}))
                << "run " << run;
        }
        // Both recipes use program b, which came from the file, so no text is passed. That leaves
        // {3, 1} as the only recipe naming program a.
        list.noteDrawn("STAGE1", recipe(b, {2}), nullptr);
        list.noteDrawn("STAGE1", recipe(b, {9}), nullptr);
        list.closeScene("STAGE1");
        ASSERT_TRUE(list.save());
    }
    PipelineList list(file);
    list.load();
    EXPECT_EQ(wordsOf(list.recipesOf("STAGE1")), (std::vector<std::vector<std::uint32_t>>{{2}, {9}}))
        << "a recipe not drawn in " << PipelineList::MOST_AGE << " saves goes";
    EXPECT_EQ(list.program(ProgramText::keyOf(a.stages)), nullptr) << "and the program only it named with it";
    EXPECT_NE(list.program(ProgramText::keyOf(b.stages)), nullptr);
}

TEST(GlPipelineList, ATextThatDoesNotReadWholeReadsAsAnEmptyList)
{
    const ProgramText a = programText("out vec4 c; void main() { c = vec4(1.0); }\n");
    // This list is neither loaded nor saved, only serialized, so the rows below can damage the
    // text in memory.
    PipelineList good("");
    good.noteDrawn("STAGE1", recipe(a, {1, 2, 3}), &a);
    good.closeScene("STAGE1");
    const std::string text = good.serialized();
    const std::size_t stage = text.find("stage ");
    const std::size_t scene = text.find("scene ");
    ASSERT_NE(stage, std::string::npos);
    ASSERT_NE(scene, std::string::npos);

    // Each row spoils one thing in a text that otherwise reads, built by cutting at the first
    // stage or scene header or at the end.
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"another version", "orvale gl pipelines 2\n" + text.substr(text.find('\n') + 1)},
        {"cut inside a source", text.substr(0, stage + 40)},
        {"cut inside a recipe", text.substr(0, text.size() - 3)},
        {"a source longer than the file", text.substr(0, stage) + "stage 35632 5000\n"},
        {"a source that is not the program's key", [&] {
             // Changing one letter keeps the length, so the source still reads at its stated size
             // and only the comparison with the program's key can refuse it.
             std::string changed = text;
             changed[text.find("gl_Position")] = 'G';
             return changed;
         }()},
        {"a recipe of a program not listed", text.substr(0, text.find("program ")) + text.substr(scene)},
        {"more words than allowed", text.substr(0, scene) + "scene STAGE1 1\nrecipe 0 1 99999999\n"},
        {"a word that is not a number", text.substr(0, text.size() - 2) + "x\n"},
    };
    for (const auto& [what, bytes] : damaged) {
        // A false result is not enough: some rows go wrong only after the program has been read,
        // and that program must not stay behind in the list.
        PipelineList list("");
        EXPECT_FALSE(list.deserialize(bytes)) << what;
        EXPECT_TRUE(list.recipesOf("STAGE1").empty()) << what;
        EXPECT_EQ(list.program(ProgramText::keyOf(a.stages)), nullptr) << what;
    }
    // The undamaged text must read, which shows that the rows above fail because of their damage.
    PipelineList list("");
    ASSERT_TRUE(list.deserialize(text));
    EXPECT_EQ(wordsOf(list.recipesOf("STAGE1")), (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}}));

    // A damaged file is overwritten by the next run's list.
    const testing_support::ScratchFolder folder;
    const std::string file = folder.write("gl_pipelines.txt", text.substr(0, stage + 40));
    PipelineList next(file);
    next.load();
    EXPECT_TRUE(next.recipesOf("STAGE1").empty());
    // The text is passed again because the damaged file supplied no program to refer to.
    next.noteDrawn("STAGE1", recipe(a, {4}), &a);
    next.closeScene("STAGE1");
    ASSERT_TRUE(next.save());
    PipelineList after(file);
    after.load();
    EXPECT_EQ(wordsOf(after.recipesOf("STAGE1")), (std::vector<std::vector<std::uint32_t>>{{4}}));
}

} // namespace

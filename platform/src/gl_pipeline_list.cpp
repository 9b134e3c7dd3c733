/*
 * Notes which recipes each scene draws, and turns those lists to text and back. noteDrawn gathers
 * new recipes in a scene's drawn list, closeScene folds them into its kept recipes, and save
 * writes only the kept ones, so a scene reaches the file only once it has been closed. Reading
 * goes through Reader, which checks counts and sizes before they are used, and one bad part
 * rejects the whole text. Scenes share one map of program texts, and closing a scene removes the
 * texts that no recipe names any more.
 */
#include "gl_pipeline_list.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace platform::d3d11::gl {

namespace {

// deserialize skips this line as exactly four words, so a header with another number of words
// needs that loop changed too. Text under any other header is rejected, which is how a change of
// format retires old files.
constexpr char HEADER[] = "orvale gl pipelines 1";
// Bounds a damaged file cannot make the reader go past.
constexpr std::size_t MOST_STAGES = 3;
constexpr std::size_t MOST_NAMED = 256;
// noteDrawn applies this limit as well, so a recipe too long to be read back never enters the
// list.
constexpr std::size_t MOST_WORDS = 4096;
constexpr std::size_t MOST_SOURCE_BYTES = std::size_t{1} << 20;

// Names go into the file as single words.
bool isWord(const std::string& name)
{
    // An empty name would leave no word in the file, and the reader would take the count after it
    // for the name.
    if (name.empty())
        return false;
    for (const char c : name)
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            return false;
    return true;
}

// Reads a list's text word by word, and sources by their length.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // Stops on the separator without taking it. bytes depends on this: after a size is read, the
    // position still stands on the newline that ends the line.
    bool word(std::string& out)
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n'))
            ++at_;
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\n')
            ++at_;
        out.assign(text_, start, at_ - start);
        return !out.empty();
    }

    bool expect(const char* keyword)
    {
        std::string got;
        return word(got) && got == keyword;
    }

    // The whole word has to be a number that fits T: "12x", a value too large, or a minus sign for
    // an unsigned T all fail.
    template <class T>
    bool number(T& out, int base = 10)
    {
        std::string got;
        if (!word(got))
            return false;
        const auto [end, error] = std::from_chars(got.data(), got.data() + got.size(), out, base);
        return error == std::errc() && end == got.data() + got.size();
    }

    // `size` bytes that start after the end of the current line.
    bool bytes(std::size_t size, std::string& out)
    {
        // The position is checked first so that the subtraction cannot wrap, and size is compared
        // with what is left rather than added to the position, where it could overflow. In "stage
        // 1 5\nabcde\n" the newline is at 9 of 16 bytes: 6 are left, 5 are taken, and the position
        // ends at 15, on the closing newline.
        if (at_ >= text_.size() || text_[at_] != '\n' || text_.size() - at_ - 1 < size)
            return false;
        out.assign(text_, at_ + 1, size);
        at_ += 1 + size;
        return true;
    }

    // Moves past blanks and newlines, so it must not be called between a source's size and its
    // bytes.
    bool atEnd()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n'))
            ++at_;
        return at_ == text_.size();
    }

    bool peek(const char* keyword)
    {
        const std::size_t saved = at_;
        const bool found = expect(keyword);
        at_ = saved;
        return found;
    }

private:
    // A reference, not a copy: the text has to outlive the reader.
    const std::string& text_;
    std::size_t at_ = 0;
};

std::string hex(std::uint64_t value)
{
    // Sixteen hex digits hold any 64-bit value, so the conversion always has room.
    char digits[17] = {};
    const auto [end, error] = std::to_chars(digits, digits + 16, value, 16);
    return error == std::errc() ? std::string(digits, end) : std::string("0");
}

// Expects the word "program" to be taken already. On false the program may be half filled, and the
// caller drops it.
bool readProgram(Reader& in, std::uint64_t& key, ProgramText& program)
{
    std::size_t stages = 0, samplers = 0, blocks = 0;
    if (!in.number(key, 16) || !in.number(stages) || !in.number(samplers) || !in.number(blocks) ||
        stages == 0 || stages > MOST_STAGES || samplers > MOST_NAMED || blocks > MOST_NAMED)
        return false;
    for (std::size_t i = 0; i < stages; ++i) {
        ProgramText::Stage stage;
        std::size_t size = 0;
        if (!in.expect("stage") || !in.number(stage.type) || !in.number(size) || size > MOST_SOURCE_BYTES ||
            !in.bytes(size, stage.source))
            return false;
        program.stages.push_back(std::move(stage));
    }
    for (std::size_t i = 0; i < samplers; ++i) {
        ProgramText::Sampler sampler;
        std::size_t count = 0;
        if (!in.expect("sampler") || !in.word(sampler.name) || !in.number(count) || count > MOST_NAMED)
            return false;
        // The count has been bounded just above, so a damaged number cannot ask for a huge
        // allocation.
        sampler.units.resize(count);
        for (std::int32_t& unit : sampler.units)
            if (!in.number(unit))
                return false;
        program.samplers.push_back(std::move(sampler));
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        ProgramText::Block block;
        if (!in.expect("block") || !in.word(block.name) || !in.number(block.binding) || !in.number(block.size))
            return false;
        program.blocks.push_back(std::move(block));
    }
    // The key is worked out again from the sources read, which catches an altered source or key.
    // Samplers and blocks are not part of it.
    return key == ProgramText::keyOf(program.stages);
}

bool readRecipe(Reader& in, PipelineRecipe& recipe)
{
    std::size_t count = 0;
    if (!in.expect("recipe") || !in.number(recipe.age) || !in.number(recipe.program, 16) || !in.number(count) ||
        count > MOST_WORDS)
        return false;
    // A count of 0 is valid: it is the recipe of a program that was linked, with no draw
    // described.
    recipe.words.resize(count);
    for (std::uint32_t& word : recipe.words)
        if (!in.number(word))
            return false;
    return true;
}

} // namespace

// Hashing two pieces in turn, passing the first result on, equals hashing them joined. With a size
// of 0 the data is not touched and the hash comes back as given.
std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t hash)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t ProgramText::keyOf(const std::vector<Stage>& stages)
{
    std::uint64_t hash = hashBytes(nullptr, 0);
    for (const Stage& stage : stages) {
        // The length goes in before the source so that the border between stages counts: "ab" then
        // "c" must not hash like "a" then "bc".
        const std::uint64_t head[2] = {stage.type, stage.source.size()};
        hash = hashBytes(head, sizeof head, hash);
        hash = hashBytes(stage.source.data(), stage.source.size(), hash);
    }
    return hash;
}

std::uint64_t PipelineRecipe::key() const
{
    // The age is left out, so a recipe drawn again matches its older copy in closeScene whatever
    // age that has reached.
    const std::uint64_t hash = hashBytes(&program, sizeof program);
    return hashBytes(words.data(), words.size() * sizeof(std::uint32_t), hash);
}

PipelineList::PipelineList(std::filesystem::path file) : file_(std::move(file)) {}

void PipelineList::load()
{
    if (loaded_)
        return;
    // Set before the file is opened, so a missing or damaged file is not tried again.
    loaded_ = true;
    if (file_.empty())
        return;
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What was drawn before the list was read stays, ahead of what it holds.
    std::map<std::string, Scene> drawnSoFar;
    // deserialize clears both maps, so what was noted before is moved aside first and put back
    // after, even when the file turns out to be damaged.
    drawnSoFar.swap(scenes_);
    std::unordered_map<std::uint64_t, ProgramText> programsSoFar;
    programsSoFar.swap(programs_);
    deserialize(text);
    for (auto& [name, scene] : drawnSoFar) {
        Scene& into = scenes_[name];
        into.drawn = std::move(scene.drawn);
        into.drawnKeys = std::move(scene.drawnKeys);
    }
    // Recipes just put back may name programs the file lacks. Where both hold a key, the file's
    // text stays.
    programs_.merge(programsSoFar);
}

bool PipelineList::save()
{
    // False here means only that nothing was written, which is not always a failure.
    if (file_.empty() || !changed_)
        return false;
    std::error_code error;
    // The error is not looked at: without the folder, opening the file below fails and ends the
    // save.
    std::filesystem::create_directories(file_.parent_path(), error);
    std::filesystem::path part = file_;
    // The process id keeps two running games from writing the same partial file. Being in the same
    // folder lets the rename replace the list in one step.
    part += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const std::string text = serialized();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing brings out write errors, such as a full disk, while the old list is still in
        // place.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, error);
            return false;
        }
    }
    std::filesystem::rename(part, file_, error);
    if (error) {
        std::filesystem::remove(part, error);
        return false;
    }
    // Reached only after the rename, so a failed save leaves the list marked as changed and a
    // later call tries again.
    changed_ = false;
    return true;
}

const std::vector<PipelineRecipe>& PipelineList::recipesOf(const std::string& scene) const
{
    // Static, so that the reference returned for an unknown scene stays valid.
    static const std::vector<PipelineRecipe> none;
    const auto found = scenes_.find(scene);
    return found == scenes_.end() ? none : found->second.recipes;
}

const ProgramText* PipelineList::program(std::uint64_t key) const
{
    const auto found = programs_.find(key);
    // The pointer survives other programs being added, since the map does not move its entries,
    // but not the removal of this one, which closeScene can cause.
    return found == programs_.end() ? nullptr : &found->second;
}

void PipelineList::noteDrawn(const std::string& scene, PipelineRecipe recipe, const ProgramText* text)
{
    if (!isWord(scene) || recipe.words.size() > MOST_WORDS)
        return;
    // A recipe whose program has no text is dropped, because deserialize rejects a recipe that
    // names an unknown program.
    if (!programs_.count(recipe.program)) {
        if (!text)
            return;
        programs_.emplace(recipe.program, *text);
    }
    Scene& into = scenes_[scene];
    // The size is tested first, so a full list does not gain keys for recipes it did not keep. A
    // repeated key is refused, which leaves each recipe at its first place.
    if (into.drawn.size() >= MOST_RECIPES_PER_SCENE || !into.drawnKeys.insert(recipe.key()).second)
        return;
    recipe.age = 0;
    into.drawn.push_back(std::move(recipe));
}

void PipelineList::closeScene(const std::string& scene)
{
    const auto found = scenes_.find(scene);
    // A scene that drew nothing keeps its list, and its recipes do not age.
    if (found == scenes_.end() || found->second.drawn.empty())
        return;
    Scene& closing = found->second;
    std::vector<PipelineRecipe> recipes = std::move(closing.drawn);
    for (PipelineRecipe& old : closing.recipes) {
        // With MOST_AGE at 3, a recipe of age 0 that is not drawn again goes to 1, 2 and 3 over
        // three closes and is left out at the fourth. Recipes drawn this time are already in the
        // new list, so when it is full the older ones give way.
        if (closing.drawnKeys.count(old.key()) || old.age >= MOST_AGE || recipes.size() >= MOST_RECIPES_PER_SCENE)
            continue;
        old.age += 1;
        recipes.push_back(std::move(old));
    }
    closing.recipes = std::move(recipes);
    closing.drawn.clear();
    closing.drawnKeys.clear();
    // Has to follow the replacement of the recipes, since it judges use by what the scenes hold
    // now.
    dropUnusedPrograms();
    changed_ = true;
}

void PipelineList::dropUnusedPrograms()
{
    std::unordered_set<std::uint64_t> used;
    for (const auto& [name, scene] : scenes_) {
        for (const PipelineRecipe& recipe : scene.recipes)
            used.insert(recipe.program);
        // Recipes not closed yet count too: closing one scene must not take away programs another
        // has just noted.
        for (const PipelineRecipe& recipe : scene.drawn)
            used.insert(recipe.program);
    }
    std::erase_if(programs_, [&](const auto& entry) { return !used.count(entry.first); });
}

// Programs come before scenes because the reader accepts a recipe only when its program has
// already been read. Scenes are walked in name order, so the same list gives the same text.
std::string PipelineList::serialized() const
{
    std::ostringstream out;
    out << HEADER << '\n';
    std::unordered_set<std::uint64_t> written;
    for (const auto& [name, scene] : scenes_) {
        for (const PipelineRecipe& recipe : scene.recipes) {
            const auto found = programs_.find(recipe.program);
            // A program shared by several recipes or scenes is written once, at its first use.
            if (found == programs_.end() || !written.insert(recipe.program).second)
                continue;
            const ProgramText& program = found->second;
            out << "program " << hex(recipe.program) << ' ' << program.stages.size() << ' '
                << program.samplers.size() << ' ' << program.blocks.size() << '\n';
            for (const ProgramText::Stage& stage : program.stages)
                out << "stage " << stage.type << ' ' << stage.source.size() << '\n' << stage.source << '\n';
            for (const ProgramText::Sampler& sampler : program.samplers) {
                out << "sampler " << sampler.name << ' ' << sampler.units.size();
                for (const std::int32_t unit : sampler.units)
                    out << ' ' << unit;
                out << '\n';
            }
            for (const ProgramText::Block& block : program.blocks)
                out << "block " << block.name << ' ' << block.binding << ' ' << block.size << '\n';
        }
    }
    for (const auto& [name, scene] : scenes_) {
        if (scene.recipes.empty())
            continue;
        // The reader takes exactly this many recipe lines, so the count leaves out those the loop
        // below skips.
        std::size_t known = 0;
        for (const PipelineRecipe& recipe : scene.recipes)
            known += programs_.count(recipe.program);
        out << "scene " << name << ' ' << known << '\n';
        for (const PipelineRecipe& recipe : scene.recipes) {
            if (!programs_.count(recipe.program))
                continue;
            // A recipe of age 0 for program key 255 with words 5 and 7 becomes "recipe 0 ff 2 5
            // 7": only the key is in hex.
            out << "recipe " << recipe.age << ' ' << hex(recipe.program) << ' ' << recipe.words.size();
            for (const std::uint32_t word : recipe.words)
                out << ' ' << word;
            out << '\n';
        }
    }
    return out.str();
}

bool PipelineList::deserialize(const std::string& text)
{
    scenes_.clear();
    programs_.clear();
    Reader in(text);
    // The length test comes before the newline is looked up. Without the newline, a header ending
    // in "10" would pass for this one.
    bool ok = text.compare(0, sizeof HEADER - 1, HEADER) == 0 && text.size() > sizeof HEADER - 1 &&
              text[sizeof HEADER - 1] == '\n';
    if (ok) {
        for (int skip = 0; skip < 4; ++skip) {
            std::string word;
            in.word(word);
        }
    }
    while (ok && !in.atEnd()) {
        if (in.peek("program")) {
            in.expect("program");
            std::uint64_t key = 0;
            ProgramText program;
            ok = readProgram(in, key, program);
            if (ok)
                programs_[key] = std::move(program);
            continue;
        }
        std::string name;
        std::size_t count = 0;
        ok = in.expect("scene") && in.word(name) && in.number(count) && count <= MOST_RECIPES_PER_SCENE;
        // A failed scene line may add a stray entry here, which the clearing at the end removes.
        Scene& scene = scenes_[name];
        for (std::size_t i = 0; ok && i < count; ++i) {
            PipelineRecipe recipe;
            ok = readRecipe(in, recipe) && programs_.count(recipe.program) != 0;
            if (ok)
                scene.recipes.push_back(std::move(recipe));
        }
    }
    // All or nothing: entries read before the damage are dropped as well.
    if (!ok) {
        scenes_.clear();
        programs_.clear();
    }
    return ok;
}

std::filesystem::path pipelineListPath()
{
    if (const char* chosen = std::getenv("ORVALE_GL_PIPELINES"))
        return chosen;
    std::filesystem::path cache;
    // A variable set to nothing counts as unset. With neither one usable the path is empty, and
    // load and save then leave the disk alone.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        cache = std::filesystem::path(home) / ".cache";
    else
        return {};
    return cache / "orvale" / "gl_pipelines.txt";
}

} // namespace platform::d3d11::gl

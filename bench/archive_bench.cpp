// The archive index is parsed once at start-up and looked up by every
// loader: both must stay cheap for an archive of a few thousand entries.
#include <benchmark/benchmark.h>

#include <kestrix/memory_map_manager.h>

#include <string>

namespace {

std::string entryName(int i)
{
    return "GAMEDATA\\img\\stage" + std::to_string(i % 3) + "\\sprite_" + std::to_string(i) + ".png";
}

// An index of `count` entries of 100 bytes each, followed by their data.
std::string makeArchive(int count)
{
    std::string index;
    for (int i = 0; i < count; ++i)
        index += "100\"" + entryName(i) + "\"";
    index += '?';
    return index + std::string(static_cast<std::size_t>(count) * 100, 'd');
}

void BM_ParseIndex(benchmark::State& state)
{
    const std::string archive = makeArchive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MemoryMapManager::Index index;
        index.reserve(5000);
        benchmark::DoNotOptimize(MemoryMapManager::parseIndex(archive.data(), archive.size(), index));
    }
}
BENCHMARK(BM_ParseIndex)->Arg(5000);

void BM_LookupEntry(benchmark::State& state)
{
    const std::string archive = makeArchive(5000);
    MemoryMapManager::Index index;
    MemoryMapManager::parseIndex(archive.data(), archive.size(), index);
    const std::string name = entryName(2500);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(name));
}
BENCHMARK(BM_LookupEntry);

} // namespace

// Feeds arbitrary bytes to the sound-effect and music loaders as loose
// files, and plays whatever loads: nothing may crash, read out of bounds or
// hang.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <kestrix/memory_map_manager.h>
#include <kestrix/xaudio2_wrapper.h>
#include <platform/audio_null.h>
#include <platform/backend.h>
#include <platform/win32.h>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ORVALE_NO_DIALOGS", "1", 1);
    platform::setBackendOverride(platform::Family::Audio, "null");
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    g_path = (std::filesystem::temp_directory_path() / ("orvale-audio-fuzz-" + std::to_string(getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Kestrix::XAudio2Wrapper audio;
    if (!audio.init())
        return 0;
    audio.loadSE("SE", g_path.c_str());
    audio.playSE("SE", 1.0f, true);
    audio.loadBGM("MUSIC", g_path.c_str());
    audio.playBGM("MUSIC", true, 0.0);
    platform::audio::pull(8192);
    audio.manageSE();
    platform::clearRecordedMessageBoxes();
    return 0;
}

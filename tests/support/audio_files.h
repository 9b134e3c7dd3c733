// Small WAV and Ogg Vorbis files made inside a test, and a few measures of
// mixed sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;

// A chunk: four-character id, little-endian size, payload, pad byte.
Bytes chunk(const std::string& id, const Bytes& payload);
// The 16 bytes of a format chunk.
Bytes formatPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// "RIFF" size "WAVE" followed by the given chunks.
Bytes riffWave(const std::vector<Bytes>& chunks);

// A plain PCM WAV file. Samples are interleaved, full scale 1.0; 8-bit
// files store them unsigned.
Bytes makeWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::vector<float>& samples);

// An Ogg Vorbis file of interleaved samples (full scale 1.0).
Bytes makeOgg(int channels, long rate, const std::vector<float>& samples);

// A tone of `seconds` at `frequency`, amplitude `level`, interleaved over
// `channels` (every channel the same).
std::vector<float> tone(double seconds, long rate, int channels, double frequency, float level);
// Silence of `seconds`.
std::vector<float> silence(double seconds, long rate, int channels);

void writeFile(const std::filesystem::path& path, const Bytes& bytes);

// A GAMEDATA.dat archive holding the given entries (name, bytes), in order.
Bytes makeArchive(const std::vector<std::pair<std::string, Bytes>>& entries);

// For the length of a test: audio on the null backend, no planned
// failures, no recorded message boxes, and no archive (loose files).
class NullAudioScope {
public:
    NullAudioScope();
    ~NullAudioScope();
    NullAudioScope(const NullAudioScope&) = delete;
    NullAudioScope& operator=(const NullAudioScope&) = delete;
};

// Root-mean-square level of the frames [begin, end) of interleaved output.
double rms(const std::vector<float>& samples, unsigned channels, std::size_t begin, std::size_t end);

// A fresh folder, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace audio_test

// The start-up configuration cfgdata\config.cfg: eight bytes, little-endian,
// written by the configuration program Setwright and read by the game once
// at start. Shared by both programs so that they agree on every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/file_replace.h>

inline constexpr char CONFIG_FILE_PATH[] = "cfgdata\\config.cfg";

struct ConfigRecord {
    static constexpr std::size_t SIZE = 8;

    // Nonzero: the game hands over to Setwright at start.
    std::uint8_t startConfigProgram = 0;
    // Nonzero: the graphics device starts in full-screen mode.
    std::uint8_t fullScreen = 0;
    // 0 = 640x480, 1 = 960x720, 2 = 1280x960; any other value is refused.
    std::int32_t windowSizeIndex = 0;
    // Nonzero: shaders are compiled for shader model 5, zero: 4.
    std::uint8_t useShaderModel5 = 1;
    // Nonzero: effects and items with a point-sprite path use it.
    std::uint8_t usePointSprites = 1;
};

// The client size of a window size index; false for an index other than
// 0, 1 or 2.
inline bool windowSizeFromIndex(std::int32_t index, double& width, double& height)
{
    switch (index) {
    case 0:
        width = 640.0;
        height = 480.0;
        return true;
    case 1:
        width = 960.0;
        height = 720.0;
        return true;
    case 2:
        width = 1280.0;
        height = 960.0;
        return true;
    default:
        return false;
    }
}

inline std::array<std::uint8_t, ConfigRecord::SIZE> encodeConfigRecord(const ConfigRecord& record)
{
    const auto size = static_cast<std::uint32_t>(record.windowSizeIndex);
    return {record.startConfigProgram, record.fullScreen, static_cast<std::uint8_t>(size & 0xFFu),
        static_cast<std::uint8_t>((size >> 8) & 0xFFu), static_cast<std::uint8_t>((size >> 16) & 0xFFu),
        static_cast<std::uint8_t>((size >> 24) & 0xFFu), record.useShaderModel5, record.usePointSprites};
}

// Reads what the bytes hold, as the game does: bytes 0 and 1 are 0 when
// missing, a file too short for the window size gives index -1 (refused),
// and a missing byte 6 or 7 leaves that field as it was in record.
inline void decodeConfigRecord(ConfigRecord& record, const std::uint8_t* bytes, std::size_t size)
{
    record.startConfigProgram = size > 0 ? bytes[0] : 0;
    record.fullScreen = size > 1 ? bytes[1] : 0;
    if (size >= 6) {
        record.windowSizeIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[2])
            | (static_cast<std::uint32_t>(bytes[3]) << 8) | (static_cast<std::uint32_t>(bytes[4]) << 16)
            | (static_cast<std::uint32_t>(bytes[5]) << 24));
    } else {
        record.windowSizeIndex = -1;
    }
    if (size > 6)
        record.useShaderModel5 = bytes[6];
    if (size > 7)
        record.usePointSprites = bytes[7];
}

// The first bytes of a file (at most the record's size); false when the
// file cannot be opened.
inline bool readConfigFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.assign(ConfigRecord::SIZE, 0);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return true;
}

// Writes the whole record, through a temporary file renamed over the old
// one; false when the file cannot be written (the old one then stays).
inline bool writeConfigFile(const std::string& path, const ConfigRecord& record)
{
    const auto bytes = encodeConfigRecord(record);
    return platform::replaceFile(path, bytes.data(), bytes.size());
}

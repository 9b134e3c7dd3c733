// Setwright's command line: reads, changes and writes the start-up
// configuration cfgdata/config.cfg under the game's folder, and writes the
// default key tables (cfgdata/keyconfig_DI.cfg, cfgdata/keyconfig_XI.cfg).
// Kept in a header so that the program and its tests share it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <kestrix/direct_input8_wrapper.h>

#include "game/framework/config_record.h"

namespace setwright {

// The game's folder: the one the program stands in as it was called (the
// game starts "./Setwright" in its own folder), whatever the working
// folder; for a name found on the search path, the folder of the running
// program.
inline std::filesystem::path programFolder(const std::string& calledAs)
{
    if (calledAs.find('/') != std::string::npos)
        return std::filesystem::path(calledAs).parent_path();
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

// The loose path of the configuration file under base.
inline std::filesystem::path configPath(const std::filesystem::path& base)
{
    std::string relative = CONFIG_FILE_PATH;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    return base / relative;
}

inline const std::filesystem::path keyConfigPaths[] = {"cfgdata/keyconfig_DI.cfg", "cfgdata/keyconfig_XI.cfg"};

// Writes the default key tables; with onlyMissing, only the files that do
// not exist yet. False when a file could not be written.
inline bool writeDefaultKeyTables(const std::filesystem::path& base, bool onlyMissing, std::ostream& out,
    std::ostream& err)
{
    bool ok = true;
    std::error_code ec;
    std::filesystem::create_directories(base / "cfgdata", ec);
    for (const auto& relative : keyConfigPaths) {
        const std::filesystem::path path = base / relative;
        if (onlyMissing && std::filesystem::exists(path, ec))
            continue;
        if (Kestrix::DirectInput8Wrapper::writeDefaultKeyConfig(path.string())) {
            out << "wrote " << path.string() << "\n";
        } else {
            err << "Setwright: cannot write " << path.string() << "\n";
            ok = false;
        }
    }
    return ok;
}

inline const char* onOff(std::uint8_t flag)
{
    return flag ? "on" : "off";
}

inline void printSettings(const ConfigRecord& record, std::ostream& out)
{
    double width = 0.0;
    double height = 0.0;
    out << "window size: " << record.windowSizeIndex;
    if (windowSizeFromIndex(record.windowSizeIndex, width, height))
        out << " (" << static_cast<int>(width) << "x" << static_cast<int>(height) << ")\n";
    else
        out << " (invalid: the game will refuse to start)\n";
    out << "full screen: " << onOff(record.fullScreen) << "\n";
    out << "shader model: " << (record.useShaderModel5 ? 5 : 4) << "\n";
    out << "point sprites: " << onOff(record.usePointSprites) << "\n";
    out << "start configuration program: " << onOff(record.startConfigProgram) << "\n";
}

inline void printUsage(std::ostream& out)
{
    out << "usage: Setwright [options]\n"
           "  Works on the game's folder, the one this Setwright stands in.\n"
           "  With no options: write the default configuration if there is none,\n"
           "  otherwise show the current one (and clear the request to run\n"
           "  Setwright at the game's next start)\n"
           "  --window 0|1|2          window size: 640x480, 960x720, 1280x960\n"
           "  --fullscreen on|off     start in full-screen mode\n"
           "  --shader-model 4|5      shader model the shaders are compiled for\n"
           "  --point-sprites on|off  draw point-sprite effects through point sprites\n"
           "  --start-config on|off   run Setwright again at the next start of the game\n"
           "  --defaults              start from the default configuration\n"
           "  --reset-keys            write the default key tables\n"
           "  --show                  show the configuration (writes nothing)\n"
           "  --help                  show this text\n";
}

inline bool parseOnOff(const std::string& value, std::uint8_t& flag)
{
    if (value == "on" || value == "1" || value == "yes") {
        flag = 1;
        return true;
    }
    if (value == "off" || value == "0" || value == "no") {
        flag = 0;
        return true;
    }
    return false;
}

// Runs one command line (without the program name) against the base
// folder; returns the exit code: 0 done, 1 the file could not be written,
// 2 a bad command line (nothing written). handOver, when given, tells
// whether this run answered the game's request to start Setwright.
inline int run(const std::vector<std::string>& args, const std::filesystem::path& base, std::ostream& out,
    std::ostream& err, bool* handOver = nullptr)
{
    const std::filesystem::path path = configPath(base);

    ConfigRecord record;
    std::vector<std::uint8_t> bytes;
    const bool haveFile = readConfigFileBytes(path.string(), bytes);
    if (haveFile) {
        decodeConfigRecord(record, bytes.data(), bytes.size());
    }

    bool change = false;
    bool resetKeys = false;
    bool answered = false;
    if (args.empty()) {
        // The game hands over to us with its request set (it starts
        // Setwright without arguments and ends): the request is answered,
        // so the next start of the game runs the game.
        answered = haveFile && record.startConfigProgram;
        if (handOver)
            *handOver = answered;
        // Key tables that do not exist yet get their defaults.
        if (!writeDefaultKeyTables(base, true, out, err))
            return 1;
        if (!haveFile) {
            record = ConfigRecord{};
            change = true;
        } else if (answered) {
            record.startConfigProgram = 0;
            change = true;
        } else {
            printSettings(record, out);
            return 0;
        }
    }

    bool show = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            printUsage(out);
            return 0;
        }
        if (option == "--show") {
            show = true;
            continue;
        }
        if (option == "--reset-keys") {
            resetKeys = true;
            continue;
        }
        if (option == "--defaults") {
            record = ConfigRecord{};
            change = true;
            continue;
        }
        const bool takesValue = option == "--window" || option == "--fullscreen" || option == "--shader-model"
            || option == "--point-sprites" || option == "--start-config";
        if (!takesValue) {
            err << "Setwright: unknown option " << option << "\n";
            printUsage(err);
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "Setwright: " << option << " needs a value\n";
            return 2;
        }
        const std::string& value = args[++i];
        bool ok = false;
        if (option == "--window") {
            ok = value == "0" || value == "1" || value == "2";
            if (ok)
                record.windowSizeIndex = value[0] - '0';
        } else if (option == "--shader-model") {
            ok = value == "4" || value == "5";
            if (ok)
                record.useShaderModel5 = value == "5" ? 1 : 0;
        } else if (option == "--fullscreen") {
            ok = parseOnOff(value, record.fullScreen);
        } else if (option == "--point-sprites") {
            ok = parseOnOff(value, record.usePointSprites);
        } else {
            ok = parseOnOff(value, record.startConfigProgram);
        }
        if (!ok) {
            err << "Setwright: bad value " << value << " for " << option << "\n";
            return 2;
        }
        change = true;
    }

    if (change) {
        // A file too short or with a size the game refuses is rewritten
        // whole, with the default size unless one was given.
        double width = 0.0;
        double height = 0.0;
        if (!windowSizeFromIndex(record.windowSizeIndex, width, height))
            record.windowSizeIndex = ConfigRecord{}.windowSizeIndex;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!writeConfigFile(path.string(), record)) {
            err << "Setwright: cannot write " << path.string() << "\n";
            if (answered)
                err << "The game starts Setwright again at its next start, until this file can be written.\n";
            return 1;
        }
        out << "wrote " << path.string() << "\n";
    }
    if (answered) {
        out << "The game started Setwright, as its configuration asked, and closed.\n"
               "That request is now cleared: start the game again to play.\n"
               "To change the settings, run Setwright with options in the game's folder, "
            << std::filesystem::weakly_canonical(base).string() << " (Setwright --help lists them).\n";
    }
    if (resetKeys && !writeDefaultKeyTables(base, false, out, err))
        return 1;
    if (change || (show && haveFile))
        printSettings(record, out);
    else if (show)
        out << "no configuration yet: " << path.string() << " is written by Setwright without options\n";
    return 0;
}

} // namespace setwright

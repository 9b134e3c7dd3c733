// Stream helpers over archive entries, and the one CSV line reader of the game.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <kestrix/export.h>

namespace Kestrix {

class KESTRIX_API FileManager {
public:
    // A stream over exactly the entry's bytes while the archive is in use;
    // empty otherwise.
    static std::shared_ptr<std::istringstream> getMemInStream(std::string name);
    static std::shared_ptr<std::ostringstream> getMemOutStream(std::string name);

    // Appends the fields of one comma-separated line to out, after skipping
    // skipLines whole lines. Stops at the end of the stream.
    static void readLineByCSV(std::ifstream& stream, std::vector<std::string>* out, int skipLines);
    static void readLineByCSV(std::istringstream& stream, std::vector<std::string>* out, int skipLines);
    static void readLineByCSV(std::shared_ptr<std::istringstream> stream, std::vector<std::string>* out, int skipLines);
};

} // namespace Kestrix

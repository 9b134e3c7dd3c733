// String streams over archive entries, and the comma-separated line reader.
#include <kestrix/file_manager.h>
#include <kestrix/memory_map_manager.h>

#include <istream>

namespace Kestrix {
namespace {

// The entry's bytes, or false when the archive is not in use or lacks it.
bool entryBytes(const std::string& name, std::string& bytes)
{
    MemoryMapManager* archive = memoryMap();
    if (!archive || !archive->isUseDat())
        return false;
    const char* data = archive->getFilePointer(name);
    if (!data)
        return false;
    bytes.assign(data, static_cast<std::size_t>(archive->getFileSize(name)));
    return true;
}

// One body for every stream kind. Fields split at ',' and the line ends at
// '\n'; nothing is trimmed or unquoted. At the end of the input the reader
// stops: a last line without '\n' still gives its fields, and nothing is
// appended once the input is exhausted. A skip that fails (end of input, or
// a line longer than the skip buffer) ends the call with nothing appended.
void readCsvLine(std::istream& stream, std::vector<std::string>* out, int skipLines)
{
    if (!out)
        return;
    char buffer[1024];
    for (int i = 0; i < skipLines; ++i) {
        stream.getline(buffer, sizeof buffer, stream.widen('\n'));
        if (stream.fail())
            return;
    }
    std::string field;
    bool readAny = false;
    char c = 0;
    while (stream.get(c)) {
        readAny = true;
        if (c == ',') {
            out->push_back(field);
            field.clear();
        } else if (c == '\n') {
            out->push_back(field);
            return;
        } else {
            field += c;
        }
    }
    if (readAny)
        out->push_back(field);
}

} // namespace

std::shared_ptr<std::istringstream> FileManager::getMemInStream(std::string name)
{
    std::string bytes;
    if (!entryBytes(name, bytes))
        return nullptr;
    return std::make_shared<std::istringstream>(std::move(bytes), std::ios::in);
}

std::shared_ptr<std::ostringstream> FileManager::getMemOutStream(std::string name)
{
    std::string bytes;
    if (!entryBytes(name, bytes))
        return nullptr;
    return std::make_shared<std::ostringstream>(std::move(bytes), std::ios::out);
}

void FileManager::readLineByCSV(std::ifstream& stream, std::vector<std::string>* out, int skipLines)
{
    readCsvLine(stream, out, skipLines);
}

void FileManager::readLineByCSV(std::istringstream& stream, std::vector<std::string>* out, int skipLines)
{
    readCsvLine(stream, out, skipLines);
}

void FileManager::readLineByCSV(std::shared_ptr<std::istringstream> stream, std::vector<std::string>* out,
                                int skipLines)
{
    if (stream)
        readCsvLine(*stream, out, skipLines);
}

} // namespace Kestrix

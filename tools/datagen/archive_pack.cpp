// Writing GAMEDATA.dat: a plain-text index of "<size>\"<name>\"" records
// closed by '?', followed at once by the entries' bytes back to back.
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

namespace datagen {

namespace fs = std::filesystem;

namespace {

// The reader's name buffer holds 1023 bytes and a terminating zero.
constexpr std::size_t kMaxNameBytes = 1023;

} // namespace

bool buildArchive(const std::vector<ArchiveEntry>& entries, Bytes& out, std::string& error)
{
    out.clear();
    std::string index;
    unsigned long long total = 0;
    for (const ArchiveEntry& entry : entries) {
        if (entry.name.find('"') != std::string::npos) {
            error = "an entry name cannot hold a double quote: " + entry.name;
            return false;
        }
        if (entry.name.size() > kMaxNameBytes) {
            error = "an entry name is longer than 1023 bytes: " + entry.name.substr(0, 64) + "...";
            return false;
        }
        if (entry.name.find('\0') != std::string::npos) {
            error = "an entry name cannot hold a zero byte";
            return false;
        }
        total += entry.data.size();
        index += std::to_string(entry.data.size());
        // The separator may be any byte but a digit; a double quote, like
        // the byte that closes the name.
        index += '"';
        index += entry.name;
        index += '"';
    }
    index += '?';
    // Offsets are 32-bit signed in the reader: the whole file must fit.
    if (total + index.size() > static_cast<unsigned long long>(INT_MAX)) {
        error = "the archive would exceed 2 GiB, beyond what its offsets hold";
        return false;
    }
    out.reserve(index.size() + total);
    out.insert(out.end(), index.begin(), index.end());
    for (const ArchiveEntry& entry : entries)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    return true;
}

bool collectFolder(const std::string& root, std::vector<ArchiveEntry>& entries, std::string& error)
{
    entries.clear();
    const fs::path base = fs::path(root) / "GAMEDATA";
    std::error_code ec;
    if (!fs::is_directory(base, ec)) {
        error = "no GAMEDATA folder in " + root;
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    fs::recursive_directory_iterator it(base, ec), end;
    if (ec) {
        error = "cannot read " + base.string() + ": " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            error = "cannot read " + base.string() + ": " + ec.message();
            return false;
        }
        if (!it->is_regular_file(ec))
            continue;
        std::string name = "GAMEDATA";
        for (const fs::path& part : fs::relative(it->path(), base)) {
            name += '\\';
            name += part.string();
        }
        files.emplace_back(name, it->path());
    }
    // Byte order of the names keeps the archive the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& [name, file] : files) {
        ArchiveEntry entry;
        entry.name = name;
        if (!readFile(file.string(), entry.data)) {
            error = "cannot read " + file.string();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool packFolder(const std::string& root, const std::string& outFile, std::string& error)
{
    std::vector<ArchiveEntry> entries;
    if (!collectFolder(root, entries, error))
        return false;
    Bytes archive;
    if (!buildArchive(entries, archive, error))
        return false;
    if (!writeFile(outFile, archive)) {
        error = "cannot write " + outFile;
        return false;
    }
    return true;
}

bool writeFile(const std::string& file, const Bytes& data)
{
    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string temp = file + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out)
            return false;
    }
    fs::rename(temp, file, ec);
    return !ec;
}

bool readFile(const std::string& file, Bytes& data)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace datagen

// The game's placeholder data set: the manifest that lists every data file
// the game loads, the generators that make each file from its row, and the
// packer that writes GAMEDATA.dat from a GAMEDATA folder.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

using Bytes = std::vector<std::uint8_t>;

// One row of data/manifest.csv (see data/README.md for the columns).
struct ManifestRow {
    std::string path;   // game path with backslashes: GAMEDATA\img\...
    std::string kind;   // image, wav, ogg, obj, mtl, hlsl, csv
    int width = 0;
    int height = 0;
    int cols = 1;
    int rows = 1;
    double ustep = 0.0; // 0: 1/cols
    double vstep = 0.0; // 0: 1/rows
    std::string style;
    std::string colour;
    std::string text;
    double param = 0.0;
    double seconds = 0.0;
    double loop = 0.0;
    std::string source;
    std::string status;
    int line = 0;       // line in the manifest, for messages
};

// Reads the manifest text. Blank lines and lines starting with '#' are
// skipped; the first other line is the header. Returns false with a message
// naming the line on a malformed row.
bool parseManifest(std::istream& in, std::vector<ManifestRow>& rows, std::string& error);
bool readManifest(const std::string& file, std::vector<ManifestRow>& rows, std::string& error);

// Splits a field on '|'.
std::vector<std::string> splitList(const std::string& field);

// The on-disk path of a game path: backslashes become slashes.
std::string diskPath(const std::string& gamePath);

// --- images -----------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4, rows top to bottom
};

Image renderImage(const ManifestRow& row);
// PNG for .png paths, JPEG for .jpg paths.
Bytes encodeImage(const Image& image, const std::string& path);

// --- sounds -----------------------------------------------------------------

constexpr int kSoundRate = 44100;

// A sound effect: mono 16-bit samples at kSoundRate.
std::vector<std::int16_t> synthSound(const ManifestRow& row);
// A RIFF/WAVE file of 16-bit PCM.
Bytes wavBytes(const std::vector<std::int16_t>& samples, int rate, int channels);

// A music piece: interleaved stereo float samples at kSoundRate. The part
// from the loop point to the end repeats without a seam.
std::vector<float> synthMusic(const ManifestRow& row);
// Ogg Vorbis of interleaved stereo samples; the loop point (in samples) is
// recorded in the comments as LOOPSTART.
Bytes encodeOgg(const std::vector<float>& stereo, int rate, long loopStart);

// --- models -----------------------------------------------------------------

std::string objText(const ManifestRow& row);
std::string mtlText(const ManifestRow& row);

// --- the whole tree ----------------------------------------------------------

struct GenerateOptions {
    std::string dataDir; // folder of hand-written sources (the source column)
    std::string outDir;  // the GAMEDATA tree is written below it
    std::ostream* log = nullptr;
};

// Writes every row's file below outDir. A hand-written source that does not
// exist is skipped with a warning. Returns the number of rows that failed.
int generate(const std::vector<ManifestRow>& rows, const GenerateOptions& options);

// --- the archive --------------------------------------------------------------

struct ArchiveEntry {
    std::string name; // entry name, backslashes
    Bytes data;
};

// The archive bytes for the entries in the given order: the index (decimal
// size, separator, name, closing quote) for each entry, the end mark '?',
// then the data back to back. False with a message for a name the format
// cannot carry (a double quote, more than 1023 bytes) or a total size
// beyond what the reader's offsets hold.
bool buildArchive(const std::vector<ArchiveEntry>& entries, Bytes& out, std::string& error);

// Collects every regular file below root/GAMEDATA as an entry named
// GAMEDATA\<relative path with backslashes>, sorted by name.
bool collectFolder(const std::string& root, std::vector<ArchiveEntry>& entries, std::string& error);

// collectFolder then buildArchive, written to outFile.
bool packFolder(const std::string& root, const std::string& outFile, std::string& error);

bool writeFile(const std::string& file, const Bytes& data);
bool readFile(const std::string& file, Bytes& data);

} // namespace datagen

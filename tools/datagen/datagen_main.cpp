// orvale_datagen: writes the placeholder GAMEDATA tree from the manifest.
//   orvale_datagen <manifest.csv> <output folder> [<source folder>]
// The source folder (default: the manifest's folder) holds the hand-written
// HLSL and CSV files the manifest's source column names.
#include <filesystem>
#include <iostream>

#include "tools/datagen/datagen.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: orvale_datagen <manifest.csv> <output folder> [<source folder>]\n";
        return 2;
    }
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    if (!datagen::readManifest(argv[1], rows, error)) {
        std::cerr << "orvale_datagen: " << argv[1] << ": " << error << '\n';
        return 1;
    }
    datagen::GenerateOptions options;
    options.outDir = argv[2];
    options.dataDir = argc == 4 ? argv[3] : std::filesystem::path(argv[1]).parent_path().string();
    options.log = &std::cerr;
    const int failures = datagen::generate(rows, options);
    std::cerr << "orvale_datagen: " << rows.size() << " rows, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}

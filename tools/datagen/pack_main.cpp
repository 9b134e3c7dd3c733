// orvale_pack: writes GAMEDATA.dat from the GAMEDATA folder inside a folder.
//   orvale_pack <folder holding GAMEDATA> <archive file>
#include <iostream>

#include "tools/datagen/datagen.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: orvale_pack <folder holding GAMEDATA> <archive file>\n";
        return 2;
    }
    std::string error;
    if (!datagen::packFolder(argv[1], argv[2], error)) {
        std::cerr << "orvale_pack: " << error << '\n';
        return 1;
    }
    return 0;
}

// zelvane_program_icons <folder>: writes the programs' icon into a program folder at every
// size desktops ask for ("zelvane-16.png" ... "zelvane-256.png") and, at the largest, as
// "zelvane.png", the file the desktop entries name.

#include <cstdio>
#include <string>

#include "platform/vcl/program_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvane_program_icons <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    int largest = 0;
    for (int size : plat::vcl::PROGRAM_ICON_SIZES) {
        const std::string path = folder + "/zelvane-" + std::to_string(size) + ".png";
        if (!plat::vcl::save_program_icon(path, size)) {
            std::fprintf(stderr, "zelvane_program_icons: cannot write %s\n", path.c_str());
            return 1;
        }
        largest = size;
    }
    if (!plat::vcl::save_program_icon(folder + "/zelvane.png", largest)) {
        std::fprintf(stderr, "zelvane_program_icons: cannot write %s/zelvane.png\n", folder.c_str());
        return 1;
    }
    return 0;
}

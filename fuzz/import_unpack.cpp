// Unpacks an input of fuzz_import into the model file that it stands for, so that robot-import
// itself can be run on it: writes the file into DIRECTORY under the name that fuzz_import gives
// it, and prints that name's path. Used by tools/scripts/fuzz.sh on what fuzz_import finds.
// Usage: import_unpack INPUT DIRECTORY
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "import_input.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("Usage: import_unpack INPUT DIRECTORY\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "import_unpack: cannot read %s\n", argv[1]);
        return 1;
    }
    const ImportInput input =
        importInputOf(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    const std::string path = std::string(argv[2]) + "/" + importFileName(input);
    std::ofstream out(path, std::ios::binary);
    out << input.file;
    if (!out.flush()) {
        std::fprintf(stderr, "import_unpack: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

// bench_assets: the benchmarks' two asset directories, written at build time. Usage:
//   bench_assets DATA_DIR OUT_DIR
// OUT_DIR/shipped holds DATA_DIR's head.obj and wall7.bmp, OUT_DIR/full the full-capacity
// model (full_model.h) and the same image; each also holds the same-drawing replica's data
// (replica_data.h), made from its files with robot's own readers.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "full_model.h"
#include "replica_data.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_assets DATA_DIR OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path data = argv[1], out = argv[2];
    try {
        for (const char *name : {"shipped", "full"}) {
            fs::create_directories(out / name);
            fs::copy_file(data / "wall7.bmp", out / name / "wall7.bmp",
                          fs::copy_options::overwrite_existing);
        }
        fs::copy_file(data / "head.obj", out / "shipped" / "head.obj",
                      fs::copy_options::overwrite_existing);
        std::ofstream full(out / "full" / "head.obj", std::ios::binary);
        full << fullCapacityModel();
        full.close();
        if (!full) {
            throw std::runtime_error("cannot write the full-capacity model");
        }
        for (const char *name : {"shipped", "full"}) {
            writeReplicaData((out / name).string());
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The same-drawing replica's data, made with robot's own model reader, model walk and image
// reader, so that the replica hands OpenGL exactly what robot hands it.
#include "replica_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "assets/model.h"
#include "assets/texture.h"
#include "working_directory.h"

namespace {

// Where walkModel's corners go.
std::vector<float> *cornerSink = nullptr;

// This is walkModel's callback. It reads elements 1 to 3 of the normal and position and 1 to 2 of
// the texture, and packs eight floats a corner: normal, texture, position. cornerSink must point
// at a vector while it runs.
void keepCorner(const float *normal, const float *texture, const float *position) {
    const float corner[8] = {normal[1],  normal[2],   normal[3],   texture[1],
                             texture[2], position[1], position[2], position[3]};
    cornerSink->insert(cornerSink->end(), corner, corner + 8);
}

void writeBytes(const std::string &path, const void *bytes, size_t size) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    const bool ok = file != nullptr && std::fwrite(bytes, 1, size, file) == size;
    // fclose runs only on an opened file. A short write or a failed close throws, as a failed open
    // does.
    if (file == nullptr || std::fclose(file) != 0 || !ok) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace

void makeReplicaData(const std::string &dir, ReplicaData &data) {
    const WorkingDirectory workDir(dir);
    loadModel();
    data.corners.clear();
    // keepCorner has no other route to `data`, so the sink is set only for the walk and cleared
    // after it.
    cornerSink = &data.corners;
    walkModel(loadedSlot, keepCorner);
    cornerSink = nullptr;
    // A face is three corners of eight floats, so 240 floats make 10 faces.
    data.faceCount = static_cast<int>(data.corners.size() / (size_t{3} * 8));

    unsigned char *pixels = nullptr;
    if (bitmapRead(wallImageFile, &data.imageWidth, &data.imageHeight, &pixels) != 0) {
        throw std::runtime_error("cannot read the wall image");
    }
    // The reader's buffer holds three bytes a pixel. It is copied into `data`, then released with
    // free.
    data.pixels.assign(pixels, pixels + static_cast<size_t>(data.imageWidth) *
                                            static_cast<size_t>(data.imageHeight) * 3);
    std::free(pixels);
}

void writeReplicaData(const std::string &dir) {
    ReplicaData data;
    makeReplicaData(dir, data);
    // The mesh file is the face count as a 32-bit int, then the corners' floats, both in the
    // machine's byte order.
    std::vector<unsigned char> mesh(sizeof(int32_t) + data.corners.size() * sizeof(float));
    const int32_t faceCount = data.faceCount;
    std::copy_n(reinterpret_cast<const unsigned char *>(&faceCount), sizeof faceCount,
                mesh.begin());
    std::copy_n(reinterpret_cast<const unsigned char *>(data.corners.data()),
                data.corners.size() * sizeof(float), mesh.begin() + sizeof faceCount);
    writeBytes(dir + "/" + replicaMeshFile, mesh.data(), mesh.size());

    // The image file is the width and height as 32-bit ints, then the pixels.
    std::vector<unsigned char> image(2 * sizeof(int32_t) + data.pixels.size());
    const int32_t sides[2] = {data.imageWidth, data.imageHeight};
    std::copy_n(reinterpret_cast<const unsigned char *>(sides), sizeof sides, image.begin());
    std::copy_n(data.pixels.begin(), data.pixels.size(), image.begin() + sizeof sides);
    writeBytes(dir + "/" + replicaImageFile, image.data(), image.size());
}

// The benchmark's binary FBX writer: the shipped head, written as binary FBX, is a version 7400
// binary file that the Open Asset Import Library reads back as the same triangles, corner by
// corner, as the OBJ's own lines give them.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "fbx_binary.h"
#include "files.h"

namespace {

constexpr char shippedHead[] = ROBOT_DATA_DIR "/head.obj";

// How far a read-back coordinate may be from the OBJ's decimal, in the model's units: the
// head's numbers are below 100, where a float's step is under 0.00001.
constexpr double tolerance = 1e-4;

struct Corner {
    double x, y, z;
};

// The OBJ's triangles as its lines give them: each face's corners' "v" positions, in order.
std::vector<Corner> objCorners(const std::string &path) {
    std::vector<Corner> positions, corners;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            Corner p{};
            fields >> p.x >> p.y >> p.z;
            positions.push_back(p);
        } else if (kind == "f") {
            // Each corner is "v/vt/vn", counted from 1.
            for (std::string corner; fields >> corner;) {
                corners.push_back(positions.at(std::stoul(corner) - 1));
            }
        }
    }
    return corners;
}

// The triangles of every mesh of a scene, corner by corner.
std::vector<Corner> sceneCorners(const aiScene &scene) {
    std::vector<Corner> corners;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh &mesh = *scene.mMeshes[m];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            EXPECT_EQ(mesh.mFaces[f].mNumIndices, 3u);
            for (unsigned i = 0; i < mesh.mFaces[f].mNumIndices; ++i) {
                const aiVector3D &v = mesh.mVertices[mesh.mFaces[f].mIndices[i]];
                corners.push_back({v.x, v.y, v.z});
            }
        }
    }
    return corners;
}

// The head written as binary FBX by the writer, into `dir`; its path.
std::string writeHead(const TempDir &dir) {
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(shippedHead, aiProcess_Triangulate);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    std::string path = dir.file("head.fbx");
    std::string error;
    EXPECT_TRUE(scene != nullptr && writeBinaryFbx(*scene, path, error)) << error;
    return path;
}

TEST(BinaryFbx, StartsAsAVersion7400BinaryFile) {
    const TempDir dir;
    const std::string bytes = readFile(writeHead(dir));
    // "Kaydara FBX Binary", two spaces, 0x00 0x1a 0x00, then 7400 as a little-endian word.
    const std::string header("Kaydara FBX Binary  \0\x1a\0\xe8\x1c\0\0", 27);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
}

TEST(BinaryFbx, ReadsBackAsTheObjTriangles) {
    const TempDir dir;
    const std::string path = writeHead(dir);
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, aiProcess_Triangulate);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();

    const std::vector<Corner> expected = objCorners(shippedHead);
    const std::vector<Corner> read = sceneCorners(*scene);
    // The head's own count: 4,084 triangles.
    ASSERT_EQ(expected.size(), 3u * 4084);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_NEAR(read[i].x, expected[i].x, tolerance) << "corner " << i;
        ASSERT_NEAR(read[i].y, expected[i].y, tolerance) << "corner " << i;
        ASSERT_NEAR(read[i].z, expected[i].z, tolerance) << "corner " << i;
    }
}

TEST(BinaryFbx, RefusesASceneWithoutPolygons) {
    const TempDir dir;
    const aiScene empty;
    std::string error;
    EXPECT_FALSE(writeBinaryFbx(empty, dir.file("empty.fbx"), error));
    EXPECT_EQ(error, "no polygons to write");
}

} // namespace

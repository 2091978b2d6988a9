// A scene of the Open Asset Import Library as text, to compare two readings of one file: every
// mesh's vertices, normals and first texture coordinates (bit for bit), faces and material, and
// every material's name, diffuse colour and diffuse texture. Used by fuzz_import and the import
// tests, which compare a text FBX file's scene through its rewrite with its scene from
// the text.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <assimp/material.h>
#include <assimp/scene.h>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The bits of `value`, as a decimal number.
inline std::string floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits);
}

inline std::string sceneText(const aiScene &scene) {
    std::ostringstream out;
    for (unsigned m = 0; m < scene.mNumMeshes; m++) {
        const aiMesh &mesh = *scene.mMeshes[m];
        out << "mesh " << m << " material " << mesh.mMaterialIndex << "\n";
        for (unsigned v = 0; v < mesh.mNumVertices; v++) {
            const aiVector3D &p = mesh.mVertices[v];
            out << " v " << floatBits(p.x) << " " << floatBits(p.y) << " " << floatBits(p.z);
            if (mesh.HasNormals()) {
                const aiVector3D &n = mesh.mNormals[v];
                out << " n " << floatBits(n.x) << " " << floatBits(n.y) << " " << floatBits(n.z);
            }
            if (mesh.HasTextureCoords(0)) {
                const aiVector3D &t = mesh.mTextureCoords[0][v];
                out << " t " << floatBits(t.x) << " " << floatBits(t.y);
            }
            out << "\n";
        }
        for (unsigned f = 0; f < mesh.mNumFaces; f++) {
            out << " f";
            for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; k++) {
                out << " " << mesh.mFaces[f].mIndices[k];
            }
            out << "\n";
        }
    }
    for (unsigned m = 0; m < scene.mNumMaterials; m++) {
        const aiMaterial &material = *scene.mMaterials[m];
        aiString name;
        aiString texture;
        aiColor3D diffuse;
        material.Get(AI_MATKEY_NAME, name);
        material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
        material.GetTexture(aiTextureType_DIFFUSE, 0, &texture);
        out << "material " << name.C_Str() << " " << floatBits(diffuse.r) << " "
            << floatBits(diffuse.g) << " " << floatBits(diffuse.b) << " texture " << texture.C_Str()
            << "\n";
    }
    return out.str();
}

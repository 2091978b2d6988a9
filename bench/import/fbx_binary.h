// A binary FBX writer for the importer benchmark: a scene's meshes as the one mesh of a binary
// FBX file, version 7400, laid out as modelling programs write it (its large arrays
// zlib-compressed), with only what a reader needs to find the mesh: the header extension, the
// global settings, one geometry and one model, and their connections.
#pragma once

#include <string>

struct aiScene;

// Writes every mesh of `scene` to `path` as one binary FBX mesh: every face of three corners
// or more as a polygon, its corners' positions as the scene holds them (in each mesh's own
// frame; node transforms are not applied), each distinct position written once, as the
// mesh's control points, and shared by the polygons that meet there. Returns false and says why in
// `error` when the scene holds no such face, when it is too large for the format's 32-bit counts
// and offsets, or when the file cannot be written.
bool writeBinaryFbx(const aiScene &scene, const std::string &path, std::string &error);

// Prepares the same-drawing replica's data (replica_gl.h) from the files that robot reads: the
// corners that robot's model list gets from the model store, and the wall image's pixels.
#pragma once

#include <string>

#include "replica_gl.h"

// Reads "head.obj" and "wall7.bmp" in `dir` with robot's own readers, and fills `data` with
// what robot's start-up hands to OpenGL. Leaves the model store holding the model. Throws
// std::runtime_error when the image cannot be read.
void makeReplicaData(const std::string &dir, ReplicaData &data);

// Makes the replica's data from the files in `dir` and writes it there, as replica.mesh and
// replica.image. Throws std::runtime_error on failure.
void writeReplicaData(const std::string &dir);

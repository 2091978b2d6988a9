// How robot-import hands a model file to the Open Asset Import Library: as it is, but for a text
// FBX file (chosen by its name's ending), which the library reads in a fraction of the memory
// once rewritten in FBX's binary form (fbx/rewrite.h). Where the library does not read the rewrite
// as it reads the text (it refuses it, or reports an error on the way, as it does when it leaves
// out an object it cannot make), the text is read as it is.
#pragma once

#include <string>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The scene that `importer` reads from the file `path` with the import steps `steps`, or null
// (the importer's error string then says why). `rewritten`, if given, is set to whether the
// scene was read from a rewrite.
const aiScene *readModelFile(Assimp::Importer &importer, const std::string &path, unsigned steps,
                             bool *rewritten = nullptr);

// Makes `fault` happen at the start of every reading by readModelFile, inside the guard's child
// (null: none, as in robot-import itself). Only the tests' build of robot-import sets one
// (tests/import/reading_faults.h), for the tests of the guard.
void setReadingFault(void (*fault)());

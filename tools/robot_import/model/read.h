// How robot-import hands a model file to the Open Asset Import Library: as it is, but for two
// kinds that the library reads in a fraction of the memory once rewritten: a text FBX file,
// rewritten in FBX's binary form (fbx_text.h), and a Collada file whose arrays repeat records,
// rewritten with each record once (collada_text.h). Where the library does not read the rewrite
// as it reads the text (it refuses it, or, from an FBX file's, reports an error on the way, as it
// does when it leaves out an object it cannot make), the text is read as it is.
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

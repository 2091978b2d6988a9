// The import tests of robot-import's rewrite of a text FBX file in the binary form
// (model/fbx/text.h): each file of a table is read as robot-import reads it (model/read.h) and
// by the Open Asset Import Library alone, and the two scenes must be the same, bit for bit
// (scene_text.h).
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "model/read.h"
#include "model/steps.h"
#include "process.h"
#include "scene_text.h"

// Builds with AddressSanitizer, whose leak check runs at the end of the tests.
#if defined(__SANITIZE_ADDRESS__)
#define ROBOT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBOT_TEST_ASAN 1
#endif
#endif
#ifdef ROBOT_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// The library leaves memory behind when it gives up on a file (its FBX reader's tokens and
// elements, when it refuses the text or the rewrite); what it allocates while a test reads is
// not counted as a leak. (robot-import itself reads in a child process, where the sanitizer
// build's tests do see leaks of its own.)
#ifdef ROBOT_TEST_ASAN
using LibraryAllocations = __lsan::ScopedDisabler; // NOLINT(bugprone-reserved-identifier)
#else
struct LibraryAllocations {};
#endif

struct RewriteCase {
    const char *name = "";
    std::string text;
    bool rewritten = false; // read from the rewrite (else from the text)
    const char *holds = ""; // what the scene read holds, or the start of the library's error
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

inline void PrintTo(const RewriteCase &c, std::ostream *out) {
    *out << c.name;
}

inline std::string caseName(const testing::TestParamInfo<RewriteCase> &info) {
    return info.param.name;
}

// What the library reads from `path` with robot-import's steps: the scene described, or its
// error. Through the rewrite where `rewrite`, setting `rewritten`; else the library alone.
inline std::string readScene(const std::string &path, bool rewrite, bool *rewritten = nullptr) {
    [[maybe_unused]] const LibraryAllocations notCounted;
    Assimp::Importer importer;
    setModelImportProperties(importer);
    const aiScene *scene = rewrite ? readModelFile(importer, path, modelImportSteps, rewritten)
                                   : importer.ReadFile(path, modelImportSteps);
    return scene != nullptr ? sceneText(*scene)
                            : std::string("error: ") + importer.GetErrorString();
}

// Writes the case's file as `name`, and checks that it is read through its rewrite or not as the
// case says, to the scene that the library reads from the text, which holds what the case says.
inline void expectReadsAsTheText(const RewriteCase &c, const char *name) {
    const TempDir dir;
    const std::string path = dir.file(name);
    writeFile(path, c.text);

    bool rewritten = !c.rewritten;
    const std::string throughRewrite = readScene(path, true, &rewritten);
    const std::string fromText = readScene(path, false);

    EXPECT_EQ(rewritten, c.rewritten);
    EXPECT_EQ(throughRewrite, fromText);
    EXPECT_NE(fromText.find(c.holds), std::string::npos) << fromText;
}

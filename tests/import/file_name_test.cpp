// How robot-import takes a path apart (file_name.h), the one place that does it: a table of
// paths, each with its directory, name and ending written out by hand, and the endings it
// reads in any case of their letters. The model command's choice of the FBX rewrite, its
// fault lines' format ("a form of PLY") and the output's temporary files all go through these.
#include <gtest/gtest.h>
#include <string>

#include "file_name.h"

namespace {

struct PathCase {
    const char *path;
    const char *directory;
    const char *name;
    const char *ending;
};

const PathCase pathCases[] = {
    {"head.glb", ".", "head.glb", "glb"},
    {"models/head.Glb", "models", "head.Glb", "Glb"},
    {"/head.ply", "/", "head.ply", "ply"},
    {"/a/b.c/head", "/a/b.c", "head", ""},
    {"a.tar.fbx", ".", "a.tar.fbx", "fbx"},
    {"dir.fbx/", "dir.fbx", "", ""},
    {"name.", ".", "name.", ""},
    {".fbx", ".", ".fbx", "fbx"},
    {"", ".", "", ""},
};

TEST(FileName, TakesAPathApart) {
    for (const PathCase &c : pathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(directoryOf(c.path), c.directory);
        EXPECT_EQ(nameOf(c.path), c.name);
        EXPECT_EQ(endingOf(c.path), c.ending);
    }
}

TEST(FileName, ReadsAnEndingInAnyCase) {
    EXPECT_TRUE(hasEnding("head.fbx", "fbx"));
    EXPECT_TRUE(hasEnding("models/HEAD.FBX", "fbx"));
    EXPECT_TRUE(hasEnding("x/.FbX", "fbx"));
    EXPECT_FALSE(hasEnding("head.fbx2", "fbx"));
    EXPECT_FALSE(hasEnding("headfbx", "fbx"));
    EXPECT_FALSE(hasEnding("head.x.fbx.obj", "fbx"));
    EXPECT_FALSE(hasEnding("a.fbx/head", "fbx"));
}

TEST(FileName, PutsANameInADirectory) {
    EXPECT_EQ(inDirectory(".", "head.obj"), "head.obj");
    EXPECT_EQ(inDirectory("./", "head.obj"), "head.obj");
    EXPECT_EQ(inDirectory("/", "head.obj"), "/head.obj");
    EXPECT_EQ(inDirectory("out", "head.obj"), "out/head.obj");
    EXPECT_EQ(inDirectory("out/", "head.obj"), "out/head.obj");
}

} // namespace

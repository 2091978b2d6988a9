// A text FBX file read through its rewrite in the binary form (model/fbx/text.h, model/read.h)
// gives the scene that the Open Asset Import Library gives from the text itself: the same meshes,
// bit for bit, the same materials and textures. Where the rewrite is not made, or the library
// does not read it as it reads the text, the text is read as it is: the same scene again, or the
// library's own reason for refusing it.
#include <string>

#include "rewrite_cases.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The files: a tetrahedron with normals, texture coordinates, a material and its texture, and a
// model that moves, turns and scales it
// ---------------------------------------------------------------------------------------------

// The header and the scene's settings (a unit of 2.54 cm, and a time that needs 64 bits).
const char *const header = "; FBX 7.4.0 project file\n"
                           "; a comment { with } braces: and, commas\n"
                           "FBXHeaderExtension:  {\n"
                           "\tFBXHeaderVersion: 1003\n"
                           "\tFBXVersion: 7400\n"
                           "\tCreator: \"robot's test\"\n"
                           "}\n"
                           "GlobalSettings:  {\n"
                           "\tVersion: 1000\n"
                           "\tProperties70:  {\n"
                           "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
                           "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n"
                           "\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\",46186158000\n"
                           "\t}\n"
                           "}\n";

// The geometry, its id written as `id`: corners, faces (a polygon's last corner as -1 - index),
// a normal for each corner (the first one `firstNormal`), texture coordinates by index, and one
// material. `vertices` is the corners' array.
std::string geometry(const std::string &id, const std::string &vertices,
                     const std::string &firstNormal) {
    return "\tGeometry: " + id +
           ", \"Geometry::tet\", \"Mesh\" {\n"
           "\t\tVertices: *12 {\n\t\t\ta: " +
           vertices +
           "\n\t\t}\n"
           "\t\tPolygonVertexIndex: *12 {\n\t\t\ta: 0,2,-2,0,1,-4,0,3,-3,1,2,-4\n\t\t}\n"
           "\t\tGeometryVersion: 124\n"
           "\t\tLayerElementNormal: 0 {\n"
           "\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
           "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
           "\t\t\tReferenceInformationType: \"Direct\"\n"
           "\t\t\tNormals: *36 {\n\t\t\t\ta: " +
           firstNormal +
           ",0,0,-1,0,0,-1,0,-1,0,0,-1,0,0,-1,0,-1,0,0,"
           "-1,0,0,-1,0,0,0.428571,0.285714,0.857143,0.428571,0.285714,0.857143,0.428571,"
           "0.285714,0.857143\n\t\t\t}\n"
           "\t\t}\n"
           "\t\tLayerElementUV: 0 {\n"
           "\t\t\tVersion: 101\n\t\t\tName: \"map1\"\n"
           "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
           "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
           "\t\t\tUV: *8 {\n\t\t\t\ta: 0,0,1,0,1,1,0,1\n\t\t\t}\n"
           "\t\t\tUVIndex: *12 {\n\t\t\t\ta: 0,1,2,0,1,3,0,3,2,1,2,3\n\t\t\t}\n"
           "\t\t}\n"
           "\t\tLayerElementMaterial: 0 {\n"
           "\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
           "\t\t\tMappingInformationType: \"AllSame\"\n"
           "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
           "\t\t\tMaterials: *1 {\n\t\t\t\ta: 0\n\t\t\t}\n"
           "\t\t}\n"
           "\t\tLayer: 0 {\n"
           "\t\t\tVersion: 100\n"
           "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementNormal\"\n"
           "\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
           "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementUV\"\n"
           "\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
           "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n"
           "\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
           "\t\t}\n"
           "\t}\n";
}

// The model (moved, turned and scaled by whole numbers), the material (`multiLayer` its
// MultiLayer value; with `noComma`, a value of its colour follows another on the next line
// without a comma, as some programs write it), its texture, and `more` objects.
std::string objects(const std::string &multiLayer, bool noComma, const std::string &more) {
    return "\tModel: 2000, \"Model::tet\", \"Mesh\" {\n"
           "\t\tVersion: 232\n"
           "\t\tProperties70:  {\n"
           "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n"
           "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,90,0\n"
           "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2\n"
           "\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",1\n"
           "\t\t}\n"
           "\t\tShading: T\n"
           "\t\tCulling: \"CullingOff\"\n"
           "\t}\n"
           "\tMaterial: 3000, \"Material::paint\", \"\" {\n"
           "\t\tVersion: 102\n"
           "\t\tShadingModel: \"phong\"\n"
           "\t\tMultiLayer: " +
           multiLayer +
           "\n"
           "\t\tProperties70:  {\n"
           "\t\t\tP: \"DiffuseColor\", \"Color\", \"\"" +
           (noComma ? "\n\t\t\t\t" : ", ") +
           "\"A\",0.5,0.25,1\n"
           "\t\t\tP: \"Shininess\", \"double\", \"Number\", \"\",20\n"
           "\t\t}\n"
           "\t}\n"
           "\tTexture: 4000, \"Texture::wall\", \"\" {\n"
           "\t\tType: \"TextureVideoClip\"\n"
           "\t\tVersion: 202\n"
           "\t\tFileName: \"wall, {with}: marks.png\"\n"
           "\t\tRelativeFilename: \"wall, {with}: marks.png\"\n"
           "\t\tModelUVTranslation: 0,0\n"
           "\t\tModelUVScaling: 1,1\n"
           "\t\tTexture_Alpha_Source: \"None\"\n"
           "\t\tCropping: 0,0,0,0\n"
           "\t}\n" +
           more;
}

// The connections: the geometry (`id`) to the model, the model to the root, the material to
// the model, the texture to the material's diffuse colour.
std::string connections(const std::string &id) {
    return "Connections:  {\n"
           "\tC: \"OO\"," +
           id +
           ",2000\n"
           "\tC: \"OO\",2000,0\n"
           "\tC: \"OO\",3000,2000\n"
           "\tC: \"OP\",4000,3000, \"DiffuseColor\"\n"
           "}\n";
}

// The whole file.
std::string file(const std::string &id = "1000", const std::string &multiLayer = "0",
                 const std::string &more = "", bool noComma = true,
                 const std::string &firstNormal = "0,0,-1") {
    return std::string(header) + "Objects:  {\n" +
           geometry(id, "0,0,0,4,0,0,\n\t\t\t0,6,0,0,0,2", firstNormal) +
           objects(multiLayer, noComma, more) + "}\n" + connections(id);
}

std::string withCrLf(const std::string &text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    return text.replace(text.find(from), from.size(), to);
}

// The whole file with the smallest integers of 32 and 64 bits as a property's value (an integer)
// and as a time (a 64-bit one), whose negation overflows a signed integer.
std::string smallestIntegers() {
    return replaced(replaced(file(), "\"InheritType\", \"enum\", \"\", \"\",1",
                             "\"InheritType\", \"enum\", \"\", \"\",-2147483648"),
                    "46186158000", "-9223372036854775808");
}

// A texture's picture embedded in the file, as a video object with its bytes in base64.
const char *const embedded = "\tVideo: 5000, \"Video::wall\", \"Clip\" {\n"
                             "\t\tType: \"Clip\"\n"
                             "\t\tFileName: \"wall.png\"\n"
                             "\t\tContent: , \"iVBORw0KGgo=\"\n"
                             "\t}\n";

// ---------------------------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------------------------

class FbxText : public testing::TestWithParam<RewriteCase> {};

TEST_P(FbxText, ReadsAsTheText) {
    expectReadsAsTheText(GetParam(), "tet.fbx");
}

// The library's scene of the whole file: the tetrahedron, with its material and texture.
const char *const textured = " f 9 10 11\nmaterial paint 1056964608 1048576000 1065353216 "
                             "texture wall, {with}: marks.png\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FbxText,
    testing::Values(
        RewriteCase{"Whole", file(), true, textured},
        // Lines ended by "\r\n", which the library counts as two lines: a value on the next
        // line without a comma is then refused, by the library and the rewrite alike.
        RewriteCase{"CrLf", withCrLf(file()), false, "error: FBX-Parser"},
        RewriteCase{"CrLfWithCommas", withCrLf(file("1000", "0", "", false)), true, textured},
        // A picture inside the file: not rewritten.
        RewriteCase{"Embedded", file("1000", "0", embedded), false, textured},
        // An id that the library reads from text as far as its digits go, and not as a 64-bit
        // integer: the library refuses the rewrite, and reads the text.
        RewriteCase{"IdWithLetters", file("1000x"), false, textured},
        // A material that the library cannot make, and leaves out with an error in its log:
        // the text is read, not the rewrite.
        RewriteCase{"MaterialLeftOut", file("1000", "x"), false,
                    " f 9 10 11\nmaterial DefaultMaterial"},
        // A normal of no length: the library's step that finds invalid data logs an error and
        // drops the mesh's normals, from the text and from the rewrite alike.
        RewriteCase{"NormalOfNoLength", file("1000", "0", "", true, "0,0,0"), true,
                    " f 9 10 11\nmaterial paint"},
        // Cut in the middle of an array.
        RewriteCase{"Cut", file().substr(0, 700), false, "error: "},
        // Text after the last top-level brace, which the library's tokenizer refuses (it cuts
        // the whole file before it reads an element): refused alike.
        RewriteCase{"TextAfterTheLastBrace", file() + "}\nx\"y\"\n", false,
                    "unexpected double-quote"},
        RewriteCase{"SmallestIntegers", smallestIntegers(), true, textured}),
    caseName);

} // namespace

// A Collada file read through its rewrite with repeated records shared (collada_text.h,
// model_read.h) gives the scene that the Open Asset Import Library gives from the text itself:
// the same meshes, bit for bit, the same materials. Where nothing repeats, or an array might be
// read by its records' positions, the text is read as it is: the same scene again, or the
// library's own reason for refusing it.
#include <sstream>
#include <string>

#include "import_support.h" // zipOf
#include "rewrite_cases.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The files: a tetrahedron (corners 0,0,0 4,0,0 0,6,0 0,0,2) in a scene that moves it, with a
// material
// ---------------------------------------------------------------------------------------------

// A <source> of the values `values` (as written), records of `params` (one letter a value).
std::string source(const std::string &id, const std::string &values, const std::string &params) {
    std::istringstream numbers(values);
    std::string number;
    size_t count = 0;
    while (numbers >> number) {
        count++;
    }
    std::string text = "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
                       std::to_string(count) + "\">" + values +
                       "</float_array><technique_common><accessor source=\"#" + id +
                       "-array\" count=\"" + std::to_string(count / params.size()) +
                       "\" stride=\"" + std::to_string(params.size()) + "\">";
    for (const char param : params) {
        text += "<param name=\"" + std::string(1, param) + "\" type=\"float\"/>";
    }
    return text + "</accessor></technique_common></source>\n";
}

// The corners of the four faces, each once (as the records of a shared array are written), and
// each corner of each face anew (as many programs write them).
const char *const sharedCorners = "0 0 0  4 0 0  0 6 0  0 0 2";
const char *const cornersAnew = "0 0 0 0 6 0 4 0 0  0 0 0 4 0 0 0 0 2  "
                                "0 0 0 0 0 2 0 6 0  4 0 0 0 6 0 0 0 2";
// The faces' normals, at each corner of each face; texture coordinates at each corner of each
// face, the same at each corner of the tetrahedron ("0,5": a decimal comma, which the library
// reads as 0.5).
const char *const faceNormals = "0 0 -1 0 0 -1 0 0 -1  0 -1 0 0 -1 0 0 -1 0  "
                                "-1 0 0 -1 0 0 -1 0 0  "
                                "0.428571 0.285714 0.857143 0.428571 0.285714 0.857143 "
                                "0.428571 0.285714 0.857143";
const char *const cornerUvs = "0 0 0 1 1 0  0 0 1 0 0,5 1  0 0 0,5 1 0 1  1 0 0 1 0,5 1";

// The mesh of one geometry, and `more` after its library (a skin, ...); the scene moves the
// geometry's node and binds the material "m" to it.
std::string file(const std::string &mesh, const std::string &more = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><up_axis>Y_UP</up_axis></asset>\n"
           "<library_effects><effect id=\"paint-fx\"><profile_COMMON><technique sid=\"common\">"
           "<phong><diffuse><color>0.5 0.25 1 1</color></diffuse></phong></technique>"
           "</profile_COMMON></effect></library_effects>\n"
           "<library_materials><material id=\"paint\" name=\"paint\">"
           "<instance_effect url=\"#paint-fx\"/></material></library_materials>\n"
           "<library_geometries><geometry id=\"g\" name=\"tet\"><mesh>\n" +
           mesh + "</mesh></geometry></library_geometries>\n" + more +
           "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"n\" name=\"tet\">"
           "<translate>1 2 3</translate><instance_geometry url=\"#g\"><bind_material>"
           "<technique_common><instance_material symbol=\"m\" target=\"#paint\"/>"
           "</technique_common></bind_material></instance_geometry></node></visual_scene>"
           "</library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

// The mesh as a program writes it that gives each corner of each face its own records, all
// pointed at by one index: its position, its normal (here the tetrahedron's corner's own, as a
// smooth surface has), its texture coordinates. `indices` are the <p>'s, and `positions` its
// array's values.
std::string cornersOwnRecords(const std::string &indices = "0 1 2 3 4 5 6 7 8 9 10 11",
                              const std::string &positions = cornersAnew) {
    std::string normals;
    std::string uvs;
    for (const char *corner : {"a", "b", "c", "a", "c", "d", "a", "d", "b", "c", "b", "d"}) {
        const std::string c = corner;
        normals += c == "a" ? "-1 -1 -1 " : c == "b" ? "0 1 0 " : c == "c" ? "1 0 0 " : "0 0 1 ";
        uvs += c == "a" ? "0 0 " : c == "b" ? "0 1 " : c == "c" ? "1 0 " : "1 1 ";
    }
    return source("pos", positions, "XYZ") + source("nor", normals, "XYZ") +
           source("uv", uvs, "ST") +
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
           "<polylist count=\"4\" material=\"m\">"
           "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"0\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"0\" set=\"0\"/>"
           "<vcount>3 3 3 3</vcount><p>" +
           indices + "</p></polylist>\n";
}

// The mesh as a program writes it that shares positions and points at each kind of record by
// an index of its own: the positions once each, the faces' normals and texture coordinates at
// each corner of each face (repeated).
std::string indexEach(const std::string &primitive = "triangles") {
    return source("pos", sharedCorners, "XYZ") + source("nor", faceNormals, "XYZ") +
           source("uv", cornerUvs, "ST") +
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
           "<" +
           primitive +
           " count=\"4\" material=\"m\">"
           "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>"
           "<p>0 0 0 2 1 1 1 2 2  0 3 3 1 4 4 3 5 5  0 6 6 3 7 7 2 8 8  1 9 9 2 10 10 3 11 11"
           "</p></" +
           primitive + ">\n";
}

// Positions alone, each corner once, as indices point at them.
std::string positionsShared() {
    return source("pos", sharedCorners, "XYZ") +
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
           "<triangles count=\"4\" material=\"m\">"
           "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
           "<p>0 2 1 0 1 3 0 3 2 1 2 3</p></triangles>\n";
}

// Positions alone, each corner of each face anew, in two primitives of two faces each, or in
// a <polygons> of a <p> for each face.
std::string positionsAlone(bool polygons) {
    const std::string head =
        source("pos", cornersAnew, "XYZ") +
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n";
    const char *const vertex = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
    if (polygons) {
        return head + "<polygons count=\"4\" material=\"m\">" + vertex +
               "<p>0 1 2</p><p>3 4 5</p><p>6 7 8</p><p>9 10 11</p></polygons>\n";
    }
    return head + "<triangles count=\"2\" material=\"m\">" + vertex +
           "<p>0 1 2 3 4 5</p></triangles>\n<triangles count=\"2\" material=\"m\">" + vertex +
           "<p>6 7 8 9 10 11</p></triangles>\n";
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    return text.replace(text.find(from), from.size(), to);
}

// ---------------------------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------------------------

class ColladaText : public testing::TestWithParam<RewriteCase> {};

TEST_P(ColladaText, ReadsAsTheText) {
    expectReadsAsTheText(GetParam(), "tet.dae");
}

// The last face of the scene read, its material, and the start of the material's colour.
const char *const tetrahedron = " f 9 10 11\nmaterial paint 1056964608 1048576000";

// A controller that skins the geometry: it reads the positions by their order.
const char *const skin = "<library_controllers><controller id=\"c\"><skin source=\"#g\">"
                         "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>"
                         "</skin></controller></library_controllers>\n";

// Something else that points at the positions' array.
const char *const elsewhere = "<library_images><image id=\"i\"><init_from>#pos</init_from>"
                              "</image></library_images>\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ColladaText,
    testing::Values(
        RewriteCase{"CornersOwnRecords", file(cornersOwnRecords()), true, tetrahedron},
        RewriteCase{"IndexEach", file(indexEach()), true, tetrahedron},
        RewriteCase{
            "IndexEachPolylist",
            file(indexEach("polylist")
                     .insert(indexEach("polylist").find("<p>"), "<vcount>3 3 3 3</vcount>")),
            true, tetrahedron},
        RewriteCase{"TwoPrimitives", file(positionsAlone(false)), true, tetrahedron},
        RewriteCase{"Polygons", file(positionsAlone(true)), true, " f 9 10 11\nmaterial paint"},
        // An index below 0, which the library reads as 0.
        RewriteCase{"NegativeIndex", file(cornersOwnRecords("-1 1 2 3 4 5 6 7 8 9 10 11")), true,
                    tetrahedron},
        // Nothing repeats: the text is read.
        RewriteCase{"NothingRepeats", file(positionsShared()), false, tetrahedron},
        // The positions' order read by a skin, or the positions pointed at from elsewhere.
        RewriteCase{"Skinned", file(cornersOwnRecords(), skin), false, tetrahedron},
        RewriteCase{"PointedAtElsewhere", file(cornersOwnRecords(), elsewhere), false, tetrahedron},
        // An index past the records, and an array shorter than its count: refused alike.
        RewriteCase{"IndexPastTheRecords", file(cornersOwnRecords("0 1 2 3 4 5 6 7 8 9 10 12")),
                    false, "error: "},
        RewriteCase{"ArrayShort",
                    replaced(file(cornersOwnRecords()), "count=\"36\">0", "count=\"39\">0"), false,
                    "error: "},
        // A value followed by something that is not a space: the text is read.
        RewriteCase{"ValueRunsOn",
                    file(cornersOwnRecords("0 1 2 3 4 5 6 7 8 9 10 11",
                                           std::string("0x ") + (cornersAnew + 2))),
                    false, "error: "},
        RewriteCase{"Cut", file(cornersOwnRecords()).substr(0, 600), false, "error: "}),
    caseName);

// Zipped (ZAE), the document alone in the archive: read through a stored archive of the shared
// document, or as it is.
class ColladaZipped : public testing::TestWithParam<RewriteCase> {};

TEST_P(ColladaZipped, ReadsAsTheText) {
    expectReadsAsTheText(GetParam(), "tet.zae");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColladaZipped,
    testing::Values(RewriteCase{"CornersOwnRecords", zipOf("tet.dae", file(cornersOwnRecords())),
                                true, tetrahedron},
                    RewriteCase{"IndexEach", zipOf("model.DAE", file(indexEach())), true,
                                tetrahedron},
                    RewriteCase{"NothingRepeats", zipOf("tet.dae", file(positionsShared())), false,
                                tetrahedron},
                    RewriteCase{"Skinned", zipOf("tet.dae", file(cornersOwnRecords(), skin)), false,
                                tetrahedron}),
    caseName);

} // namespace

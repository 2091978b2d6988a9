// robot-import check's kinds of finding: the one table of their tags, severities and words.
#include "check/kinds.h"

#include <iterator> // std::size

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// What the viewer does with an image it refuses, and with a model file it gets nothing from.
constexpr const char *quits =
    "the viewer ends at start-up, before it draws anything, without a message (exit status 0)";
// Shared effect of the kinds that leave the viewer without a head (a missing or unopened model
// file, a file with no faces); wordsOf appends it to their words after ": ".
constexpr const char *noRobot = "the viewer shows the room without a robot";

// Short names for the two severities, so that each row of the table stays on few lines.
constexpr Severity problem = Severity::problem;
constexpr Severity note = Severity::note;

// Where a particular goes in a kind's words.
constexpr const char *slot = "{}";
// Must equal the length of `slot`: wordsOf replaces exactly this many characters, the "{}", with
// each particular.
constexpr size_t slotLength = 2;

// A kind of finding, with what the viewer does about it (appended to its words after ": "),
// where several kinds do the same.
struct KindRow {
    // The part of a row that entryOf hands out, with the tag, severity and words that a report
    // prints and counts by.
    FindingKindEntry entry;
    // Null when the words already say what the viewer does; otherwise wordsOf adds it after the
    // filled words, so that, say, imageAbsent reads "there is no such file: the viewer ends at
    // start-up, ...".
    const char *effect;
};

// Every kind, in the order of FindingKind.
constexpr KindRow kinds[] = {
    // Opening the files.
    {{FindingKind::modelAbsent, "model-missing", problem, "there is no such file"}, noRobot},
    {{FindingKind::modelUnopened, "model-missing", problem, "cannot be opened"}, noRobot},
    {{FindingKind::imageAbsent, "image-missing", problem, "there is no such file"}, quits},
    {{FindingKind::imageUnopened, "image-missing", problem, "cannot be opened"}, quits},

    // The model file, line by line.
    {{FindingKind::faceNoBlank, "face-no-blank", problem,
      "{} has no blank after \"f\": the viewer reads only its first number, and draws the face "
      "as a point or a line"},
     nullptr},
    {{FindingKind::faceCorners, "face-corners", problem,
      "a face with {} corners: the viewer keeps the first three and drops the rest (write "
      "triangles only)"},
     nullptr},
    {{FindingKind::faceFewCorners, "face-few-corners", problem,
      "a face with {}: the viewer puts the missing corners at the model's origin"},
     nullptr},
    {{FindingKind::faceForm, "face-form", problem,
      "corner \"{}\" is not written vertex/texture vertex/normal: the viewer needs all three "
      "numbers in every corner, and takes the numbers after it for the wrong things"},
     nullptr},
    {{FindingKind::vertexOther, "vertex-other", problem,
      "{} is not a vertex, but the viewer takes every line that begins with \"v\" (other than "
      "\"vt\" and \"vn\") for one: the vertices after it get the wrong numbers"},
     nullptr},
    {{FindingKind::vertexNumbers, "vertex-numbers", problem,
      "a vertex with fewer than three numbers: the viewer takes the missing ones as 0"},
     nullptr},
    {{FindingKind::textureNumbers, "texture-numbers", note,
      "a texture vertex with fewer than two numbers: the viewer takes the missing ones as 0 (it "
      "does not texture the head, so this does not show)"},
     nullptr},
    {{FindingKind::normalNumbers, "normal-numbers", problem,
      "a normal with fewer than three numbers: the viewer takes the missing ones as 0, and "
      "lights the corners that use it wrongly"},
     nullptr},
    {{FindingKind::normalZero, "normal-zero", problem,
      "the normal (0, 0, 0) has no direction: the corners that use it are lit wrongly"},
     nullptr},
    {{FindingKind::longLine, "long-line", problem,
      "the line is longer than {} characters: the viewer {}"},
     nullptr},
    {{FindingKind::indented, "indented", problem,
      "{} does not begin with its letter (it begins {}): the viewer ignores the line"},
     nullptr},
    {{FindingKind::upperCase, "upper-case", problem,
      "{} begins with an upper-case letter: the viewer ignores the line (it takes only \"v\", "
      "\"vt\", \"vn\" and \"f\")"},
     nullptr},
    {{FindingKind::nul, "nul", problem,
      "the line holds a NUL byte: the viewer reads nothing of the line after it"},
     nullptr},
    {{FindingKind::afterEnd, "after-end", problem,
      "{} after the end marker (\"@\"), from here on: the viewer never reads them"},
     nullptr},

    // The model file as a whole.
    {{FindingKind::modelNotRegular, "not-regular", problem,
      "this is not a regular file (a directory, a pipe or a device): the viewer reads no head "
      "from it, and shows the room without a robot"},
     nullptr},
    {{FindingKind::modelNoLength, "no-length", problem,
      "its length cannot be known: the viewer reads nothing from it, and shows the room without "
      "a robot"},
     nullptr},
    {{FindingKind::noEnd, "no-end", problem,
      "the file has no end marker (a line that begins with \"@\"): the viewer reads to the end "
      "of the file and uses it all, but the file is not complete; add a line \"@\" at the end"},
     nullptr},
    {{FindingKind::noFaces, "no-faces", problem, "the file has no faces"}, noRobot},
    {{FindingKind::capacityVertices, "capacity", problem,
      "the file has {} vertices, more than the {} the viewer holds: it leaves out the rest, and "
      "corners that use the others are drawn at the model's origin (robot-import model "
      "simplifies a model to fit)"},
     nullptr},
    {{FindingKind::capacityTextureVertices, "capacity", note,
      "the file has {} texture vertices, more than the {} the viewer holds: it leaves out the "
      "rest, and the viewer does not texture the head, so this does not show (robot-import "
      "model simplifies a model to fit)"},
     nullptr},
    {{FindingKind::capacityNormals, "capacity", problem,
      "the file has {} normals, more than the {} the viewer holds: it leaves out the rest, and "
      "corners that use the others are lit wrongly (robot-import model simplifies a model to "
      "fit)"},
     nullptr},
    {{FindingKind::capacityFaces, "capacity", problem,
      "the file has {} faces, more than the {} the viewer holds: it leaves out the rest, and the "
      "head has holes (robot-import model simplifies a model to fit)"},
     nullptr},
    {{FindingKind::vertexNumber, "vertex-number", problem,
      "face {}, corner {}: vertex {}: the viewer draws that corner at the model's origin"},
     nullptr},
    {{FindingKind::normalNumber, "normal-number", problem,
      "face {}, corner {}: normal {}: the viewer gives that corner no normal, and lights it "
      "wrongly"},
     nullptr},
    {{FindingKind::textureNumber, "texture-number", note,
      "face {}, corner {}: texture vertex {} (the viewer does not texture the head, so this "
      "does not show)"},
     nullptr},
    {{FindingKind::noNormals, "no-normals", problem,
      "the file has no normals (\"vn\" lines): every corner gets the normal (0, 0, 0), and the "
      "viewer lights the head wrongly"},
     nullptr},
    {{FindingKind::noTextureVertices, "no-texture-vertices", note,
      "the file has no texture vertices (\"vt\" lines); the viewer does not texture the head, "
      "so this does not show, but every corner should still name one"},
     nullptr},
    {{FindingKind::size, "size", note,
      "the head is {} units tall; the viewer draws it at a twentieth of that in a room 55 units "
      "high, so about 200 is right (robot-import model scales it)"},
     nullptr},
    {{FindingKind::centre, "centre", note,
      "the head's middle is at ({}, {}, {}), away from the origin about which the viewer turns "
      "it, so it swings round as it turns (robot-import model centres it)"},
     nullptr},

    // The wall image: why the viewer does not load it.
    {{FindingKind::imageNotRegular, "not-regular", problem, "this is not a regular file"}, quits},
    {{FindingKind::shortHeader, "short-header", problem,
      "the file is {} long, shorter than the {}-byte header"},
     quits},
    {{FindingKind::bits, "bits", problem,
      "the image has {} bits a pixel; the viewer takes only {} (robot-import texture writes "
      "that)"},
     quits},
    {{FindingKind::negativeHeight, "sides", problem,
      "the image's height is negative ({}: rows stored from the top), which the viewer does "
      "not take"},
     quits},
    {{FindingKind::sidesNotPositive, "sides", problem,
      "the image's sides, {}, are not both positive"},
     quits},
    {{FindingKind::tooLarge, "too-large", problem,
      "the image's pixel data, {} x 3 bytes, is more than the viewer reads"},
     quits},
    {{FindingKind::shortPixels, "short-pixels", problem,
      "the file holds {} bytes of pixels after the header, fewer than the {} x 3 = {} it needs"},
     quits},
    {{FindingKind::imageNoLength, "no-length", problem, "its length cannot be known"}, quits},
    {{FindingKind::noMemory, "no-memory", problem,
      "there is not enough memory for its {} x 3 bytes of pixels"},
     quits},
    {{FindingKind::readFailed, "read-failed", problem,
      "its pixels could not all be read (did it change meanwhile?)"},
     quits},

    // The wall image the viewer loads.
    {{FindingKind::signature, "signature", note,
      "the file does not begin with \"BM\": the viewer does not mind, other programs will"},
     nullptr},
    {{FindingKind::compression, "compression", problem,
      "the image is compressed (method {}): the viewer takes the compressed bytes for pixels, "
      "and shows garbage"},
     nullptr},
    {{FindingKind::dataOffset, "data-offset", problem,
      "the image's pixels begin at byte {}, but the viewer reads them from byte 54 on: the "
      "picture comes out shifted, in the wrong colours"},
     nullptr},
    {{FindingKind::paddedRows, "padding", problem,
      "the image's rows are {} pixels wide, which a BMP pads to a multiple of 4 bytes; the "
      "viewer reads the filler bytes as pixels, and the picture comes out sheared (use a width "
      "that is a multiple of 4)"},
     nullptr},
    {{FindingKind::packedRows, "padding", note,
      "the image's rows are stored without the padding to 4 bytes that a BMP has: the viewer "
      "shows it right, other programs will not"},
     nullptr},
    {{FindingKind::powerOfTwo, "power-of-two", problem,
      "{} x {}: sides that are not powers of two; OpenGL 1.1 refuses such a texture, and the "
      "viewer then draws the room flat red (Mesa and most current drivers accept it; "
      "robot-import texture resamples the picture)"},
     nullptr},
    {{FindingKind::large, "large", note,
      "sides over {} pixels may be more than some OpenGL implementations take; the viewer then "
      "draws the room flat red"},
     nullptr},
};

// Whether every row of the table stands at the place of its kind.
constexpr bool inOrder() {
    // Runs at compile time, through the static_assert below, and compares each row's kind with the
    // row's index.
    for (size_t k = 0; k < std::size(kinds); k++) {
        // A row put in the wrong place, or left out before others, gives some row a kind whose
        // number differs from its index.
        if (static_cast<size_t>(kinds[k].entry.kind) != k) {
            return false;
        }
    }
    // Every row stands at the index of its own kind, so rowOf can index the table by a kind's
    // number.
    return true;
}
// Stops the build when a row is out of order, since rowOf would otherwise quietly hand out another
// kind's tag, severity and words.
static_assert(inOrder(), "the table of kinds is in the order of FindingKind");
// With inOrder, this proves that each kind up to `large`, the last in FindingKind, has exactly one
// row, so no kind indexes past the table's end.
static_assert(std::size(kinds) == static_cast<size_t>(FindingKind::large) + 1,
              "the table of kinds has a row for each kind");

// Finds a kind's row by indexing, not by searching; the two static_asserts above are what make the
// index right.
const KindRow &rowOf(FindingKind kind) {
    // The table is constexpr and lives for the whole program, so the reference returned never
    // dangles.
    return kinds[static_cast<size_t>(kind)];
}

} // namespace

// Hands out the row's entry only; the effect stays inside this file and reaches callers only
// through wordsOf.
const FindingKindEntry &entryOf(FindingKind kind) {
    // A reference into the static table, so callers may keep it without copying.
    return rowOf(kind).entry;
}

// Builds the full sentence of a finding: the kind's words with each "{}" filled from left to
// right, then its effect. For shortPixels with {"10", "20", "60"} it gives "the file holds 10
// bytes of pixels after the header, fewer than the 20 x 3 = 60 it needs: the viewer ends at
// start-up, ...".
std::string wordsOf(FindingKind kind, const std::vector<std::string> &particulars) {
    const KindRow &row = rowOf(kind);
    // Copies the words, since the table's text is constant and is filled in place.
    std::string words = row.entry.words;
    // Where the search for the next "{}" starts; it moves past each filled particular.
    size_t at = 0;
    // Particulars are taken in the order given, so a check must list them in the order in which
    // its kind's words name them.
    for (const std::string &particular : particulars) {
        // Searches only from `at` on, so the slots fill strictly from left to right.
        at = words.find(slot, at);
        // More particulars than slots: the rest are dropped. Fewer: the slots left over stay in
        // the words as "{}".
        if (at == std::string::npos) {
            // Nothing is left to fill, so the loop ends without looking at the remaining
            // particulars.
            break;
        }
        // Replaces the two characters of the slot; a particular of any length, even an empty one,
        // takes its place.
        words.replace(at, slotLength, particular);
        // Skips the text just put in, so that a particular that holds "{}" itself, such as a line
        // quoted from the file, is not taken for the next slot.
        at += particular.size();
    }
    // The effect is added only after all the slots are filled, so it is never searched for slots
    // and keeps its words as written.
    if (row.effect != nullptr) {
        // The ": " joins the kind's words to what the viewer does, in the same way as the words of
        // rows whose effect is null.
        words += std::string(": ") + row.effect;
    }
    // Returned by value: each call builds a new string, and the table itself never changes.
    return words;
}

// The model store, the fixed-capacity arrays that hold the robot's mesh, and the reader that
// fills them from the model file "head.obj".
#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The head's model file, read from the working directory at start-up.
constexpr const char *headModelFile = "head.obj";

// Two model slots, 0 and 1; the program loads slot 1 only.
// Stays: the tests and the replica (bench/replica*) hold the frame's calls call for call.
constexpr int modelSlotCount = 2;
constexpr int loadedSlot = 1;

// Entries per slot. Records are counted from 1, as the face lines number them, and entry 0 holds
// zeros: 9,999 vertices, texture vertices and normals, and 19,999 faces fit in a slot.
constexpr int vertexCapacity = 10000;
constexpr int faceCapacity = 20000;

// Line buffer of the reader, and the read limit handed to fgets: pieces of at most 126
// characters and a terminating zero.
constexpr int lineBufferSize = 128;
constexpr int lineReadLimit = 127;

// Face numbers are scanned with "%d" straight into the store.
static_assert(std::is_same_v<std::int32_t, int>, "face numbers are 32-bit ints");

// ---------------------------------------------------------------------------------------------
// The model store: slot, entry, element. Elements 1 to 3 of a vertex or normal hold x, y, z;
// elements 1 and 2 of a texture vertex hold u, v; corners 1 to 3 of a face hold, in elements
// 1 to 3, a vertex, a texture-vertex and a normal number, as written in the file. Element 0 of
// every record and corner 0 of every face are never written. Zero until the reader runs.
// ---------------------------------------------------------------------------------------------
extern float vertex[modelSlotCount][vertexCapacity][4];
extern float Nvector[modelSlotCount][vertexCapacity][4];
extern float Tvertex[modelSlotCount][vertexCapacity][3];
extern std::int32_t faces[modelSlotCount][faceCapacity][4][4];
// Number of faces stored in each slot, 0 to faceCapacity - 1.
extern int f_celkem[modelSlotCount];

// ---------------------------------------------------------------------------------------------
// The reader's working state, left as it stands at the end of a reading.
// ---------------------------------------------------------------------------------------------

// The piece of a line being read.
extern char radek[lineBufferSize];
// The model file while it is being read; null before and after.
extern FILE *in;
// Records of each kind seen in the file so far: vertices, texture vertices, normals, faces.
// They count records beyond the capacity too (those are not stored), and stop at INT_MAX.
extern int i1, i2, i3, i4;
// 1 once the end marker (a line beginning with "@") was read, 0 while reading and when the
// file ended without one.
extern int err;

// ---------------------------------------------------------------------------------------------
// What the reader takes a piece of a line for
// ---------------------------------------------------------------------------------------------

// The kinds of piece, from its first two characters.
enum ModelPieceKind {
    pieceIgnored,       // anything else: comments, groups, blank lines, ...
    pieceEndMarker,     // "@"
    pieceVertex,        // "v", then anything but "t" or "n"
    pieceTextureVertex, // "vt"
    pieceNormal,        // "vn"
    pieceFace,          // "f"
};

// What taking one piece into the store did.
struct ModelRecord {
    ModelPieceKind kind;
    // The record's number among those of its kind, counted as the reader counts them (records
    // beyond the capacity too); 0 for an end marker and for an ignored piece.
    int number;
    // Whether the record is in the store: its number is within the capacity.
    bool stored;
    // The numbers of the record that the scan stored, in the order of the format: 0 to 3 for a
    // vertex or a normal, 0 to 2 for a texture vertex, 0 to 9 for a face; 0 when not stored.
    int fields;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Reads "head.obj" from the working directory into slot 1. A file that cannot be opened leaves
// an empty slot (no faces): the program then runs without a robot.
void loadModel();

// Reads the records of an open model file into `slot` (0 or 1), after emptying the slot: line
// by line until the end marker or the end of the file, whichever comes first, and no further
// than the file's length (as fseek and ftell tell it) says, each piece counting for
// modelPieceBytes(). A file whose length cannot be known (a pipe) is not read: the slot stays
// empty. Records beyond a slot's capacity are counted but not stored. Does not close the file.
void readModel(int slot, FILE *file);

// Takes the piece of a line in radek into `slot` (0 or 1), as readModel does with each piece
// it reads: the end marker sets err; a record advances its kind's counter, is stored when it
// fits, and becomes the slot's face count when it is a face. `slot` must have been emptied by
// clearModel before the first piece of a file.
ModelRecord takeRecord(int slot);

// What a piece read by fgets counts for against the file's length: its characters before any
// NUL byte, and at least one (fgets read at least one byte). The count never runs ahead of the
// file, so that an ordinary file is read to its end, and a device without end (/dev/zero, of
// length 0) not at all.
long long modelPieceBytes(const char *piece);

// What the reader takes a piece of a line for, from its first two characters: "@" ends the
// file, "vt" is a texture vertex, "vn" a normal, any other "v" a vertex, "f" a face, and
// anything else is ignored. `piece` is zero-terminated.
ModelPieceKind modelPieceKind(const char *piece);

// Empties `slot`: all of its records zero, no faces; the counts and the end flag back to 0.
void clearModel(int slot);

// A counter advanced by one record, stopping at INT_MAX.
int countRecord(int count);

// The store entry that a vertex, texture-vertex or normal number of a face reads, clamped to the
// arrays: the number itself from 0 to vertexCapacity - 1, and entry 0, which holds zeros, for
// any other number (negative, or beyond the arrays). A number 0, or one above the count of its
// kind, reads zeros as well.
int clampedEntry(int number);

// Calls `corner` for each corner of each face of `slot`, in file order, with the normal, the
// texture vertex and the vertex that it reads (whole records: elements 1 to 3, 1 to 2, 1 to 3).
void walkModel(int slot,
               void (*corner)(const float *normal, const float *texture, const float *position));

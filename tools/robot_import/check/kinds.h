// robot-import check's kinds of finding, each declared once: its tag, whether it is a problem
// or a note, and its words. A check names the kind and gives the particulars of the finding
// (the line as written, the counts); the label that a finding is printed with and the count it
// goes into both come from its kind, so that they cannot disagree.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// A problem: the viewer will not show the file as it is meant, or will not run. A note: worth
// knowing, with no effect on what this viewer shows.
enum class Severity { problem, note };

// Every kind of finding, in the order of the table.
enum class FindingKind {
    // Opening the files.
    modelAbsent,
    modelUnopened,
    imageAbsent,
    imageUnopened,
    // The model file, line by line.
    faceNoBlank,
    faceCorners,
    faceFewCorners,
    faceForm,
    vertexOther,
    vertexNumbers,
    textureNumbers,
    normalNumbers,
    normalZero,
    longLine,
    indented,
    upperCase,
    nul,
    afterEnd,
    // The model file as a whole.
    modelNotRegular,
    modelNoLength,
    noEnd,
    noFaces,
    capacityVertices,
    capacityTextureVertices,
    capacityNormals,
    capacityFaces,
    vertexNumber,
    normalNumber,
    textureNumber,
    noNormals,
    noTextureVertices,
    size,
    centre,
    // The wall image: why the viewer does not load it.
    imageNotRegular,
    shortHeader,
    bits,
    negativeHeight,
    sidesNotPositive,
    tooLarge,
    shortPixels,
    imageNoLength,
    noMemory,
    readFailed,
    // The wall image the viewer loads.
    signature,
    compression,
    dataOffset,
    paddedRows,
    packedRows,
    powerOfTwo,
    large,
};

// A kind of finding. Its tag is printed at the end of each of its findings in brackets, as
// compilers print the name of a warning, and stays the same whatever the wording; two kinds
// may share one (the capacity of each list). Its words hold a "{}" for each particular, filled
// in order.
struct FindingKindEntry {
    FindingKind kind;
    const char *tag;
    Severity severity;
    const char *words;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The table's entry of `kind`.
const FindingKindEntry &entryOf(FindingKind kind);

// The words of `kind` with its "{}" filled with `particulars`, in order.
std::string wordsOf(FindingKind kind, const std::vector<std::string> &particulars);

// A Collada file rewritten with each repeated vertex record written once, for the Open Asset
// Import Library to read. The library holds a Collada file's text twice while it reads it (its
// own copy and its XML parser's), and the largest array's text twice more (about 460 bytes a
// triangle at its peak, on a mesh of a million triangles whose every corner has a position of
// its own, as many programs write them). It makes each corner of a face from the records that
// the corner's indices point at: a record that an array repeats can be written once and the
// indices pointed at it, and the library makes the same corners from a much shorter text.
//
// The rewrite follows the library's reading: the elements it reads, where and how, and its
// conversions of the numbers. An array that anything else might read by its records' positions
// (a skin's weights, an animation, an element the rewrite does not know) is left as it is, and
// so is an array whose indices some other array shares but does not repeat alike.
#pragma once

#include <vector>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The Collada file whose bytes are `text` (ended by a NUL, or cut at the first one, as the library
// reads it; parsed in place, so changed) with its repeated records shared, or nothing if nothing
// is shared: no array that the rewrite may change repeats a record, or the text is not XML (or
// there is none).
std::vector<char> colladaShared(std::vector<char> text);

// FBX's text form rewritten in its binary form (text.h). Three parts: the tokens, cut from
// the text as the library cuts them (tokens.h); the elements (a key, its values, and the elements
// in its braces), grouped as the library groups them; and the binary records written for them, each
// value with the type that the library asks for where it reads it.
#include "model/fbx/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "model/fbx/binary_writer.h"
#include "model/fbx/tokens.h"
#include "model/library_numbers.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Braces nested deeper than this are not rewritten.
constexpr int deepestNesting = 64;

// ---------------------------------------------------------------------------------------------
// Functions: the types that the library asks for
// ---------------------------------------------------------------------------------------------

// Arrays by their key: of floats (as many as they have), of 32-bit integers, of 64-bit ones, as
// the library's readers ask for them by ParseVectorDataArray's overloads (FBXParser.cpp; the
// geometry's in FBXMeshGeometry.cpp, the animation's in FBXAnimation.cpp, the deformers' in
// FBXDeformer.cpp). Any other array is of floats if its text has a decimal point or exponent,
// else of integers (see guessType).
constexpr const char *floatArrays[] = {
    "Vertices", "Normals",     "Binormals", "Binormal",      "Tangents",
    "Tangent",  "UV",          "Colors",    "Points",        "KeyValueFloat",
    "Weights",  "FullWeights", "Transform", "TransformLink", "KeyAttrDataFloat"};
constexpr const char *intArrays[] = {
    "PolygonVertexIndex", "NormalsIndex",  "UVIndex",         "ColorIndex", "TangentIndex",
    "TangentsIndex",      "BinormalIndex", "BinormalsIndex",  "Materials",  "Indexes",
    "PointsIndex",        "KeyAttrFlags",  "KeyAttrRefCount", "Edges"};
constexpr const char *longArrays[] = {"KeyTime"};

// Elements whose values are read as floats (ParseTokenAsFloat: the textures' in
// FBXMaterial.cpp, the deformers' in FBXDeformer.cpp, the shapes' in FBXMeshGeometry.cpp), and
// the property types whose value is (FBXProperties.cpp's ReadTypedProperty).
constexpr const char *floatElements[] = {"ModelUVTranslation", "ModelUVScaling",
                                         "Link_DeformAcuracy", "DeformPercent", "Alphas"};
constexpr const char *floatProperties[] = {
    "Vector3D",     "ColorRGB",    "Vector",          "Color",        "Lcl Translation",
    "Lcl Rotation", "Lcl Scaling", "double",          "Number",       "float",
    "Float",        "FieldOfView", "UnitScaleFactor", "ColorAndAlpha"};

template <size_t n> bool among(const Token &token, const char *const (&words)[n]) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char *word) { return is(token, word); });
}

template <size_t n> bool among(const std::string &s, const char *const (&words)[n]) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char *word) { return s == word; });
}

// What the library reads a value as, by where it stands.
enum class Reading { any, id, time, number };

// The reading of value `index` of the element keyed `key`, in the braces of `parent`; `type` is
// a property's type (its second value), for "P": an object's id (FBXDocument.cpp's
// Document::ReadObjects) and a connection's two ids (Document::ReadConnections) by ParseTokenAsID;
// a property's value by its type (FBXProperties.cpp's ReadTypedProperty: "ULongLong" an id,
// "KTime" by ParseTokenAsInt64).
Reading readingOf(const Token &key, const std::string &parent, size_t index,
                  const std::string &type) {
    if ((parent == "Objects" && index == 0) ||
        (parent == "Connections" && is(key, "C") && (index == 1 || index == 2))) {
        return Reading::id;
    }
    if (is(key, "P") && index >= 4) {
        if (type == "ULongLong" && index == 4) {
            return Reading::id;
        }
        if (type == "KTime" && index == 4) {
            return Reading::time;
        }
        if (among(type, floatProperties)) {
            return Reading::number;
        }
        return Reading::any;
    }
    return among(key, floatElements) ? Reading::number : Reading::any;
}

// ---------------------------------------------------------------------------------------------
// Types: the elements
// ---------------------------------------------------------------------------------------------

// Groups the tokens into elements as the library's parser does (FBXParser.cpp's Parser, Scope
// and Element), writing each as a record.
class Rewriter {
  public:
    Rewriter(const char *text, size_t size)
        : tokens_(text, text + size), end_(text + size), out_(size / 2) {}

    std::vector<char> run() {
        if (!advance()) {
            throw NotRewritten{}; // no tokens at all
        }
        scope(std::string(), 0, true);
        // The library cuts the whole text into tokens before it reads an element
        // (FBXImporter.cpp's InternReadFile calls Tokenize, then Parser), so it refuses what its
        // tokenizer refuses past the top level's end too (a closing brace there ends it).
        while (advance()) {
        }
        return out_.finish();
    }

  private:
    // The elements up to the closing brace (or, at the top, the end of the text): Scope::Scope.
    void scope(const std::string &parent, int depth, bool top) {
        if (depth > deepestNesting) {
            throw NotRewritten{};
        }
        if (!top && !advance()) {
            throw NotRewritten{};
        }
        while (has_ && current_.kind != TokenKind::close) {
            if (current_.kind != TokenKind::key) {
                throw NotRewritten{};
            }
            element(current_, parent, depth);
        }
        if (!has_ && !top) {
            throw NotRewritten{};
        }
    }

    // An element: its key (the current token, taken as a copy, as the current token moves on),
    // its values, and the elements in its braces: Element::Element.
    // cppcheck-suppress passedByValue
    void element(Token key, const std::string &parent, int depth) {
        if (is(key, "Content")) {
            throw NotRewritten{}; // an embedded texture: the library reads it from text itself
        }
        values_.clear();
        readValues([&](const Token &value) { values_.push_back(value); });
        if (current_.kind == TokenKind::open && values_.size() == 1 && *values_[0].begin == '*') {
            array(key);
            return;
        }
        const bool arrayKey =
            among(key, floatArrays) || among(key, intArrays) || among(key, longArrays);
        if (arrayKey && !values_.empty() && is(values_[0], "\"\"")) {
            throw NotRewritten{}; // the library reads an empty binary string as an empty array
        }
        const size_t at = out_.beginRecord(key.begin, static_cast<size_t>(key.end - key.begin));
        writeValues(key, parent, at);
        if (current_.kind == TokenKind::open) {
            scope(text(key), depth + 1, false);
            advance(); // past the closing brace
            out_.endRecord(at, true);
            return;
        }
        out_.endRecord(at, false);
    }

    // The values after a key, each handed to `take`, up to the next key, opening or closing
    // brace (then the current token); a value may follow another without a comma only on the
    // next line: Element::Element's loop.
    template <typename Take> void readValues(Take take) {
        for (;;) {
            if (!advance()) {
                throw NotRewritten{};
            }
            if (current_.kind == TokenKind::data) {
                const Token value = current_;
                take(value);
                if (!advance()) {
                    throw NotRewritten{};
                }
                if (current_.kind == TokenKind::data) {
                    if (current_.line != value.line + 1) {
                        throw NotRewritten{};
                    }
                    take(current_);
                    continue;
                }
            }
            if (current_.kind == TokenKind::open || current_.kind == TokenKind::key ||
                current_.kind == TokenKind::close) {
                return;
            }
        }
    }

    // The values of an element that is not an array, each as the type that the library reads.
    void writeValues(const Token &key, const std::string &parent, size_t at) {
        const std::string type = is(key, "P") && values_.size() > 1 && isQuoted(values_[1])
                                     ? std::string(values_[1].begin + 1, values_[1].end - 1)
                                     : std::string();
        for (size_t i = 0; i < values_.size(); i++) {
            writeValue(values_[i], readingOf(key, parent, i, type));
        }
        out_.endValues(at, static_cast<uint32_t>(values_.size()));
    }

    void writeValue(const Token &value, Reading reading) {
        if (isQuoted(value)) {
            out_.sized('S', value.begin + 1, static_cast<size_t>(value.end - value.begin) - 2);
            return;
        }
        int64_t whole = 0;
        int32_t small = 0;
        const char first = *value.begin;
        const bool numeric =
            (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
        switch (reading) {
        case Reading::id:
        case Reading::time:
            if (asLong(value, reading == Reading::time, whole)) {
                out_.value('L', whole);
                return;
            }
            break;
        case Reading::number: out_.value('F', asFloat(value)); return;
        case Reading::any:
            if (asInt(value, small)) {
                out_.value('I', small);
                return;
            }
            if (numeric) {
                out_.value('F', asFloat(value));
                return;
            }
            break;
        }
        // Raw bytes: nothing the library reads as a value takes them, as nothing took the text.
        out_.sized('R', value.begin, static_cast<size_t>(value.end - value.begin));
    }

    // An array: "*count { a: value, value, ... }" as one value of the record, its count read as
    // ParseTokenAsDim reads it and its values as ParseVectorDataArray does (FBXParser.cpp).
    void array(const Token &key) {
        const Token count = values_[0];
        int64_t expected = 0;
        if (!asLong({count.begin + 1, count.end, TokenKind::data, 0}, false, expected)) {
            throw NotRewritten{};
        }
        const char type = among(key, floatArrays)  ? 'f'
                          : among(key, intArrays)  ? 'i'
                          : among(key, longArrays) ? 'l'
                                                   : guessType();
        const size_t at = out_.beginRecord(key.begin, static_cast<size_t>(key.end - key.begin));
        out_.typeCode(type);
        const size_t head = out_.size();
        out_.word(0); // count
        out_.word(0); // encoding: none
        out_.word(0); // length in bytes
        if (!advance() || current_.kind != TokenKind::key || !is(current_, "a")) {
            throw NotRewritten{};
        }
        uint32_t written = 0;
        readValues([&](const Token &value) {
            writeItem(type, value);
            written++;
        });
        if (current_.kind != TokenKind::close) {
            throw NotRewritten{}; // more than the values in its braces
        }
        if (written != static_cast<uint64_t>(expected)) {
            throw NotRewritten{};
        }
        const size_t stride = type == 'l' ? 8 : 4;
        out_.patch(head, written);
        out_.patch(head + 8, FbxBinaryWriter::offset(written * stride));
        out_.endValues(at, 1);
        out_.endRecord(at, false);
        advance(); // past the closing brace
    }

    void writeItem(char type, const Token &item) {
        if (isQuoted(item)) {
            throw NotRewritten{};
        }
        if (type == 'f') {
            const float value = asFloat(item);
            out_.bytes(&value, sizeof value);
            return;
        }
        if (type == 'i') {
            int32_t value = 0;
            if (!asInt(item, value)) {
                throw NotRewritten{};
            }
            out_.bytes(&value, sizeof value);
            return;
        }
        int64_t value = 0;
        if (!asLong(item, true, value)) {
            throw NotRewritten{};
        }
        out_.bytes(&value, sizeof value);
    }

    // The type of an array of unknown key: floats if its text, up to its closing brace, has a
    // decimal point or an exponent.
    char guessType() const {
        for (const char *c = current_.end; c < end_ && *c != '}'; ++c) {
            if (*c == '.' || *c == 'e' || *c == 'E') {
                return 'f';
            }
        }
        return 'i';
    }

    bool advance() {
        has_ = tokens_.next(current_);
        return has_;
    }

    Tokenizer tokens_;
    const char *end_;
    FbxBinaryWriter out_;
    Token current_;
    bool has_ = false;
    std::vector<Token> values_;
};

} // namespace

std::vector<char> fbxTextAsBinary(const char *text, size_t size) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    return {}; // the binary form is little-endian
#endif
    try {
        return Rewriter(text, size).run();
    } catch (const NotRewritten &) {
        return {};
    } catch (const FbxTooLarge &) {
        return {}; // past what the binary form holds
    } catch (const NumberRefused &) {
        return {}; // the library says why when it reads the text
    }
}

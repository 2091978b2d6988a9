// FBX's text form cut into tokens as the Open Asset Import Library cuts it, and the library's
// conversions of a token's text: the first part of the text FBX rewrite (text.cpp).
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Thrown where the text is not rewritten.
struct NotRewritten {};

enum class TokenKind { data, key, open, close, comma };

// A token: its characters in the text (a key without its colon, a quoted value with its
// quotes), its kind, and the line it ends on as the library counts lines (from 1, each '\r',
// '\n' and '\f' a line).
struct Token {
    const char *begin = nullptr;
    const char *end = nullptr;
    TokenKind kind = TokenKind::data;
    unsigned line = 0;
};

// Cuts the text into tokens, one at a time, as the library's tokenizer does (comments from ';'
// to the end of the line, quoted values whole, a key ended by ':'), and refuses what it refuses:
// FBX::Tokenize, FBXTokenizer.cpp, step for step.
class Tokenizer {
  public:
    Tokenizer(const char *text, const char *end) : cursor_(text), end_(end) {}

    // The next token, or false at the end of the text (its end, or a NUL).
    bool next(Token &token);

  private:
    // Takes the character `c`, at cursor_.
    void step(char c);

    // Ends the value or key under way, if there is one (`required`: there must be): the
    // tokenizer's ProcessDataToken, FBXTokenizer.cpp.
    void endValue(TokenKind kind, bool required);

    void push(const Token &token) { queue_[queued_++] = token; }

    const char *cursor_;
    const char *end_;
    unsigned line_ = 1;
    bool comment_ = false;
    bool quoted_ = false;
    bool pending_ = false; // a value or key under way
    const char *tokenBegin_ = nullptr;
    const char *tokenEnd_ = nullptr;
    // A character ends at most a value and one token of its own.
    Token queue_[2];
    int queued_ = 0;
    int taken_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Functions: the library's conversions of a token's text
// ---------------------------------------------------------------------------------------------

// The token's characters.
std::string text(const Token &token);

// Whether the token's characters are `word`.
bool is(const Token &token, const char *word);

// Whether the token is a quoted value.
bool isQuoted(const Token &token);

// A token's text as the library converts it to a float: at most 31 characters, else 0
// (FBXParser.cpp's ParseTokenAsFloat, for text).
float asFloat(const Token &token);

// A token's text as the library converts it to a 32-bit integer, which must take all of it
// (FBXParser.cpp's ParseTokenAsInt, for text): fast_atof.h's strtol10, a sign and then
// strtoul10's digits, their value wrapping at 2^32, negated after a '-'. strtol10 negates a
// signed int, which overflows on -2147483648; the negation is taken here on the unsigned value,
// which wraps as the library's build does: -2147483648 reads as itself.
bool asInt(const Token &token, int32_t &value);

// A token of digits alone as a 64-bit integer; a negative one only where `signedValue`: an id
// as FBXParser.cpp's ParseTokenAsID reads it (strtoul10_64), a time as its ParseTokenAsInt64
// does (strtol10_64, whose negation is taken here on the unsigned value, as in asInt: on
// -9223372036854775808 the library's overflows).
bool asLong(const Token &token, bool signedValue, int64_t &value);

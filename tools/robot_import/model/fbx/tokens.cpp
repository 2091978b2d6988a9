// FBX's text form cut into tokens, and the library's conversions of a token's text (tokens.h).
#include "model/fbx/tokens.h"

#include <cstring>

#include "model/library_numbers.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The longest number the library converts from text as a float (longer ones it reads as 0).
constexpr size_t longestFloat = 31;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The library's characters: the ends of lines, and the spaces between tokens (ParsingUtils.h's
// IsLineEnd and IsSpaceOrNewLine, which the tokenizer uses).
bool isLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\0' || c == '\f';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || isLineEnd(c);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Functions: the tokenizer
// ---------------------------------------------------------------------------------------------

bool Tokenizer::next(Token &token) {
    while (queued_ == 0 && cursor_ < end_ && *cursor_ != '\0') {
        step(*cursor_);
        ++cursor_;
    }
    if (queued_ == 0) {
        return false;
    }
    token = queue_[taken_++];
    if (taken_ == queued_) {
        queued_ = taken_ = 0;
    }
    return true;
}

void Tokenizer::step(char c) {
    if (isLineEnd(c)) {
        comment_ = false;
        ++line_;
    }
    if (comment_) {
        return;
    }
    if (quoted_) {
        if (c == '"') {
            quoted_ = false;
            tokenEnd_ = cursor_;
            endValue(TokenKind::data, false);
            pending_ = false;
        }
        return;
    }
    switch (c) {
    case '"':
        if (tokenBegin_ != nullptr) {
            throw NotRewritten{};
        }
        tokenBegin_ = cursor_;
        quoted_ = true;
        return;
    case ';':
        endValue(TokenKind::data, false);
        comment_ = true;
        return;
    case '{':
    case '}':
        endValue(TokenKind::data, false);
        push({cursor_, cursor_ + 1, c == '{' ? TokenKind::open : TokenKind::close, line_});
        return;
    case ',':
        if (pending_) {
            endValue(TokenKind::data, true);
        }
        push({cursor_, cursor_ + 1, TokenKind::comma, line_});
        return;
    case ':':
        if (!pending_) {
            throw NotRewritten{};
        }
        endValue(TokenKind::key, true);
        return;
    default: break;
    }
    if (isSpace(c)) {
        // (The library looks past the spaces for a colon that would make this a key, but
        // only while it sees spaces, so never finds one: a value it stays.)
        if (tokenBegin_ != nullptr) {
            endValue(TokenKind::data, false);
        }
        pending_ = false;
    } else {
        tokenEnd_ = cursor_;
        if (tokenBegin_ == nullptr) {
            tokenBegin_ = cursor_;
        }
        pending_ = true;
    }
}

void Tokenizer::endValue(TokenKind kind, bool required) {
    if (tokenBegin_ != nullptr && tokenEnd_ != nullptr) {
        bool inQuotes = false;
        for (const char *c = tokenBegin_; c != tokenEnd_ + 1; ++c) {
            inQuotes = *c == '"' ? !inQuotes : inQuotes;
            if (!inQuotes && isSpace(*c)) {
                throw NotRewritten{};
            }
        }
        if (inQuotes) {
            throw NotRewritten{};
        }
        push({tokenBegin_, tokenEnd_ + 1, kind, line_});
    } else if (required) {
        throw NotRewritten{};
    }
    tokenBegin_ = tokenEnd_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Functions: the library's conversions of a token's text
// ---------------------------------------------------------------------------------------------

std::string text(const Token &token) {
    return {token.begin, token.end};
}

bool is(const Token &token, const char *word) {
    const size_t length = std::strlen(word);
    return static_cast<size_t>(token.end - token.begin) == length &&
           std::memcmp(token.begin, word, length) == 0;
}

bool isQuoted(const Token &token) {
    return *token.begin == '"';
}

// A token's text as the library converts it to a float: at most 31 characters, else 0
// (FBXParser.cpp's ParseTokenAsFloat, for text).
float asFloat(const Token &token) {
    const size_t length = static_cast<size_t>(token.end - token.begin);
    if (length > longestFloat) {
        return 0.0f;
    }
    char copy[longestFloat + 1];
    std::memcpy(copy, token.begin, length);
    copy[length] = '\0';
    return Assimp::fast_atof<NumberRefused>(copy);
}

// A token's text as the library converts it to a 32-bit integer, which must take all of it
// (FBXParser.cpp's ParseTokenAsInt, for text): fast_atof.h's strtol10, a sign and then
// strtoul10's digits, their value wrapping at 2^32, negated after a '-'. strtol10 negates a
// signed int, which overflows on -2147483648; the negation is taken here on the unsigned value,
// which wraps as the library's build does: -2147483648 reads as itself.
bool asInt(const Token &token, int32_t &value) {
    const char *digits = token.begin;
    const bool negative = *digits == '-';
    if (negative || *digits == '+') {
        ++digits;
    }
    const char *end = nullptr;
    const unsigned magnitude = Assimp::strtoul10(digits, &end);
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return end == token.end;
}

// A token of digits alone as a 64-bit integer; a negative one only where `signedValue`: an id
// as FBXParser.cpp's ParseTokenAsID reads it (strtoul10_64), a time as its ParseTokenAsInt64
// does (strtol10_64, whose negation is taken here on the unsigned value, as in asInt: on
// -9223372036854775808 the library's overflows).
bool asLong(const Token &token, bool signedValue, int64_t &value) {
    const char *digits = token.begin;
    if (signedValue && (*digits == '-' || *digits == '+')) {
        ++digits;
    }
    for (const char *c = digits; c != token.end; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    if (digits == token.end) {
        return false;
    }
    const char *end = nullptr;
    const uint64_t magnitude = Assimp::strtoul10_64<NumberRefused>(digits, &end);
    const bool negative = digits != token.begin && *token.begin == '-';
    value = static_cast<int64_t>(negative ? 0u - magnitude : magnitude);
    return end == token.end;
}

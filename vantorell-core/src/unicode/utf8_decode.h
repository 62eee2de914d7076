#pragma once

// One step of reading UTF-8: the character at the start of some bytes. What a malformed
// sequence becomes (a replacement, a refusal, a byte standing for itself) is each reader's own.

#include <cstddef>
#include <string_view>

namespace vantorell::unicode {

enum class Utf8Status {
    Valid,
    Malformed,  // no well-formed sequence starts here
    CutShort,   // the bytes end inside a sequence that was well-formed so far
};

struct Utf8Step {
    Utf8Status status;
    // Valid: the sequence's length. Otherwise the bytes from the start that could still begin
    // a well-formed sequence, at least 1.
    std::size_t length;
    char32_t code_point;  // only when valid

    bool valid() const { return status == Utf8Status::Valid; }
};

// The sequence at the start of `bytes`, which must not be empty. Overlong forms, surrogates and
// values past U+10FFFF are malformed.
Utf8Step decode_utf8(std::string_view bytes);

}  // namespace vantorell::unicode

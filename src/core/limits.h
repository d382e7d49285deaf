// The fixed sizes of the interpreter's tables and buffers. Nothing grows during
// a run, so each limit here is also a limit of the language.
#pragma once

#include <cstddef>

namespace kospel {

// The loaded text is at most 31999 characters: the last slot holds the
// terminator, and storing the 32000th character ends the run.
constexpr std::size_t SourceCapacity = 32000;

// A token has at most 15 characters; the reader copies a 16th only to quote it
// in the "too long" message.
constexpr std::size_t MaxTokenLength = 15;
constexpr std::size_t TokenCapacity = 18;

// A token is taken into the TokenBuffer as one block of this many characters
// of the text, whatever its length, which is quicker than copying its few
// characters one by one. The SourceBuffer has a block's room behind its
// capacity, so that the block of a token at its very end stays inside it.
constexpr std::size_t TokenBlock = 16;
static_assert(TokenBlock > MaxTokenLength && TokenBlock < TokenCapacity);

// Names of commands, variables and subroutines: 17 characters and a terminator,
// although stored names come from tokens and so have at most 15.
constexpr std::size_t NameCapacity = 18;

constexpr int MaxVariables = 100;
constexpr int MaxSubroutines = 100;

// Subroutine calls active at once; the eleventh nested call is an error.
constexpr int MaxCallDepth = 10;

// Room for the longest message that quotes a token ("Variable '%s' not found
// in getang" with 15 characters is 46).
constexpr std::size_t MessageCapacity = 80;

}  // namespace kospel

// Lines and columns of the places of a run's loaded text in the text as it
// was given, for events by the million: the line starts are found once, and
// a place costs a search and the count of its line's characters before it.
// The same places as source_place_of gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/source_place.h"

namespace kospel::python {

class TextPlaces {
public:
    // The text must outlive the index.
    TextPlaces(const unsigned char* bytes, std::size_t size);

    // The place of the byte at offset; {0, 0} for a negative offset.
    SourcePlace place_of(int64_t offset) const;

private:
    const unsigned char* bytes_;
    std::size_t size_;
    std::vector<std::size_t> line_starts_;  // the offset of each line's first byte, the first line's 0
};

}  // namespace kospel::python

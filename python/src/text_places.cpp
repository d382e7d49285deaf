// Line starts, then columns counted as source_place_of counts them.
#include "text_places.h"

#include <algorithm>

namespace kospel::python {

TextPlaces::TextPlaces(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] == '\n') line_starts_.push_back(i + 1);
}

SourcePlace TextPlaces::place_of(int64_t offset) const {
    if (offset < 0) return SourcePlace{0, 0};
    const std::size_t end = static_cast<uint64_t>(offset) < size_ ? static_cast<std::size_t>(offset) : size_;
    // The last line starting at or before the place.
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), end);
    const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    const std::size_t start = line_starts_[line - 1];
    const SourcePlace within = source_place_of(bytes_ + start, end - start, static_cast<int64_t>(end - start));
    return SourcePlace{static_cast<int64_t>(line), within.column};
}

}  // namespace kospel::python

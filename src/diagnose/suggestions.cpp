// The guesses: an optimal string alignment distance (Levenshtein's edits
// and a swap of neighbours), cut off early where the lengths alone are too
// far apart, as an editor asks it of every name of the program at each error.
#include "diagnose/suggestions.h"

#include <algorithm>
#include <cstdlib>

#include "diagnose/program_text.h"

namespace kospel {

int edit_distance(std::string_view a, std::string_view b, int limit) {
    const auto difference = static_cast<long>(a.size()) - static_cast<long>(b.size());
    if (std::labs(difference) > limit) return limit + 1;
    const std::size_t width = b.size() + 1;
    std::vector<int> before(width), previous(width), row(width);
    for (std::size_t j = 0; j < width; ++j) previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j < width; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, before[j - 2] + 1);
            row[j] = d;
        }
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return std::min(previous[b.size()], limit + 1);
}

std::optional<std::string> nearest_name(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string wanted = upper_name(name);
    const int limit = wanted.size() <= 4 ? 1 : 2;
    std::optional<std::string> best;
    int best_distance = limit + 1;
    for (const std::string& candidate : candidates) {
        const int d = edit_distance(wanted, upper_name(candidate), limit);
        if (d > 0 && d < best_distance) {
            best = candidate;
            best_distance = d;
        }
    }
    return best;
}

}  // namespace kospel

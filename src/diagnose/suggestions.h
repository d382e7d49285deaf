// Guesses at what a misspelt name was meant to be: the nearest name among
// the candidates, if it is near enough to be a slip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kospel {

// The edits (a letter put in, left out, changed, or two neighbours swapped)
// between two names, counted up to limit + 1.
int edit_distance(std::string_view a, std::string_view b, int limit);

// The candidate nearest to name, compared without regard to the case of A
// to Z, if it is a slip away: one edit in a name of up to 4 characters, two
// in a longer one; never the name itself. The earliest of equals wins.
std::optional<std::string> nearest_name(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace kospel

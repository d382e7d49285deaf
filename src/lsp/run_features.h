// The features that come from a run of the document (diagnose/analysis.h):
// diagnostics, quick fixes, code lenses, and the run's facts for hovers.
#pragma once

#include <string>

#include "lsp/features.h"

namespace kospel {

nlohmann::json diagnostics_json(const Document& document);
nlohmann::json code_actions(const Document& document, const std::string& uri, LspPosition start, LspPosition end);
nlohmann::json code_lenses(const Document& document);
// What the run says of the name at offset (a variable's value, what a
// subroutine drew) and the explanations of a diagnostic there; empty when
// it says nothing.
std::string run_hover(const Document& document, std::size_t offset);

}  // namespace kospel

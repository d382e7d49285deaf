// What the server answers of one document: each request's result as the
// protocol's JSON, from the document's text and outline (and, for what a run
// tells, its analysis). No input or output here; the server dispatches.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document_store.h"
#include "lsp/text_positions.h"

namespace kospel {

// A request the server refuses with a message for the user (a rename to a
// name the language would not take).
struct Refusal {
    std::string message;
};

// The name at a position, as navigation and rename know it: a subroutine
// (its definition's index) or a variable (any spelling of its name).
struct SymbolAt {
    enum class Kind { None, Subroutine, Variable } kind = Kind::None;
    int definition = -1;
    std::string name;
    int token = -1;
};
SymbolAt symbol_at(const Document& document, std::size_t offset);

nlohmann::json range_json(const LineIndex& lines, std::size_t begin, std::size_t end);
nlohmann::json range_json(const LspRange& range);

// assistance.cpp
nlohmann::json hover_at(const Document& document, LspPosition position);
nlohmann::json completion_at(const Document& document, LspPosition position);
nlohmann::json signature_help_at(const Document& document, LspPosition position);

// navigation.cpp
nlohmann::json definition_at(const Document& document, const std::string& uri, LspPosition position);
nlohmann::json references_at(const Document& document, const std::string& uri, LspPosition position,
                             bool include_declaration);
nlohmann::json highlights_at(const Document& document, LspPosition position);
nlohmann::json prepare_rename_at(const Document& document, LspPosition position);
// The workspace edit, or the refusal's reason.
nlohmann::json rename_at(const Document& document, const std::string& uri, LspPosition position,
                         const std::string& new_name, Refusal& refusal);

// structure.cpp
nlohmann::json document_symbols(const Document& document);
nlohmann::json folding_ranges(const Document& document);
nlohmann::json semantic_tokens_legend();
nlohmann::json semantic_tokens(const Document& document);
nlohmann::json formatting_edits(const Document& document);

}  // namespace kospel

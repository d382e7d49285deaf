// The documents the client has open, each as the client last sent it, with
// its outline read and a run of it analysed once a change. Changes come as ranges of the protocol's
// positions (incremental sync) or as a whole new text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "diagnose/analysis.h"
#include "lsp/program_outline.h"
#include "lsp/text_positions.h"

namespace kospel {

// A document larger than this is refused: no program of the language comes
// near it (the language loads at most 32000 characters), and it bounds what
// the server keeps.
inline constexpr std::size_t MaxDocumentSize = std::size_t{32} << 20;

struct Document {
    std::string text;
    int64_t version = 0;
    Outline outline;
    Analysis analysis;  // what a run of the text found and drew
};

struct TextChange {
    std::optional<LspRange> range;  // none: the whole text is replaced
    std::string text;
};

class DocumentStore {
public:
    // False when the text is too large to keep (the document is then not open).
    bool open(const std::string& uri, std::string text, int64_t version);
    // Applies the changes in order; false (and the document closed) when the
    // text would grow too large. A change to a document not open is ignored.
    bool change(const std::string& uri, const TextChange* changes, std::size_t count, int64_t version);
    void close(const std::string& uri);
    const Document* find(const std::string& uri) const;
    std::size_t size() const { return documents_.size(); }

private:
    std::map<std::string, Document> documents_;
};

}  // namespace kospel

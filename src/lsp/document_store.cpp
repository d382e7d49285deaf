// The open documents.
#include "lsp/document_store.h"

#include <utility>

namespace kospel {

bool DocumentStore::open(const std::string& uri, std::string text, int64_t version) {
    if (text.size() > MaxDocumentSize) {
        // Drops an earlier copy under the same uri too, so no request is answered from a text the
        // client has replaced.
        documents_.erase(uri);
        return false;
    }
    Document& document = documents_[uri];
    document.text = std::move(text);
    document.version = version;
    document.outline = outline_text(document.text);
    document.analysis = analyse_text(document.text);
    return true;
}

bool DocumentStore::change(const std::string& uri, const TextChange* changes, std::size_t count, int64_t version) {
    const auto found = documents_.find(uri);
    // False is kept for a text too large, so an unknown uri returns true.
    if (found == documents_.end()) return true;
    Document& document = found->second;
    for (std::size_t i = 0; i < count; ++i) {
        const TextChange& change = changes[i];
        if (!change.range) {
            if (change.text.size() > MaxDocumentSize) {
                documents_.erase(found);
                return false;
            }
            document.text = change.text;
            continue;
        }
        // Offsets are worked out afresh for each change, since its range refers to the text as the
        // changes before it left it.
        std::size_t begin = offset_of_position(document.text, change.range->start);
        std::size_t end = offset_of_position(document.text, change.range->end);
        if (end < begin) std::swap(begin, end);
        // Checked before the replacement; after the swap end - begin can't wrap.
        if (document.text.size() - (end - begin) + change.text.size() > MaxDocumentSize) {
            documents_.erase(found);
            return false;
        }
        document.text.replace(begin, end - begin, change.text);
    }
    document.version = version;
    // Read once, after the last change: outline offsets point into the text and would be stale
    // after an edit.
    document.outline = outline_text(document.text);
    document.analysis = analyse_text(document.text);
    return true;
}

void DocumentStore::close(const std::string& uri) { documents_.erase(uri); }

const Document* DocumentStore::find(const std::string& uri) const {
    // The pointer stays good while other documents open or close, as map entries don't move, but
    // ends when this one is erased.
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
}

}  // namespace kospel

// The fixes and explanations beside a diagnostic: for the run's error, from
// the row of its message, the name it quotes and the tokens around it; for a
// warning of the text, from its kind and whether the run reached its opener.
#pragma once

#include "diagnose/analysis.h"
#include "diagnose/message_rows.h"
#include "diagnose/program_text.h"
#include "frame/text_warnings.h"

namespace kospel {

// The run's error at token (-1 for none, an error of the load): its fixes
// and explanations added to the diagnostic; its range moved where the error
// is better shown (an invalid operator, which the run has read past).
void help_with_error(const ProgramText& text, const MessageMatch& match, int token, Diagnostic& diagnostic);

// A warning of an opener never closed, whose token is opener; reached tells
// whether the run came to it.
void help_with_warning(const ProgramText& text, const TextWarning& warning, int opener, bool reached,
                       Diagnostic& diagnostic);

// Whether a token holds what would be more than one token with spaces
// between them (`{I<4?`, `A<B`); and the same with the spaces put in.
bool is_glued(std::string_view token);
std::string spaced(std::string_view token);

}  // namespace kospel

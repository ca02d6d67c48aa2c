#pragma once

#include "PatternConverter.h"

namespace rw {

// How a language writes a replacement as a function of the match: its pieces joined into one expression.
struct FunctionForm {
    const char16_t *group;  // %1: the group's number; an unset group gives ""
    const char16_t *before; // the text from the start to the match
    const char16_t *after;  // the text after the match
    const char16_t *join;
    const char16_t *empty;  // the expression of an empty replacement
    const char16_t *open;   // before the expression
    const char16_t *close;  // after it
};

// How a target's replacement template marks a group and escapes the rest.
struct ReplacementStyle {
    enum class Template {
        Dollar,    // "$$", "$&", "$n", "$`", "$'" (ECMAScript, .NET)
        Braced,    // "$$" and "${n}", nothing for the text around the match (Go's Expand, pcre2_substitute)
        Python,    // "\g<n>", "\\"
        Backslash, // a group as `group`, "\" makes the next character literal (Java, PHP)
        AsWritten, // ours, as the user wrote it (VBScript reads the same markers)
    };
    Template form = Template::AsWritten;
    const char16_t *group = u"$%1";             // Dollar, Backslash: group %1
    const char16_t *groupBeforeDigit = u"$%1";  // Dollar: group %1 followed by a digit...
    int beforeDigitBelow = 0;                   // ...when its number is below this
    bool escapeDigitAfterGroup = false;         // Backslash: a digit after a group is escaped
    const char16_t *templateName = u"";         // Braced: the template's reader, in the warning
    const char16_t *beforeWarning = nullptr;    // Dollar: said when "$`" means something else there
    const FunctionForm *function = nullptr;     // where a replacement takes the text around the match
};

// Writes out.replacement (and replacementIsCode, and any warnings) for out.target from
// out.replacementPieces; replacement is the text as the user wrote it (VBScript takes it as it is).
void writeReplacement(ConvertedPattern &out, const QString &replacement);

} // namespace rw

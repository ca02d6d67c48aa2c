#pragma once

#include "ConvertTarget.h"
#include "ReplacementWriter.h"
#include "StringLiteral.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>

namespace rw {

// What a target's regex language does where ours could differ; the converter reads these instead of
// asking which target it writes for. Each value is what the target does with the pattern as the snippets
// compile it (the options they set, the calls they make).
struct TargetTraits {
    QString name;                           // in warnings
    bool codePoints = false;                // matches code points, not UTF-16 units
    bool utf8Only = false;                  // its strings can't hold a lone surrogate
    bool lookahead = true;
    bool backReferences = true;
    bool conditionals = false;              // (?(n)...)
    bool unsetReferenceMatchesEmpty = false;
    bool openReferenceIsError = false;      // a reference inside its own group is refused
    bool resetsCapturesEachIteration = false;
    bool emptyIterationRule = false;        // refuses an empty iteration beyond a repeat's minimum, as ours
    bool retriesAfterEmptyMatch = false;    // global matching looks for a non-empty match where an empty one was
    bool dropsEmptyAfterMatch = false;      // global matching drops an empty match touching the previous one
    bool unicodeCaseFolding = false;        // its ignore-case folds "k" with the Kelvin sign, "s" with "ſ"
    bool backReferenceFoldsUnicode = false; // its ignore-case back references fold beyond ASCII
    bool asciiDigit = false;                // \d, \w, \s, \b are ASCII as ours
    bool asciiWord = false;
    bool asciiSpace = false;
    bool asciiWordBoundary = false;
    bool emptyClass = false;                // "[]" and "[^]" mean what they mean to us
    bool multilineFlag = false;             // ^ and $ of multi-line mode come from the target's own flag
    bool multilineSeesCarriageReturn = false;
    bool dotIsNotNewline = false;           // "." is any character but "\n"
    bool escapeSlash = false;               // "/" delimits the pattern
    bool escapeAmpersandInClass = false;    // "&&" in a class is an intersection
    int largestRepeat = 0;                  // the largest count a repeat takes; 0: no limit of its own
    QString textEnd;                        // the very end of the text
    QString (*escapeCode)(char32_t) = nullptr; // a character by its code
};

// When an option's spelling is among a converted pattern's flags.
enum class FlagCondition {
    Always,
    Global,
    IgnoreCase,
    Multiline,
    MultilineWithAnchors,     // multi-line, and the pattern has "^" or "$"
    IgnoreCaseOrAsciiClasses, // ignore-case, or the pattern has \d \w \s \b
};

struct FlagSpelling {
    FlagCondition when = FlagCondition::Always;
    const char16_t *text = nullptr; // nullptr ends a row's list
};

// How the flags are joined into the one expression the language passes.
struct FlagJoin {
    const char16_t *separator = u"";
    const char16_t *open = u"";            // around the joined flags
    const char16_t *close = u"";
    const char16_t *none = u"";            // the expression for no flags at all
    const char16_t *optionalArgument = nullptr; // set: the snippet passes the flags after this, or not at all
    bool oneString = false;                // --convert gives them as one string ("gi"), not a list
};

// Where the flags go when the language writes them into the pattern itself.
struct FlagsInPattern {
    const char16_t *form = nullptr; // %1 the pattern, %2 the flags joined; nullptr: they stay apart
    bool onlyWithFlags = false;     // no flags: the pattern as it is
};

// One target language: everything the converter, the snippets, the replacement writer and --convert know
// of it. The table in TargetDialect.cpp holds one row per language, in list order. A new language is its
// name in ConvertTarget, its row, and its program template in snippets/ (listed in CMakeLists.txt); a
// string syntax no row has yet also needs its writer in StringLiteral.cpp.
struct TargetDialect {
    ConvertTarget target;
    QString id;    // the command line's name ("js", "python" ...)
    QString title; // the name a user reads: "JavaScript", "C# (.NET)" ...
    TargetTraits traits{};
    bool convertsPattern = true; // false: the target reads our dialect as it is
    std::array<FlagSpelling, 5> flags{};
    FlagJoin join{};
    FlagsInPattern flagsInPattern{};
    StringLiteral (*literal)(QStringView text, bool preferRaw) = nullptr;
    // The pattern in a snippet where it isn't a string literal (JavaScript's /.../); nullptr: literal.
    StringLiteral (*patternLiteral)(QStringView text, bool preferRaw) = nullptr;
    ReplacementStyle replacement{};
    QString snippet; // the resource of the program's template (see CodeSnippet)
};

// Every target, in list order.
std::span<const TargetDialect> convertTargets();
const TargetDialect &dialectOf(ConvertTarget target);

} // namespace rw

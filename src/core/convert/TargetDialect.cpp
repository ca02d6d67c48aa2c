/*
 * Holds one static table with a row for each conversion target language, and three lookups over
 * it. A row bundles the target's regex behaviour, including the escapeCode function that spells a
 * code point inside a pattern. It also holds the flag names and how they are joined, the string
 * and pattern literal writers, the replacement template style with an optional FunctionForm, and
 * the snippet resource. The table is built on first use and handed out as a span. dialectOf
 * indexes it by the enum's value and convertTargetFromId searches it by id, so the rows must stay
 * in ConvertTarget's order.
 */
#include "TargetDialect.h"

namespace rw {

namespace {

// The same uppercase, zero-padded hex the literal writers use; width 1 gives no padding.
QString hex(char32_t c, int width) {
    return QStringLiteral("%1").arg(uint(c), width, 16, QChar(u'0')).toUpper();
}

QString unitEscape(char32_t c) {
    return QStringLiteral("\\u") + hex(c, 4);
}

QString pythonEscape(char32_t c) {
    return c > 0xFFFF ? QStringLiteral("\\U") + hex(c, 8) : unitEscape(c);
}

QString javaEscape(char32_t c) {
    return c > 0xFFFF ? QStringLiteral("\\x{") + hex(c, 1) + u'}' : unitEscape(c);
}

// Go, PHP and PCRE2 take \x{...} for every code point, e.g. U+00E9 as \x{E9}.
QString braceEscape(char32_t c) {
    return QStringLiteral("\\x{") + hex(c, 1) + u'}';
}

// std::regex reads no escape beyond four digits: the character itself goes into the wide string, whose
// literal escapes it.
QString cppEscape(char32_t c) {
    return c > 0xFFFF ? QString::fromUcs4(&c, 1) : unitEscape(c);
}

// JavaScript's snippet writes the pattern as a regular expression literal, which holds the converted
// pattern as it is ("/" is escaped by the converter); an empty one would start a comment.
StringLiteral regexLiteralBody(QStringView pattern, bool) {
    // An empty pattern becomes (?:), which matches the empty string, so the snippet produces
    // /(?:)/; the unnamed preferRaw flag has no effect.
    return {pattern.isEmpty() ? QStringLiteral("(?:)") : pattern.toString(), {}};
}

// A replacement that takes the text around the match, as a function of the match.
constexpr FunctionForm kPythonFunction{u"(m.group(%1) or \"\")", u"m.string[:m.start()]", u"m.string[m.end():]",
                                       u" + ", u"\"\"", u"lambda m: ", u""};
// Java's result is a replacement template again: quoted, so that "$" and "\\" in it stay literal.
constexpr FunctionForm kJavaFunction{u"Objects.toString(m.group(%1), \"\")", u"text.substring(0, m.start())",
                                     u"text.substring(m.end())", u" + ", u"\"\"", u"m -> Matcher.quoteReplacement(",
                                     u")"};
// Kotlin's transform gives the text itself.
constexpr FunctionForm kKotlinFunction{u"(m.groups[%1]?.value ?: \"\")", u"text.substring(0, m.range.first)",
                                       u"text.substring(m.range.last + 1)", u" + ", u"\"\"", u"{ m -> ", u" }"};
constexpr FunctionForm kPhpFunction{u"($m[%1][0] ?? '')", u"substr($text, 0, $m[0][1])",
                                    u"substr($text, $m[0][1] + strlen($m[0][0]))", u" . ", u"''", u"fn($m) => ",
                                    u""};

using When = FlagCondition;
using Template = ReplacementStyle::Template;

// One row per language, in list order (the order of ConvertTarget).
std::span<const TargetDialect> dialects() {
    // The rows use designated initializers, so each one names only what it sets, and every omitted
    // field keeps its type's default. VBScript alone sets convertsPattern to false, and only Go
    // and PHP set flagsInPattern. In the replacement settings, JavaScript and C++ write a group
    // below 10 that is followed by a digit as $0n, so group 1 then 5 becomes $015. .NET writes
    // ${n} below 100, so group 12 then 3 becomes ${12}3. .NET gives CultureInvariant the same
    // IgnoreCase condition as IgnoreCase itself.
    static const TargetDialect rows[]{
        {
            .target = ConvertTarget::JavaScript,
            .id = QStringLiteral("js"),
            .title = QStringLiteral("JavaScript"),
            .traits = {.name = QStringLiteral("JavaScript"),
                       .unsetReferenceMatchesEmpty = true,
                       .resetsCapturesEachIteration = true,
                       .emptyIterationRule = true,
                       .backReferenceFoldsUnicode = true,
                       .asciiDigit = true, // \s also takes Unicode spaces
                       .asciiWord = true,
                       .asciiWordBoundary = true,
                       .emptyClass = true,
                       .escapeSlash = true,
                       .textEnd = QStringLiteral("$"),
                       .escapeCode = unitEscape},
            .flags = {{{When::Global, u"g"}, {When::IgnoreCase, u"i"}}},
            .join = {.oneString = true},
            .literal = literals::javaScript,
            .patternLiteral = regexLiteralBody,
            .replacement = {.form = Template::Dollar, .groupBeforeDigit = u"$0%1", .beforeDigitBelow = 10},
            .snippet = QStringLiteral(":/snippets/javascript.js.in"),
        },
        {
            .target = ConvertTarget::Python,
            .id = QStringLiteral("python"),
            .title = QStringLiteral("Python 3 (re)"),
            .traits = {.name = QStringLiteral("Python"),
                       .codePoints = true,
                       .conditionals = true,
                       .openReferenceIsError = true,
                       .retriesAfterEmptyMatch = true,
                       .asciiDigit = true, // with re.ASCII
                       .asciiWord = true,
                       .asciiSpace = true,
                       .asciiWordBoundary = true,
                       .dotIsNotNewline = true,
                       .textEnd = QStringLiteral("\\Z"),
                       .escapeCode = pythonEscape},
            // ASCII keeps \d \w \s \b ours and case folding to ASCII letters; the rest is spelt out.
            .flags = {{{When::IgnoreCaseOrAsciiClasses, u"re.ASCII"}, {When::IgnoreCase, u"re.IGNORECASE"}}},
            .join = {.separator = u" | ", .none = u"0", .optionalArgument = u", "},
            .literal = literals::python,
            .replacement = {.form = Template::Python, .function = &kPythonFunction},
            .snippet = QStringLiteral(":/snippets/python.py.in"),
        },
        {
            .target = ConvertTarget::Java,
            .id = QStringLiteral("java"),
            .title = QStringLiteral("Java (java.util.regex)"),
            .traits = {.name = QStringLiteral("Java"),
                       .codePoints = true,
                       .asciiDigit = true, // \b counts Unicode letters
                       .asciiWord = true,
                       .asciiSpace = true,
                       .escapeAmpersandInClass = true,
                       .textEnd = QStringLiteral("\\z"),
                       .escapeCode = javaEscape},
            .flags = {{{When::IgnoreCase, u"Pattern.CASE_INSENSITIVE"}}},
            .join = {.separator = u" | ", .none = u"0", .optionalArgument = u", "},
            .literal = literals::java,
            .replacement = {.form = Template::Backslash, .escapeDigitAfterGroup = true, .function = &kJavaFunction},
            .snippet = QStringLiteral(":/snippets/java.java.in"),
        },
        {
            // kotlin.text.Regex is java.util.regex with UNICODE_CASE added to IGNORE_CASE.
            .target = ConvertTarget::Kotlin,
            .id = QStringLiteral("kotlin"),
            .title = QStringLiteral("Kotlin (kotlin.text.Regex)"),
            .traits = {.name = QStringLiteral("Kotlin"),
                       .codePoints = true,
                       .unicodeCaseFolding = true,
                       .backReferenceFoldsUnicode = true,
                       .asciiDigit = true, // \b counts Unicode letters
                       .asciiWord = true,
                       .asciiSpace = true,
                       .escapeAmpersandInClass = true,
                       .textEnd = QStringLiteral("\\z"),
                       .escapeCode = javaEscape},
            .flags = {{{When::IgnoreCase, u"RegexOption.IGNORE_CASE"}}},
            .join = {.separator = u", ", .open = u"setOf(", .close = u")", .none = u"emptySet()", .optionalArgument = u", "},
            .literal = literals::kotlin,
            .replacement = {.form = Template::Backslash, .escapeDigitAfterGroup = true, .function = &kKotlinFunction},
            .snippet = QStringLiteral(":/snippets/kotlin.kt.in"),
        },
        {
            .target = ConvertTarget::DotNet,
            .id = QStringLiteral("dotnet"),
            .title = QStringLiteral("C# (.NET)"),
            .traits = {.name = QStringLiteral(".NET"),
                       .conditionals = true,
                       .unicodeCaseFolding = true,
                       .backReferenceFoldsUnicode = true,
                       .dotIsNotNewline = true,
                       .textEnd = QStringLiteral("\\z"),
                       .escapeCode = unitEscape},
            .flags = {{{When::IgnoreCase, u"RegexOptions.IgnoreCase"}, {When::IgnoreCase, u"RegexOptions.CultureInvariant"}}},
            .join = {.separator = u" | ", .none = u"RegexOptions.None"},
            .literal = literals::csharp,
            .replacement = {.form = Template::Dollar, .groupBeforeDigit = u"${%1}", .beforeDigitBelow = 100},
            .snippet = QStringLiteral(":/snippets/dotnet.cs.in"),
        },
        {
            .target = ConvertTarget::Go,
            .id = QStringLiteral("go"),
            .title = QStringLiteral("Go (regexp)"),
            .traits = {.name = QStringLiteral("Go"),
                       .codePoints = true,
                       .utf8Only = true,
                       .lookahead = false,
                       .backReferences = false,
                       .dropsEmptyAfterMatch = true,
                       .unicodeCaseFolding = true,
                       .asciiDigit = true, // \s lacks \v
                       .asciiWord = true,
                       .asciiWordBoundary = true,
                       .multilineFlag = true,
                       .dotIsNotNewline = true,
                       .largestRepeat = 1000, // RE2 refuses larger counts
                       .textEnd = QStringLiteral("$"),
                       .escapeCode = braceEscape},
            .flags = {{{When::IgnoreCase, u"i"}, {When::MultilineWithAnchors, u"m"}}},
            .flagsInPattern = {.form = u"(?%2)%1", .onlyWithFlags = true},
            .literal = literals::go,
            .replacement = {.form = Template::Braced, .templateName = u"Go "},
            .snippet = QStringLiteral(":/snippets/go.go.in"),
        },
        {
            .target = ConvertTarget::Php,
            .id = QStringLiteral("php"),
            .title = QStringLiteral("PHP (preg)"),
            .traits = {.name = QStringLiteral("PHP"),
                       .codePoints = true,
                       .utf8Only = true,
                       .conditionals = true,
                       .retriesAfterEmptyMatch = true,
                       .unicodeCaseFolding = true,
                       .backReferenceFoldsUnicode = true, // /u also sets UCP: \d \w \s \b are Unicode there
                       .escapeSlash = true,
                       .textEnd = QStringLiteral("\\z"),
                       .escapeCode = braceEscape},
            .flags = {{{When::IgnoreCase, u"i"}, {When::Always, u"u"}}},
            .flagsInPattern = {.form = u"/%1/%2"},
            .literal = literals::php,
            .replacement = {.form = Template::Backslash, .group = u"${%1}", .function = &kPhpFunction},
            .snippet = QStringLiteral(":/snippets/php.php.in"),
        },
        {
            .target = ConvertTarget::Cpp,
            .id = QStringLiteral("cpp"),
            .title = QStringLiteral("C++ (std::regex)"),
            .traits = {.name = QStringLiteral("std::regex"),
                       .codePoints = true, // wchar_t holds a code point (Linux and macOS; Windows holds units)
                       .openReferenceIsError = true,
                       .retriesAfterEmptyMatch = true,
                       .asciiDigit = true, // the "C" locale
                       .asciiWord = true,
                       .asciiSpace = true,
                       .asciiWordBoundary = true,
                       .emptyClass = true,
                       .multilineFlag = true,
                       .multilineSeesCarriageReturn = true,
                       .textEnd = QStringLiteral("$"),
                       .escapeCode = cppEscape},
            .flags = {{{When::Always, u"std::regex::ECMAScript"},
                       {When::IgnoreCase, u"std::regex::icase"},
                       {When::MultilineWithAnchors, u"std::regex::multiline"}}},
            .join = {.separator = u" | "},
            .literal = literals::cpp,
            // regex_replace takes the prefix of each match, which starts where the match before ended.
            .replacement = {.form = Template::Dollar,
                            .groupBeforeDigit = u"$0%1",
                            .beforeDigitBelow = 10,
                            .beforeWarning = u"替换文本：std::regex_replace 的 $` 是上一个匹配之后到本匹配之前"
                                             u"的文本，本方言的 $` 是从文本开头到本匹配之前"},
            .snippet = QStringLiteral(":/snippets/cpp.cpp.in"),
        },
        {
            .target = ConvertTarget::Pcre2,
            .id = QStringLiteral("pcre2"),
            .title = QStringLiteral("C (PCRE2)"),
            .traits = {.name = QStringLiteral("PCRE2"),
                       .codePoints = true,
                       .utf8Only = true,
                       .unsetReferenceMatchesEmpty = true, // PCRE2_MATCH_UNSET_BACKREF
                       .unicodeCaseFolding = true,
                       .backReferenceFoldsUnicode = true,
                       .asciiDigit = true, // no UCP
                       .asciiWord = true,
                       .asciiSpace = true,
                       .asciiWordBoundary = true,
                       .emptyClass = true, // PCRE2_ALLOW_EMPTY_CLASS
                       .textEnd = QStringLiteral("\\z"),
                       .escapeCode = braceEscape},
            .flags = {{{When::Always, u"PCRE2_UTF"},
                       {When::Always, u"PCRE2_ALLOW_EMPTY_CLASS"},
                       {When::Always, u"PCRE2_MATCH_UNSET_BACKREF"},
                       {When::IgnoreCase, u"PCRE2_CASELESS"}}},
            .join = {.separator = u" | ", .none = u"0"},
            .literal = literals::c,
            .replacement = {.form = Template::Braced, .templateName = u"pcre2_substitute "},
            .snippet = QStringLiteral(":/snippets/pcre2.c.in"),
        },
        {
            .target = ConvertTarget::VbScript,
            .id = QStringLiteral("vbscript"),
            .title = QStringLiteral("VBScript / VBA"),
            .traits = {.name = QStringLiteral("VBScript"),
                       .unsetReferenceMatchesEmpty = true,
                       .emptyIterationRule = true,
                       .asciiDigit = true,
                       .asciiWord = true,
                       .asciiSpace = true,
                       .asciiWordBoundary = true,
                       .emptyClass = true,
                       .textEnd = QStringLiteral("$"),
                       .escapeCode = unitEscape},
            .convertsPattern = false,
            .flags = {{{When::IgnoreCase, u"IgnoreCase"}, {When::Global, u"Global"}, {When::Multiline, u"Multiline"}}},
            .join = {.separator = u", "},
            .literal = literals::vbscript,
            .replacement = {.form = Template::AsWritten},
            .snippet = QStringLiteral(":/snippets/vbscript.vbs.in"),
        },
    };
    // The array converts to a span over all ten rows, and the local static is initialized only
    // once, even with concurrent first calls. escapeCode per row: unitEscape for JavaScript, .NET
    // and VBScript, pythonEscape for Python, javaEscape for Java and Kotlin, braceEscape for Go,
    // PHP and PCRE2, and cppEscape for C++. Only Python, Java, Kotlin and PHP name a FunctionForm.
    // Flags marked Always, such as PHP's u and PCRE2's first three, are listed whatever options
    // are chosen.
    return rows;
}

} // namespace

std::span<const TargetDialect> convertTargets() {
    // Every row in ConvertTarget order; the span points into the static table, so it stays valid
    // for the whole program.
    return dialects();
}

const TargetDialect &dialectOf(ConvertTarget target) {
    // Indexes by the enum's numeric value with no bounds check, so target must be one of the ten
    // values the table holds, and the row at position n must be the one whose target has value n.
    return dialects()[std::size_t(target)];
}

std::optional<ConvertTarget> convertTargetFromId(const QString &id) {
    // Compares whole ids exactly and case-sensitively; the first matching row wins, and an id that
    // no row has gives nullopt.
    for (const TargetDialect &d : dialects()) {
        if (d.id == id)
            return d.target;
    }
    return std::nullopt;
}

} // namespace rw

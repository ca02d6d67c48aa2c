/*
 * Converts a pattern of our dialect into a target language's pattern, flags and optional
 * replacement. Every convert overload ends in the one taking a compiled Pattern, and the others
 * compile with perLine cleared. That one checks validity and, when the dialect rewrites patterns,
 * runs the Converter. It then takes flags from the dialect's table, may fold them into the
 * pattern, and finally builds replacement pieces for writeReplacement.
 */
#include "PatternConverter.h"

#include "Converter.h"
#include "ReplacementWriter.h"
#include "TargetDialect.h"

#include "core/regex/Substitution.h"

namespace rw {

namespace {

using conversion::Converter;

// Tests one flag's condition against the options and two facts the Converter reports; for example,
// MultilineWithAnchors holds only when multiline is on and the pattern uses line anchors.
bool holds(FlagCondition when, const RegexOptions &options, bool asciiClasses, bool lineAnchors) {
    switch (when) {
    case FlagCondition::Always:
        return true;
    case FlagCondition::Global:
        return options.global;
    case FlagCondition::IgnoreCase:
        return options.ignoreCase;
    case FlagCondition::Multiline:
        return options.multiline;
    case FlagCondition::MultilineWithAnchors:
        return options.multiline && lineAnchors;
    case FlagCondition::IgnoreCaseOrAsciiClasses:
        return options.ignoreCase || asciiClasses;
    }
    return false;
}

QStringList flagsOf(const TargetDialect &dialect, const RegexOptions &options, bool asciiClasses, bool lineAnchors) {
    QStringList flags;
    // Flags keep the order of the dialect's table, and entries with null text are skipped.
    for (const FlagSpelling &f : dialect.flags) {
        if (f.text && holds(f.when, options, asciiClasses, lineAnchors))
            flags << QString::fromUtf16(f.text);
    }
    return flags;
}

} // namespace

QString ConvertedPattern::flagsText() const {
    const FlagJoin &join = dialectOf(target).join;
    // An empty list uses the dialect's none spelling rather than open and close around nothing.
    if (flags.isEmpty())
        return QString::fromUtf16(join.none);
    return QString::fromUtf16(join.open) + flags.join(QString::fromUtf16(join.separator)) +
           QString::fromUtf16(join.close);
}

std::vector<ReplacementPiece> PatternConverter::replacementPieces(QStringView replacement, int groupCount) {
    const Substitution substitution(replacement, groupCount);
    std::vector<ReplacementPiece> pieces;
    for (const Substitution::Piece &p : substitution.pieces()) {
        switch (p.kind) {
        case Substitution::Kind::Literal:
            // Adjacent literal pieces are merged, so a run of literal text reaches the templates
            // and literalCode as one string.
            if (!pieces.empty() && pieces.back().kind == ReplacementPiece::Kind::Literal)
                pieces.back().text += substitution.literal(p);
            else
                pieces.push_back({ReplacementPiece::Kind::Literal, substitution.literal(p).toString(), 0});
            break;
        case Substitution::Kind::Group:
            // For a group piece, p.from carries the group number.
            pieces.push_back({ReplacementPiece::Kind::Group, QString(), int(p.from)});
            break;
        case Substitution::Kind::Before:
            pieces.push_back({ReplacementPiece::Kind::Before, QString(), 0});
            break;
        case Substitution::Kind::After:
            pieces.push_back({ReplacementPiece::Kind::After, QString(), 0});
            break;
        }
    }
    return pieces;
}

ConvertedPattern PatternConverter::convert(const QString &pattern, const RegexOptions &options, ConvertTarget target,
                                           const std::optional<QString> &replacement) {
    return convert(SyntaxTree::parse(pattern), pattern, options, target, replacement);
}

ConvertedPattern PatternConverter::convert(const PatternValue &value, ConvertTarget target,
                                           const std::optional<QString> &replacement) {
    RegexOptions options = value.options;
    // perLine is cleared because the converted pattern matches the whole text, not each line.
    options.perLine = false;
    return convert(value.tree, value.text, value.compiled(options), target, replacement);
}

ConvertedPattern PatternConverter::convert(const SyntaxTree &tree, const QString &pattern, const RegexOptions &options,
                                           ConvertTarget target, const std::optional<QString> &replacement) {
    RegexOptions whole = options;
    whole.perLine = false;
    return convert(tree, pattern, Pattern::compile(tree, pattern, whole), target, replacement);
}

ConvertedPattern PatternConverter::convert(const SyntaxTree &tree, const QString &pattern, const Pattern &compiled,
                                           ConvertTarget target, const std::optional<QString> &replacement) {
    ConvertedPattern out;
    out.target = target;
    out.options = compiled.options();
    // Our own compile decides validity: it also rejects what only PCRE2 finds wrong (a bound too big).
    if (!compiled.isValid()) {
        out.error = compiled.error();
        return out;
    }
    out.captureCount = tree.captureCount;
    const TargetDialect &dialect = dialectOf(target);
    Converter converter(tree, pattern, out.options, dialect.traits);
    // Both facts are read before run and drive the flag conditions, even when the dialect keeps
    // the pattern as written.
    const bool asciiClasses = converter.usesAsciiClasses();
    const bool lineAnchors = converter.usesLineAnchors();
    if (dialect.convertsPattern)
        converter.run(out);
    else
        out.pattern = pattern;
    out.flags = flagsOf(dialect, out.options, asciiClasses, lineAnchors);
    const FlagsInPattern &inPattern = dialect.flagsInPattern;
    // The inline form takes the pattern as %1 and the joined flags as %2; with onlyWithFlags, a
    // flagless pattern is left unwrapped.
    if (inPattern.form && !(inPattern.onlyWithFlags && out.flags.isEmpty()))
        out.pattern = QString::fromUtf16(inPattern.form).arg(out.pattern, out.flags.join(QString()));
    if (replacement) {
        out.hasReplacement = true;
        // Pieces are stored first because writeReplacement reads them from out.
        out.replacementPieces = replacementPieces(*replacement, tree.captureCount);
        writeReplacement(out, *replacement);
    }
    return out;
}

} // namespace rw

#pragma once

#include "PatternConverter.h"
#include "TargetDialect.h"
#include "ConverterUnits.h"

#include "core/regex/SyntaxTree.h"
#include "core/regex/TreeEmitter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rw::conversion {

using Kind = SyntaxNode::Kind;
using GroupKind = SyntaxNode::GroupKind;

// Walks our syntax tree and writes, construct by construct, what the target needs for the same matches,
// noting where it can't follow. The walk (groups, repeats, references) is in ConverterWalk.cpp, the
// characters, classes and anchors in ConverterAtoms.cpp.
class Converter final : public TreeEmitter {
public:
    Converter(const SyntaxTree &tree, const QString &in, const RegexOptions &options, const TargetTraits &traits);

    void run(ConvertedPattern &out);

    bool usesAsciiClasses() const;
    bool usesLineAnchors() const;

private:
    const QString &name() const { return m_traits.name; }

    void warn(qsizetype from, qsizetype to, const QString &text);
    void warn(const SyntaxNode &n, const QString &text) { warn(n.begin, n.end, text); }

    // Global matching after an empty match: ours goes on one unit further; some targets look for a
    // non-empty match at the same place first, Go drops an empty match that touches the one before.
    void emptyMatchWarning();

    // Code-point targets see a character beyond the Basic Multilingual Plane as one; ours sees two units.
    void astralWarning(const SyntaxNode &n);

    void afterBar(const SyntaxNode &) override { m_afterReference = false; }

    // Two literal units of a surrogate pair side by side are one character to a code-point target.
    void sequence(const SyntaxNode &n) override;

    void pairLiteral(const SyntaxNode &high, const SyntaxNode &low);

    // Before an atom that starts with a digit, a back reference just written must be closed off.
    void beforeAtom();

    void append(const QString &text);

    void group(const SyntaxNode &n) override;

    // Go has no lookahead: it is left out (it always succeeds), and its groups become empty groups so
    // the later ones keep their numbers.
    void droppedLookahead(const SyntaxNode &n);

    // Whether node `index` may take no part in a match of the subtree at `top` (an ancestor of it):
    // an alternation, an optional repeat or a negative lookahead lies between.
    bool mayBeSkippedWithin(int index, int top) const;

    int nodeIndex(const SyntaxNode &n) const { return int(&n - m_tree.nodes.data()); }

    // JavaScript clears a repeat's groups at the start of every iteration; ours keeps the value of the
    // last iteration that set one. They differ for a group an iteration may skip.
    void captureResetWarning(const SyntaxNode &group);

    void quantifier(const SyntaxNode &n) override;

    // A pattern that never matches, in the target's syntax.
    QString neverText() const;

    // Any unit (or any character), in the target's syntax.
    QString anyText() const { return QStringLiteral("[\\s\\S]"); }

    // A unit or code point written as the target reads it; inClass also escapes what a class treats
    // specially.
    QString charText(char32_t c, bool inClass) const;

    void literal(const SyntaxNode &n) override;

    void dot(const SyntaxNode &n) override;

    void lineStart(const SyntaxNode &n) override;

    void lineEnd(const SyntaxNode &n) override;

    // The ASCII word characters as a class the target reads the same under any option.
    QString wordClass() const;

    // Wraps text in "(?-i:...)" when a target's Unicode case folding would let it match more.
    QString caseGuarded(const QString &text, bool hasFoldingLetters) const;

    void wordBoundary(const SyntaxNode &n) override;

    bool nativeEscape(char16_t letter) const;

    void classEscape(const SyntaxNode &n) override;

    void characterClass(const SyntaxNode &n) override;

    // A class of the units in set (negated when asked) plus escapes the target reads as ours.
    // guardedInside: the caller wraps the class in "(?-i:...)" itself.
    QString classText(const UnitSet &set, bool negated, const QStringList &escapes, bool guardedInside = false) const;

    // Whether group `number` has surely been set where node `ref` stands (ref not inside it).
    bool surelySet(int groupIndex, int ref) const;

    bool isInside(int index, int ancestor) const;

    // Whether some repeat of more than one iteration encloses node index.
    bool repeated(int index) const;

    void backReference(const SyntaxNode &n) override;

    // A reference inside the group it names: on the group's first pass the group is unset (empty for us);
    // in a repeat it holds the previous iteration's text.
    void openReference(const SyntaxNode &n, int groupIndex, const QString &plain);

    // For a target without back references (Go): the group's own pattern stands in, which accepts any
    // text the group could match, not only the text it did match.
    void referenceByCopy(const SyntaxNode &n, int groupIndex);

    RegexOptions m_options;
    const TargetTraits &m_traits;
    std::vector<int> m_parent;
    std::vector<int> m_groupNode; // per group number: its node
    std::vector<ConvertWarning> m_warnings;
    bool m_astralWarned = false;
    bool m_afterReference = false;
    int m_copyDepth = 0; // inside a copy of a group standing in for a reference (Go)
};

} // namespace rw::conversion

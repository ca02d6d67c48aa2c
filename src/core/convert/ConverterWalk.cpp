/*
 * Drives the conversion of a syntax tree into one target's pattern text. The constructor records
 * each node's parent and each capturing group's node. run then writes the tree from its root
 * through TreeEmitter's write, building the text in m_out and the warnings in m_warnings before
 * moving both into the result. The overrides here cover sequences, groups, quantifiers and back
 * references. They use the parent links to ask whether a node may be skipped, lies inside a group,
 * or repeats. m_afterReference records that the output ends in a bare reference, so a following
 * digit gets an empty group in between. m_copyDepth marks text written inside a group copied in
 * place of a reference.
 */
#include "Converter.h"

#include <algorithm>

namespace rw::conversion {

Converter::Converter(const SyntaxTree &tree, const QString &in, const RegexOptions &options, const TargetTraits &traits)
    : TreeEmitter(tree, in), m_options(options), m_traits(traits) {
    // The root keeps -1; every other node's entry is the index of the node that lists it as a
    // child.
    m_parent.assign(tree.nodes.size(), -1);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        for (int c : tree.nodes[i].children)
            m_parent[std::size_t(c)] = int(i);
    }
    // Indexed by group number, so the vector has captureCount + 1 entries and slot 0 stays -1.
    m_groupNode.assign(std::size_t(tree.captureCount) + 1, -1);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const SyntaxNode &n = tree.nodes[i];
        if (n.kind == Kind::Group && n.groupKind == GroupKind::Capturing)
            m_groupNode[std::size_t(n.number)] = int(i);
    }
}

void Converter::run(ConvertedPattern &out) {
    m_out.reserve(m_in.size() * 2);
    // An empty-match difference concerns the whole pattern, so it is checked once, before the
    // walk.
    if (m_options.global && m_tree.canMatchEmpty(m_tree.root))
        emptyMatchWarning();
    write(m_tree.root);
    out.pattern = std::move(m_out);
    out.warnings = std::move(m_warnings);
}

bool Converter::usesAsciiClasses() const {
    // True as soon as any node is one of these; the order of the nodes does not matter.
    for (const SyntaxNode &n : m_tree.nodes) {
        if (n.kind == Kind::ClassEscape || n.kind == Kind::WordBoundary || n.kind == Kind::NotWordBoundary)
            return true;
    }
    return false;
}

bool Converter::usesLineAnchors() const {
    for (const SyntaxNode &n : m_tree.nodes) {
        if (n.kind == Kind::LineStart || n.kind == Kind::LineEnd)
            return true;
    }
    return false;
}

void Converter::warn(qsizetype from, qsizetype to, const QString &text) {
    // Identical warnings (same span and text) are kept once, e.g. when a group's copy reaches the
    // same node again.
    for (const ConvertWarning &w : m_warnings) {
        if (w.from == from && w.to == to && w.text == text)
            return;
    }
    m_warnings.push_back({from, to, text});
}

void Converter::emptyMatchWarning() {
    // At most one of the three is given, in this order of precedence.
    if (m_traits.retriesAfterEmptyMatch)
        warn(0, m_in.size(),
             QStringLiteral("模式能匹配空串：全局匹配时%1在一个空匹配之后会在同一位置再找非空匹配，本方言则前进一个"
                            "单元再找，匹配列表可能多出匹配").arg(name()));
    else if (m_traits.dropsEmptyAfterMatch)
        warn(0, m_in.size(),
             QStringLiteral("模式能匹配空串：%1不接受紧接在上一个匹配之后的空匹配，本方言接受，匹配列表可能少"
                            "一些空匹配").arg(name()));
    else if (m_traits.codePoints)
        warn(0, m_in.size(),
             QStringLiteral("模式能匹配空串：全局匹配时本方言在基本多文种平面以外的字符（如 emoji）的两个 UTF-16 "
                            "单元之间也找空匹配，%1按码点前进，不在那里找").arg(name()));
}

void Converter::astralWarning(const SyntaxNode &n) {
    // Given once per conversion, at the first node that asks, and never for a target that counts
    // UTF-16 units.
    if (!m_traits.codePoints || m_astralWarned)
        return;
    m_astralWarned = true;
    warn(n, QStringLiteral("%1能匹配单个 UTF-16 单元：%2按码点匹配，基本多文种平面以外的字符（如 emoji）在"
                           "%2里是一个字符，本方言把它当作两个单元")
                .arg(m_in.mid(n.begin, n.end - n.begin), name()));
}

void Converter::sequence(const SyntaxNode &n) {
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        const SyntaxNode &c = m_tree.node(n.children[i]);
        // Only two neighbouring literals of the same sequence merge, so units D83D DE00 become
        // U+1F600. A high surrogate with no low one after it is written alone through literal.
        if (m_traits.codePoints && c.kind == Kind::Literal && QChar::isHighSurrogate(c.unit) &&
            i + 1 < n.children.size()) {
            const SyntaxNode &next = m_tree.node(n.children[i + 1]);
            if (next.kind == Kind::Literal && QChar::isLowSurrogate(next.unit)) {
                pairLiteral(c, next);
                ++i;
                continue;
            }
        }
        write(n.children[i]);
    }
}

void Converter::pairLiteral(const SyntaxNode &high, const SyntaxNode &low) {
    const char32_t c = QChar::surrogateToUcs4(high.unit, low.unit);
    beforeAtom();
    // A character counts as cased when its lowercase or uppercase form differs from it.
    const bool cased = char32_t(QChar::toLower(c)) != c || char32_t(QChar::toUpper(c)) != c;
    if (m_options.ignoreCase && cased && m_traits.unicodeCaseFolding) {
        // We never fold a character beyond the BMP (its units have no case); the target would.
        m_out += QStringLiteral("(?-i:") + charText(c, false) + u')';
        return;
    }
    m_out += charText(c, false);
}

void Converter::beforeAtom() {
    // Used before text written straight into m_out, which bypasses append's digit check. Such text
    // starts with "(", so only the flag needs clearing.
    m_afterReference = false;
}

void Converter::append(const QString &text) {
    // "\1" followed by the literal 0 becomes "\1", an empty group, then "0", so the target does
    // not read "\10".
    if (m_afterReference && !text.isEmpty() && text.front().isDigit())
        m_out += emptyGroup();
    m_afterReference = false;
    m_out += text;
}

void Converter::group(const SyntaxNode &n) {
    beforeAtom();
    switch (n.groupKind) {
    case GroupKind::Capturing:
        // Inside a copy standing in for a reference, groups stop capturing, so the copy does not
        // shift later group numbers.
        if (m_copyDepth > 0)
            m_out += QStringLiteral("(?:");
        else
            m_out += u'(';
        if (m_traits.resetsCapturesEachIteration && m_copyDepth == 0)
            captureResetWarning(n);
        break;
    case GroupKind::NonCapturing:
        m_out += groupOpening(n.groupKind);
        break;
    case GroupKind::LookAhead:
    case GroupKind::NegativeLookAhead:
        if (!m_traits.lookahead) {
            droppedLookahead(n);
            return;
        }
        m_out += groupOpening(n.groupKind);
        break;
    }
    // A group node has exactly one child, its body.
    write(n.children.front());
    m_out += u')';
    // After ")" a digit can no longer extend a reference.
    m_afterReference = false;
}

void Converter::droppedLookahead(const SyntaxNode &n) {
    warn(n, QStringLiteral("%1不支持%2%3，转换时省略了它，匹配范围比本方言宽")
                .arg(name(),
                     n.groupKind == GroupKind::LookAhead ? QStringLiteral("顺序肯定环视 ")
                                                          : QStringLiteral("顺序否定环视 "),
                     m_in.mid(n.begin, std::min<qsizetype>(n.end - n.begin, 24))));
    // Counts every capturing group nested anywhere in the dropped lookahead, using an explicit
    // stack: "(?=(a)(b))" gives "()()".
    std::vector<int> stack{n.children.front()};
    int groups = 0;
    while (!stack.empty()) {
        const SyntaxNode &c = m_tree.node(stack.back());
        stack.pop_back();
        if (c.kind == Kind::Group && c.groupKind == GroupKind::Capturing)
            ++groups;
        for (int child : c.children)
            stack.push_back(child);
    }
    // Inside a copy the groups do not number, so no placeholders are written there.
    if (m_copyDepth == 0) {
        for (int g = 0; g < groups; ++g)
            m_out += QStringLiteral("()");
    }
    // With no groups left, an empty group keeps a place for a quantifier that may follow.
    if (groups == 0)
        m_out += emptyGroup();
}

bool Converter::mayBeSkippedWithin(int index, int top) const {
    // top itself is checked before the loop stops. For "(x)*" the star is the top and, having min
    // 0, counts.
    for (int p = m_parent[std::size_t(index)]; p >= 0; p = m_parent[std::size_t(p)]) {
        const SyntaxNode &a = m_tree.node(p);
        if (a.kind == Kind::Alternation)
            return true;
        if (a.kind == Kind::Quantifier && a.min == 0)
            return true;
        if (a.kind == Kind::Group && a.groupKind == GroupKind::NegativeLookAhead)
            return true;
        if (p == top)
            break;
    }
    return false;
}

void Converter::captureResetWarning(const SyntaxNode &group) {
    const int self = nodeIndex(group);
    // Goes up through the quantifiers that can iterate more than once. It warns at the first one
    // within which the group may be skipped, e.g. "(?:(a)|b)+".
    for (int p = m_parent[std::size_t(self)]; p >= 0; p = m_parent[std::size_t(p)]) {
        const SyntaxNode &a = m_tree.node(p);
        if (a.kind != Kind::Quantifier || (a.max != SyntaxNode::Unbounded && a.max <= 1))
            continue;
        if (mayBeSkippedWithin(self, p)) {
            warn(group, QStringLiteral("重复中的分组 %1 可能在某次重复里不参与：%2每次重复开始时清空其中的分组，"
                                       "本方言保留最后一次设置的值")
                            .arg(group.number)
                            .arg(name()));
            return;
        }
    }
}

void Converter::quantifier(const SyntaxNode &n) {
    const SyntaxNode &repeated = m_tree.node(n.children.front());
    // "[]" repeated: "[]*" gives the empty group, "[]+" gives never.
    if (isEmptyClass(repeated)) {
        // "[]" matches nothing: repeated from zero it matches the empty string, otherwise nothing.
        beforeAtom();
        m_out += n.min == 0 ? emptyGroup() : neverText();
        return;
    }
    // Only capturing or non-capturing groups with a variable count and an empty-matching body
    // differ in how an empty iteration ends the loop.
    if (!m_traits.emptyIterationRule && m_copyDepth == 0 &&
        (repeated.kind == Kind::Group &&
         (repeated.groupKind == GroupKind::Capturing || repeated.groupKind == GroupKind::NonCapturing)) &&
        n.max != n.min && m_tree.canMatchEmpty(n.children.front()))
        warn(n, QStringLiteral("重复的组可能匹配空串：本方言不接受超出最少次数的空循环（会退回去试能前进的分支），"
                               "%1接受一次空循环就停止，匹配与分组可能不同").arg(name()));
    if (m_traits.codePoints && repeated.kind == Kind::Literal && QChar::isLowSurrogate(repeated.unit))
        astralWarning(n);
    const qsizetype before = m_out.size();
    write(n.children.front());
    // A quantifier needs an operand, so an empty group stands in when the child wrote nothing.
    if (m_out.size() == before)
        m_out += emptyGroup();
    int min = n.min;
    int max = n.max;
    const int largest = m_traits.largestRepeat;
    // With a largest repeat of 1000, {5,2000} becomes {5,1000}; an unbounded max stays unbounded.
    if (largest > 0 && (min > largest || max > largest)) {
        warn(n, QStringLiteral("%1 的重复次数最多 %2，这里改成了 %2").arg(name()).arg(largest));
        min = std::min(min, largest);
        if (max != SyntaxNode::Unbounded)
            max = std::min(max, largest);
    }
    m_out += quantifierText(min, max, n.lazy);
    m_afterReference = false;
}

bool Converter::surelySet(int groupIndex, int ref) const {
    const SyntaxNode &g = m_tree.node(groupIndex);
    // The group must end before the reference begins.
    if (g.end > m_tree.node(ref).begin)
        return false;
    std::vector<int> refAncestors;
    for (int p = m_parent[std::size_t(ref)]; p >= 0; p = m_parent[std::size_t(p)])
        refAncestors.push_back(p);
    // Climbs from the group up to the first ancestor it shares with the reference. A shared
    // alternation puts them in different branches: "(a)|\1" is not sure. A shared sequence is:
    // "(a)\1" is sure. Anything skippable passed on the way makes it unsure: "(a)?\1".
    for (int p = m_parent[std::size_t(groupIndex)]; p >= 0; p = m_parent[std::size_t(p)]) {
        const SyntaxNode &a = m_tree.node(p);
        const bool common = std::find(refAncestors.begin(), refAncestors.end(), p) != refAncestors.end();
        if (common)
            return a.kind != Kind::Alternation;
        if (a.kind == Kind::Alternation || (a.kind == Kind::Quantifier && a.min == 0) ||
            (a.kind == Kind::Group && a.groupKind == GroupKind::NegativeLookAhead))
            return false;
    }
    return true;
}

bool Converter::isInside(int index, int ancestor) const {
    for (int p = m_parent[std::size_t(index)]; p >= 0; p = m_parent[std::size_t(p)]) {
        if (p == ancestor)
            return true;
    }
    return false;
}

bool Converter::repeated(int index) const {
    for (int p = m_parent[std::size_t(index)]; p >= 0; p = m_parent[std::size_t(p)]) {
        const SyntaxNode &a = m_tree.node(p);
        if (a.kind == Kind::Quantifier && (a.max == SyntaxNode::Unbounded || a.max > 1))
            return true;
    }
    return false;
}

void Converter::backReference(const SyntaxNode &n) {
    const int self = nodeIndex(n);
    const int groupIndex = m_groupNode[std::size_t(n.number)];
    const QString plain = QStringLiteral("\\%1").arg(n.number);
    // Given before any of the cases below, so it holds for every target and output form.
    if (m_options.ignoreCase && m_traits.backReferenceFoldsUnicode)
        warn(n, QStringLiteral("忽略大小写时，本方言的反向引用 %1 只把 ASCII 字母的大小写视为相同，%2还比较其他"
                               "文字的大小写").arg(m_in.mid(n.begin, n.end - n.begin), name()));
    if (!m_traits.backReferences) {
        referenceByCopy(n, groupIndex);
        return;
    }
    // A reference inside its own group is handled apart, since on the group's first pass the group
    // is unset.
    const bool open = isInside(self, groupIndex);
    if (open) {
        openReference(n, groupIndex, plain);
        return;
    }
    // The plain reference keeps our meaning when an unset group matches empty in the target, or
    // when the group is surely set.
    if (m_traits.unsetReferenceMatchesEmpty || surelySet(groupIndex, self)) {
        append(plain);
        m_afterReference = true;
        return;
    }
    // "(?(n)\n)" matches empty when group n is unset, as our reference does.
    if (m_traits.conditionals) {
        append(QStringLiteral("(?(%1)%2)").arg(n.number).arg(plain));
        return;
    }
    warn(n, QStringLiteral("分组 %1 在这里可能未参与匹配：本方言中引用它匹配空串，%2中引用失败")
                .arg(n.number)
                .arg(name()));
    append(plain);
    m_afterReference = true;
}

void Converter::openReference(const SyntaxNode &n, int groupIndex, const QString &plain) {
    const bool again = repeated(groupIndex);
    // The conditional form works here only where the target accepts a reference inside its own
    // group.
    if (m_traits.conditionals && !m_traits.openReferenceIsError) {
        append(QStringLiteral("(?(%1)%2)").arg(n.number).arg(plain));
        return;
    }
    if (m_traits.unsetReferenceMatchesEmpty && !m_traits.resetsCapturesEachIteration) {
        append(plain);
        m_afterReference = true;
        return;
    }
    if (m_traits.openReferenceIsError || m_traits.resetsCapturesEachIteration) {
        // Unset on every pass the target sees: the empty string.
        if (again)
            warn(n, QStringLiteral("引用 %1 在它自己的分组里：本方言在重复中引用上一次的值，%2中它总是空的")
                        .arg(m_in.mid(n.begin, n.end - n.begin), name()));
        append(emptyGroup());
        return;
    }
    warn(n, QStringLiteral("引用 %1 在它自己的分组里：本方言中第一次经过时它匹配空串，%2中引用失败")
                .arg(m_in.mid(n.begin, n.end - n.begin), name()));
    append(plain);
    m_afterReference = true;
}

void Converter::referenceByCopy(const SyntaxNode &n, int groupIndex) {
    warn(n, QStringLiteral("%1不支持反向引用 %2：转换时写成了分组 %3 的模式本身，它能匹配分组可能匹配的任何文本")
                .arg(name(), m_in.mid(n.begin, n.end - n.begin))
                .arg(n.number));
    // A reference inside its own group would copy the group into itself, and copies nest at most
    // five deep. Both get an empty group instead.
    if (isInside(nodeIndex(n), groupIndex) || m_copyDepth > 4) {
        append(emptyGroup());
        return;
    }
    ++m_copyDepth;
    append(QStringLiteral("(?:"));
    // The group's body is written again, with its groups made non-capturing by group because
    // m_copyDepth is above zero.
    write(m_tree.node(groupIndex).children.front());
    m_out += u')';
    --m_copyDepth;
}

} // namespace rw::conversion

/*
 * Pairs rules with tests-file entries by exact name and pattern: entries queue per key in file
 * order, each rule takes the first entry left in its key's queue, and the leftovers become
 * unclaimed.
 */
#include "RuleTests.h"

#include <QHash>

#include <algorithm>

namespace rw {

RuleTestsPairing pairRulesWithTests(const QList<Rule> &rules, const QList<TestedPattern> &entries) {
    using Key = std::pair<QString, QString>;
    QHash<Key, QList<int>> waiting; // entries by key, in file order
    for (int i = 0; i < entries.size(); ++i)
        waiting[{entries[i].name, entries[i].pattern}].append(i);
    RuleTestsPairing pairing;
    pairing.entryOfRule.reserve(rules.size());
    for (const Rule &rule : rules) {
        auto found = waiting.find({rule.name, rule.expression});
        if (found == waiting.end() || found->isEmpty()) {
            pairing.entryOfRule.append(-1);
            continue;
        }
        pairing.entryOfRule.append(found->takeFirst());
    }
    for (const QList<int> &left : std::as_const(waiting))
        pairing.unclaimed.append(left);
    // Hash iteration has no set order; sorting puts unclaimed indices back in file order.
    std::sort(pairing.unclaimed.begin(), pairing.unclaimed.end());
    return pairing;
}

} // namespace rw

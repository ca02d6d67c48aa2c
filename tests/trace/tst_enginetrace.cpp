#include "core/trace/EngineTrace.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace rw;

namespace {
// Options as letters: i = ignore case, m = multi-line, g = global, l = each line alone.
RegexOptions options(const QString &letters) {
    return RegexOptions{letters.contains(u'i'), letters.contains(u'm'), letters.contains(u'g'), letters.contains(u'l')};
}

// Each step as "kind@at:token", the token as written ("" at the pattern's end).
QStringList steps(const EngineTrace &trace) {
    QStringList out;
    for (std::uint64_t s = 0; s < trace.size(); ++s) {
        const TraceToken t = trace.token(s);
        out << u"%1@%2:%3"_s.arg(traceStepKindName(trace.kind(s))).arg(trace.at(s)).arg(trace.pattern().mid(t.from, t.to - t.from));
    }
    return out;
}

std::shared_ptr<const EngineTrace> traceOf(const QString &pattern, const QString &subject, const QString &opts,
                                           const TraceRange &range = {}) {
    return EngineTrace::record(*PatternValue::of(pattern, options(opts)), subject, range);
}
} // namespace

class TestEngineTrace final : public QObject {
    Q_OBJECT
private slots:
    void dump();
};

void TestEngineTrace::dump() {
    for (auto [p, s, o] : {std::tuple{u"abc"_s, u"xabx"_s, u"g"_s}, {u"a|ab"_s, u"ab"_s, u""_s}, {u"a+b"_s, u"aac"_s, u""_s},
                           {u"a*?b"_s, u"aab"_s, u""_s}, {u"(a)\\1"_s, u"aa"_s, u""_s}, {u"a(?=b)"_s, u"acab"_s, u""_s},
                           {u"(a|)*b"_s, u"ab"_s, u""_s}, {u"^b"_s, u"a\nb"_s, u"m"_s}, {u"A"_s, u"a"_s, u"i"_s}, {u"x*"_s, u"ab"_s, u"g"_s},
                           {u"(a+)+$"_s, u"aaa!"_s, u""_s}}) {
        const auto t = traceOf(p, s, o);
        qDebug().noquote() << p << s << o << t->size() << "bt" << t->backtracks() << "agree" << t->agreesWithMatch() << steps(*t).join(u"  ");
    }
}

QTEST_GUILESS_MAIN(TestEngineTrace)
#include "tst_enginetrace.moc"

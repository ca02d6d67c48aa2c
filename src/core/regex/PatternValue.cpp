#include "PatternValue.h"

#include "core/text/DocumentText.h"

#include <algorithm>
#include <mutex>

namespace rw {

BreakMap::BreakMap(QStringView raw) {
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (!isRawLineBreak(raw[i].unicode()))
            continue;
        if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n')
            ++i; // two in the box, two in the engine's text
        else
            m_grown.push_back(i);
    }
}

qsizetype BreakMap::offsetOf(qsizetype boxPosition) const {
    const auto before = std::lower_bound(m_grown.begin(), m_grown.end(), boxPosition);
    return boxPosition + (before - m_grown.begin());
}

qsizetype BreakMap::boxPosition(qsizetype offset, bool after) const {
    // The grown break at box position p covers the engine's offsets p + k and p + k + 1, k being the
    // grown breaks before it.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_grown.size());
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (m_grown[std::size_t(mid)] + mid < offset)
            low = mid + 1;
        else
            high = mid;
    }
    // `low` grown breaks start before offset; the last of them may be the one offset sits inside.
    if (low > 0 && m_grown[std::size_t(low - 1)] + (low - 1) + 1 == offset)
        return m_grown[std::size_t(low - 1)] + (after ? 1 : 0);
    return offset - low;
}

// The text's compiled patterns, one per set of options asked for (rarely more than two: the value's own and
// Replace's).
class PatternCompiles {
public:
    const Pattern &get(const PatternValue &value, const RegexOptions &options) {
        std::shared_ptr<Entry> entry;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto found =
                std::find_if(m_entries.begin(), m_entries.end(),
                             [&](const std::shared_ptr<Entry> &e) { return e->options == options; });
            if (found != m_entries.end()) {
                entry = *found;
            } else {
                entry = std::make_shared<Entry>();
                entry->options = options;
                m_entries.push_back(entry);
            }
        }
        // Outside the lock: a reader of another set of options need not wait for this compile.
        std::call_once(entry->once,
                       [&] { entry->pattern = Pattern::compile(value.tree, value.text, options); });
        return entry->pattern;
    }

private:
    struct Entry {
        RegexOptions options;
        std::once_flag once;
        Pattern pattern;
    };
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

std::shared_ptr<const PatternValue> PatternValue::read(QStringView raw, const RegexOptions &options,
                                                       quint64 revision) {
    auto value = std::make_shared<PatternValue>();
    value->text = paragraphsToCrLf(raw);
    value->options = options;
    value->tree = SyntaxTree::parse(value->text);
    value->breaks = BreakMap(raw);
    value->revision = revision;
    value->compiles = std::make_shared<PatternCompiles>();
    return value;
}

std::shared_ptr<const PatternValue> PatternValue::of(const QString &text, const RegexOptions &options) {
    auto value = std::make_shared<PatternValue>();
    value->text = text;
    value->options = options;
    value->tree = SyntaxTree::parse(value->text);
    value->compiles = std::make_shared<PatternCompiles>();
    return value;
}

const Pattern &PatternValue::compiled(const RegexOptions &under) const {
    return compiles->get(*this, under);
}

std::shared_ptr<const PatternValue> PatternValue::withOptions(const RegexOptions &other,
                                                              quint64 newRevision) const {
    auto value = std::make_shared<PatternValue>(*this);
    value->options = other;
    value->revision = newRevision;
    return value;
}

bool PatternValue::sameAs(const PatternValue &value) const {
    return text == value.text && options == value.options;
}

} // namespace rw

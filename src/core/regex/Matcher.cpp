#include "Matcher.h"

#include "EngineGroups.h"
#include "EngineLimits.h"
#include "Substitution.h"
#include "core/text/TextLines.h"

#include <pcre2.h>

#include <algorithm>
#include <chrono>

namespace rw {

namespace {

using Clock = std::chrono::steady_clock;

// How often findAll hands over to its poll: after this many matches, or this much time.
constexpr unsigned pollMatches = Matcher::pollEveryMatches;
constexpr auto pollInterval = std::chrono::milliseconds(10);
// The clock is read only every so many matches or a stretch of scanned units, so short matches stay cheap.
constexpr unsigned clockEveryMatches = 256;
// A search that finds nothing asks its poll after every stretch. A stretch is sized to the pattern's own
// pace, to take about stretchTime: a quick pattern goes megaunits at a time, one that is slow on every
// start goes a few hundred units, so a stale run gives its core back within milliseconds.
constexpr std::size_t firstStretchUnits = 4 * 1024;
constexpr std::size_t leastStretchUnits = 256;
constexpr std::size_t mostStretchUnits = 4 * 1024 * 1024;
constexpr auto stretchTime = std::chrono::milliseconds(2);

int failEmptyIteration(pcre2_callout_block *block, void *data) {
    return rejectEmptyIteration(block, *static_cast<const std::vector<int> *>(data));
}

// Something every match holds, to pass over the lines that lack it: the longest run of plain characters
// the pattern always matches, looked for by the engine itself (so that case is ignored exactly as the
// pattern ignores it); else a code unit PCRE2 reads off the compiled pattern (its first, else the last one
// it requires). PCRE2 does not say whether it compares that unit ignoring case: an ASCII letter stands
// for both its cases, and ignoring case, a unit beyond ASCII is not used.
struct Needle {
    char16_t unit = 0;
    std::unique_ptr<Matcher> run; // when set, the run of characters instead of the unit

    // Where the needle first begins in [start, end) of text, or -1.
    qsizetype find(QStringView text, qsizetype start, qsizetype end) const {
        if (!run) {
            const qsizetype at = text.sliced(start, end - start).indexOf(QChar(unit));
            return at < 0 ? -1 : start + at;
        }
        MatchSet found(0);
        run->findAll(text, found, {}, start, end - 1);
        return found.isEmpty() ? -1 : found.start(0, 0);
    }
};

std::vector<Needle> requiredNeedles(const Pattern &pattern, const pcre2_code *code) {
    const RegexOptions &options = pattern.options();
    std::vector<Needle> needles;
    if (!pattern.requiredText().isEmpty()) {
        // The run as a pattern of its own: letters and digits as they are, anything else escaped.
        QString text;
        for (QChar c : pattern.requiredText()) {
            if (c.unicode() < 0x80 && c.isLetterOrNumber())
                text += c;
            else
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        const Pattern run = Pattern::compile(text, RegexOptions{options.ignoreCase, false, false});
        if (run.isValid() && run.captureCount() == 0) {
            needles.emplace_back();
            needles.back().run = std::make_unique<Matcher>(run);
            return needles;
        }
    }
    for (const auto &[typeInfo, unitInfo] : {std::pair{PCRE2_INFO_FIRSTCODETYPE, PCRE2_INFO_FIRSTCODEUNIT},
                                             std::pair{PCRE2_INFO_LASTCODETYPE, PCRE2_INFO_LASTCODEUNIT}}) {
        std::uint32_t type = 0;
        std::uint32_t unit = 0;
        if (pcre2_pattern_info(code, typeInfo, &type) != 0 || type != 1 ||
            pcre2_pattern_info(code, unitInfo, &unit) != 0 || unit > 0xFFFF)
            continue;
        const char16_t u = char16_t(unit);
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!letter && u >= 0x80 && options.ignoreCase)
            continue;
        needles.emplace_back().unit = u;
        if (letter)
            needles.emplace_back().unit = char16_t(u ^ 0x20); // the other case
        return needles;
    }
    return needles;
}

// Where the next of a few needles begins in one text, searched forward from offsets that only grow: each
// needle's next place is remembered, so one that is rare or absent is not looked for again over the same
// stretch.
class NeedleScan {
public:
    NeedleScan(QStringView text, const std::vector<Needle> &needles) : m_text(text) {
        for (const Needle &n : needles)
            m_needles.push_back({&n});
    }

    // The first offset in [from, to) where one of the needles begins, or -1.
    qsizetype next(qsizetype from, qsizetype to) {
        qsizetype best = -1;
        for (Place &p : m_needles) {
            if (p.found < from) {
                const qsizetype start = std::max(from, p.scannedTo);
                if (start >= to)
                    continue;
                p.found = p.needle->find(m_text, start, to);
                p.scannedTo = p.found < 0 ? to : p.found + 1;
                if (p.found < 0)
                    continue;
            }
            if (p.found < to && (best < 0 || p.found < best))
                best = p.found;
        }
        return best;
    }

private:
    struct Place {
        const Needle *needle;
        // Its first place at or after the offsets asked for, or -1; it begins nowhere else before scannedTo.
        qsizetype found = -1;
        qsizetype scannedTo = 0;
    };
    QStringView m_text;
    std::vector<Place> m_needles;
};

} // namespace

struct Matcher::Private {
    explicit Private(const Pattern &p) : pattern(p), code(static_cast<pcre2_code *>(p.code())) {}

    ~Private() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }

    int match(PCRE2_SPTR text, std::size_t length, std::size_t start, std::size_t startLimit) {
        if (startLimit != offsetLimit) {
            offsetLimit = startLimit;
            pcre2_set_offset_limit(context, startLimit);
        }
        return jit ? pcre2_jit_match(code, text, length, start, 0, data, context)
                   : pcre2_match(code, text, length, start, 0, data, context);
    }
    std::size_t offsetLimit = PCRE2_UNSET;

    struct Pace;
    // Appends the matches that begin in [pos, limit] of subject (the first only when the pattern is not
    // global), each offset moved on by base, the subject's offset in the text findAll was given.
    MatchStatus search(QStringView subject, std::size_t base, std::size_t pos, std::size_t limit,
                       MatchSet &out, Pace &pace);
    // The same for each line of subject alone, for the lines that reach into [from, limit]; lines, when
    // given, are subject's.
    MatchStatus searchLines(QStringView subject, std::size_t from, std::size_t limit, const LineStarts *lines,
                            MatchSet &out, Pace &pace);

    Pattern pattern; // keeps the compiled code alive
    pcre2_code *code;
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;
    bool jit = false;
    // The pattern's own groups picked out of PCRE2's when the two differ.
    std::vector<std::size_t> remapped;
    // Every match holds one of these: a line without any of them is not searched.
    std::vector<Needle> required;

    // The offsets of the match just found, one pair per group of the pattern.
    const std::size_t *offsets() {
        return patternGroups(pcre2_get_ovector_pointer(data), ~std::size_t(0), pattern.groupCopies(),
                             std::size_t(pattern.captureCount()), remapped);
    }
};

Matcher::Matcher(const Pattern &pattern) : d(std::make_unique<Private>(pattern)) {
    if (!d->code)
        return;
    d->data = pcre2_match_data_create_from_pattern(d->code, nullptr);
    d->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(d->context, EngineLimits::matchLimit);
    pcre2_set_depth_limit(d->context, EngineLimits::depthLimit);
    pcre2_set_heap_limit(d->context, EngineLimits::heapLimitKiB);
    if (!d->pattern.emptyIterationGroups().empty()) {
        pcre2_set_callout(d->context, failEmptyIteration,
                          const_cast<std::vector<int> *>(&d->pattern.emptyIterationGroups()));
    }
    if (d->pattern.options().perLine)
        d->required = requiredNeedles(d->pattern, d->code);
    std::size_t jitSize = 0;
    pcre2_pattern_info(d->code, PCRE2_INFO_JITSIZE, &jitSize);
    if (jitSize > 0) {
        d->stack = pcre2_jit_stack_create(EngineLimits::jitStackStart, EngineLimits::jitStackMax, nullptr);
        if (d->stack) {
            pcre2_jit_stack_assign(d->context, nullptr, d->stack);
            d->jit = true;
        }
    }
}

Matcher::~Matcher() = default;

// The poll's side of a search: when it was last asked, and how long a stretch without a match may be.
// One per findAll, so the pace carries from line to line in a search of each line.
struct Matcher::Private::Pace {
    const std::function<bool(MatchSet &)> &poll;
    Clock::time_point lastPoll = poll ? Clock::now() : Clock::time_point();
    unsigned sincePoll = 0;
    std::size_t stretch = firstStretchUnits;
    // The subject offset where the clock was last read.
    std::size_t clockReadAt = 0;

    // After a stretch without a match that ends at subject offset end: asks the poll and sizes the next
    // stretch to the time this one took.
    bool stretchDone(MatchSet &out, std::size_t end) {
        if (!poll(out))
            return false;
        const Clock::time_point now = Clock::now();
        const auto took = now - lastPoll;
        if (took < stretchTime / 2)
            stretch = std::min(stretch * 2, mostStretchUnits);
        else if (took > stretchTime * 2)
            stretch = std::max(stretch / 2, leastStretchUnits);
        lastPoll = now;
        clockReadAt = end;
        sincePoll = 0;
        return true;
    }
};

MatchStatus Matcher::Private::search(QStringView subject, std::size_t base, std::size_t pos,
                                     std::size_t limit, MatchSet &out, Pace &pace) {
    const auto text = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const std::size_t length = std::size_t(subject.size());
    const bool global = pattern.global();
    const bool poll = bool(pace.poll);
    while (pos <= limit) {
        // With a poll, the search goes a stretch at a time: where a stretch holds no match, the poll is
        // asked before the next one (a match found is the same, since starts are tried left to right).
        const std::size_t stretchEnd = poll ? std::min(limit, pos + pace.stretch) : limit;
        const int rc = match(text, length, pos, stretchEnd == length ? PCRE2_UNSET : stretchEnd);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (stretchEnd >= limit)
                break;
            if (!pace.stretchDone(out, base + stretchEnd + 1))
                return MatchStatus::Canceled;
            pos = stretchEnd + 1;
            continue;
        }
        if (rc < 0) // the match, depth, heap or JIT stack limit, or memory ran out
            return MatchStatus::LimitExceeded;
        const std::size_t *ovector = offsets();
        out.append(ovector, base);
        if (!global)
            break;
        // After an empty match go on one unit further; an empty match right after a non-empty one
        // is still found, as the component finds it.
        pos = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
        if (!poll)
            continue;
        ++pace.sincePoll;
        if (pace.sincePoll % clockEveryMatches != 0 && base + pos - pace.clockReadAt < pace.stretch)
            continue;
        pace.clockReadAt = base + pos;
        const Clock::time_point now = Clock::now();
        if (pace.sincePoll < pollMatches && now - pace.lastPoll < pollInterval)
            continue;
        if (!pace.poll(out))
            return MatchStatus::Canceled;
        pace.sincePoll = 0;
        pace.lastPoll = now;
    }
    return MatchStatus::Ok;
}

MatchStatus Matcher::Private::searchLines(QStringView subject, std::size_t from, std::size_t limit,
                                          const LineStarts *lines, MatchSet &out, Pace &pace) {
    const qsizetype size = subject.size();
    // The lines come from the index when there is one, else each break is found as the walk gets to it.
    qsizetype index = lines ? lines->lineNumber(qsizetype(from)) - 1 : 0;
    qsizetype lineStart = lines ? lines->start(index) : lineStartAt(subject, qsizetype(from));
    NeedleScan scan(subject, required);
    // A needle that counts begins in a line that begins at limit at the latest.
    const qsizetype scanEnd = std::size_t(size) <= limit ? size : nextLineBreak(subject, qsizetype(limit));
    while (std::size_t(lineStart) <= limit) {
        if (!required.empty()) {
            // Straight on to the line that holds what every match needs, a stretch at a time when there is
            // a poll to ask in between.
            qsizetype hit = -1;
            for (qsizetype at = lineStart; hit < 0;) {
                const qsizetype to =
                    pace.poll ? std::min<qsizetype>(scanEnd, at + qsizetype(pace.stretch)) : scanEnd;
                hit = scan.next(at, to);
                if (hit >= 0)
                    break;
                if (to >= scanEnd)
                    return MatchStatus::Ok;
                if (!pace.stretchDone(out, std::size_t(to)))
                    return MatchStatus::Canceled;
                at = to;
            }
            if (lines) {
                index = lines->lineNumber(hit) - 1;
                lineStart = lines->start(index);
            } else if (nextLineBreak(subject, lineStart) < hit) {
                lineStart = lineStartAt(subject, hit);
            }
            if (std::size_t(lineStart) > limit)
                return MatchStatus::Ok;
        }
        const qsizetype lineEnd = lines ? lines->end(subject, index) : nextLineBreak(subject, lineStart);
        // Each line is a subject of its own: what lies around it is not there for "^", "$", "\b" or a
        // lookaround, and no match reaches over its break.
        const QStringView line = subject.sliced(lineStart, lineEnd - lineStart);
        const std::size_t base = std::size_t(lineStart);
        const std::size_t start = std::max(from, base) - base;
        const MatchStatus status =
            search(line, base, start, std::min(limit, std::size_t(lineEnd)) - base, out, pace);
        if (status != MatchStatus::Ok)
            return status;
        if (lineEnd == size)
            break;
        lineStart = lines ? lines->start(++index) : lineEnd + lineBreakLength(subject, lineEnd);
        // Lines without a match ask the poll as a stretch without one does.
        if (pace.poll && std::size_t(lineStart) - pace.clockReadAt >= pace.stretch &&
            !pace.stretchDone(out, std::size_t(lineStart)))
            return MatchStatus::Canceled;
    }
    return MatchStatus::Ok;
}

MatchStatus Matcher::findAll(QStringView subject, MatchSet &out, const std::function<bool(MatchSet &)> &poll,
                             qsizetype from, qsizetype startLimit, const LineStarts *lines) {
    if (!d->code || !d->data || !d->context)
        return MatchStatus::Rejected;
    Q_ASSERT(out.groupCount() == d->pattern.captureCount());
    const std::size_t pos = std::size_t(std::clamp<qsizetype>(from, 0, subject.size()));
    const std::size_t limit =
        std::size_t(startLimit < 0 ? subject.size() : std::clamp<qsizetype>(startLimit, 0, subject.size()));
    Private::Pace pace{poll};
    pace.clockReadAt = pos;
    if (d->pattern.options().perLine)
        return d->searchLines(subject, pos, limit, lines, out, pace);
    return d->search(subject, 0, pos, limit, out, pace);
}

QString Matcher::replaceAll(QStringView subject, QStringView replacement, MatchStatus *status,
                            const std::function<bool()> &keepGoing, std::atomic<qsizetype> *progress) {
    QString out;
    MatchSet batch(d->pattern.captureCount());
    MatchStatus result = MatchStatus::Rejected;
    if (d->code) {
        const Substitution substitution(replacement, d->pattern.captureCount());
        const bool withinLines = d->pattern.options().perLine;
        out.reserve(subject.size());
        qsizetype copied = 0;
        // Expanding each batch as it comes keeps only a few thousand matches in memory at a time.
        result = findAll(subject, batch, [&](MatchSet &matches) {
            substitution.replaceInto(out, subject, matches, copied, withinLines);
            matches.clear();
            if (progress)
                progress->store(copied, std::memory_order_relaxed);
            return !keepGoing || keepGoing();
        });
        substitution.replaceInto(out, subject, batch, copied, withinLines);
        out += subject.sliced(copied);
    }
    if (status)
        *status = result;
    return out;
}

} // namespace rw

// The engine against bare PCRE2-16 JIT and std::regex over a generated 20 MB log-like text.
#include "BareEngine.h"
#include "BenchSupport.h"
#include "core/regex/Matcher.h"

#include <pcre2.h>

#include <QString>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// Each timed case is run this many times and the median is printed; std::regex is an exception and
// uses a median of three.
constexpr int repetitions = 5;
// std::regex searches only the first 2,000,000 UTF-16 units, and its time is then scaled by
// text.size() / slice.size(). For a text of about 17.6 M units that factor is about 8.8.
constexpr qsizetype stdRegexSliceUnits = 2'000'000;

// Deterministic: a fixed linear congruential generator, so every run sees the same text.
class Generator final {
public:
    // This is a 64-bit linear congruential step that wraps modulo 2^64. The top 31 bits (state >>
    // 33) are reduced modulo bound, which must be nonzero. For example, next(12) gives 0..11, so 1
    // + next(12) is a month from 1 to 12.
    unsigned next(unsigned bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(m_state >> 33) % bound;
    }

private:
    // The seed is fixed, and makeLogText builds a fresh Generator, so every call with the same
    // target yields identical text.
    unsigned long long m_state = 42;
};

// Whole lines are appended until the size reaches targetUnits, so the result usually overshoots by
// part of one line; the extra 256 in the reserve is room for that overshoot.
QString makeLogText(qsizetype targetUnits) {
    static const char *const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
    static const char *const words[] = {"connect", "request", "user",    "session", "cache",
                                        "retry",   "Timeout", "read",    "write",   "server",
                                        "client",  "queue",   "TIMEOUT", "done"};
    Generator g;
    QString text;
    text.reserve(targetUnits + 256);
    while (text.size() < targetUnits) {
        text += QStringLiteral("2024-%1-%2 %3:%4:%5.%6 [%7] ")
                    .arg(1 + g.next(12), 2, 10, QChar(u'0'))
                    .arg(1 + g.next(28), 2, 10, QChar(u'0'))
                    .arg(g.next(24), 2, 10, QChar(u'0'))
                    .arg(g.next(60), 2, 10, QChar(u'0'))
                    .arg(g.next(60), 2, 10, QChar(u'0'))
                    .arg(g.next(1000), 3, 10, QChar(u'0'))
                    .arg(QLatin1String(levels[g.next(4)]));
        // Each line gets 3 to 8 pieces after its timestamp and level.
        const unsigned pieces = 3 + g.next(6);
        for (unsigned p = 0; p < pieces; ++p) {
            // There is one chance in five for each of cases 2, 3 and 4; cases 0 and 1 share the
            // word branch, which therefore comes up two times in five.
            switch (g.next(5)) {
            case 0:
            case 1:
                text += QLatin1String(words[g.next(std::size(words))]);
                break;
            case 2: {
                const unsigned length = 1 + g.next(6);
                for (unsigned k = 0; k < length; ++k)
                    text += QChar(char16_t(0x4E00 + g.next(0x9FA5 - 0x4E00 + 1)));
                break;
            }
            case 3:
                text += QStringLiteral("id=%1-%2").arg(g.next(100000)).arg(g.next(1000));
                break;
            default:
                text += QStringLiteral("t=%1ms").arg(g.next(5000));
                break;
            }
            // One separator in four is the fullwidth comma, a non-ASCII character outside the
            // counted CJK range.
            text += g.next(4) == 0 ? QStringLiteral("，") : QStringLiteral(" ");
        }
        // About one line in twenty gets a lowercase "timeout" phrase. This mixes with "Timeout"
        // and "TIMEOUT" from the word list, so the ignore-case case finds every spelling.
        if (g.next(20) == 0)
            text += QStringLiteral("timeout after %1 ms").arg(g.next(10000));
        text += QStringLiteral("\r\n");
    }
    return text;
}

struct Case {
    const char *label;
    QString component; // the pattern as the user types it
    QString pcre;      // the same pattern written for bare PCRE2
    std::wstring std;  // the same pattern for std::wregex
    bool ignoreCase;
};

} // namespace

int main() {
    const QString text = makeLogText(17'600'000);
    qsizetype chinese = 0;
    qsizetype breaks = 0;
    // Each bool adds 0 or 1 to its count; breaks counts "\n", one per CRLF line.
    for (QChar c : text) {
        chinese += c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
        breaks += c == u'\n';
    }
    std::printf("text: %.1f MB as UTF-8, %lld UTF-16 units, %lld Chinese characters, %lld CRLF lines\n",
                double(text.toUtf8().size()) / 1e6, (long long)text.size(), (long long)chinese,
                (long long)breaks);
    std::printf("medians of %d runs; std::regex (std::wregex, libstdc++) over the first %lld units only, "
                "median of 3, and scaled to the whole text\n\n",
                repetitions, (long long)stdRegexSliceUnits);

    const std::vector<Case> cases = {
        {"\\d+", QStringLiteral("\\d+"), QStringLiteral("\\d+"), L"\\d+", false},
        {"(\\d+)-(\\d+)", QStringLiteral("(\\d+)-(\\d+)"), QStringLiteral("(\\d+)-(\\d+)"), L"(\\d+)-(\\d+)",
         false},
        {"[\\u4e00-\\u9fa5]+", QStringLiteral("[\\u4e00-\\u9fa5]+"), QStringLiteral("[\\x{4e00}-\\x{9fa5}]+"),
         L"[\\u4e00-\\u9fa5]+", false},
        {"timeout (ignore case)", QStringLiteral("timeout"), QStringLiteral("timeout"), L"timeout", true},
    };

    std::printf("%-22s %10s %10s %12s %10s %7s %14s %16s\n", "pattern", "matches", "ours ms", "ours+poll ms",
                "bare ms", "ratio", "std 2MB ms", "std scaled ms");
    double twoGroupBytes = 0;
    double twoGroupMinimum = 0;
    for (const Case &c : cases) {
        const rw::Pattern pattern =
            rw::Pattern::compile(c.component, rw::RegexOptions{c.ignoreCase, true, true});
        if (!pattern.isValid()) {
            std::printf("%-22s rejected: %s\n", c.label, qPrintable(pattern.errorText()));
            continue;
        }
        rw::Matcher matcher(pattern);
        qsizetype ours = 0;
        // ours is overwritten on each run with the same count. For the two-group case, the minimum
        // is six 32-bit offsets (24 bytes), one start/end pair each for the whole match and both
        // groups.
        const double oursMs = rwbench::medianMs(repetitions, [&] {
            rw::MatchSet set(pattern.captureCount());
            matcher.findAll(text, set);
            ours = set.size();
            if (pattern.captureCount() == 2) {
                twoGroupBytes = double(set.bytesUsed()) / double(set.size());
                twoGroupMinimum = 6.0 * sizeof(std::int32_t);
            }
        });
        // As the match list uses it: the poll moves each batch out into the collection of batches.
        const double pollMs = rwbench::medianMs(repetitions, [&] {
            std::vector<rw::MatchSet> batches;
            rw::MatchSet set(pattern.captureCount());
            // The callback receives each filled batch, moves it out and leaves an empty set in its
            // place. Returning true lets the search continue. The last, partial batch stays in
            // set, which is why it is pushed after findAll returns.
            matcher.findAll(text, set, [&](rw::MatchSet &batch) {
                batches.push_back(std::move(batch));
                batch = rw::MatchSet(pattern.captureCount());
                return true;
            });
            batches.push_back(std::move(set));
        });

        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_CASELESS is set only for the ignore-case case. The code is compiled for the JIT in
        // complete-match mode and freed once its timing is done.
        pcre2_code *code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pcre.utf16()), PCRE2_SIZE(c.pcre.size()),
                          c.ignoreCase ? PCRE2_CASELESS : 0, &error, &offset, nullptr);
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        qsizetype bare = 0;
        const double bareMs = rwbench::medianMs(repetitions, [&] {
            std::vector<std::size_t> offsets;
            bare = rwbench::bareFindAll(code, text, offsets);
        });
        pcre2_code_free(code);

        const std::wstring slice = QStringView(text).first(stdRegexSliceUnits).toString().toStdWString();
        const auto flags = c.ignoreCase ? std::regex_constants::ECMAScript | std::regex_constants::icase
                                        : std::regex_constants::ECMAScript;
        const std::wregex re(c.std, flags);
        // Each match's position and length are stored, so the iterator's results are consumed
        // rather than only counted.
        const double stdMs = rwbench::medianMs(3, [&] {
            std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> found;
            for (auto it = std::wsregex_iterator(slice.begin(), slice.end(), re);
                 it != std::wsregex_iterator(); ++it)
                found.emplace_back(it->position(), it->length());
        });

        // The ratio is our time over bare PCRE2's. The last column extrapolates the slice time to
        // the whole text. The note flags only a difference between our count and the bare count.
        std::printf("%-22s %10lld %10.1f %12.1f %10.1f %7.2f %14.1f %16.0f%s\n", c.label, (long long)ours,
                    oursMs, pollMs, bareMs, oursMs / bareMs, stdMs,
                    stdMs * double(text.size()) / double(slice.size()),
                    ours == bare ? "" : "  (match counts differ!)");
    }
    std::printf("\nMatchSet bytes per match, (\\d+)-(\\d+): %.1f held (vector capacity), %.0f minimum\n",
                twoGroupBytes, twoGroupMinimum);

    // How quickly the limits stop a runaway pattern.
    const QString runaway = QString(40, u'a') + u'!';
    // Forty "a" followed by "!" leave ^(\w+\s?)*$ with no match, but only after a large number of
    // backtracking paths. The printed line reports whether the matcher's limits ended the search
    // as LimitExceeded.
    const rw::Pattern nested = rw::Pattern::compile(QStringLiteral("^(\\w+\\s?)*$"));
    rw::Matcher nestedMatcher(nested);
    // status keeps the result of the last of the timed runs.
    rw::MatchStatus status = rw::MatchStatus::Ok;
    const double runawayMs = rwbench::medianMs(repetitions, [&] {
        rw::MatchSet set(nested.captureCount());
        status = nestedMatcher.findAll(runaway, set);
    });
    std::printf("runaway ^(\\w+\\s?)*$ over 40 \"a\" and \"!\": %s after %.0f ms\n",
                status == rw::MatchStatus::LimitExceeded ? "LimitExceeded" : "not stopped", runawayMs);
    return 0;
}

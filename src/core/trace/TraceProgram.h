#pragma once

#include "EngineTrace.h"
#include "core/regex/PatternError.h"
#include "core/regex/PatternTranslator.h"
#include "core/regex/PatternValue.h"

#include <pcre2.h>

#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rw {

// A pattern compiled for tracing: translated as Match translates it, then compiled for PCRE2's interpreter
// with a callout before every item and with the optimisations that skip steps turned off (the search for a
// required unit before an attempt, the repeats made possessive when what follows cannot match, the ".*"
// that anchors). Made once, used for any number of subjects, on any thread.
class TraceProgram final {
public:
    // value is copied (its text and options are what the trace shows; the copy shares the compiles).
    explicit TraceProgram(const PatternValue &value);

    bool isValid() const { return m_code != nullptr; }
    const PatternError &error() const { return m_error; }
    pcre2_code *code() const { return m_code.get(); }
    const PatternTranslator::Result &translated() const { return m_translated; }
    const PatternValue &value() const { return *m_value; }
    std::shared_ptr<const PatternValue> valuePointer() const { return m_value; }

    // The range of the pattern as written that the item at PCRE2 offset `at` (of `length` units) stands
    // for: a step inside what the translation adds (the look-behind behind a multi-line "^") shows as
    // what the user wrote ("^"); the pattern's end is the empty range there.
    TraceToken tokenOf(std::size_t at, std::size_t length) const;
    // Whether PCRE2 offset `at` directly follows a look-around: the engine leaves one as it leaves a
    // failure, by going back, and reports a backtrack for it.
    bool followsLookaround(std::size_t at) const;

    // The steps a trace of subject over range would have, counted without keeping them, stopping at limit.
    std::uint64_t countSteps(QStringView subject, std::uint64_t limit, const std::function<bool()> &keepGoing = {},
                             const TraceRange &range = {}) const;

private:
    std::shared_ptr<const PatternValue> m_value;
    PatternTranslator::Result m_translated;
    std::shared_ptr<pcre2_code> m_code;
    PatternError m_error;
    // Per source offset, the token beginning there: its end, or -1 when none does.
    std::vector<qsizetype> m_tokenEnd;
};

} // namespace rw

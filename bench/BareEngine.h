#pragma once

#include <pcre2.h>

#include <QStringView>

#include <vector>

namespace rwbench {

// The bare engine: every match of code over subject, straight through PCRE2's JIT, each match's offsets
// appended to offsets: the loop a program calling PCRE2 itself would write. Returns the number of matches.
inline qsizetype bareFindAll(pcre2_code *code, QStringView subject, std::vector<std::size_t> &offsets) {
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_jit_stack *stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024 * 1024, nullptr);
    pcre2_match_context *context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack_assign(context, nullptr, stack);
    const std::size_t pairs = pcre2_get_ovector_count(data);
    const std::size_t *ovector = pcre2_get_ovector_pointer(data);
    const auto text = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const std::size_t length = std::size_t(subject.size());
    qsizetype count = 0;
    std::size_t pos = 0;
    while (pos <= length && pcre2_jit_match(code, text, length, pos, 0, data, context) >= 0) {
        offsets.insert(offsets.end(), ovector, ovector + 2 * pairs);
        ++count;
        pos = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(stack);
    pcre2_match_data_free(data);
    return count;
}

} // namespace rwbench

/* A C program template that runs a pattern with PCRE2 on 8-bit units: the brace placeholders take
   the pattern, text and replacement as C string literals, and the compile options. It compiles
   once, and on a compile error prints PCRE2's message and exits with 1. It then searches from an
   offset, printing each match with its groups, or rebuilding the text with each match's expansion
   spliced in. Between global matches the start moves to the end of the last match, and one whole
   UTF-8 character further after an empty match. */
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <stdio.h>

int main(void) {
    static const char pattern[] = {{PATTERN}};
    static const char text[] = {{TEXT}};
?P     static const char replacement[] = {{REPLACEMENT}};
    /* sizeof includes the literal's closing NUL, so one less is the byte length; because lengths
       are passed explicitly, a NUL inside the text or pattern stays part of it. */
    const PCRE2_SIZE length = sizeof text - 1;
    int error;
    PCRE2_SIZE error_offset;
    pcre2_code *re = pcre2_compile((PCRE2_SPTR)pattern, sizeof pattern - 1, {{FLAGS}}, &error, &error_offset, NULL);
    if (re == NULL) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        fprintf(stderr, "%s\n", (char *)message);
        return 1;
    }
    pcre2_match_data *match = pcre2_match_data_create_from_pattern(re, NULL);
?M     uint32_t groups = 0;
?M     pcre2_pattern_info(re, PCRE2_INFO_CAPTURECOUNT, &groups);
?P     PCRE2_SIZE copied = 0;
    PCRE2_SIZE start = 0;
    /* start may equal length, so an empty match at the very end of the text is still looked for. */
    while (start <= length && pcre2_match(re, (PCRE2_SPTR)text, length, start, 0, match, NULL) >= 0) {
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(match);
?M         printf("%zu: %.*s\n", (size_t)ov[0], (int)(ov[1] - ov[0]), text + ov[0]);
?M         for (uint32_t g = 1; g <= groups; ++g) {
?M             if (ov[2 * g] == PCRE2_UNSET)
?M                 printf("  %u: (未参与)\n", (unsigned)g);
?M             else
?M                 printf("  %u: %.*s\n", (unsigned)g, (int)(ov[2 * g + 1] - ov[2 * g]), text + ov[2 * g]);
?M         }
?P         PCRE2_UCHAR expansion[4096];
?P         PCRE2_SIZE expansion_length = sizeof expansion;
?P         pcre2_substitute(re, (PCRE2_SPTR)text, length, 0,
?P                          PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY | PCRE2_SUBSTITUTE_UNSET_EMPTY,
?P                          match, NULL, (PCRE2_SPTR)replacement, sizeof replacement - 1, expansion, &expansion_length);
?P         fwrite(text + copied, 1, ov[0] - copied, stdout);
?P         fwrite(expansion, 1, expansion_length, stdout);
?P         copied = ov[1];
?N         break;
?G         /* After an empty match the search goes on one character further. */
?G         start = ov[1];
?G         if (ov[1] == ov[0]) {
?G             if (start >= length)
?G                 break;
?G             for (++start; start < length && (text[start] & 0xC0) == 0x80; ++start) {
?G             }
?G         }
    }
?P     fwrite(text + copied, 1, length - copied, stdout);
?P     putchar('\n');
    pcre2_match_data_free(match);
    pcre2_code_free(re);
    return 0;
}

#include <clocale>
#include <iostream>
#include <regex>
#include <string>

// wchar_t holds one code point on Linux and macOS (one UTF-16 unit on Windows).
int main() {
    std::setlocale(LC_ALL, ""); // for std::wcout only; the regex keeps the classic locale
    const std::wregex re({{PATTERN}}, {{FLAGS}});
    const std::wstring text = {{TEXT}};
?M     const auto show = [](const std::wsmatch &m) {
?M         std::wcout << m.position() << L": " << m.str() << L'\n';
?M         for (std::size_t g = 1; g < m.size(); ++g)
?M             std::wcout << L"  " << g << L": " << (m[g].matched ? m.str(g) : std::wstring(L"(\u672A\u53C2\u4E0E)")) << L'\n';
?M     };
?M ?G     for (auto it = std::wsregex_iterator(text.begin(), text.end(), re); it != std::wsregex_iterator(); ++it)
?M ?G         show(*it);
?M ?N     std::wsmatch m;
?M ?N     if (std::regex_search(text, m, re))
?M ?N         show(m);
?P ?G     std::wcout << std::regex_replace(text, re, {{REPLACEMENT}}) << L'\n';
?P ?N     std::wcout << std::regex_replace(text, re, {{REPLACEMENT}}, std::regex_constants::format_first_only) << L'\n';
}

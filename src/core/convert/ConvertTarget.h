#pragma once

#include <QString>

#include <optional>

namespace rw {

// The languages a pattern can be taken to, in the order a target list shows them; each has its row in
// the table of TargetDialect.cpp.
enum class ConvertTarget { JavaScript, Python, Java, Kotlin, DotNet, Go, Php, Cpp, Pcre2, VbScript };

// The target of a command-line name; nullopt for an unknown name.
std::optional<ConvertTarget> convertTargetFromId(const QString &id);

} // namespace rw

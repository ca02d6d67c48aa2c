fun main() {
    val regex = Regex({{PATTERN}}{{FLAGS}})
    val text = {{TEXT}}
?M ?G     for (m in regex.findAll(text))
?M ?G         show(m)
?M ?N     regex.find(text)?.let { show(it) }
?P ?R ?G     println(regex.replace(text, {{REPLACEMENT}}))
?P ?R ?N     println(regex.replaceFirst(text, {{REPLACEMENT}}))
?P ?F     val replacement: (MatchResult) -> CharSequence = {{REPLACEMENT}}
?P ?F ?G     println(regex.replace(text, replacement))
?P ?F ?N     println(regex.find(text)?.let { text.replaceRange(it.range, replacement(it)) } ?: text)
}
?M
?M fun show(m: MatchResult) {
?M     println("${m.range.first}: ${m.value}")
?M     for (g in 1 until m.groups.size)
?M         println("  $g: ${m.groups[g]?.value ?: "(未参与)"}")
?M }

using System;
using System.Text.RegularExpressions;

var regex = new Regex({{PATTERN}}, {{FLAGS}});
var text = {{TEXT}};
?M ?G foreach (Match m in regex.Matches(text))
?M ?G     Show(m);
?M ?N var first = regex.Match(text);
?M ?N if (first.Success)
?M ?N     Show(first);
?P ?G Console.WriteLine(regex.Replace(text, {{REPLACEMENT}}));
?P ?N Console.WriteLine(regex.Replace(text, {{REPLACEMENT}}, 1));
?M
?M static void Show(Match m)
?M {
?M     Console.WriteLine($"{m.Index}: {m.Value}");
?M     for (int g = 1; g < m.Groups.Count; g++)
?M         Console.WriteLine($"  {g}: {(m.Groups[g].Success ? m.Groups[g].Value : "(未参与)")}");
?M }

' VBA：引用“Microsoft VBScript Regular Expressions 5.5”，把 WScript.Echo 换成 Debug.Print
Dim re, text, m, g
Set re = New RegExp
re.Pattern = {{PATTERN}}
re.IgnoreCase = {{IGNORECASE}}
re.Global = {{GLOBAL}}
re.Multiline = {{MULTILINE}}
text = {{TEXT}}
?M For Each m In re.Execute(text)
?M     WScript.Echo m.FirstIndex & ": " & m.Value
?M     For g = 0 To m.SubMatches.Count - 1
?M         WScript.Echo "  " & (g + 1) & ": " & m.SubMatches(g)
?M     Next
?M Next
?P WScript.Echo re.Replace(text, {{REPLACEMENT}})

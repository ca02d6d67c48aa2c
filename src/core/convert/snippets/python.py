import re

pattern = re.compile({{PATTERN}}{{FLAGS}})
text = {{TEXT}}
?M def show(m):
?M     print(f"{m.start()}: {m.group()}")
?M     for g in range(1, pattern.groups + 1):
?M         print(f"  {g}: {'(未参与)' if m.group(g) is None else m.group(g)}")
?M
?M ?G for m in pattern.finditer(text):
?M ?G     show(m)
?M ?N m = pattern.search(text)
?M ?N if m:
?M ?N     show(m)
?P ?R replacement = {{REPLACEMENT}}
?P ?F replacement = {{REPLACEMENT}}
?P ?G print(pattern.sub(replacement, text))
?P ?N print(pattern.sub(replacement, text, count=1))

const re = /{{PATTERN}}/{{FLAGS}};
const text = {{TEXT}};
?M function show(m) {
?M   console.log(`${m.index}: ${m[0]}`);
?M   for (let g = 1; g < m.length; g++)
?M     console.log(`  ${g}: ${m[g] === undefined ? '(未参与)' : m[g]}`);
?M }
?M ?G for (const m of text.matchAll(re))
?M ?G   show(m);
?M ?N const m = re.exec(text);
?M ?N if (m)
?M ?N   show(m);
?P // 标志 g 时替换全部匹配，否则只替换第一个
?P console.log(text.replace(re, {{REPLACEMENT}}));

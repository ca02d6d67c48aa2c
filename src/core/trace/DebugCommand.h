#pragma once

#include <QIODevice>

namespace rw {

// regex-workbench --debug: reads JSON lines from in, one search each,
//   {"pattern": "...", "subject": "...", "caseSensitive": false, "multiline": true, "global": true,
//    "perLine": false, "limit": 10000000, "trace": false}
// (pattern and subject required; the options default as the window's do; limit is the step cap), traces
// the search on the engine (see EngineTrace) and writes one JSON line per line read to out (UTF-8):
//   {"steps": N, "backtracks": B, "truncated": false,
//    "matches": [{"index": i, "value": "...", "submatches": ["...", ...]}],
//    "hottest": {"from": i, "to": j, "steps": n}, "trace": [{"kind": "尝试", "at": i, "from": j, "to": k}, ...]}
// with "trace" only when asked for, "hottest" null when there are no steps, and "differsFromMatch" (what the
// real search gives) only where the program's real search would end otherwise. Positions and ranges are
// UTF-16 units; token ranges are of the pattern as written. A pattern our dialect rejects gives --convert's
// {"error": "...", "errorOffset": n, "warnings": []}; so does a line that is no such request, and the exit
// code is then 1 (else 0).
int runDebugCommand(QIODevice &in, QIODevice &out);

} // namespace rw

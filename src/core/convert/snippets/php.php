<?php
$pattern = {{PATTERN}};
$text = {{TEXT}};
?M ?G preg_match_all($pattern, $text, $matches, PREG_SET_ORDER | PREG_OFFSET_CAPTURE | PREG_UNMATCHED_AS_NULL);
?M ?N $matches = preg_match($pattern, $text, $m, PREG_OFFSET_CAPTURE | PREG_UNMATCHED_AS_NULL) ? [$m] : [];
?M foreach ($matches as $m) {
?M     echo $m[0][1], ': ', $m[0][0], "\n";
?M     for ($g = 1; $g < count($m); $g++) {
?M         echo "  $g: ", $m[$g][0] ?? '(未参与)', "\n";
?M     }
?M }
?P ?R echo preg_replace($pattern, {{REPLACEMENT}}, $text, {{LIMIT}}), "\n";
?P ?F echo preg_replace_callback($pattern, {{REPLACEMENT}}, $text, {{LIMIT}}, $count, PREG_OFFSET_CAPTURE), "\n";

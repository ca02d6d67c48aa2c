package main

import (
	"fmt"
	"regexp"
)

func main() {
	re := regexp.MustCompile({{PATTERN}})
	text := {{TEXT}}
?M ?G 	for _, m := range re.FindAllStringSubmatchIndex(text, -1) {
?M ?N 	if m := re.FindStringSubmatchIndex(text); m != nil {
?M 		fmt.Printf("%d: %s\n", m[0], text[m[0]:m[1]])
?M 		for g := 1; g < len(m)/2; g++ {
?M 			if m[2*g] < 0 {
?M 				fmt.Printf("  %d: (未参与)\n", g)
?M 			} else {
?M 				fmt.Printf("  %d: %s\n", g, text[m[2*g]:m[2*g+1]])
?M 			}
?M 		}
?M 	}
?P 	replacement := {{REPLACEMENT}}
?P ?G 	fmt.Println(re.ReplaceAllString(text, replacement))
?P ?N 	if m := re.FindStringSubmatchIndex(text); m != nil {
?P ?N 		fmt.Println(text[:m[0]] + string(re.ExpandString(nil, replacement, text, m)) + text[m[1]:])
?P ?N 	} else {
?P ?N 		fmt.Println(text)
?P ?N 	}
}

import java.util.Objects;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public class Main {
    public static void main(String[] args) {
        Pattern pattern = Pattern.compile({{PATTERN}}{{FLAGS}});
        String text = {{TEXT}};
?M         Matcher m = pattern.matcher(text);
?M ?G         while (m.find()) {
?M ?N         if (m.find()) {
?M             System.out.println(m.start() + ": " + m.group());
?M             for (int g = 1; g <= m.groupCount(); g++)
?M                 System.out.println("  " + g + ": " + (m.group(g) == null ? "(未参与)" : m.group(g)));
?M         }
?P ?R ?G         System.out.println(pattern.matcher(text).replaceAll({{REPLACEMENT}}));
?P ?R ?N         System.out.println(pattern.matcher(text).replaceFirst({{REPLACEMENT}}));
?P ?F ?G         System.out.println(pattern.matcher(text).replaceAll({{REPLACEMENT}}));
?P ?F ?N         System.out.println(pattern.matcher(text).replaceFirst({{REPLACEMENT}}));
    }
}

/*
 * Splits the text at newlines, then fills each output line word by word, measuring with the
 * caller's width function.
 */
#include "platform/ui/tiptext.h"

std::vector<std::string> tiplines(const std::string& text, int maxwidth,
                                  const std::function<int(const std::string&)>& width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Using <= lets an empty text through once, so the result has at least one line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Trailing blanks (the tip text ends each reading with one) take room and show nothing.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    std::string current;
    std::size_t i = 0;
    while (i < line.size()) {
      std::size_t blank = line.find(' ', i);
      if (blank == std::string::npos) blank = line.size();
      std::string word = line.substr(i, blank - i);
      std::string candidate = current.empty() ? word : current + " " + word;
      // With room for 5 and one unit per character, "ab cd ef" becomes "ab cd" and "ef". An empty
      // current line takes its word unmeasured.
      if (!current.empty() && width(candidate) > maxwidth) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      i = blank + 1;
    }
    // Empty lines between others are kept, since a newline follows them.
    if (!current.empty() || lines.empty() || end < text.size()) lines.push_back(current);
    if (end == text.size()) break;
    start = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// The lines a tooltip shows: the text's own lines, each broken at blanks where
// it is wider than the room (a word wider than the room stands alone, whole).
#pragma once
#include <functional>
#include <string>
#include <vector>

std::vector<std::string> tiplines(const std::string& text, int maxwidth,
                                  const std::function<int(const std::string&)>& width);

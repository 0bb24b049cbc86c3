// The text format a Prometheus exporter serves on /metrics: one sample a line,
// "name{label="value",...} value [timestamp]", with "# HELP" and "# TYPE"
// comments. The samples are kept in the order served.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class tmetricsparser {
 public:
  struct tsample {
    std::string name;
    std::vector<std::pair<std::string, std::string>> labels;
    double value = 0;
    // The label's value, nullptr when the sample has no such label.
    const std::string* label(std::string_view key) const;
  };

  // Reads a whole response. False on the first line that is not the format
  // (as a scraper refuses such a response), with error() naming the line and
  // why; the samples are then empty.
  bool parse(std::string_view text);
  const std::string& error() const { return error_; }
  const std::vector<tsample>& samples() const { return samples_; }

  // The first sample of that name, nullptr when there is none.
  const tsample* find(std::string_view name) const;
  // The value of the first sample of that name, false when there is none.
  bool value(std::string_view name, double& v) const;

 private:
  bool parseline(std::string_view line, tsample& s, std::string& why);
  std::vector<tsample> samples_;
  std::string error_;
};

/*
 * Runs tmetricsparser over short exporter texts and checks what parse leaves behind. Accepted text
 * must give samples with their names, values and labels; refused text must give an error that
 * names the line, and no samples. Each row of a table gets a new parser, so no row can influence
 * the next. The last test uses the lookups by name, find and value, on a text with thousands of
 * samples.
 */
#include "platform/os/metricsparser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct tgood {
  const char* text;
  const char* name;
  double value;  // NaN: the value is NaN
  // Null when the sample must carry no labels at all. Otherwise only this one label is checked:
  // for node_cpu_seconds_total that is mode, while cpu goes unchecked.
  const char* labelkey;
  const char* labelvalue;
};

TEST(metricsparser, ReadsTheExportersSampleForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Figures past the range of a double are still read: 1e999 becomes infinity and 1e-999 becomes
  // 0. Comments and blank lines yield no sample.
  const tgood cases[] = {
      {"node_load1 74.55\n", "node_load1", 74.55, nullptr, nullptr},
      {"node_memory_MemTotal_bytes 2.5272987648e+10\n", "node_memory_MemTotal_bytes", 2.5272987648e+10, nullptr, nullptr},
      {"x 1E-3", "x", 0.001, nullptr, nullptr},
      {"x -2.5e+2 1712345678901\n", "x", -250, nullptr, nullptr},
      {"x +Inf\n", "x", inf, nullptr, nullptr},
      {"x -Inf\n", "x", -inf, nullptr, nullptr},
      {"x NaN\n", "x", nan, nullptr, nullptr},
      {"x\t\t7\t\r\n", "x", 7, nullptr, nullptr},
      {"ns:sub_total{a=\"1\"} 3\n", "ns:sub_total", 3, "a", "1"},
      {"node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} 1234.5\n", "node_cpu_seconds_total", 1234.5, "mode", "idle"},
      {"m{path=\"C:\\\\dir\\\\\"} 1\n", "m", 1, "path", "C:\\dir\\"},
      {"m{say=\"a \\\"b\\\"\\nc\"} 1\n", "m", 1, "say", "a \"b\"\nc"},
      {"m{a=\"x\",} 1\n", "m", 1, "a", "x"},
      {"m { a = \"}{,=\" } 2\n", "m", 2, "a", "}{,="},
      {"m{} 5\n", "m", 5, nullptr, nullptr},
      {"m 1e999\n", "m", inf, nullptr, nullptr},
      {"m 1e-999\n", "m", 0, nullptr, nullptr},
      {"# HELP m a text with {braces} and 1 2 3\n# TYPE m gauge\n\n   \n# free comment\nm 9\n", "m", 9, nullptr, nullptr},
  };
  for (const tgood& c : cases) {
    SCOPED_TRACE(c.text);
    tmetricsparser p;
    ASSERT_TRUE(p.parse(c.text)) << p.error();
    ASSERT_EQ(p.samples().size(), 1u);
    const auto& s = p.samples()[0];
    EXPECT_EQ(s.name, c.name);
    // NaN equals nothing, itself included, so EXPECT_DOUBLE_EQ would fail on a right answer.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(s.value));
    else
      EXPECT_DOUBLE_EQ(s.value, c.value);
    if (c.labelkey) {
      ASSERT_NE(s.label(c.labelkey), nullptr);
      EXPECT_EQ(*s.label(c.labelkey), c.labelvalue);
    } else {
      EXPECT_TRUE(s.labels.empty());
    }
  }
}

TEST(metricsparser, RefusesAResponseWithALineThatIsNotTheFormat) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"m 1\nm\n", "line 2: no value"},
      {"m 1\n\nm one\n", "line 3: the value \"one\" is not a number"},
      {"1m 2\n", "line 1: no metric name"},
      {"m{a=1} 2\n", "line 1: the label a has no quoted value"},
      {"m{a=\"1} 2\n", "line 1: the value of the label a is not closed"},
      {"m{a=\"\\x\"} 2\n", "line 1: an unknown escape in the label a"},
      {"m{a=\"1\" b=\"2\"} 2\n", "line 1: no \",\" or \"}\" after the label a"},
      {"m{=\"1\"} 2\n", "line 1: a label without a name"},
      {"m{a} 2\n", "line 1: no \"=\" after the label a"},
      {"m{a=\"1\"}2\n", "line 1: no blank before the value"},
      {"m 2 3 4\n", "line 1: something after the value that is not a timestamp"},
      {"m 2 12.5\n", "line 1: something after the value that is not a timestamp"},
      {"m ++1\n", "line 1: the value \"++1\" is not a number"},
      {"m 0x\n", "line 1: the value \"0x\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tmetricsparser p;
    EXPECT_FALSE(p.parse(c.text));
    EXPECT_EQ(p.error(), c.error);
    EXPECT_TRUE(p.samples().empty());
  }
}

TEST(metricsparser, ANulByteInsideTheTextIsRefused) {
  // The length is given because a string built from the literal alone would end at the NUL: 4
  // bytes of the first line and 5 of the second.
  const std::string text("m 1\nm\0 2\n", 9);
  tmetricsparser p;
  EXPECT_FALSE(p.parse(text));
  EXPECT_EQ(p.error(), "line 2: a NUL byte");
}

TEST(metricsparser, AVeryLongLineAndManySamplesAreRead) {
  std::string value(200000, 'v');
  std::string text = "# HELP long " + std::string(100000, 'h') + "\nlong{a=\"" + value + "\"} 1\n";
  for (int i = 0; i < 5000; ++i) text += "s" + std::to_string(i) + " " + std::to_string(i) + "\n";
  text += "last 42";  // no newline at the end
  tmetricsparser p;
  ASSERT_TRUE(p.parse(text)) << p.error();
  // The long one, s0 to s4999 and last; the HELP line adds none.
  ASSERT_EQ(p.samples().size(), 5002u);
  EXPECT_EQ(*p.find("long")->label("a"), value);
  double v = 0;
  EXPECT_TRUE(p.value("s4999", v));
  EXPECT_EQ(v, 4999);
  EXPECT_TRUE(p.value("last", v));
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(p.value("absent", v));
}

}  // namespace

/*
 * Exercises a settings store that reads "key,value" lines from a file when it is created, answers
 * lookups from the first line with the key, and writes the lines back with CRLF ends. Saving
 * happens through save(), which throws on failure, or through the destructor, which reports a
 * failure on standard error instead. Many tests therefore put the store in an inner scope: the
 * file has its new content once that scope has ended. Each test works in a temporary tree of its
 * own.
 */
#include "util/profiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "support/fixturetree.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {
class Profiler : public ::testing::Test {
 protected:
  // Some tests take the folder's permissions away; the tree can only go with them back.
  void TearDown() override {
    // The error_code form keeps a failure here from throwing out of the cleanup.
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  std::string path(const std::string& n) const { return tree.path(n); }
  void writefile(const std::string& n, const std::string& content) const { tree.write(n, content); }
  std::string readfile(const std::string& n) const { return tree.read(n); }
  // Must be declared before dir, whose initial value is taken from it.
  tfixturetree tree{"prof"};
  fs::path dir = tree.dir();
};
}  // namespace

// Writing a key removes its first line and puts the new one at the front: a,1 then b,2 gives b,2
// a,1, and writing a again gives a,3 b,2.
TEST_F(Profiler, NewestKeyFirstAndEachKeyOnce) {
  {
    tprofiler p(path("p"));
    p.writeinteger("a", 1);
    p.writeinteger("b", 2);
    p.writeinteger("a", 3);
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"a,3", "b,2"}));
  }
  EXPECT_EQ(readfile("p"), "a,3\r\nb,2\r\n");
}

// With a key present twice, a write replaces the first line and leaves the second, so x,2 stays
// behind x,3.
TEST_F(Profiler, FirstMatchIsReadAndReplaced) {
  writefile("p", "x,1\r\nother,7\r\nx,2\r\n");
  tprofiler p(path("p"));
  EXPECT_EQ(p.readinteger("x", 0), 1);
  p.writeinteger("x", 3);
  EXPECT_EQ(p.lines(), (std::vector<std::string>{"x,3", "other,7", "x,2"}));
}

// The default -9 marks a refused text. Blanks and tabs may lead but not follow, and $ starts a
// hexadecimal number without a sign. Hexadecimal may fill all 32 bits, so $FFFFFFFF reads as -1,
// while $100000000 needs a 33rd bit and is refused.
TEST_F(Profiler, IntegerSyntax) {
  struct {
    const char* stored;
    int expected;
  } cases[] = {{" 42", 42},       {"42 ", -9},         {"4x", -9},          {"$1F", 31},
               {"$1f", 31},       {"-0", 0},           {"+5", 5},           {"2147483647", 2147483647},
               {"2147483648", -9}, {"-2147483648", -2147483647 - 1}, {"-2147483649", -9},
               {"$FFFFFFFF", -1}, {"$100000000", -9},  {"", -9},            {"-", -9},
               {"$", -9},         {"-$1", -9},         {"\t7", 7},          {"1 2", -9}};
  // Every round opens the file the last one saved, and its write replaces the old k.
  for (auto c : cases) {
    tprofiler p(path("p"));
    p.writestring("k", c.stored);
    EXPECT_EQ(p.readinteger("k", -9), c.expected) << '"' << c.stored << '"';
  }
}

// A number other than 0 is true; a text that is no number gives the caller's default, which is why
// abc is asked for with both.
TEST_F(Profiler, BooleansAndTexts) {
  writefile("p", "two,2\nabc,abc\nzero,0\ntitle,Foo,Bar\nlonely\n");
  tprofiler p(path("p"));
  EXPECT_TRUE(p.readbool("two", false));
  EXPECT_TRUE(p.readbool("abc", true));
  EXPECT_FALSE(p.readbool("abc", false));
  EXPECT_FALSE(p.readbool("zero", true));
  // The value ends at the next comma, so Bar is not returned.
  EXPECT_EQ(p.readstring("title", "d"), "Foo");
  // A line without a comma is a key with an empty value, which is not the same as a missing key:
  // the default is not used.
  EXPECT_EQ(p.readstring("lonely", "d"), "");
  EXPECT_EQ(p.readstring("missing", "d"), "d");
  // Keys are exact: no case folding, no trimming.
  EXPECT_EQ(p.readstring("Title", "d"), "d");
  EXPECT_EQ(p.readstring("title ", "d"), "d");
  p.writebool("flag", true);
  EXPECT_EQ(p.lines().front(), "flag,1");
}

// A NUL is left out and the line goes on: no line after it is lost.
TEST_F(Profiler, LineEndsNulAndLastLine) {
  // CRLF counts as one line end, but LF CR as two, which gives an empty line between them. An end
  // after the last line adds no further line. The s suffix keeps the NULs in the string, and "2"
  // stands apart so that it is not read as a digit of the octal escape before it.
  struct {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a,1\r\nb,2\r\n", {"a,1", "b,2"}},
      {"a,1\nb,2", {"a,1", "b,2"}},
      {"a,1\rb,2\r", {"a,1", "b,2"}},
      {"a,1\n\rb,2", {"a,1", "", "b,2"}},
      {"a,1\r\n\r\nb", {"a,1", "", "b"}},
      {"a,1\nb,2\0c,3\n"s, {"a,1", "b,2c,3"}},
      {"\0a,1\n\0\nb,\0\0" "2"s, {"a,1", "", "b,2"}},
      {"", {}},
      {"\n", {""}},
  };
  for (auto& c : cases) EXPECT_EQ(tprofiler::splitlines(c.content), c.lines);
}

TEST_F(Profiler, ANulByteLosesNoLineAtTheNextSave) {
  writefile("p", "first,1\r\nsec\0ond,2\r\nthird,3\r\n"s);
  {
    tprofiler p(path("p"));
    EXPECT_EQ(p.readinteger("third", 0), 3);
    p.writeinteger("new", 4);
  }
  EXPECT_EQ(readfile("p"), "new,4\r\nfirst,1\r\nsecond,2\r\nthird,3\r\n");
}

// Bytes that are no valid UTF-8, control characters and a line of 200000 characters come back
// unchanged; the line ends alone become CRLF.
TEST_F(Profiler, GarbageAndLongLinesSurviveARoundTrip) {
  std::string longline(200000, 'z');
  std::string garbage = "\xff\xfe,\x01\x02\n" + longline + "\nkey,\xe3\x83\x86\n";
  writefile("p", garbage);
  {
    tprofiler p(path("p"));
    EXPECT_EQ(p.lines().size(), 3u);
    EXPECT_EQ(p.readstring("key", ""), "\xe3\x83\x86");
    // The long line holds no comma, so it has no number to offer and the default 5 comes back.
    EXPECT_EQ(p.readinteger(longline, 5), 5);
  }
  EXPECT_EQ(readfile("p"), "\xff\xfe,\x01\x02\r\n" + longline + "\r\nkey,\xe3\x83\x86\r\n");
}

TEST_F(Profiler, RelativeNameLivesInProgramFolder) {
  // A portable copy: the program's own folder exists and is writable.
  std::filesystem::create_directories(path("bin"));
  // The folder part of this path is what counts; no such program file exists here.
  setprogrampath(path("bin/quellix"));
  {
    tprofiler p("profile_mainform");
    EXPECT_EQ(p.filename(), path("bin/profile/profile_mainform"));
    // The folder is made at once, even if nothing is written.
    EXPECT_TRUE(directoryexists(path("bin/profile")));
  }
  // Nothing was written to the store, yet its destructor saved a file.
  EXPECT_TRUE(fileexists(path("bin/profile/profile_mainform")));
  // The program path outlives the test, so it is cleared for those that follow.
  setprogrampath("");
}

TEST_F(Profiler, AbsoluteNameCreatesMissingFolders) {
  tprofiler p(path("x/y/z"));
  EXPECT_EQ(p.filename(), path("x/y/z"));
  EXPECT_TRUE(directoryexists(path("x/y")));
}

TEST_F(Profiler, FailedSaveKeepsLinesAndOldFile) {
  if (geteuid() == 0) {
    // Root ignores permission bits: use a folder path that is a file instead.
    writefile("blocker", "not a folder");
    // Creating the store succeeds although its parent is a file; the failure shows at the save.
    tprofiler p(path("blocker/p"));
    p.writeinteger("a", 1);
    EXPECT_ANY_THROW(p.save());
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"a,1"}));
    return;
  }
  writefile("p", "old,1\r\n");
  tprofiler p(path("p"));
  p.writeinteger("new", 2);
  // Without write permission on the folder no new file can be made in it, so the save fails before
  // p is touched.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(p.save(), EFCreateError);
  EXPECT_EQ(p.lines(), (std::vector<std::string>{"new,2", "old,1"}));
  fs::permissions(dir, fs::perms::owner_all);
  // Read while the store is still alive, since its destructor saves as well.
  EXPECT_EQ(readfile("p"), "old,1\r\n");
}

// An exception leaving a destructor would end the program, so the failure has to appear as a
// message.
TEST_F(Profiler, DestructorNeverThrowsOnFailedSave) {
  writefile("blocker", "x");
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW({
    tprofiler p(path("blocker/p"));
    p.writeinteger("a", 1);
  });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("settings not saved"), std::string::npos);
}

// Two saves in a row and the one in the destructor must give the same file, with nothing beside
// it.
TEST_F(Profiler, SaveReplacesAtomicallyLeavingNoTemporaries) {
  writefile("p", "a,1\r\n");
  {
    tprofiler p(path("p"));
    p.writeinteger("b", 2);
    p.save();
    p.save();
  }
  EXPECT_EQ(readfile("p"), "b,2\r\na,1\r\n");
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Raising here keeps a store from starting empty in place of settings it could not read.
TEST_F(Profiler, UnreadableFileRaisesAtCreation) {
  fs::create_directories(dir / "p");  // a folder where the file should be
  EXPECT_THROW(tprofiler(path("p")), EFOpenError);
}

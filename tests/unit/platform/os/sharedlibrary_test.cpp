// Libraries opened at run time: a function is taken from one that is there;
// a missing library or function gives null pointers and the loader's reason.
#include "platform/os/sharedlibrary.h"

#include <gtest/gtest.h>

namespace {

int one() { return 1; }

TEST(sharedlibrary, TakesFunctionsOrSaysWhatIsMissing) {
  tsharedlibrary m("libm.so.6");
  ASSERT_TRUE(m.loaded()) << m.error();
  double (*cube)(double) = nullptr;
  ASSERT_TRUE(m.take("cbrt", cube));
  EXPECT_DOUBLE_EQ(cube(27.0), 3.0);
  EXPECT_EQ(m.error(), "");

  int (*none)() = one;
  EXPECT_FALSE(m.take("quellix_no_such_function", none));
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(m.error().find("quellix_no_such_function"), std::string::npos) << m.error();
  // The first missing name stays the reason.
  EXPECT_FALSE(m.take("quellix_another_missing_one", none));
  EXPECT_EQ(m.error().find("quellix_another_missing_one"), std::string::npos) << m.error();

  tsharedlibrary gone("libquellix-not-installed.so.9");
  EXPECT_FALSE(gone.loaded());
  EXPECT_NE(gone.error().find("libquellix-not-installed.so.9"), std::string::npos) << gone.error();
  double (*f)(double) = cube;
  EXPECT_FALSE(gone.take("cbrt", f));
  EXPECT_EQ(f, nullptr);
}

}  // namespace

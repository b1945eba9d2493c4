// Libraries opened while the game runs: what was found is callable, and what was
// not is reported by name.
#include <gtest/gtest.h>

#include "platform/core/SharedLibrary.h"

namespace furrow::testing {
namespace {

TEST(SharedLibrary, FindsAFunctionThatWorks) {
  SharedLibrary c;
  std::string why;
  ASSERT_TRUE(c.open("libc.so.6", why)) << why;
  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(c.bind(length, "strlen", why)) << why;
  EXPECT_EQ(length("tractor"), 7u);
}

TEST(SharedLibrary, WhatIsMissingIsNamed) {
  struct Case {
    const char* library;
    const char* function;
    const char* why;
  };
  for (const Case& c :
       {Case{"libfurrow-no-such-library.so.9", "strlen", "can't load libfurrow-no-such-library.so.9: "},
        Case{"libc.so.6", "furrow_no_such_function", "libc.so.6 has no function furrow_no_such_function"}}) {
    SCOPED_TRACE(c.library);
    SharedLibrary lib;
    std::string why;
    void (*function)() = nullptr;
    bool found = lib.open(c.library, why) && lib.bind(function, c.function, why);
    EXPECT_FALSE(found);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
}

}  // namespace
}  // namespace furrow::testing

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
  // A symbol looked up by name carries no type, so this declaration has to match the C signature
  // of strlen.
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
    // A failed open skips bind, so why keeps the reason from open and function stays null.
    bool found = lib.open(c.library, why) && lib.bind(function, c.function, why);
    EXPECT_FALSE(found);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
}

struct LengthTable {
  std::size_t (*length)(const char*) = nullptr;
};

TEST(SharedLibrary, ATableIsFilledOnceAndAFailureStaysTheSame) {
  int fills = 0;
  auto fill = [&fills](const SharedLibrary& l, LengthTable& t, std::string& why) {
    ++fills;
    return l.bind(t.length, "strlen", why);
  };
  std::string why;
  const LengthTable* first = library_table<LengthTable>("libc.so.6", fill, why);
  ASSERT_NE(first, nullptr) << why;
  EXPECT_EQ(first->length("harrow"), 6u);
  // The same address with fills still at 1 shows that the table is kept between calls and not
  // built again.
  EXPECT_EQ(library_table<LengthTable>("libc.so.6", fill, why), first);
  EXPECT_EQ(fills, 1);

  // Would report success if it were called, so the null result has to come from the failed load.
  auto never = [](const SharedLibrary&, LengthTable&, std::string&) { return true; };
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A new string for each attempt, so the second message can't be one left over from the first.
    std::string missing;
    EXPECT_EQ(library_table<LengthTable>("libfurrow-no-such-library.so.9", never, missing), nullptr);
    EXPECT_EQ(missing.rfind("can't load libfurrow-no-such-library.so.9: ", 0), 0u) << missing;
  }
}

}  // namespace
}  // namespace furrow::testing

/*
 * Compares path string functions with tables of inputs and expected results: joining, cutting
 * components and extensions, skipping prefixes, rebasing, splitting and telling URLs from paths.
 * Functions that map one string to another share a helper taking a function pointer, so a new case
 * is one more row. The rest have their own loop or direct checks. The rows pin down the edge cases
 * callers meet, such as doubled, leading or trailing slashes, empty strings and backslashes.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

using PathFunction = core::string (*)(const core::string&);

// All functions share this one assertion, so the message carries the function's name and the input
// to tell failures apart. A failed row does not stop the rows after it.
void ExpectAll(PathFunction function, std::initializer_list<PathCase> cases, const char* what)
{
    for (const PathCase& c : cases)
        EXPECT_STREQ(function(core::string(c.input)).c_str(), c.expected) << what << "(" << c.input << ")";
}

TEST(PathNameUtility, AppendPathName)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
    };
    // At most one slash is trimmed from each side of the joint before one is inserted: "a//" and
    // "//b" become "a/" + "/" + "/b" = "a///b". An empty side adds no separator.
    const Case cases[] = {{"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},  {"a", "", "a"},
                          {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/", "/"}, {"a//", "//b", "a///b"}};
    for (const Case& c : cases)
        EXPECT_STREQ(AppendPathName(core::string(c.a), core::string(c.b)).c_str(), c.joined) << c.a << " + " << c.b;
    EXPECT_STREQ(AppendPathNameExtension(core::string("f"), core::string("png")).c_str(), "f.png");
    EXPECT_STREQ(AppendPathNameExtension(core::string("f"), core::string("")).c_str(), "f");
}

TEST(PathNameUtility, Components)
{
    // A trailing slash does not count as a component, so "a/b/" loses "b" as well. The whole run
    // of slashes before the cut goes too, as in "//a//b", but a root slash stays when a name
    // followed it.
    ExpectAll(DeleteLastPathNameComponent,
              {{"a/b/c", "a/b"},
               {"a/b/", "a"},
               {"/a", "/"},
               {"a", ""},
               {"", ""},
               {"///", ""},
               {"//a//b", "//a"},
               {"//a", "/"}},
              "DeleteLastPathNameComponent");
    // Here a trailing slash does end in an empty component, unlike in the deletion above.
    ExpectAll(GetLastPathNameComponent, {{"a/b/c", "c"}, {"abc", "abc"}, {"a/", ""}}, "GetLastPathNameComponent");
    ExpectAll(DeleteFirstPathNameComponent, {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}},
              "DeleteFirstPathNameComponent");
    // Strips the slash only when a name follows directly; "//a" and a bare "/" stay as they are.
    ExpectAll(RemoveSingleLeadingSlash, {{"/a", "a"}, {"//a", "//a"}, {"/", "/"}, {"a/", "a/"}},
              "RemoveSingleLeadingSlash");
}

TEST(PathNameUtility, Extensions)
{
    // A dot counts only after the last slash, so the one in "dir.x" is ignored.
    ExpectAll(GetPathNameExtension, {{"dir.x/file", ""}, {"file.tar.gz", "gz"}, {"a/b.png", "png"}, {"noext", ""}},
              "GetPathNameExtension");
    ExpectAll(DeletePathNameExtension, {{"dir.x/file", "dir.x/file"}, {"file.tar.gz", "file.tar"}, {"a/.b", "a/"}},
              "DeletePathNameExtension");
}

TEST(PathNameUtility, SeparatorsPrefixesAndRebase)
{
    // The conversion writes in place and so needs a writable array, not a pointer to a literal.
    char text[] = "a\\b\\c";
    ConvertSeparatorsToForwardSlashes(text);
    EXPECT_STREQ(text, "a/b/c");
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator('\\'));

    const char* path = "root//dir/file";
    // The last argument ties the match to the start of the path; with false the prefix may sit
    // further in. Slashes after the match are skipped too, and without a match the path comes back
    // whole.
    EXPECT_STREQ(SkipPathPrefix(path, "root", 4, true), "dir/file");
    EXPECT_STREQ(SkipPathPrefix(path, "dir", 3, true), path);
    EXPECT_STREQ(SkipPathPrefix(path, "dir", 3, false), "file");
    EXPECT_STREQ(SkipPathPrefix(path, "zzz", 3, false), path);

    EXPECT_STREQ(RebasePath(core::string("C:\\old\\x\\y"), core::string("C:/old"), core::string("new\\root")).c_str(),
                 "new/root/x/y");
    // The path is shorter than the old base, so nothing is left to append and the new base comes
    // back alone.
    EXPECT_STREQ(RebasePath(core::string("ab"), core::string("abcdef"), core::string("n")).c_str(), "n");

    // The length 6 covers the whole text; the empty pieces around the slashes are dropped.
    const dynamic_array<core::string> parts = SplitPathNames("/a//b/", 6);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_STREQ(parts[0].c_str(), "a");
    EXPECT_STREQ(parts[1].c_str(), "b");
}

TEST(PathNameUtility, IsURL)
{
    // A URL needs a scheme that starts with a letter, then "://". This rejects the drive
    // "C:\\dir", the single slash in "ab:/x", the empty scheme and the leading digit in "1a".
    const std::pair<const char*, bool> cases[] = {{"https://host/a", true}, {"file:///x", true},   {"ab:/x", false},
                                                  {"C:\\dir", false},       {"://host", false},    {"1a://x", false},
                                                  {"bundles/level1", false}, {"h:/", false},        {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsURL(c.first), c.second) << c.first;
    EXPECT_FALSE(IsURL(nullptr));
}
} // namespace

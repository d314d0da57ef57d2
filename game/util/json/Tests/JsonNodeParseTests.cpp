// The lenient parser: kinds from the first characters, containers split at their top-level commas, depth
// limits, and the two errors that end a parse (an out-of-range number, a text nested too deeply).

#include "game/util/json/Tests/JsonTestSupport.h"

#include <cmath>
#include <string>

namespace
{
using namespace jsontest;

struct ParseCase
{
    const char* text;
    int32_t maxDepth;
    bool keepExcess;
    bool strict;
    const char* expected;
};

class JsonNodeParse : public JsonTreeTest
{
};

TEST_F(JsonNodeParse, TextsGiveTheirTrees)
{
    const ParseCase cases[] = {
        {"  TRUE \n", -2, false, false, "Bool:true"},
        {"fAlSe", -2, false, false, "Bool:false"},
        {"nUlL", -2, false, false, "Null"},
        {"", -2, false, false, "Null"},
        {"12", -2, false, false, "Int:12"},
        {"-3.5", -2, false, false, "Float:-3.5"},
        {"1e3", -2, false, false, "Null"},
        {"1.5e3", -2, false, false, "Float:1500"},
        {"'single'", -2, false, false, "Null"},
        {"1 2", -2, false, false, "Null"},
        {"\"", -2, false, false, "String:"},
        {"\"open", -2, false, false, "String:ope"},
        {"[1,,2,]", -2, false, false, "[Int:1, Int:2]"},
        {"[1,2", -2, false, false, "[Int:1]"},
        {"[]", -2, false, false, "[]"},
        {"{\"a\":1,\"a\":2}", -2, false, false, "{a=Int:1, a=Int:2}"},
        {"{a:1, b:2}", -2, false, false, "{=Int:1, =Int:2}"},
        {"{\"n\":1, b:2}", -2, false, false, "{n=Int:1, n=Int:2}"},
        {"{\"s\":\"x,]y\"}", -2, false, false, "{s=String:x,]y}"},
        {"{\"k\\\"q\":\"a\\nb\"}", -2, false, false, "{k\\\"q=String:a\\nb}"},
        {"{\"alone\"}", -2, false, false, "{alone=String:alone}"},
        {"[\"[\", {\"}\": [ ] }]", -2, false, false, "[String:[, {}=[]}]"},
        {"12", -2, false, true, "Null"},
        {" [1]", -2, false, true, "[Int:1]"},
        {"{\"a\":{\"b\":1},\"c\":2}", 0, false, false, "{a={}, c=Int:2}"},
        {"[[[1]]]", 1, false, false, "[[[]]]"},
        {"[[1, 2], [3]]", -1, true, false, "[Raw:[1, 2], Raw:[3]]"},
        {"{\"a\":[1]}", -1, true, false, "{a=Raw:[1]}"},
        {"[[1, 2], [3]]", -1, false, false, "[]"},
        {"[Infinity, -Infinity]", -2, false, false, "[Float:inf, Float:-inf]"},
        {"NaN", -2, false, false, "Float:nan"},
        {"infinity", -2, false, false, "Null"},
        {"[1] , 2", -2, false, false, "[Int:1]"},
        {"[1]\"ab\"", -2, false, false, "[Int:1, String:a]"},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(c.expected, Describe(Parse(c.text, c.maxDepth, c.keepExcess, c.strict))) << c.text;
}

TEST_F(JsonNodeParse, DuplicateNamesAnswerTheFirst)
{
    JsonNode* node = Parse("{\"a\":1,\"a\":2}");
    EXPECT_EQ("Int:1", Describe(node->GetMember(S("a"))));
    // 1e3 is read as a float before the integer read fails: the Null node keeps that value.
    EXPECT_EQ(1000.0f, Parse("1e3")->floatValue);
}

TEST_F(JsonNodeParse, NumbersFollowTheCurrentCulture)
{
    CultureScope comma(&kCommaCulture);
    // The comma splits containers before any number is read.
    EXPECT_EQ("[Int:1, Int:5]", Describe(Parse("[1,5]")));
    // A bare text with the culture's decimal comma is a float, but has no integer form: Null.
    JsonNode* bare = Parse("1,5");
    EXPECT_EQ("Null", Describe(bare));
    EXPECT_EQ(1.5f, bare->floatValue);
    // The point is this culture's group separator.
    EXPECT_EQ("Float:15", Describe(Parse("1.5")));
    EXPECT_EQ("Int:-7", Describe(Parse("-7")));
}

TEST_F(JsonNodeParse, OutOfRangeNumbersEndTheParse)
{
    EXPECT_EQ("OverflowException: Value was either too large or too small for a Single.",
              RaisedBy([] { Parse("[1, {\"a\": 1e39}]"); }));
    EXPECT_EQ("OverflowException: Value was either too large or too small for an Int64.",
              RaisedBy([] { Parse("99999999999999999999"); }));
    EXPECT_EQ("", RaisedBy([] { Parse("[[1e39]]", 0); })) << "a level that is not parsed is not read";
}

std::string Nested(int levels, const char* inner = "", char open = '[', char close = ']')
{
    return std::string(static_cast<std::size_t>(levels), open) + inner +
           std::string(static_cast<std::size_t>(levels), close);
}

TEST_F(JsonNodeParse, NestingIsBoundedWithAnError)
{
    // kMaxParseNesting nested containers parse; one more ends the parse, as far deeper texts do (each level
    // re-scans its text, so the cost of an error is the bound times the text's length).
    JsonNode* deepest = Parse(Nested(JsonNode::kMaxParseNesting, "7").c_str());
    for (int i = 0; i < JsonNode::kMaxParseNesting; ++i)
    {
        ASSERT_EQ(JsonNodeKind::Array, deepest->kind) << "level " << i;
        deepest = deepest->get_Item(0);
    }
    EXPECT_EQ("Int:7", Describe(deepest));
    const std::string tooDeep = "InsufficientExecutionStackException: The JSON text is nested too deeply.";
    EXPECT_EQ(tooDeep, RaisedBy([] { Parse(Nested(JsonNode::kMaxParseNesting + 1).c_str()); }));
    EXPECT_EQ(tooDeep, RaisedBy([] { Parse(Nested(20000).c_str()); }));
    EXPECT_EQ(tooDeep, RaisedBy([] { Parse(Nested(20000, "", '{', '}').c_str()); }));
    // A depth limit stops the descent before the bound matters.
    EXPECT_EQ("[[]]", Describe(Parse(Nested(300000).c_str(), 0)));
    // Without its closing brackets the text ends no token, so nothing below the root is parsed.
    EXPECT_EQ("[]", Describe(Parse(std::string(300000, '[').c_str())));
}
} // namespace

// The writers: exact compact and pretty texts, numbers in the current culture, the depth cut, and the
// time-sliced writers on an injected clock.

#include "game/util/json/Tests/JsonTestSupport.h"

#include "Tarvik/Stopwatch.h"
#include "Tarvik/StringBuilder.h"

#include <cmath>
#include <vector>

namespace
{
using namespace jsontest;

// `make` is a function, not a finished node, so each tree is built only when its row runs.
// `expected` may be null, which stands for a text the loop works out itself.
struct WriteCase
{
    const char* what;
    std::function<JsonNode*()> make;
    bool pretty;
    const char* expected;
};

// The clock the incremental writers read: it moves only by `g_step` nanoseconds per reading.
int64_t g_now = 0;
int64_t g_step = 0;
// The step is added before the value is returned: with a step of 1000000 the first two readings
// are 1000000 and 2000000. With a step of 0 time stands still and no slice can run out.
int64_t SteppingClock()
{
    g_now += g_step;
    return g_now;
}

class JsonNodeWrite : public JsonTreeTest
{
protected:
    // The two globals outlive a test, so both go back to zero here. The stepping source is in
    // place before the shared incremental clock is reset, so nothing measured by an earlier test
    // or by another source carries over.
    void SetUp() override
    {
        g_now = 0;
        g_step = 0;
        Tarvik::Stopwatch::SetTimestampSource(&SteppingClock);
        JsonNode::get_IncrementalClock()->Reset();
    }
    // The timestamp source is shared state as well. gtest runs this even after a failed ASSERT, so
    // later tests do not read the stepping clock.
    void TearDown() override { Tarvik::Stopwatch::SetTimestampSource(nullptr); }

    // Every element of a sequence: "-" for an absent one, the text otherwise.
    static std::vector<std::string> Elements(Tarvik::IEnumerable* sequence)
    {
        std::vector<std::string> out;
        // Each call asks for a new enumerator, so passing the same sequence twice runs the whole
        // write twice.
        Tarvik::IEnumerator* e = sequence->GetEnumerator();
        while (e->MoveNext())
            out.push_back(e->get_Current() == nullptr ? "-" : Text(Tarvik::Cast<Tarvik::String>(e->get_Current())));
        return out;
    }

    // {list: [0 .. n-1], obj: {k: "v"}}
    static JsonNode* Wide(int n)
    {
        // Only the list grows with n: Wide(3) is {"list":[0,1,2],"obj":{"k":"v"}}. The root has
        // two members whatever n is, which the prerender test counts on.
        JsonNode* root = JsonNode::NewObject();
        JsonNode* list = JsonNode::NewArray();
        for (int i = 0; i < n; ++i)
            list->Add(i);
        root->AddMember(S("list"), list);
        JsonNode* inner = JsonNode::NewObject();
        inner->AddMember(S("k"), S("v"));
        root->AddMember(S("obj"), inner);
        return root;
    }
};

JsonNode* Chain(int levels)
{
    JsonNode* root = JsonNode::NewArray();
    JsonNode* at = root;
    // The root is already the first level, so the loop starts at 1: Chain(1) is one empty array,
    // and Chain(102) puts 101 more arrays inside it.
    for (int i = 1; i < levels; ++i)
    {
        JsonNode* next = JsonNode::NewArray();
        at->Add(next);
        at = next;
    }
    return root;
}

TEST_F(JsonNodeWrite, TreesWriteAsTheirTexts)
{
    auto ab = []
    {
        JsonNode* node = JsonNode::NewObject();
        node->AddMember(S("a"), 1);
        JsonNode* list = JsonNode::NewArray();
        list->Add(true);
        node->AddMember(S("b"), list);
        return node;
    };
    const WriteCase cases[] = {
        {"empty object, compact", [] { return JsonNode::NewObject(); }, false, "{}"},
        {"empty object, pretty", [] { return JsonNode::NewObject(); }, true, "{}"},
        {"empty array, compact", [] { return JsonNode::NewArray(); }, false, "[]"},
        {"empty array, pretty", [] { return JsonNode::NewArray(); }, true, "[]"},
        {"object, compact", ab, false, "{\"a\":1,\"b\":[true]}"},
        {"object, pretty", ab, true, "{\n\t\"a\":1,\n\t\"b\":[\n\t\ttrue\n\t]\n}"},
        {"int64 -5", [] { return JsonNode::Create(int64_t{-5}); }, false, "-5"},
        {"float 0.5", [] { return JsonNode::Create(0.5f); }, false, "0.5"},
        {"minus infinity", [] { return JsonNode::Create(-HUGE_VALF); }, false, "-Infinity"},
        {"infinity", [] { return JsonNode::Create(HUGE_VALF); }, false, "Infinity"},
        {"not a number", [] { return JsonNode::Create(NAN); }, false, "NaN"},
        {"escapes stay as stored", [] { return JsonNode::CreateString(S("q\\\"x")); }, false, "\"q\\\"x\""},
        {"null and false", [] { return Parse("[null, false]"); }, false, "[null,false]"},
        {"raw text verbatim", [] { return JsonNode::CreateRaw(S(" {oops ")); }, false, " {oops "},
        {"only child absent", [] { return Tarvik::New<JsonNode>(Tarvik::Array<JsonNode*>::New(1)); }, false, "[]"},
        {"absent children are skipped",
         []
         {
             // Only the middle slot is filled. The absent ones on either side must leave no comma
             // and no blank line in the text.
             auto* elements = Tarvik::Array<JsonNode*>::New(3);
             (*elements)[1] = JsonNode::Create(2);
             return Tarvik::New<JsonNode>(elements);
         },
         true, "[\n\t2\n]"},
        {"102 nested arrays: level 101 writes nothing", [] { return Chain(102); }, false, nullptr},
    };
    for (const WriteCase& c : cases)
    {
        // The null row is the 102-level chain. Counting the root as level 0, levels 0 to 100 write
        // their brackets and level 101 writes nothing, which leaves 101 opening and 101 closing
        // brackets.
        const std::string expected = c.expected != nullptr ? c.expected : std::string(101, '[') + std::string(101, ']');
        EXPECT_EQ(expected, Text(c.make()->ToJson(c.pretty))) << c.what;
    }
}

TEST_F(JsonNodeWrite, NumbersUseTheCultureSymbols)
{
    {
        CultureScope minus(&kMinusSignCulture);
        // The literal is split because a hex escape takes in every hex digit after it: written in
        // one piece, the 5 would become part of the last escape.
        EXPECT_EQ("\xE2\x88\x92"
                  "5",
                  Text(JsonNode::Create(int64_t{-5})->ToJson()));
    }
    CultureScope comma(&kCommaCulture);
    EXPECT_EQ("0,5", Text(JsonNode::Create(0.5f)->ToJson()));
    EXPECT_EQ("-Infinity", Text(JsonNode::Create(-HUGE_VALF)->ToJson())) << "the tree's own tokens, not the culture's";
}

TEST_F(JsonNodeWrite, WrittenTextsReadBack)
{
    // The tree has every kind except Raw, plus empty containers and an escaped quote. -2.25 has an
    // exact binary form, so the comparison does not hang on rounding.
    JsonNode* tree = Parse("{\"a\":[1,-2.25,\"s\\\"t\",true,null,{}],\"b\":{\"c\":[[]]},\"d\":NaN}");
    for (bool pretty : {false, true})
        EXPECT_EQ(Describe(tree), Describe(Parse(Text(tree->ToJson(pretty)).c_str()))) << pretty;
}

TEST_F(JsonNodeWrite, IncrementalWriteOfASmallTreeIsOneElement)
{
    // SetUp left the step at 0, so the slice never ends and the whole text comes as a single
    // element without pauses.
    JsonNode* tree = Wide(3);
    EXPECT_EQ((std::vector<std::string>{"{\"list\":[0,1,2],\"obj\":{\"k\":\"v\"}}"}),
              Elements(tree->ToJsonIncrementally(false)));
    EXPECT_EQ((std::vector<std::string>{Text(tree->ToJson(true))}), Elements(tree->ToJsonIncrementally(true)));
}

TEST_F(JsonNodeWrite, IncrementalWritePausesWhileTheClockPassesTheSlice)
{
    JsonNode* tree = Wide(200);
    g_step = 1000000; // 1 ms per reading of the clock
    Tarvik::IEnumerable* sequence = tree->ToJsonIncrementally(true);
    std::vector<std::string> first = Elements(sequence);
    // This check has to be fatal: `first.back()` below needs an element, and the loop over the
    // pauses would prove nothing on a short list.
    ASSERT_GT(first.size(), 5u);
    for (std::size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_EQ("-", first[i]) << i;
    EXPECT_EQ(Text(tree->ToJson(true)), first.back());
    // Every enumeration starts again with its own state.
    EXPECT_EQ(first, Elements(sequence));

    // The clock stands while the caller holds a pause: only writing time counts.
    Tarvik::IEnumerator* e = sequence->GetEnumerator();
    // The first step runs only up to the first pause, which shows as a null element. The write is
    // unfinished here, and the next MoveNext takes it up again.
    ASSERT_TRUE(e->MoveNext());
    ASSERT_EQ(nullptr, e->get_Current());
    EXPECT_FALSE(JsonNode::get_IncrementalClock()->get_IsRunning());
    EXPECT_EQ(0, JsonNode::get_IncrementalClock()->get_ElapsedTicks());
    ASSERT_TRUE(e->MoveNext());
    // Stopping early leaves nothing running behind.
    Tarvik::Cast<Tarvik::IDisposable>(Tarvik::AsObject(e))->Dispose();
    // Disposal ends the enumerator in the middle of the write, so the element with the full text
    // never comes.
    EXPECT_FALSE(e->MoveNext());
}

TEST_F(JsonNodeWrite, WriteToIncrementallyAppendsToTheBuilder)
{
    JsonNode* tree = Wide(2);
    auto* builder = Tarvik::New<Tarvik::StringBuilder>();
    builder->AppendUtf8("x=");
    // Here the text goes into the builder and the sequence carries only pauses. With the clock
    // standing still there are none, so an empty sequence still means a complete write.
    Tarvik::IEnumerable* sequence = tree->WriteToIncrementally(0, builder, false);
    EXPECT_EQ("x=", Text(builder->ToString())) << "nothing happens before the first element is asked for";
    EXPECT_TRUE(Elements(sequence).empty());
    EXPECT_EQ("x={\"list\":[0,1],\"obj\":{\"k\":\"v\"}}", Text(builder->ToString()));
    // Below the depth cut the sequence ends at once.
    EXPECT_TRUE(Elements(tree->WriteToIncrementally(JsonNode::kMaxWriteDepth + 1, builder, false)).empty());
}

TEST_F(JsonNodeWrite, PrerenderIncrementallyKeepsTheKindUntilTheEnd)
{
    JsonNode* tree = Wide(50);
    g_step = 3000000;
    Tarvik::IEnumerator* e = tree->PrerenderIncrementally()->GetEnumerator();
    int pauses = 0;
    while (e->MoveNext())
    {
        EXPECT_EQ(nullptr, e->get_Current());
        // Between steps the tree must still be an ordinary Object without text, because the caller
        // can use it during each pause.
        EXPECT_EQ(JsonNodeKind::Object, tree->kind);
        EXPECT_EQ(nullptr, tree->text);
        ++pauses;
    }
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(JsonNodeKind::Raw, tree->kind);
    // The expected text comes from a fresh tree: this one is Raw by now and writes its stored text
    // verbatim, so it would only be compared with itself.
    EXPECT_EQ(Text(Wide(50)->ToJson(false)), Text(tree->text));
    EXPECT_EQ(2, tree->get_Count()) << "the lists stay";
    // A Raw node is left as it is.
    EXPECT_TRUE(Elements(tree->PrerenderIncrementally()).empty());
}
} // namespace

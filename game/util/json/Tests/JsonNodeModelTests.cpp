// The JSON tree's nodes: creation, edits that change a node's kind, member lookups and typed reads, merging,
// copying and the string map.

#include "game/util/json/Tests/JsonTestSupport.h"

#include "Tarvik/Dictionary.h"

#include <vector>

namespace
{
using namespace jsontest;

// Builds small trees, edits them and compares the text Describe gives for the result, which shows
// each node's kind, absent children and names left on an Array, none of which plain JSON text
// would reveal. This builder and the one below it make new nodes on every call, so a case can edit
// its tree without affecting the next. The edit rules sit in one table; the later tests cover
// lookups, typed reads, sharing of nodes, the string map and callbacks that fill a node.
JsonNode* ArrayOf(std::initializer_list<int32_t> values)
{
    JsonNode* node = JsonNode::NewArray();
    for (int32_t v : values)
        node->Add(v);
    return node;
}

// {a: 1, b: 2}
JsonNode* ObjectAB()
{
    JsonNode* node = JsonNode::NewObject();
    node->AddMember(S("a"), 1);
    node->AddMember(S("b"), 2);
    return node;
}

// One row of the edit table: run builds a tree, edits it and returns the node to describe. The
// label is printed on a mismatch, and the remaining rows still run.
struct EditCase
{
    const char* what;
    std::function<JsonNode*()> run;
    const char* expected;
};

class JsonNodeModel : public JsonTreeTest
{
};

TEST_F(JsonNodeModel, EditsGiveTheKindsAndMembersOfTheirRules)
{
    const EditCase cases[] = {
        {"AddMember on an Array of two names the elements by their indices",
         []
         {
             // An Array's elements have no names, so turning it into an Object gives them "0" and
             // "1" before n is appended.
             JsonNode* node = ArrayOf({1, 2});
             node->AddMember(S("n"), 3);
             return node;
         },
         "{0=Int:1, 1=Int:2, n=Int:3}"},
        {"Add on an Object makes an Array of three that still lists a and b",
         []
         {
             JsonNode* node = ObjectAB();
             // Add changes the kind but leaves the name list alone: it still holds two names for
             // three children. Code that pairs names with children by index must check the kind
             // first.
             node->Add(3);
             return node;
         },
         "[Int:1, Int:2, Int:3] names(a,b)"},
        {"AddMember after that renames by index instead of keeping stale names",
         []
         {
             JsonNode* node = ObjectAB();
             node->Add(3);
             // The leftover a and b are not extended; the names are built anew as 0, 1 and 2, so
             // that names and children match in number again.
             node->AddMember(S("n"), 4);
             return node;
         },
         "{0=Int:1, 1=Int:2, 2=Int:3, n=Int:4}"},
        {"SetMember on an existing member moves it to the end",
         []
         {
             JsonNode* node = ObjectAB();
             // Works as a removal followed by an append, so the order of members changes even when
             // only a value is replaced.
             node->SetMember(S("a"), 3);
             return node;
         },
         "{b=Int:2, a=Int:3}"},
        {"SetMember on a missing member appends it",
         []
         {
             JsonNode* node = ObjectAB();
             node->SetMember(S("c"), true);
             return node;
         },
         "{a=Int:1, b=Int:2, c=Bool:true}"},
        {"duplicate names are kept; RemoveMember takes the first",
         []
         {
             JsonNode* node = ObjectAB();
             node->AddMember(S("a"), 9);
             // Takes away the older a with the value 1; the one with 9 stays. The removal of zz
             // after it finds nothing and has no effect.
             node->RemoveMember(S("a"));
             node->RemoveMember(S("zz"));
             return node;
         },
         "{b=Int:2, a=Int:9}"},
        {"absent nodes are ignored by Add and AddMember",
         []
         {
             JsonNode* node = JsonNode::Create();
             // The cast picks the overload for nodes; a bare nullptr would fit the ones for texts
             // and callbacks too. The node stays Null and does not become an empty container.
             node->Add(static_cast<JsonNode*>(nullptr));
             node->AddMember(S("x"), static_cast<JsonNode*>(nullptr));
             return node;
         },
         "Null"},
        {"Clear empties the lists and keeps the kind Null",
         []
         {
             JsonNode* node = ObjectAB();
             node->Clear();
             return node;
         },
         "Null"},
        {"Item written past the end does nothing, below it replaces",
         []
         {
             JsonNode* node = ArrayOf({1, 2});
             // Index 5 is past the two elements, so the write is dropped without an error and the
             // list does not grow.
             node->set_Item(5, JsonNode::Create(true));
             node->set_Item(1, JsonNode::CreateString(S("two")));
             return node;
         },
         "[Int:1, String:two]"},
        {"a map of texts gives one String member per entry",
         []
         {
             auto* map = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>();
             map->Add(S("k"), S("v"));
             // The value is a backslash followed by n, two characters, and is stored as such: the
             // map's texts are taken literally and not parsed.
             map->Add(S("n"), S("\\n"));
             return JsonNode::Create(map);
         },
         "{k=String:v, n=String:\\n}"},
        {"a sequence keeps absent entries as absent children",
         []
         {
             // Slot 0 is never set and stays null. It still takes up a place among the children,
             // so code that walks them must expect null; the writers skip such a child.
             auto* elements = Tarvik::Array<JsonNode*>::New(2);
             (*elements)[1] = JsonNode::Create(1.5f);
             return Tarvik::New<JsonNode>(elements);
         },
         "[absent, Float:1.5]"},
        {"TakeOver into a fresh node without lists makes the lists it needs",
         []
         {
             JsonNode* node = JsonNode::Create();
             node->TakeOver(ObjectAB());
             node->AddMember(S("c"), 3);
             return node;
         },
         "{a=Int:1, b=Int:2, c=Int:3}"},
        {"merging an Array of three into one of two changes nothing",
         []
         {
             // The right Array is longer than the left one, and in that case not even the elements
             // both have are merged.
             JsonNode* node = ArrayOf({1, 2});
             node->Merge(ArrayOf({7, 8, 9}));
             return node;
         },
         "[Int:1, Int:2]"},
        {"merging arrays replaces scalars of the same kind only",
         []
         {
             JsonNode* node = ArrayOf({1, 2, 3});
             JsonNode* right = JsonNode::NewArray();
             right->Add(7);
             // Index 0 holds a number on both sides and becomes 7. Here a text meets the number 2,
             // the kinds differ, and the left value stays. Index 2 has no counterpart and stays
             // too.
             right->Add(S("not a number"));
             node->Merge(right);
             return node;
         },
         "[Int:7, Int:2, Int:3]"},
        {"merging objects recurses into containers and moves replaced scalars to the end",
         []
         {
             JsonNode* left = ObjectAB();
             JsonNode* inner = JsonNode::NewObject();
             inner->AddMember(S("x"), 1);
             left->AddMember(S("o"), inner);
             JsonNode* right = JsonNode::NewObject();
             right->AddMember(S("a"), 5);
             JsonNode* innerRight = JsonNode::NewObject();
             innerRight->AddMember(S("y"), 2);
             right->AddMember(S("o"), innerRight);
             right->AddMember(S("list"), ArrayOf({4}));
             // Starting from a, b, o: the new a of 5 replaces the old one and goes to the end, o
             // is merged in place and keeps its position, and list is appended. That gives b, o,
             // a, list.
             left->Merge(right);
             return left;
         },
         "{b=Int:2, o={x=Int:1, y=Int:2}, a=Int:5, list=[Int:4]}"},
        {"merging into a Null node takes the other tree over",
         []
         {
             JsonNode* node = JsonNode::NewNull();
             node->Merge(ArrayOf({1}));
             return node;
         },
         "[Int:1]"},
        {"Clone comes back through text: a Raw child is parsed",
         []
         {
             JsonNode* node = JsonNode::NewArray();
             node->Add(JsonNode::CreateRaw(S("{\"r\":[1,true]}")));
             // The copy is written out and parsed again, so it matches the original in content but
             // not always in kind: the Raw child comes back as an Object.
             return node->Clone();
         },
         "[{r=[Int:1, Bool:true]}]"},
        {"Prerender renders the text and keeps the lists",
         []
         {
             JsonNode* node = ObjectAB();
             node->Prerender();
             // Rendering a node that is already Raw leaves its text as it was.
             node->Prerender();
             return node;
         },
         "Raw:{\"a\":1,\"b\":2}"},
    };
    for (const EditCase& c : cases)
        EXPECT_EQ(c.expected, Describe(c.run())) << c.what;
}

TEST_F(JsonNodeModel, CountIndexAndMemberQueries)
{
    JsonNode* flag = JsonNode::Create(true);
    // A node that is no container answers -1, not 0, which tells it apart from an empty list.
    EXPECT_EQ(-1, flag->get_Count());
    EXPECT_EQ(nullptr, flag->GetMember(S("a")));
    JsonNode* list = ArrayOf({1, 2});
    EXPECT_EQ(nullptr, list->GetMember(S("0"))) << "an Array has no members";
    EXPECT_EQ(nullptr, list->get_Item(2));
    // Reading past the end gives null, but a negative index raises. Only the first 27 characters,
    // the exception's name, are compared, so the wording of the message is free.
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { list->get_Item(-1); }).substr(0, 27));

    JsonNode* object = ObjectAB();
    // With no names asked for, an Object always qualifies; an Array does not, as the last check of
    // this kind below shows.
    EXPECT_TRUE(object->HasMembers(Tarvik::Array<Tarvik::String*>::New(0)));
    auto* names = Tarvik::Array<Tarvik::String*>::New(2);
    (*names)[0] = S("b");
    (*names)[1] = S("a");
    EXPECT_TRUE(object->HasMembers(names));
    (*names)[1] = S("A");
    EXPECT_FALSE(object->HasMembers(names)) << "names compare case-sensitively";
    EXPECT_FALSE(list->HasMembers(Tarvik::Array<Tarvik::String*>::New(0)));

    // A prerendered object is object-like and keeps its members.
    object->Prerender();
    EXPECT_TRUE(object->get_IsObject());
    // The kind is Raw now, yet the lookup still works from the lists that rendering left in place.
    EXPECT_EQ("Int:2", Describe(object->GetMember(S("b"))));
    // A parsed Raw node has no member names.
    JsonNode* raw = JsonNode::CreateRaw(S("{\"a\":1}"));
    // Being object-like does not mean having members to look up: for this node it holds although
    // no name can be found.
    EXPECT_TRUE(raw->get_IsObject() && !raw->get_IsContainer());
    EXPECT_FALSE(raw->HasMember(S("a")));
}

TEST_F(JsonNodeModel, GetMemberWithHandlers)
{
    JsonNode* object = ObjectAB();
    // Static because the handlers are captureless lambdas turned into plain function pointers and
    // cannot hold a reference to a local. It is cleared below, so a repeated run in the same
    // process starts empty.
    static std::vector<std::string> calls;
    calls.clear();
    auto* onMember = Game::MemberHandler::Create<Game::MemberHandler>(+[](JsonNode* found)
                                                                      { calls.push_back("found " + Describe(found)); });
    auto* onMissing = Game::MissingMemberHandler::Create<Game::MissingMemberHandler>(
        +[](Tarvik::String* name) { calls.push_back("missing " + name->ToUtf8()); });
    object->GetMember(S("a"), onMember, onMissing);
    object->GetMember(S("z"), onMember, onMissing);
    object->GetMember(S("b"), nullptr, onMissing);
    // Nothing is recorded for this call: the name is missing and there is no handler to tell.
    object->GetMember(S("z"), onMember, nullptr);
    EXPECT_EQ((std::vector<std::string>{"found Int:1", "missing z", "missing b"}), calls)
        << "without a member handler the missing one is called even for an existing member";
}

TEST_F(JsonNodeModel, TypedReadsTakeTheMembersFieldsAsTheyAre)
{
    JsonNode* object = JsonNode::NewObject();
    object->AddMember(S("big"), int64_t{16777217});
    object->AddMember(S("neg"), -2.75f);
    object->AddMember(S("flag"), true);
    object->AddMember(S("word"), S("w"));

    int64_t big = 0;
    EXPECT_TRUE(object->TryGetMember(big, S("big")));
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and becomes 16777216.
    // Larger values read this way can lose their low digits.
    EXPECT_EQ(16777216, big) << "the single-precision value, not the integer form";
    int32_t truncated = 0;
    EXPECT_TRUE(object->TryGetMember(truncated, S("neg")));
    EXPECT_EQ(-2, truncated);
    uint32_t wrapped = 0;
    EXPECT_TRUE(object->TryGetMember(wrapped, S("neg")));
    // -2.75 is cut to -2 as a 64-bit integer, and its low 32 bits are 0xFFFFFFFE.
    EXPECT_EQ(0xFFFFFFFEu, wrapped) << "unsigned through the 64-bit truncation";
    // Starts at 1 so that the 0 can only come from the read. True means the member exists, not
    // that it holds a number.
    float number = 1.0f;
    EXPECT_TRUE(object->TryGetMember(number, S("word")));
    EXPECT_EQ(0.0f, number) << "a member of another kind yields its field";
    Tarvik::String* word = nullptr;
    EXPECT_TRUE(object->TryGetMember(word, S("word")));
    EXPECT_EQ("w", Text(word));
    bool flag = false;
    EXPECT_TRUE(object->TryGetMember(flag, S("flag")));
    EXPECT_TRUE(flag);

    // A fallback is stored first; a missing member leaves it.
    int32_t fallback = 0;
    // Returns false although the variable was written; a caller that passes a fallback can use the
    // value without looking at the result.
    EXPECT_FALSE(object->TryGetMember(fallback, S("none"), 42));
    EXPECT_EQ(42, fallback);

    // On a Raw node: bool and float are not read at all; the others call the missing-member handler.
    static int missing = 0;
    missing = 0;
    auto* onMissing =
        Game::MissingMemberHandler::Create<Game::MissingMemberHandler>(+[](Tarvik::String*) { ++missing; });
    JsonNode* raw = JsonNode::CreateRaw(S("{\"flag\":true}"));
    bool untouched = true;
    EXPECT_FALSE(raw->TryGetMember(untouched, S("flag"), onMissing));
    EXPECT_TRUE(untouched);
    Tarvik::String* text = S("kept");
    EXPECT_FALSE(raw->TryGetMember(text, S("flag"), onMissing));
    EXPECT_EQ("kept", Text(text));
    EXPECT_EQ(2, missing);
}

TEST_F(JsonNodeModel, ClearKeepsTheIntegerForm)
{
    JsonNode* number = JsonNode::Create(int32_t{7});
    EXPECT_TRUE(number->isInteger);
    // An integer node fills both number fields, so reads of the float work on it as well.
    EXPECT_EQ(7.0f, number->floatValue);
    number->Clear();
    EXPECT_EQ(JsonNodeKind::Null, number->kind);
    // The writer prefers the integer form when this is set: a cleared node given the kind Number
    // and a new floatValue would still be written as 7.
    EXPECT_TRUE(number->isInteger);
    EXPECT_EQ(7, number->integerValue);
    EXPECT_EQ(0.0f, number->floatValue);
    EXPECT_EQ("", Text(number->text));
}

TEST_F(JsonNodeModel, NodesAreSharedNotCopied)
{
    JsonNode* shared = ArrayOf({1});
    JsonNode* a = JsonNode::NewObject();
    JsonNode* b = JsonNode::NewArray();
    a->AddMember(S("s"), shared);
    b->Add(shared);
    // Edits the list after both parents hold it, and the change shows in both. A caller who needs
    // separate trees has to clone first.
    shared->Add(2);
    EXPECT_EQ("{s=[Int:1, Int:2]}", Describe(a));
    EXPECT_EQ("[[Int:1, Int:2]]", Describe(b));
    // A merge hands the right tree's own nodes to the left one.
    JsonNode* left = JsonNode::NewObject();
    left->Merge(a);
    // Compares pointers: after a merge the two trees have this node in common, and an edit through
    // one is seen in the other.
    EXPECT_EQ(shared, left->GetMember(S("s")));
}

TEST_F(JsonNodeModel, StringMapOfScalarMembers)
{
    JsonNode* object = JsonNode::NewObject();
    object->AddMember(S("s"), S("text"));
    object->AddMember(S("n"), 1.5f);
    object->AddMember(S("i"), int32_t{3});
    object->AddMember(S("b"), false);
    object->AddMember(S("o"), JsonNode::NewObject());
    object->AddMember(S("z"), JsonNode::NewNull());
    auto describe = [](Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* map)
    {
        std::string out;
        for (auto& entry : *map)
            out += entry.key->ToUtf8() + "=" + entry.value->ToUtf8() + ";";
        return out;
    };
    // The Object and the Null member are left out. The bool reads "False", with a capital, unlike
    // the "false" of the JSON writer.
    EXPECT_EQ("s=text;n=1.5;i=3;b=False;", describe(object->ToStringMap()));
    {
        // The comma culture holds only within this block. Numbers in the map follow the current
        // culture, so such a text should not be taken for a fixed format.
        CultureScope comma(&kCommaCulture);
        EXPECT_EQ("s=text;n=1,5;i=3;b=False;", describe(object->ToStringMap()));
    }
    EXPECT_EQ(nullptr, ArrayOf({1})->ToStringMap());

    // A node accepts a second s, but the map's keys must be unique, so the conversion raises
    // instead of dropping one of the two.
    object->AddMember(S("s"), S("again"));
    EXPECT_EQ("ArgumentException: An item with the same key has already been added.",
              RaisedBy([&] { object->ToStringMap(); }));
}

TEST_F(JsonNodeModel, FillerCallbacksFillFreshNodes)
{
    // The same callback serves all three calls. It receives a node without members, and its
    // AddMember is what turns that node into an Object.
    auto* filler =
        Game::JsonNodeFiller::Create<Game::JsonNodeFiller>(+[](JsonNode* node) { node->AddMember(S("filled"), 1); });
    EXPECT_EQ("{filled=Int:1}", Describe(JsonNode::Create(filler)));
    JsonNode* list = JsonNode::NewArray();
    list->Add(filler);
    JsonNode* object = JsonNode::NewObject();
    object->AddMember(S("x"), filler);
    EXPECT_EQ("[{filled=Int:1}]", Describe(list));
    EXPECT_EQ("{x={filled=Int:1}}", Describe(object));
}
} // namespace

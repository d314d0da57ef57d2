#pragma once
// The game's own mutable JSON tree: one node per JSON value, object and array nodes holding their children.
// Nodes are shared by reference: adding a node stores that very node, so one node may sit in several
// containers. An object keeps its member names and values in two parallel lists; several members may share a
// name and lookups take the first, compared ordinally. Nothing is escaped or unescaped anywhere: a string
// node holds the characters that stood between its quotes. Numbers and booleans are read and written with the
// class library's conversions in the current culture. Lists come into being lazily; a tree belongs to the
// thread that uses it.
//
// The parser lives in JsonNodeParse.cpp, the writers in JsonNodeWrite.cpp.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string_view>

namespace Tarvik
{
class Stopwatch;
class StringBuilder;
} // namespace Tarvik

namespace Game
{
enum class JsonNodeKind : int32_t
{
    Null = 0, // also a fresh or cleared node
    String = 1,
    Number = 2,
    Object = 3,
    Array = 4,
    Bool = 5,
    Raw = 6, // a subtree already rendered as JSON text, written out verbatim
};

class JsonNodeFiller;
class MissingMemberHandler;
class MemberHandler;

class JsonNode final : public Tarvik::Object
{
    TARVIK_CLASS(JsonNode, Tarvik::Object)

public:
    using NameList = Tarvik::List<Tarvik::String*>;
    using NodeList = Tarvik::List<JsonNode*>;

    // A text nested deeper than this many containers ends the parse with InsufficientExecutionStackException:
    // the parser descends once per level, and the writer writes 100 levels at most.
    static constexpr int32_t kMaxParseNesting = 256;
    // Nodes below this level are not written.
    static constexpr int32_t kMaxWriteDepth = 100;
    // Pause of the incremental writers: the single-precision 0.008 seconds, compared as a double.
    static constexpr double kIncrementalSlice = static_cast<double>(0.008f);

    // The six characters the parser takes for white space.
    static constexpr char16_t kWhitespaceChars[6] = {u' ', u'\t', u'\n', u'\r', u'\f', u'\uFEFF'};
    static bool IsWhitespace(char16_t c)
    {
        // Asked for every character of every level: most characters are above the space and not the mark.
        if (c > u' ')
            return c == u'\uFEFF';
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }

    // The tokens of the three special numbers, read and written verbatim.
    static constexpr std::u16string_view kPositiveInfinity = u"Infinity";
    static constexpr std::u16string_view kNegativeInfinity = u"-Infinity";
    static constexpr std::u16string_view kNotANumber = u"NaN";

    // Each constructor has a Create twin with the same effect.
    JsonNode() = default;
    // Object gets empty member lists, Array an empty element list, other kinds none.
    explicit JsonNode(JsonNodeKind kind);
    explicit JsonNode(bool value);
    explicit JsonNode(float value);
    explicit JsonNode(int32_t value);
    explicit JsonNode(int64_t value);
    // Parses the text (see Parse).
    JsonNode(Tarvik::String* text, int32_t maxDepth, bool keepExcess, bool strict);
    // A Null node handed to the filler.
    explicit JsonNode(JsonNodeFiller* filler);
    // One String member per entry, in the map's order.
    explicit JsonNode(Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* map);
    // An Object whose members are the map's very nodes, in its order.
    explicit JsonNode(Tarvik::Dictionary<Tarvik::String*, JsonNode*>* members);
    // An Array holding the nodes in order; absent entries stay absent children.
    explicit JsonNode(Tarvik::Array<JsonNode*>* elements);

    static JsonNode* Create() { return Tarvik::New<JsonNode>(); }
    static JsonNode* Create(JsonNodeKind kind) { return Tarvik::New<JsonNode>(kind); }
    static JsonNode* NewNull() { return Create(JsonNodeKind::Null); }
    static JsonNode* NewObject() { return Create(JsonNodeKind::Object); }
    static JsonNode* NewArray() { return Create(JsonNodeKind::Array); }
    static JsonNode* Create(bool value) { return Tarvik::New<JsonNode>(value); }
    static JsonNode* Create(float value) { return Tarvik::New<JsonNode>(value); }
    static JsonNode* Create(int32_t value) { return Tarvik::New<JsonNode>(value); }
    static JsonNode* Create(int64_t value) { return Tarvik::New<JsonNode>(value); }
    static JsonNode* Create(Tarvik::String* text, int32_t maxDepth, bool keepExcess, bool strict)
    {
        return Tarvik::New<JsonNode>(text, maxDepth, keepExcess, strict);
    }
    static JsonNode* Create(JsonNodeFiller* filler) { return Tarvik::New<JsonNode>(filler); }
    static JsonNode* Create(Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* map)
    {
        return Tarvik::New<JsonNode>(map);
    }
    static JsonNode* CreateString(Tarvik::String* text);
    static JsonNode* CreateRaw(Tarvik::String* text);

    // Queries.
    bool get_IsNull() const { return kind == JsonNodeKind::Null; }
    bool get_IsString() const { return kind == JsonNodeKind::String; }
    bool get_IsNumber() const { return kind == JsonNodeKind::Number; }
    bool get_IsBool() const { return kind == JsonNodeKind::Bool; }
    bool get_IsArray() const { return kind == JsonNodeKind::Array; }
    // Object-like: Object or Raw; the member queries accept both.
    bool get_IsObject() const { return kind == JsonNodeKind::Object || kind == JsonNodeKind::Raw; }
    bool get_IsContainer() const { return kind == JsonNodeKind::Object || kind == JsonNodeKind::Array; }
    // The number of children; -1 without a children list.
    int32_t get_Count() const { return children != nullptr ? children->Count() : -1; }
    float get_FloatValue() const { return floatValue; }
    // The child at the index, absent at or past the end; ArgumentOutOfRangeException for a negative index.
    JsonNode* get_Item(int32_t index);
    // Replaces the child at an index below Count; does nothing otherwise.
    void set_Item(int32_t index, JsonNode* node);
    JsonNode* get_Item(Tarvik::String* name) { return GetMember(name); }
    void set_Item(Tarvik::String* name, JsonNode* node) { SetMember(name, node); }

    // The child of the first member of that name; absent unless the node is object-like.
    JsonNode* GetMember(Tarvik::String* name);
    // Calls onMember with the member when onMember is given, the node is object-like and the member exists;
    // otherwise calls onMissing with the name when that is given.
    void GetMember(Tarvik::String* name, MemberHandler* onMember, MissingMemberHandler* onMissing);
    bool HasMember(Tarvik::String* name);
    // Every name present; true for no names on an object-like node.
    bool HasMembers(Tarvik::Array<Tarvik::String*>* names);

    // Typed member reads. bool and float read from an Object only, the others from an Object or a Raw node;
    // the member's own kind plays no part (its field is read as it is). A missing member calls onMissing with
    // the name, leaves the variable as it was and answers false.
    bool TryGetMember(bool& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    bool TryGetMember(float& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    // int32, int64 and uint32 read the single-precision value truncated toward zero.
    bool TryGetMember(int32_t& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    bool TryGetMember(int64_t& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    bool TryGetMember(uint32_t& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    bool TryGetMember(Tarvik::String*& value, Tarvik::String* name, MissingMemberHandler* onMissing = nullptr);
    // The same with a fallback stored into the variable first.
    bool TryGetMember(bool& value, Tarvik::String* name, bool fallback);
    bool TryGetMember(float& value, Tarvik::String* name, float fallback);
    bool TryGetMember(int32_t& value, Tarvik::String* name, int32_t fallback);
    bool TryGetMember(int64_t& value, Tarvik::String* name, int64_t fallback);
    bool TryGetMember(uint32_t& value, Tarvik::String* name, uint32_t fallback);
    bool TryGetMember(Tarvik::String*& value, Tarvik::String* name, Tarvik::String* fallback);

    // Editing. An absent node is ignored by Add and AddMember.
    // Makes the node an Array (member names stay as they were) and appends.
    void Add(JsonNode* node);
    void Add(bool value) { Add(Create(value)); }
    void Add(float value) { Add(Create(value)); }
    void Add(int32_t value) { Add(Create(value)); }
    void Add(Tarvik::String* value) { Add(CreateString(value)); }
    void Add(JsonNodeFiller* filler) { Add(Create(filler)); }
    // Makes the node an Object (an Array's elements become members named by their indices) and appends the
    // member; duplicate names are kept.
    void AddMember(Tarvik::String* name, JsonNode* node);
    void AddMember(Tarvik::String* name, bool value) { AddMember(name, Create(value)); }
    void AddMember(Tarvik::String* name, float value) { AddMember(name, Create(value)); }
    void AddMember(Tarvik::String* name, int32_t value) { AddMember(name, Create(value)); }
    void AddMember(Tarvik::String* name, int64_t value) { AddMember(name, Create(value)); }
    void AddMember(Tarvik::String* name, Tarvik::String* value) { AddMember(name, CreateString(value)); }
    void AddMember(Tarvik::String* name, JsonNodeFiller* filler) { AddMember(name, Create(filler)); }
    // Removes the first member of that name, if any, then adds: the member moves to the end.
    void SetMember(Tarvik::String* name, JsonNode* node);
    void SetMember(Tarvik::String* name, Tarvik::String* value) { SetMember(name, CreateString(value)); }
    void SetMember(Tarvik::String* name, bool value) { SetMember(name, Create(value)); }
    void SetMember(Tarvik::String* name, float value) { SetMember(name, Create(value)); }
    void SetMember(Tarvik::String* name, int32_t value) { SetMember(name, Create(value)); }
    void RemoveMember(Tarvik::String* name);
    // Kind Null; the lists emptied (not dropped), text empty, float 0, bool false. The integer form stays.
    void Clear();
    // Appends the other node's children and names to this node's lists (a list this node lacks is made when
    // the other has one), then copies its scalar fields and kind.
    void TakeOver(JsonNode* other);
    // Merges the other tree into this one (MergeInto); the other tree is not changed.
    void Merge(JsonNode* other) { MergeInto(this, other); }
    static void MergeInto(JsonNode* left, JsonNode* right);
    // A copy through a compact write and a read without depth limit.
    JsonNode* Clone();
    // Renders the node into its text as compact JSON and makes it Raw; the lists stay.
    void Prerender();
    // An Object's String, Number and Bool members as texts; absent for other kinds. ArgumentException (the
    // map's duplicate key) when two of those members share a name.
    Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* ToStringMap();

    // Parser. Fills this fresh node from the text. maxDepth -1 keeps no children (with keepExcess, each
    // child's text as a Raw node), n >= 0 parses children with n - 1, below -1 means no limit; strict takes
    // only text that starts with a bracket. Malformed text never fails: what cannot be read becomes Null.
    // An out-of-range number ends the parse with OverflowException, a text nested deeper than
    // kMaxParseNesting with InsufficientExecutionStackException.
    void Parse(Tarvik::String* text, int32_t maxDepth, bool keepExcess, bool strict);

    // Writers.
    Tarvik::String* ToJson(bool pretty = false);
    // Appends this node at nesting level `depth` (0 for the root).
    void WriteTo(int32_t depth, Tarvik::StringBuilder* builder, bool pretty);
    Tarvik::String* ToString() override { return ToJson(false); }
    Tarvik::String* ToString(bool pretty) { return ToJson(pretty); }
    // Lazy, re-enumerable sequences that pause (yield an absent element) whenever the writer has worked more
    // than 8 ms on incrementalClock since the last pause. ToJsonIncrementally ends with the whole text.
    Tarvik::IEnumerable* ToJsonIncrementally(bool pretty);
    Tarvik::IEnumerable* WriteToIncrementally(int32_t depth, Tarvik::StringBuilder* builder, bool pretty);
    Tarvik::IEnumerable* PrerenderIncrementally();
    // The stopwatch every incremental write shares.
    static Tarvik::Stopwatch* get_IncrementalClock();

    // The coroutines behind the sequences (each enumeration runs one from its start).
    Tarvik::Enumerator RunWriteIncrementally(int32_t depth, Tarvik::StringBuilder* builder, bool pretty);
    Tarvik::Enumerator RunToJsonIncrementally(bool pretty);
    Tarvik::Enumerator RunPrerenderIncrementally();

    // Fields, in this order.
    JsonNodeKind kind = JsonNodeKind::Null;
    NodeList* children = nullptr;
    NameList* memberNames = nullptr;
    Tarvik::String* text = nullptr;
    float floatValue = 0.0f;
    bool isInteger = false;
    int64_t integerValue = 0;
    bool boolValue = false;

    static Tarvik::Stopwatch* s_incrementalClock;

private:
    NodeList* Children();
    NameList* MemberNames();
    // Index of the first member of that name on an object-like node; -1 when there is none.
    int32_t FindMember(Tarvik::String* name) const;
    // The member node a typed read reads from, or null (onMissing called) when it is missing.
    JsonNode* MemberToRead(Tarvik::String* name, bool rawAccepted, MissingMemberHandler* onMissing);
    void ParseText(std::u16string_view text, int32_t maxDepth, bool keepExcess, bool strict, int32_t nesting);
    void ScanContainer(std::u16string_view text, int32_t maxDepth, bool keepExcess, int32_t nesting);
};

// Fills a fresh node.
class JsonNodeFiller final : public Tarvik::Delegate<void(JsonNode*)>
{
    TARVIK_CLASS(JsonNodeFiller, Tarvik::Delegate<void(JsonNode*)>)
};

// Receives the name of a member that was not found.
class MissingMemberHandler final : public Tarvik::Delegate<void(Tarvik::String*)>
{
    TARVIK_CLASS(MissingMemberHandler, Tarvik::Delegate<void(Tarvik::String*)>)
};

// Receives a member node that was found.
class MemberHandler final : public Tarvik::Delegate<void(JsonNode*)>
{
    TARVIK_CLASS(MemberHandler, Tarvik::Delegate<void(JsonNode*)>)
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::JsonNodeKind)

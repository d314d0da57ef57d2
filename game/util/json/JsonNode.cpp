/*
 * Implements the JSON tree's single node type: a kind tag plus fields of which only some count for
 * each kind. Containers keep their nodes in one list, and objects keep a second list of names that
 * has to stay index for index in step with it, so methods that add or remove members touch both.
 * Adding to a node can change its kind, which is how an empty node grows into an array or an
 * object. Reading goes through a linear search by name, on which the TryGetMember family, merging
 * and replacing all build. Clone and Prerender go through the JSON text instead of the tree, and
 * the registrations at the end expose the type to scripts.
 */
#include "game/util/json/JsonNode.h"

#include "game/util/GameImage.h"

#include "Tarvik/Convert.h"
#include "Tarvik/Culture.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Stopwatch.h"
#include "Tarvik/StringBuilder.h"

#include <cstdint>
#include <string>

namespace Game
{
namespace
{
// Gives the name an array element receives when AddMember turns its array into an object: 0, 1, 2
// and so on.
Tarvik::String* IndexText(int32_t index)
{
    std::string text;
    Tarvik::AppendGeneral(Tarvik::CurrentNumberFormat(), int64_t{index}, text);
    return Tarvik::String::New(std::string_view(text));
}
} // namespace

// One clock for all nodes, created by get_IncrementalClock when first asked for.
Tarvik::Stopwatch* JsonNode::s_incrementalClock = nullptr;

JsonNode::JsonNode(JsonNodeKind nodeKind) : kind(nodeKind)
{
    // An Object starts with both lists and an Array with children alone; the remaining kinds get
    // neither here. AddMember relies on this, as it uses both lists of an Object without a check,
    // while code that can meet other kinds has to test for null or call Children and MemberNames.
    if (kind == JsonNodeKind::Object)
    {
        children = Tarvik::New<NodeList>();
        memberNames = Tarvik::New<NameList>();
    }
    else if (kind == JsonNodeKind::Array)
        children = Tarvik::New<NodeList>();
}

JsonNode::JsonNode(bool value) : kind(JsonNodeKind::Bool), boolValue(value) {}

JsonNode::JsonNode(float value) : kind(JsonNodeKind::Number), floatValue(value) {}

JsonNode::JsonNode(int32_t value) : JsonNode(int64_t{value}) {}

// Stores the number twice. floatValue serves the many readers that look only there, and
// integerValue keeps every digit: 16777217 becomes 16777216 as a float but stays exact as an
// integer.
JsonNode::JsonNode(int64_t value)
    : kind(JsonNodeKind::Number), floatValue(static_cast<float>(value)), isInteger(true), integerValue(value)
{
}

JsonNode::JsonNode(Tarvik::String* source, int32_t maxDepth, bool keepExcess, bool strict)
{
    Parse(source, maxDepth, keepExcess, strict);
}

// The callback receives this node and builds its content; calling Add or AddMember on it also
// settles its kind.
JsonNode::JsonNode(JsonNodeFiller* filler)
{
    Tarvik::Ref<JsonNodeFiller>(filler)->Invoke(this);
}

// Delegates to the kind constructor so that both lists exist. A null string still gets a String
// node of its own, so its name is kept.
JsonNode::JsonNode(Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* map) : JsonNode(JsonNodeKind::Object)
{
    for (auto& entry : *Tarvik::Ref(map))
        AddMember(entry.key, CreateString(entry.value));
}

// Fills the lists directly, because AddMember would drop an entry whose node is null. Here the
// name stays with a null child, which is why readers of children check for null. The nodes are
// shared with the dictionary, not copied.
JsonNode::JsonNode(Tarvik::Dictionary<Tarvik::String*, JsonNode*>* members) : JsonNode(JsonNodeKind::Object)
{
    for (auto& entry : *Tarvik::Ref(members))
    {
        memberNames->Add(entry.key);
        children->Add(entry.value);
    }
}

JsonNode::JsonNode(Tarvik::Array<JsonNode*>* elements) : JsonNode(JsonNodeKind::Array)
{
    // Null elements are kept so that later ones hold their positions: in {a, null, b}, b stays at
    // index 2. Add would have skipped the null.
    for (JsonNode* element : *Tarvik::Ref(elements))
        children->Add(element);
}

// Sets the fields by hand because the constructor that takes a string parses it as JSON. The text
// is stored exactly as given.
JsonNode* JsonNode::CreateString(Tarvik::String* value)
{
    JsonNode* node = Tarvik::New<JsonNode>();
    node->kind = JsonNodeKind::String;
    node->text = value;
    return node;
}

// Stores the text unparsed and unchecked under the Raw kind, the same state that Prerender leaves
// a node in.
JsonNode* JsonNode::CreateRaw(Tarvik::String* value)
{
    JsonNode* node = Tarvik::New<JsonNode>();
    node->kind = JsonNodeKind::Raw;
    node->text = value;
    return node;
}

// Creates the list on first use, for kinds whose constructor made none.
JsonNode::NodeList* JsonNode::Children()
{
    if (children == nullptr)
        children = Tarvik::New<NodeList>();
    return children;
}

JsonNode::NameList* JsonNode::MemberNames()
{
    if (memberNames == nullptr)
        memberNames = Tarvik::New<NameList>();
    return memberNames;
}

JsonNode* JsonNode::get_Item(int32_t index)
{
    // A negative index is an error, but one past the end quietly gives null. A null result can
    // therefore also mean a null element.
    if (index < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("index");
    return index < get_Count() ? (*children)[index] : nullptr;
}

void JsonNode::set_Item(int32_t index, JsonNode* node)
{
    // Only replaces: an index at or past the end is ignored and the list never grows.
    if (index < get_Count())
        (*children)[index] = node;
}

int32_t JsonNode::FindMember(Tarvik::String* name) const
{
    // Names can linger in a node that has become an array; testing the kind first keeps them from
    // being found.
    if (!get_IsObject() || memberNames == nullptr)
        return -1;
    const int32_t count = memberNames->Count();
    // Reads the list's backing array directly, so the loop must be bounded by the list's count and
    // not by the array's length.
    Tarvik::String* const* names = memberNames->Items()->Items();
    for (int32_t i = 0; i < count; ++i)
        if (Tarvik::String::Equals(names[i], name))
            return i;
    // Names may repeat, and the search stops at the first, so later members of the same name are
    // reachable only by index.
    return -1;
}

JsonNode* JsonNode::GetMember(Tarvik::String* name)
{
    const int32_t index = FindMember(name);
    // Null means either that the name is missing or that its node is null; HasMember tells the two
    // apart.
    return index < 0 ? nullptr : (*Tarvik::Ref(children))[index];
}

void JsonNode::GetMember(Tarvik::String* name, MemberHandler* onMember, MissingMemberHandler* onMissing)
{
    if (onMember != nullptr && FindMember(name) >= 0)
    {
        // The test above asks only whether the name exists, so the handler can be given a null
        // node. MemberToRead, in contrast, treats that case as missing.
        onMember->Invoke(GetMember(name));
        return;
    }
    if (onMissing != nullptr)
        onMissing->Invoke(name);
}

bool JsonNode::HasMember(Tarvik::String* name)
{
    return FindMember(name) >= 0;
}

bool JsonNode::HasMembers(Tarvik::Array<Tarvik::String*>* names)
{
    // A node that is not an object fails even for an empty list of names, while an object passes
    // it.
    if (!get_IsObject())
        return false;
    for (Tarvik::String* name : *Tarvik::Ref(names))
        if (!HasMember(name))
            return false;
    return true;
}

// Common gate of the TryGetMember overloads: it finds the node to read and reports a missing one
// in a single place. The kind of the member found is not looked at, so each caller takes its own
// field from whatever node is there.
JsonNode* JsonNode::MemberToRead(Tarvik::String* name, bool rawAccepted, MissingMemberHandler* onMissing)
{
    const bool accepted = kind == JsonNodeKind::Object || (rawAccepted && kind == JsonNodeKind::Raw);
    // An absent member node counts as missing: there is nothing to read from.
    JsonNode* member = accepted ? GetMember(name) : nullptr;
    if (member == nullptr && onMissing != nullptr)
        onMissing->Invoke(name);
    return member;
}

// When the member is missing, value is left untouched. The fallback overloads depend on that, as
// they store the fallback first and then call this form.
bool JsonNode::TryGetMember(bool& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, false, onMissing);
    if (member != nullptr)
        value = member->boolValue;
    return member != nullptr;
}

bool JsonNode::TryGetMember(float& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, false, onMissing);
    if (member != nullptr)
        value = member->floatValue;
    return member != nullptr;
}

bool JsonNode::TryGetMember(int32_t& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, true, onMissing);
    // Takes the number from floatValue and drops its fraction, so 2.9 reads as 2.
    if (member != nullptr)
        value = Tarvik::TruncateToInt32(member->floatValue);
    return member != nullptr;
}

bool JsonNode::TryGetMember(int64_t& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, true, onMissing);
    if (member != nullptr)
        value = Tarvik::TruncateToInt64(member->floatValue);
    return member != nullptr;
}

bool JsonNode::TryGetMember(uint32_t& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, true, onMissing);
    if (member != nullptr)
        value = Tarvik::TruncateToUInt32(member->floatValue);
    return member != nullptr;
}

bool JsonNode::TryGetMember(Tarvik::String*& value, Tarvik::String* name, MissingMemberHandler* onMissing)
{
    JsonNode* member = MemberToRead(name, true, onMissing);
    // Hands over the text field as it stands; a number or bool is not formatted into text here.
    if (member != nullptr)
        value = member->text;
    return member != nullptr;
}

// Returns false when the fallback was used, so a caller can still tell a stored value from the
// default even when the two are equal.
bool JsonNode::TryGetMember(bool& value, Tarvik::String* name, bool fallback)
{
    value = fallback;
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

bool JsonNode::TryGetMember(float& value, Tarvik::String* name, float fallback)
{
    value = fallback;
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

bool JsonNode::TryGetMember(int32_t& value, Tarvik::String* name, int32_t fallback)
{
    value = fallback;
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

bool JsonNode::TryGetMember(int64_t& value, Tarvik::String* name, int64_t fallback)
{
    value = fallback;
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

bool JsonNode::TryGetMember(uint32_t& value, Tarvik::String* name, uint32_t fallback)
{
    value = fallback;
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

bool JsonNode::TryGetMember(Tarvik::String*& value, Tarvik::String* name, Tarvik::String* fallback)
{
    value = fallback;
    // The cast is required here: a bare nullptr would fit both the handler overload and this
    // String* one, and the call would be ambiguous.
    return TryGetMember(value, name, static_cast<MissingMemberHandler*>(nullptr));
}

void JsonNode::Add(JsonNode* node)
{
    if (node == nullptr)
        return;
    // Whatever the node was before, it is an array from now on. An object with one member that
    // gets an Add becomes an array of two, its old member first.
    kind = JsonNodeKind::Array;
    Children()->Add(node);
}

void JsonNode::AddMember(Tarvik::String* name, JsonNode* node)
{
    // Leaves before anything changes, so a null node neither adds a name nor turns this node into
    // an object.
    if (node == nullptr)
        return;
    if (kind != JsonNodeKind::Object)
    {
        // Two elements followed by AddMember("k", node) give the names 0, 1 and k. Without names
        // for the old elements, k would sit at index 0 and be paired with the wrong child.
        NameList* names = MemberNames();
        if (kind == JsonNodeKind::Array)
        {
            // An array keeps the names it had as an object (Add leaves them); they would no longer match its
            // elements, so the elements' index names replace them.
            names->Clear();
            const int32_t count = Children()->Count();
            for (int32_t i = 0; i < count; ++i)
                names->Add(IndexText(i));
        }
        else
            Children();
        kind = JsonNodeKind::Object;
    }
    // Appends without looking for the name, so duplicates are possible; SetMember is the call that
    // replaces. Both lists grow together, which keeps the indices matched.
    memberNames->Add(name);
    children->Add(node);
}

// Replaces by removing and appending, so the member moves to the end: setting a in a, b, c gives
// b, c, a. With a null node the old member is removed and nothing is added, since AddMember
// ignores null.
void JsonNode::SetMember(Tarvik::String* name, JsonNode* node)
{
    if (HasMember(name))
    {
        // The node has to go first, because GetMember needs its name to be still in the list.
        children->Remove(GetMember(name));
        memberNames->Remove(name);
    }
    AddMember(name, node);
}

void JsonNode::RemoveMember(Tarvik::String* name)
{
    if (memberNames == nullptr)
        return;
    // Looks in the name list directly and not through FindMember, so the node's kind plays no
    // part.
    const int32_t index = memberNames->IndexOf(name);
    if (index < 0)
        return;
    Tarvik::Ref(children)->RemoveAt(index);
    // Removes the first equal name, which is the one IndexOf found, so the lists stay aligned. A
    // later duplicate remains and becomes the member that lookups find.
    memberNames->Remove(name);
}

void JsonNode::Clear()
{
    // The lists are emptied but kept, so the node can be filled again at once; the text becomes
    // empty, not null.
    kind = JsonNodeKind::Null;
    if (children != nullptr)
        children->Clear();
    if (memberNames != nullptr)
        memberNames->Clear();
    text = Tarvik::String::Empty();
    floatValue = 0.0f;
    boolValue = false;
}

// Appends the other node's children and names to this node's own lists, then copies the scalar
// fields and the kind. The children are shared, not cloned, and the other node keeps them too, so
// a later change to a child shows in both trees.
void JsonNode::TakeOver(JsonNode* other)
{
    Tarvik::Ref<JsonNode> from(other);
    // A list missing on either side counts as empty.
    if (from->children != nullptr)
        Children()->AddRange(from->children);
    if (from->memberNames != nullptr)
        MemberNames()->AddRange(from->memberNames);
    text = from->text;
    floatValue = from->floatValue;
    isInteger = from->isInteger;
    integerValue = from->integerValue;
    boolValue = from->boolValue;
    kind = from->kind;
}

// Merges right into left, with right winning where both hold a plain value. Left {a:1, b:{c:2}}
// with right {a:3, b:{d:4}} gives {b:{c:2, d:4}, a:3}; a moves last because SetMember appends.
// Pairs of kinds not handled below leave left as it is.
void JsonNode::MergeInto(JsonNode* left, JsonNode* right)
{
    if (left == nullptr || right == nullptr)
        return;
    // A Null left has nothing to keep, so it becomes whatever right is, kind included.
    if (left->kind == JsonNodeKind::Null)
    {
        left->TakeOver(right);
        return;
    }
    if (left->kind == JsonNodeKind::Object && right->kind == JsonNodeKind::Object)
    {
        const int32_t count = right->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            JsonNode* value = (*right->children)[i];
            if (value == nullptr)
                continue;
            Tarvik::String* name = (*Tarvik::Ref(right->memberNames))[i];
            if (value->get_IsContainer())
            {
                // Containers merge in depth when left knows the name. Otherwise right's own node
                // is attached, not a copy, and both trees then share it.
                if (left->HasMember(name))
                    MergeInto(left->GetMember(name), value);
                else
                    left->AddMember(name, value);
            }
            else
                left->SetMember(name, value);
        }
        return;
    }
    if (left->kind == JsonNodeKind::Array && right->kind == JsonNodeKind::Array)
    {
        const int32_t count = right->get_Count();
        // Arrays merge only when left is at least as long. Right [9] over left [1, 2] gives [9,
        // 2], but right [1, 2, 3] leaves left [1, 2] unchanged.
        if (count > left->get_Count())
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            JsonNode* mine = (*left->children)[i];
            JsonNode* theirs = (*right->children)[i];
            // Elements are matched by position, and one whose kind differs from its counterpart
            // keeps left's value.
            if (mine == nullptr || theirs == nullptr || mine->kind != theirs->kind)
                continue;
            if (theirs->get_IsContainer())
                MergeInto(mine, theirs);
            else
                left->set_Item(i, theirs);
        }
    }
}

JsonNode* JsonNode::Clone()
{
    // Writes the tree as JSON text and parses it again, so the copy shares no nodes with this one
    // and holds only what the text can carry.
    return Create(ToJson(false), -2, false, false);
}

void JsonNode::Prerender()
{
    if (kind == JsonNodeKind::Raw)
        return;
    // Rendered while the kind still describes the real content; the kind changes only afterwards.
    // From then on the node stands for its finished text, and a second call returns early.
    text = ToJson(false);
    kind = JsonNodeKind::Raw;
}

// Flattens one level of an object into strings. With a number 1.5, a true and a nested object, the
// map gets "1.5" (in the current number format), "True" and no entry for the nested one. Any kind
// but Object gives null, not an empty map.
Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* JsonNode::ToStringMap()
{
    if (kind != JsonNodeKind::Object)
        return nullptr;
    auto* map = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>();
    const int32_t count = get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        JsonNode* member = (*children)[i];
        if (member == nullptr)
            continue;
        Tarvik::String* value = nullptr;
        if (member->kind == JsonNodeKind::String)
            value = member->text;
        else if (member->kind == JsonNodeKind::Number)
        {
            std::string number;
            // Formats floatValue with the current culture's number format, so the text can differ
            // between cultures.
            Tarvik::AppendGeneral(Tarvik::CurrentNumberFormat(), member->floatValue, number);
            value = Tarvik::String::New(std::string_view(number));
        }
        else if (member->kind == JsonNodeKind::Bool)
            value = Tarvik::String::New(member->boolValue ? "True" : "False");
        else
            continue;
        // The name is taken by the member's own index, so members skipped above do not shift the
        // names of later ones.
        map->Add((*Tarvik::Ref(memberNames))[i], value);
    }
    return map;
}

// Creates the clock on first use and hands out the same one afterwards; nothing here starts it.
Tarvik::Stopwatch* JsonNode::get_IncrementalClock()
{
    if (s_incrementalClock == nullptr)
        s_incrementalClock = Tarvik::New<Tarvik::Stopwatch>();
    return s_incrementalClock;
}
} // namespace Game

TARVIK_REGISTER_ENUM(Game::JsonNodeKind, Game::kGameImage, "Game", "JsonNodeKind");

TARVIK_REGISTER(Game::JsonNodeFiller, Game::kGameImage, "Game", "JsonNodeFiller") {}
TARVIK_REGISTER(Game::MissingMemberHandler, Game::kGameImage, "Game", "MissingMemberHandler") {}
TARVIK_REGISTER(Game::MemberHandler, Game::kGameImage, "Game", "MemberHandler") {}

TARVIK_REGISTER(Game::JsonNode, Game::kGameImage, "Game", "JsonNode")
{
    using Game::JsonNode;
    using Game::JsonNodeKind;
    using Tarvik::String;
    using StringMap = Tarvik::Dictionary<String*, String*>;
    using NodeMap = Tarvik::Dictionary<String*, JsonNode*>;
    // Fields are registered under their plain C++ names, while the static clock below drops its s_
    // prefix.
    r.Field("kind", &JsonNode::kind);
    r.Field("children", &JsonNode::children);
    r.Field("memberNames", &JsonNode::memberNames);
    r.Field("text", &JsonNode::text);
    r.Field("floatValue", &JsonNode::floatValue);
    r.Field("isInteger", &JsonNode::isInteger);
    r.Field("integerValue", &JsonNode::integerValue);
    r.Field("boolValue", &JsonNode::boolValue);
    r.StaticField("incrementalClock", &JsonNode::s_incrementalClock);

    // Constructors are told apart by their parameter types alone, so each list here must match a
    // declared constructor exactly.
    r.Constructor<JsonNodeKind>();
    r.Constructor<bool>();
    r.Constructor<float>();
    r.Constructor<int32_t>();
    r.Constructor<int64_t>();
    r.Constructor<String*, int32_t, bool, bool>();
    r.Constructor<Game::JsonNodeFiller*>();
    r.Constructor<StringMap*>();
    r.Constructor<NodeMap*>();
    r.Constructor<Tarvik::Array<JsonNode*>*>();
    // Create is overloaded, so its address alone names no single function; each cast picks one
    // overload. The registered name stays the same, and the parameter types tell the entries
    // apart.
    r.Method("Create", static_cast<JsonNode* (*)()>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(JsonNodeKind)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(bool)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(float)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(int32_t)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(int64_t)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(String*, int32_t, bool, bool)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(Game::JsonNodeFiller*)>(&JsonNode::Create));
    r.Method("Create", static_cast<JsonNode* (*)(StringMap*)>(&JsonNode::Create));
    r.Method("NewNull", &JsonNode::NewNull);
    r.Method("NewObject", &JsonNode::NewObject);
    r.Method("NewArray", &JsonNode::NewArray);
    r.Method("CreateString", &JsonNode::CreateString);
    r.Method("CreateRaw", &JsonNode::CreateRaw);

    r.Method("get_IsNull", &JsonNode::get_IsNull);
    r.Method("get_IsString", &JsonNode::get_IsString);
    r.Method("get_IsNumber", &JsonNode::get_IsNumber);
    r.Method("get_IsBool", &JsonNode::get_IsBool);
    r.Method("get_IsArray", &JsonNode::get_IsArray);
    r.Method("get_IsObject", &JsonNode::get_IsObject);
    r.Method("get_IsContainer", &JsonNode::get_IsContainer);
    r.Method("get_Count", &JsonNode::get_Count);
    r.Method("get_FloatValue", &JsonNode::get_FloatValue);
    // Index and name access share the names get_Item and set_Item, differing only in whether the
    // first parameter is an int32_t or a String.
    r.Method("get_Item", static_cast<JsonNode* (JsonNode::*)(int32_t)>(&JsonNode::get_Item));
    r.Method("set_Item", static_cast<void (JsonNode::*)(int32_t, JsonNode*)>(&JsonNode::set_Item));
    r.Method("get_Item", static_cast<JsonNode* (JsonNode::*)(String*)>(&JsonNode::get_Item));
    r.Method("set_Item", static_cast<void (JsonNode::*)(String*, JsonNode*)>(&JsonNode::set_Item));
    r.Method("GetMember", static_cast<JsonNode* (JsonNode::*)(String*)>(&JsonNode::GetMember));
    r.Method("GetMember", static_cast<void (JsonNode::*)(String*, Game::MemberHandler*, Game::MissingMemberHandler*)>(
                              &JsonNode::GetMember));
    r.Method("HasMember", &JsonNode::HasMember);
    r.Method("HasMembers", &JsonNode::HasMembers);

    // Out(0) marks the first parameter, the reference that receives the value, as an output. An
    // overload added to this family needs the same mark.
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(bool&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(float&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(int32_t&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(int64_t&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(uint32_t&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember",
             static_cast<bool (JsonNode::*)(String*&, String*, Game::MissingMemberHandler*)>(&JsonNode::TryGetMember))
        .Out(0);
    // From here on come the overloads whose last parameter is a fallback value in place of a
    // handler.
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(bool&, String*, bool)>(&JsonNode::TryGetMember)).Out(0);
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(float&, String*, float)>(&JsonNode::TryGetMember)).Out(0);
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(int32_t&, String*, int32_t)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(int64_t&, String*, int64_t)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(uint32_t&, String*, uint32_t)>(&JsonNode::TryGetMember))
        .Out(0);
    r.Method("TryGetMember", static_cast<bool (JsonNode::*)(String*&, String*, String*)>(&JsonNode::TryGetMember))
        .Out(0);

    r.Method("Add", static_cast<void (JsonNode::*)(JsonNode*)>(&JsonNode::Add));
    r.Method("Add", static_cast<void (JsonNode::*)(bool)>(&JsonNode::Add));
    r.Method("Add", static_cast<void (JsonNode::*)(float)>(&JsonNode::Add));
    r.Method("Add", static_cast<void (JsonNode::*)(int32_t)>(&JsonNode::Add));
    r.Method("Add", static_cast<void (JsonNode::*)(String*)>(&JsonNode::Add));
    r.Method("Add", static_cast<void (JsonNode::*)(Game::JsonNodeFiller*)>(&JsonNode::Add));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, JsonNode*)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, bool)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, float)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, int32_t)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, int64_t)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, String*)>(&JsonNode::AddMember));
    r.Method("AddMember", static_cast<void (JsonNode::*)(String*, Game::JsonNodeFiller*)>(&JsonNode::AddMember));
    r.Method("SetMember", static_cast<void (JsonNode::*)(String*, JsonNode*)>(&JsonNode::SetMember));
    r.Method("SetMember", static_cast<void (JsonNode::*)(String*, String*)>(&JsonNode::SetMember));
    r.Method("SetMember", static_cast<void (JsonNode::*)(String*, bool)>(&JsonNode::SetMember));
    r.Method("SetMember", static_cast<void (JsonNode::*)(String*, float)>(&JsonNode::SetMember));
    r.Method("SetMember", static_cast<void (JsonNode::*)(String*, int32_t)>(&JsonNode::SetMember));
    r.Method("RemoveMember", &JsonNode::RemoveMember);
    r.Method("Clear", &JsonNode::Clear);
    r.Method("TakeOver", &JsonNode::TakeOver);
    r.Method("Merge", &JsonNode::Merge);
    r.Method("MergeInto", &JsonNode::MergeInto);
    r.Method("Clone", &JsonNode::Clone);
    r.Method("Prerender", &JsonNode::Prerender);
    r.Method("ToStringMap", &JsonNode::ToStringMap);

    r.Method("Parse", &JsonNode::Parse);
    r.Method("ToJson", &JsonNode::ToJson);
    r.Method("WriteTo", &JsonNode::WriteTo);
    // The cast selects the overload that takes a bool; the neighbouring methods are registered
    // without one because their names are not overloaded.
    r.Method("ToString", static_cast<String* (JsonNode::*)(bool)>(&JsonNode::ToString));
    r.Method("ToJsonIncrementally", &JsonNode::ToJsonIncrementally);
    r.Method("WriteToIncrementally", &JsonNode::WriteToIncrementally);
    r.Method("PrerenderIncrementally", &JsonNode::PrerenderIncrementally);
}

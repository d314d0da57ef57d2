/*
 * Turns engine values into JsonNode trees and back, and turns whole script objects into JSON
 * objects by walking their public members. EncodeMembers gathers fields and property getters
 * through the class metadata, and EncodeValue then looks up a static Encode method by the name of
 * the member's declared type. That lookup goes by method name and argument count, which ties it to
 * the names given in the registration block at the end. Encoders and decoders agree only on member
 * names, so a name changed on one side must change on the other. The set of converted objects and
 * the depth counter are shared by nested EncodeMembers calls, and the outermost call empties the
 * set.
 */
#include "game/util/json/JsonConverters.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Convert.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace Game
{
namespace
{
using ZorvaEngine::WrapMode;

Tarvik::String* Name(const char* name)
{
    return Tarvik::String::New(name);
}

// Adds a float member unless the component is zero (of either sign); NaN is written.
void AddNonZero(JsonNode* node, const char* name, float value)
{
    if (value != 0.0f)
        node->AddMember(Name(name), value);
}

// Separate from the float overload so that an int32_t reaches the int32_t AddMember; a float
// cannot hold every integer above 16777216.
void AddNonZero(JsonNode* node, const char* name, int32_t value)
{
    if (value != 0)
        node->AddMember(Name(name), value);
}

// floatValue of the first member of the name, or 0 when there is none.
float Component(JsonNode* node, const char* name)
{
    // Each call searches the names from the start, so a decoder built on Component does one search
    // per component, and the order of the members does not matter to it.
    JsonNode* member = Tarvik::Ref(node)->GetMember(Name(name));
    return member != nullptr ? member->floatValue : 0.0f;
}

// Visits the members in order with their names; an Array without names has no members to visit.
template <class Visit> void WalkMembers(JsonNode* node, Visit visit)
{
    Tarvik::Ref<JsonNode> checked(node);
    if (checked->memberNames == nullptr)
        return;
    // The two lists run in parallel: the name at i belongs to the child at i. A name that occurs
    // twice is visited twice, so a visitor that assigns ends with the later value.
    for (int32_t i = 0; i < checked->memberNames->Count(); ++i)
    {
        JsonNode* member = (*Tarvik::Ref(checked->children))[i];
        Tarvik::String* name = (*checked->memberNames)[i];
        // Both are dereferenced next, the name here and the member in the visitors, so a pair with
        // either one absent is skipped.
        if (member != nullptr && name != nullptr)
            visit(name->View(), member);
    }
}

// One table serves both directions, so whatever name is written is also understood on reading.
// Order matters if two modes share a value: WrapModeName returns the first entry that matches.
constexpr struct
{
    const char16_t* name;
    WrapMode mode;
} kWrapModeNames[] = {
    {u"Default", WrapMode::Default}, {u"Once", WrapMode::Once},         {u"Clamp", WrapMode::Clamp},
    {u"Loop", WrapMode::Loop},       {u"PingPong", WrapMode::PingPong}, {u"ClampForever", WrapMode::ClampForever},
};

// The wrap mode's name; a value without a name as its decimal text, as the class library writes it.
Tarvik::String* WrapModeName(WrapMode mode)
{
    for (const auto& entry : kWrapModeNames)
        if (entry.mode == mode)
            return Tarvik::String::NewUtf16(entry.name,
                                            static_cast<int32_t>(std::char_traits<char16_t>::length(entry.name)));
    return Tarvik::String::New(std::to_string(static_cast<int32_t>(mode)));
}

// A wrap mode's exact name, or a decimal value; false for anything else.
bool ParseWrapMode(JsonNode* member, WrapMode& mode)
{
    // A missing member arrives here as null, so callers can pass the result of GetMember straight
    // in. On every false return the caller's mode is left as it was.
    if (member == nullptr || member->text == nullptr)
        return false;
    const std::u16string_view text = member->text->View();
    for (const auto& entry : kWrapModeNames)
        if (text == entry.name)
        {
            mode = entry.mode;
            return true;
        }
    std::string digits;
    for (char16_t c : text)
    {
        // Rejected before the narrowing below, which keeps only the low byte: U+0131 would
        // otherwise turn into 0x31, the digit 1.
        if (c > 0x7F)
            return false;
        digits += static_cast<char>(c);
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be used up. "8" gives 8 and "-1" gives -1, while "8x" stops early, "
    // 8" does not start with a digit and "3000000000" is out of range for int32_t, so those three
    // give false.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return false;
    // The number is not compared with the table, so a value that WrapModeName wrote as decimal
    // text comes back unchanged.
    mode = static_cast<WrapMode>(value);
    return true;
}

// A public instance member of a script object as EncodeMembers sees it.
struct MemberValue
{
    const char* name;
    // This type, not the run-time class of the value, selects the converter in EncodeValue.
    Tarvik::Class* declaredType;
    Tarvik::Object* value; // boxed for value types
};

bool IsPublic(uint32_t flags)
{
    // The low three bits are compared as one number, not tested bit by bit. Field flags and method
    // flags both go through this test, so it depends on the two numbering their access levels
    // alike.
    return (flags & 0x7) == Tarvik::FieldAttributes::Public;
}

// Reads the field straight from the object's memory, at the field's offset from the start of the
// object. A value type is boxed from that address, while a reference is returned as the object it
// points to.
Tarvik::Object* ReadField(Tarvik::Object* target, const Tarvik::Field* field)
{
    Tarvik::Class* type = field->GetType()->GetClass();
    const char* address = reinterpret_cast<const char*>(target) + field->Offset();
    if (type->IsValueType())
        return Tarvik::Box(type, address);
    Tarvik::Object* reference = nullptr;
    // Copies the bytes of the stored reference, not the object behind it.
    std::memcpy(static_cast<void*>(&reference), address, sizeof(reference));
    return reference;
}

// Public instance fields, then public instance properties (parameterless getters), of the object's class and
// its bases, the class's own first, each in declaration order; a property redeclared lower down counts once.
template <class Visit> void ForEachPublicMember(Tarvik::Object* target, Visit visit)
{
    std::vector<Tarvik::Class*> chain;
    // Stops before Object, so the root class's own members never become JSON members.
    for (Tarvik::Class* c = target->GetClass(); c != nullptr && c != Tarvik::Object::StaticClass(); c = c->GetParent())
    {
        // Describes each class before the loops below read its Fields and Methods.
        c->EnsureDescribed();
        chain.push_back(c);
    }
    for (Tarvik::Class* c : chain)
        for (const Tarvik::Field* field : c->Fields())
            if (!field->IsStatic() && IsPublic(field->Flags()))
                visit(MemberValue{field->Name(), field->GetType()->GetClass(), ReadField(target, field)});
    // Holds views of the names without "get_", compared by content. They point into the method
    // names, so nothing is copied.
    std::unordered_set<std::string_view> seen;
    for (Tarvik::Class* c : chain)
        for (const Tarvik::Method* getter : c->Methods())
        {
            const char* name = getter->Name();
            // The order of these tests matters. The prefix test proves that name[4] can be read,
            // and the insert comes last so that only a getter that passes everything else claims
            // its name: a static get_Size in a derived class does not hide a public instance
            // get_Size in its base.
            if (std::strncmp(name, "get_", 4) != 0 || name[4] == '\0' || getter->IsStatic() ||
                getter->ParamCount() != 0 || getter->IsGenericDefinition() || !IsPublic(getter->Flags()) ||
                getter->ReturnType()->IsByRef() ||
                getter->ReturnType()->GetClass() == Tarvik::PrimitiveClass(Tarvik::TypeCode::Void) ||
                !seen.insert(name + 4).second)
                continue;
            Tarvik::Exception* failure = nullptr;
            // Getters are real calls and may run any script code, including another EncodeMembers.
            // A failure is raised again here, which ends the walk with the remaining members
            // unvisited.
            Tarvik::Object* value = Tarvik::InvokeOnObject(getter, target, nullptr, &failure);
            if (failure != nullptr)
                Tarvik::Raise(failure);
            // Skips the four characters of the prefix, so get_Speed is reported as Speed.
            visit(MemberValue{name + 4, getter->ReturnType()->GetClass(), value});
        }
}

// The JSON node of one member value (see EncodeMembers); null when a converter gave nothing.
JsonNode* EncodeValue(const MemberValue& member)
{
    // A member declared as Vector3 looks for EncodeVector3 with one argument. If the registered
    // name does not match exactly, no error appears: the member just falls through to the text
    // route below.
    const std::string converterName = std::string("Encode") + member.declaredType->Name();
    const Tarvik::Method* converter =
        JsonConverters::StaticClass()->FindMethod(converterName, 1, Tarvik::MethodSearch::Static);
    if (converter != nullptr)
    {
        Tarvik::Exception* failure = nullptr;
        Tarvik::Object* const arguments[] = {member.value};
        Tarvik::Object* result = Tarvik::InvokeConverted(converter, nullptr, arguments, 1, &failure);
        if (failure != nullptr)
            Tarvik::Raise(failure);
        return Tarvik::Cast<JsonNode>(result);
    }
    // Strings must be caught before the last line, which parses its text as JSON. The string "12"
    // has to stay a string and not become a number.
    if (member.declaredType == Tarvik::PrimitiveClass(Tarvik::TypeCode::String))
        return JsonNode::CreateString(Tarvik::Ref(member.value)->ToString());
    // Any other type is written as whatever its ToString text parses to. An Int32 holding 5 has no
    // EncodeInt32, so its text "5" is handed to the parser.
    return JsonNode::Create(Tarvik::Ref(member.value)->ToString(), -2, false, false);
}
} // namespace

// Used as a set: only the keys are consulted, and the bool is never read. EncodeMembers creates it
// on first use and then keeps it, cleared, for later calls.
Tarvik::Dictionary<Tarvik::Object*, bool>* JsonConverters::s_convertedObjects = nullptr;
// Number of EncodeMembers calls now running inside each other, 0 when none is. It and the set are
// plain statics, so top-level calls must not overlap.
int32_t JsonConverters::s_encodeDepth = 0;

// (0, 3) becomes an object with only y, and (0, 0) an object without members. DecodeVector2
// restores the missing parts as 0, though a negative zero comes back as positive zero.
JsonNode* JsonConverters::EncodeVector2(ZorvaEngine::Vector2 value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "x", value.x);
    AddNonZero(node, "y", value.y);
    return node;
}

ZorvaEngine::Vector2 JsonConverters::DecodeVector2(JsonNode* node)
{
    return ZorvaEngine::Vector2(Component(node, "x"), Component(node, "y"));
}

JsonNode* JsonConverters::EncodeVector3(ZorvaEngine::Vector3 value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "x", value.x);
    AddNonZero(node, "y", value.y);
    AddNonZero(node, "z", value.z);
    return node;
}

ZorvaEngine::Vector3 JsonConverters::DecodeVector3(JsonNode* node)
{
    return ZorvaEngine::Vector3(Component(node, "x"), Component(node, "y"), Component(node, "z"));
}

JsonNode* JsonConverters::EncodeVector4(ZorvaEngine::Vector4 value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "x", value.x);
    AddNonZero(node, "y", value.y);
    AddNonZero(node, "z", value.z);
    AddNonZero(node, "w", value.w);
    return node;
}

ZorvaEngine::Vector4 JsonConverters::DecodeVector4(JsonNode* node)
{
    return ZorvaEngine::Vector4(Component(node, "x"), Component(node, "y"), Component(node, "z"), Component(node, "w"));
}

JsonNode* JsonConverters::EncodeQuaternion(ZorvaEngine::Quaternion value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "w", value.w);
    AddNonZero(node, "x", value.x);
    AddNonZero(node, "y", value.y);
    AddNonZero(node, "z", value.z);
    return node;
}

// An object without members decodes to (0, 0, 0, 0), which is not the identity rotation; the
// identity is stored as w = 1 alone.
ZorvaEngine::Quaternion JsonConverters::DecodeQuaternion(JsonNode* node)
{
    return ZorvaEngine::Quaternion(Component(node, "x"), Component(node, "y"), Component(node, "z"),
                                   Component(node, "w"));
}

JsonNode* JsonConverters::EncodeColor(ZorvaEngine::Color value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "r", value.r);
    AddNonZero(node, "g", value.g);
    AddNonZero(node, "b", value.b);
    AddNonZero(node, "a", value.a);
    return node;
}

ZorvaEngine::Color JsonConverters::DecodeColor(JsonNode* node)
{
    ZorvaEngine::Color color(0.0f, 0.0f, 0.0f, 0.0f);
    // Walks the members instead of using Component, which takes the first member of a name where
    // this takes the last. Names other than the four are ignored.
    WalkMembers(node,
                [&](std::u16string_view name, JsonNode* member)
                {
                    if (name == u"r")
                        color.r = member->floatValue;
                    else if (name == u"g")
                        color.g = member->floatValue;
                    else if (name == u"b")
                        color.b = member->floatValue;
                    else if (name == u"a")
                        color.a = member->floatValue;
                });
    return color;
}

JsonNode* JsonConverters::EncodeMatrix4x4(ZorvaEngine::Matrix4x4 value)
{
    const float* elements = &value.m00; // column by column: row r, column c at 4c + r
    JsonNode* node = JsonNode::NewObject();
    // Row 1, column 2 gets the name m12 and is read from elements[9], as 4 * 2 + 1 = 9.
    // DecodeMatrix4x4 uses the same name and index formulas, and the two must stay in step or
    // matrices come back transposed. An identity matrix writes just m00, m11, m22 and m33.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const char name[] = {'m', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
            AddNonZero(node, name, elements[4 * column + row]);
        }
    return node;
}

ZorvaEngine::Matrix4x4 JsonConverters::DecodeMatrix4x4(JsonNode* node)
{
    // Every element is assigned in the loop below, so a matrix with no members decodes to all
    // zeros, not to the identity.
    ZorvaEngine::Matrix4x4 value{};
    float* elements = &value.m00;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const char name[] = {'m', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
            elements[4 * column + row] = Component(node, name);
        }
    return value;
}

JsonNode* JsonConverters::EncodeLayerMask(ZorvaEngine::LayerMask value)
{
    JsonNode* node = JsonNode::NewObject();
    node->AddMember(Name("value"), value.m_Mask);
    return node;
}

ZorvaEngine::LayerMask JsonConverters::DecodeLayerMask(JsonNode* node)
{
    JsonNode* member = Tarvik::Ref(node)->GetMember(Name("value"));
    return ZorvaEngine::LayerMask{member != nullptr ? Tarvik::TruncateToInt32(member->floatValue) : 0};
}

JsonNode* JsonConverters::EncodeRect(ZorvaEngine::Rect value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "x", value.get_x());
    AddNonZero(node, "y", value.get_y());
    AddNonZero(node, "height", value.get_height());
    AddNonZero(node, "width", value.get_width());
    return node;
}

ZorvaEngine::Rect JsonConverters::DecodeRect(JsonNode* node)
{
    // Starts from an empty rectangle at the origin, so sides the node does not name stay 0.
    ZorvaEngine::Rect rect(0.0f, 0.0f, 0.0f, 0.0f);
    WalkMembers(node,
                [&](std::u16string_view name, JsonNode* member)
                {
                    if (name == u"x")
                        rect.set_x(member->floatValue);
                    else if (name == u"y")
                        rect.set_y(member->floatValue);
                    else if (name == u"height")
                        rect.set_height(member->floatValue);
                    else if (name == u"width")
                        rect.set_width(member->floatValue);
                });
    return rect;
}

JsonNode* JsonConverters::EncodeRectOffset(ZorvaEngine::RectOffset* value)
{
    // EncodeMembers never passes null to a converter, so this case is for direct callers.
    if (value == nullptr)
        return JsonNode::NewNull();
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "bottom", value->get_bottom());
    AddNonZero(node, "left", value->get_left());
    AddNonZero(node, "right", value->get_right());
    AddNonZero(node, "top", value->get_top());
    return node;
}

ZorvaEngine::RectOffset* JsonConverters::DecodeRectOffset(JsonNode* node)
{
    // A new offset is returned in all cases. A node without names, such as the one written for an
    // absent offset, therefore decodes to a fresh object and not to null.
    auto* offset = Tarvik::New<ZorvaEngine::RectOffset>();
    WalkMembers(node,
                [&](std::u16string_view name, JsonNode* member)
                {
                    const int32_t value = Tarvik::TruncateToInt32(member->floatValue);
                    if (name == u"bottom")
                        offset->set_bottom(value);
                    else if (name == u"left")
                        offset->set_left(value);
                    else if (name == u"right")
                        offset->set_right(value);
                    else if (name == u"top")
                        offset->set_top(value);
                });
    return offset;
}

JsonNode* JsonConverters::EncodeKeyframe(ZorvaEngine::Keyframe value)
{
    JsonNode* node = JsonNode::NewObject();
    AddNonZero(node, "inTangent", value.get_inTangent());
    AddNonZero(node, "outTangent", value.get_outTangent());
    AddNonZero(node, "time", value.get_time());
    AddNonZero(node, "value", value.get_value());
    return node;
}

ZorvaEngine::Keyframe JsonConverters::DecodeKeyframe(JsonNode* node)
{
    // Time and value default to 0 through Component, but a tangent is set only when its member
    // exists. A tangent left out by the encoder keeps what this constructor gave it.
    ZorvaEngine::Keyframe key(Component(node, "time"), Component(node, "value"));
    if (JsonNode* in = node->GetMember(Name("inTangent")))
        key.set_inTangent(in->floatValue);
    if (JsonNode* out = node->GetMember(Name("outTangent")))
        key.set_outTangent(out->floatValue);
    return key;
}

JsonNode* JsonConverters::EncodeAnimationCurve(ZorvaEngine::AnimationCurve* value)
{
    Tarvik::Ref<ZorvaEngine::AnimationCurve> curve(value);
    JsonNode* node = JsonNode::NewObject();
    node->AddMember(Name("preWrapMode"), JsonNode::CreateString(WrapModeName(curve->get_preWrapMode())));
    node->AddMember(Name("postWrapMode"), JsonNode::CreateString(WrapModeName(curve->get_postWrapMode())));
    Tarvik::Array<ZorvaEngine::Keyframe>* keys = curve->get_keys();
    // Without keys the member is left out altogether. The check also matters for the list below,
    // which becomes an Array only through its first Add.
    if (keys != nullptr && keys->Length() > 0)
    {
        JsonNode* list = JsonNode::Create();
        for (const ZorvaEngine::Keyframe& key : *keys)
            list->Add(EncodeKeyframe(key));
        node->AddMember(Name("keys"), list);
    }
    return node;
}

ZorvaEngine::AnimationCurve* JsonConverters::DecodeAnimationCurve(JsonNode* node)
{
    Tarvik::Ref<JsonNode> checked(node);
    auto* curve = Tarvik::New<ZorvaEngine::AnimationCurve>();
    if (JsonNode* keys = checked->GetMember(Name("keys")))
    {
        for (int32_t i = 0; i < keys->get_Count(); ++i)
            if (JsonNode* key = keys->get_Item(i))
                curve->AddKey(DecodeKeyframe(key));
    }
    // Shared by both calls below, which is sound because it is used only after a parse returned
    // true, and such a parse has just assigned it.
    WrapMode mode = WrapMode::Default;
    if (ParseWrapMode(checked->GetMember(Name("preWrapMode")), mode))
        curve->set_preWrapMode(mode);
    if (ParseWrapMode(checked->GetMember(Name("postWrapMode")), mode))
        curve->set_postWrapMode(mode);
    return curve;
}

JsonNode* JsonConverters::EncodeMembers(Tarvik::Object* value)
{
    if (value == nullptr)
        return JsonNode::NewNull();
    if (s_convertedObjects == nullptr)
        s_convertedObjects = Tarvik::New<Tarvik::Dictionary<Tarvik::Object*, bool>>();
    // Entries stay until the outermost call ends, so an object met a second time within one
    // top-level call gives a Null node even when it does not contain itself.
    if (s_convertedObjects->ContainsKey(value))
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("EncodeMembers: " + value->GetClass()->FullName() +
                                                           " is already being converted; it is written as null"));
        return JsonNode::NewNull();
    }
    // Added before any member is read, so a getter that leads back to this object finds it in the
    // set.
    s_convertedObjects->Add(value, true);
    // The set guards one top-level call against cycles: it is emptied when that call returns, however it ends.
    struct CallScope
    {
        CallScope() { ++s_encodeDepth; }
        ~CallScope()
        {
            // A nested call lowers the depth from 2 to 1 and leaves the set alone; the outermost
            // lowers it from 1 to 0 and clears it, which also drops the references to the objects.
            if (--s_encodeDepth == 0)
                s_convertedObjects->Clear();
        }
    } scope;

    JsonNode* result = JsonNode::NewObject();
    ForEachPublicMember(value,
                        [&](const MemberValue& member)
                        {
                            // Null never reaches EncodeValue, which calls ToString on the value
                            // when there is no converter.
                            JsonNode* node = member.value != nullptr ? EncodeValue(member) : JsonNode::NewNull();
                            if (node == nullptr)
                                return;
                            // Null nodes are not stored, so a null member is absent from the
                            // result and not written as null; the warning below is its only trace.
                            if (node->kind != JsonNodeKind::Null)
                            {
                                result->AddMember(Tarvik::String::New(member.name), node);
                                return;
                            }
                            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(
                                std::string("EncodeMembers: member ") + member.name + " of " +
                                value->GetClass()->FullName() + " (declared " + member.declaredType->FullName() +
                                ") has no JSON value and is left out"));
                        });
    return result;
}
} // namespace Game

TARVIK_REGISTER(Game::JsonConverters, Game::kGameImage, "Game", "JsonConverters")
{
    using Game::JsonConverters;
    // Abstract and sealed together are how the runtime's metadata marks a static class: it can be
    // neither created nor derived from.
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticField("convertedObjects", &JsonConverters::s_convertedObjects);
    // These strings are what FindMethod compares with "Encode" plus the type name, so a new
    // converter takes part in EncodeMembers only once it is registered here under that pattern.
    r.Method("EncodeVector2", &JsonConverters::EncodeVector2);
    r.Method("DecodeVector2", &JsonConverters::DecodeVector2);
    r.Method("EncodeVector3", &JsonConverters::EncodeVector3);
    r.Method("DecodeVector3", &JsonConverters::DecodeVector3);
    r.Method("EncodeVector4", &JsonConverters::EncodeVector4);
    r.Method("DecodeVector4", &JsonConverters::DecodeVector4);
    r.Method("EncodeQuaternion", &JsonConverters::EncodeQuaternion);
    r.Method("DecodeQuaternion", &JsonConverters::DecodeQuaternion);
    r.Method("EncodeColor", &JsonConverters::EncodeColor);
    r.Method("DecodeColor", &JsonConverters::DecodeColor);
    r.Method("EncodeMatrix4x4", &JsonConverters::EncodeMatrix4x4);
    r.Method("DecodeMatrix4x4", &JsonConverters::DecodeMatrix4x4);
    r.Method("EncodeLayerMask", &JsonConverters::EncodeLayerMask);
    r.Method("DecodeLayerMask", &JsonConverters::DecodeLayerMask);
    r.Method("EncodeRect", &JsonConverters::EncodeRect);
    r.Method("DecodeRect", &JsonConverters::DecodeRect);
    r.Method("EncodeRectOffset", &JsonConverters::EncodeRectOffset);
    r.Method("DecodeRectOffset", &JsonConverters::DecodeRectOffset);
    r.Method("EncodeKeyframe", &JsonConverters::EncodeKeyframe);
    r.Method("DecodeKeyframe", &JsonConverters::DecodeKeyframe);
    r.Method("EncodeAnimationCurve", &JsonConverters::EncodeAnimationCurve);
    r.Method("DecodeAnimationCurve", &JsonConverters::DecodeAnimationCurve);
    r.Method("EncodeMembers", &JsonConverters::EncodeMembers);
}

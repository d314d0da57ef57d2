#pragma once
// The attributes that shape how the JSON serializer sees a script class:
//   - JsonObjectAttribute on a class picks its member mode: opt-out (the default: public fields and
//     properties under their own names) or opt-in (only members that carry JsonPropertyAttribute);
//   - JsonPropertyAttribute on a field, or on a property's getter, takes the member in (private ones too)
//     and may give its JSON key;
//   - JsonIgnoreAttribute leaves a public member out.
//
//     TARVIK_REGISTER(Game::LevelData, ...)
//     {
//         r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
//         r.Field("map", &Game::LevelData::map).Attribute<JsonPropertyAttribute>(&JsonKey<"map">);
//         r.Field("counter", &Game::LevelData::counter).Attribute<JsonPropertyAttribute>(); // its own name
//     }

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Zorva::Kits
{
enum class MemberSerialization : int32_t
{
    OptOut = 0,
    OptIn = 1,
};

class JsonObjectAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(JsonObjectAttribute, Tarvik::Attribute)

public:
    JsonObjectAttribute() = default;
    MemberSerialization m_memberSerialization = MemberSerialization::OptOut;

    static Tarvik::Object* OptIn()
    {
        auto* attribute = Tarvik::New<JsonObjectAttribute>();
        attribute->m_memberSerialization = MemberSerialization::OptIn;
        return attribute;
    }
};

class JsonPropertyAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(JsonPropertyAttribute, Tarvik::Attribute)

public:
    JsonPropertyAttribute() = default;
    // The JSON key; null keeps the member's own name.
    Tarvik::String* m_propertyName = nullptr;
};

class JsonIgnoreAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(JsonIgnoreAttribute, Tarvik::Attribute)

public:
    JsonIgnoreAttribute() = default;
};

// A JSON key given where the member is registered: `.Attribute<JsonPropertyAttribute>(&JsonKey<"map">)`.
template <std::size_t N> struct JsonKeyText
{
    char text[N];
    constexpr JsonKeyText(const char (&s)[N]) { std::copy_n(s, N, text); }
};

template <JsonKeyText Key> Tarvik::Object* JsonKey()
{
    auto* attribute = Tarvik::New<JsonPropertyAttribute>();
    attribute->m_propertyName = Tarvik::String::New(Key.text);
    return attribute;
}
} // namespace Zorva::Kits

TARVIK_DECLARE_ENUM(Zorva::Kits::MemberSerialization)

/*
 * Turns JSON into level objects in two ways. The creation converters share one pattern: the
 * constructor gives JsonCreationConverter a type and a member name, and Create maps a kind number
 * to a new object or raises JsonSerializationException for a number it does not know. The two
 * integer converters read values themselves, either boxed through ReadJson or straight into a
 * field through ReadInPlace, where false means that nothing was stored. IntVectorConverter also
 * writes; IntOrObjectConverter refuses to.
 */
#include "game/boot/profile/LevelConverters.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/UnitElement.h"
#include "game/meta/MissionDefinitions.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
namespace
{
using Zorva::Kits::JsonToken;

// Null and empty both select the fallback. The element and barricade converters use it; the others
// pass the name on as given, null included.
Tarvik::String* NameOr(Tarvik::String* given, const char* fallback)
{
    return given != nullptr && given->Length() > 0 ? given : Tarvik::String::New(fallback);
}

// [[noreturn]] lets the default branches end in this call without returning a value of their own.
// The message names family and number, as in "Unknown cell number 7."
[[noreturn]] void RefuseNumber(const char* family, int32_t number)
{
    Tarvik::Throw<Zorva::Kits::JsonSerializationException>(
        Tarvik::String::New(std::string("Unknown ") + family + " number " + std::to_string(number) + "."));
}

template <class T> Tarvik::Object* Make()
{
    return Tarvik::New<T>();
}
} // namespace

ElementConverter::ElementConverter(Tarvik::String* memberName)
    : JsonCreationConverter(Tarvik::TypeOf<ElementBase>(), NameOr(memberName, "element_type"))
{
}

// The numbers belong to the data and are not an index: a class can be renamed, but its number must
// stay for existing data to load. 0, 7, 15, 19 to 99 and 109 have no class and raise.
Tarvik::Object* ElementConverter::Create(int32_t n)
{
    switch (n)
    {
    case 1: return Make<ColouredElement>();
    case 2: return Make<ElementKind2>();
    case 3: return Make<ElementKind3>();
    case 4: return Make<MovingElement>();
    case 5: return Make<ElementKind5>();
    case 6: return Make<ElementKind6>();
    case 8: return Make<ElementKind8>();
    case 9: return Make<ElementKind9>();
    case 10: return Make<ElementKind10>();
    case 11: return Make<ElementKind11>();
    case 12: return Make<ElementKind12>();
    case 13: return Make<ElementKind13>();
    case 14: return Make<ElementKind14>();
    case 16: return Make<ElementKind16>();
    case 17: return Make<ElementKind17>();
    case 18: return Make<ElementKind18>();
    case 100: return Make<BossKind100>();
    case 101: return Make<BossKind101>();
    case 102: return Make<BossKind102>();
    case 103: return Make<BossKind103>();
    case 104: return Make<BossKind104>();
    case 105: return Make<ElementKind105>();
    case 106: return Make<ElementKind106>();
    case 107: return Make<BossKind107>();
    case 108: return Make<BossKind108>();
    case 110: return Make<BossKind110>();
    case 111: return Make<BossKind111>();
    case 112: return Make<BossKind112>();
    default: RefuseNumber("element", n);
    }
}

CellConverter::CellConverter(Tarvik::String* memberName) : JsonCreationConverter(Tarvik::TypeOf<BoardCell>(), memberName)
{
}

Tarvik::Object* CellConverter::Create(int32_t n)
{
    switch (n)
    {
    case 1: return Make<BoardCell>();
    case 2: return Make<WallCell>();
    case 3: return Make<GapCell>();
    default: RefuseNumber("cell", n);
    }
}

CellEffectConverter::CellEffectConverter(Tarvik::String* memberName)
    : JsonCreationConverter(Tarvik::TypeOf<CellEffectBase>(), memberName)
{
}

// 4, 13 to 99 and 103 to 107 have no class and raise. A new effect needs an unused number, since
// two equal case labels do not compile.
Tarvik::Object* CellEffectConverter::Create(int32_t n)
{
    switch (n)
    {
    case 1: return Make<SpawnerEffect>();
    case 2: return Make<CellEffectKind2>();
    case 3: return Make<CellEffectKind3>();
    case 5: return Make<CellEffectKind5>();
    case 6: return Make<CellEffectKind6>();
    case 7: return Make<CellEffectKind7>();
    case 8: return Make<CellEffectKind8>();
    case 9: return Make<CellEffectKind9>();
    case 10: return Make<CellEffectKind10>();
    case 11: return Make<CellEffectKind11>();
    case 12: return Make<CellEffectKind12>();
    case 100: return Make<BigEffect>();
    case 101: return Make<BigEffectPart>();
    case 102: return Make<CellEffectKind102>();
    case 108: return Make<CellEffectKind108>();
    default: RefuseNumber("cell effect", n);
    }
}

// The type handed on is BoardElementBase; the limit to the seven classes below comes from Create
// alone, which refuses 5 to 8.
OverlayConverter::OverlayConverter(Tarvik::String* memberName)
    : JsonCreationConverter(Tarvik::TypeOf<BoardElementBase>(), memberName)
{
}

Tarvik::Object* OverlayConverter::Create(int32_t n)
{
    switch (n)
    {
    case 1: return Make<OverlayKind1>();
    case 2: return Make<OverlayKind2>();
    case 3: return Make<OverlayKind3>();
    case 4: return Make<OverlayKind4>();
    case 9: return Make<OverlayKind9>();
    case 10: return Make<TutorialHighlightOverlay>();
    case 11: return Make<TutorialTipOverlay>();
    default: RefuseNumber("overlay", n);
    }
}

BarricadeConverter::BarricadeConverter(Tarvik::String* memberName)
    : JsonCreationConverter(Tarvik::TypeOf<Barricade>(), NameOr(memberName, "barricade_kind"))
{
}

// Counting starts at 0 here, so 0 is a real kind and not a sign of a missing value; the other
// switches refuse it.
Tarvik::Object* BarricadeConverter::Create(int32_t n)
{
    switch (n)
    {
    case 0: return Make<BreakableBarricade>();
    case 1: return Make<Barricade>();
    default: RefuseNumber("barricade", n);
    }
}

MissionConverter::MissionConverter(Tarvik::String* memberName)
    : JsonCreationConverter(Tarvik::TypeOf<MissionDefinition>(), memberName)
{
}

Tarvik::Object* MissionConverter::Create(int32_t n)
{
    switch (n)
    {
    // The list filters before the factory is asked, so 3 ends in the same exception as 99. A
    // number added to MissionDefinitionFactory alone stays refused until it is listed here too.
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return MissionDefinitionFactory::Create(n);
    default:
        RefuseNumber("mission", n);
    }
}

bool IntVectorConverter::CanConvert(Tarvik::SystemType* objectType)
{
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(objectType);
    return klass == Tarvik::ClassOf<ZorvaEngine::Vector2Int>() || klass == Tarvik::ClassOf<ZorvaEngine::Vector3Int>();
}

namespace
{
// The vector's components as the member of its object each: JSON null is the zero vector, a missing member
// JsonSerializationException.
template <class Vector, std::size_t N>
Vector ReadIntVector(Zorva::Kits::JsonValueRef value, const char* const (&keys)[N])
{
    // Starts at zero, which is what JSON null leaves. {"x": 3, "y": -2} gives (3, -2), while {"x":
    // 3} raises and names "y". Members other than the keys are not looked at.
    int32_t components[N] = {};
    if (value.Token() != JsonToken::Null)
        for (std::size_t i = 0; i < N; ++i)
        {
            Zorva::Kits::JsonValueRef member = value.Member(keys[i]);
            if (!member)
                Tarvik::Throw<Zorva::Kits::JsonSerializationException>(
                    Tarvik::String::New(std::string("The integer vector has no \"") + keys[i] + "\" member."));
            components[i] = member.ToInt32();
        }
    // Has to be if constexpr: the discarded branch is not instantiated, so a two-component vector
    // is not built from three values and components[2] is not read from an array of two.
    if constexpr (N == 3)
        return Vector{components[0], components[1], components[2]};
    else
        return Vector{components[0], components[1]};
}

// The order is that of the components in the vector's initialiser, and N follows from the number
// of keys. WriteJson spells the same names out by itself, so a change here must be made there too.
constexpr const char* kVector2Keys[] = {"x", "y"};
constexpr const char* kVector3Keys[] = {"x", "y", "z"};
} // namespace

Tarvik::Object* IntVectorConverter::ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                                             Tarvik::Object*, Zorva::Kits::JsonSerializer*)
{
    Zorva::Kits::JsonValueRef value(reader->m_scope, reader->m_value);
    // A type other than Vector3Int is read as Vector2Int, which relies on CanConvert having
    // accepted it.
    if (Tarvik::ClassFromSystemType(objectType) == Tarvik::ClassOf<ZorvaEngine::Vector3Int>())
        return Tarvik::Box(ReadIntVector<ZorvaEngine::Vector3Int>(value, kVector3Keys));
    return Tarvik::Box(ReadIntVector<ZorvaEngine::Vector2Int>(value, kVector2Keys));
}

// The slot must be storage of the declared class, as the cast from void* checks nothing. The
// vector is complete before it is assigned, so a missing member raises with the slot unchanged; a
// class that is neither vector returns false, also with the slot unchanged.
bool IntVectorConverter::ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                                     Zorva::Kits::JsonSerializer*)
{
    if (declared == Tarvik::ClassOf<ZorvaEngine::Vector3Int>())
        *static_cast<ZorvaEngine::Vector3Int*>(slot) = ReadIntVector<ZorvaEngine::Vector3Int>(value, kVector3Keys);
    else if (declared == Tarvik::ClassOf<ZorvaEngine::Vector2Int>())
        *static_cast<ZorvaEngine::Vector2Int*>(slot) = ReadIntVector<ZorvaEngine::Vector2Int>(value, kVector2Keys);
    else
        return false;
    return true;
}

void IntVectorConverter::WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value, Zorva::Kits::JsonSerializer*)
{
    // A null value leaves klass null, matches neither vector class and is written as JSON null,
    // which reads back as the zero vector. A boxed value of another class ends there too.
    Tarvik::Class* klass = value != nullptr ? value->GetClass() : nullptr;
    if (klass == Tarvik::ClassOf<ZorvaEngine::Vector2Int>())
    {
        const auto& v = *static_cast<ZorvaEngine::Vector2Int*>(Tarvik::Unbox(value));
        writer->WriteStartObject();
        writer->WritePropertyName("x");
        writer->WriteValue(v.m_X);
        writer->WritePropertyName("y");
        writer->WriteValue(v.m_Y);
        writer->WriteEndObject();
    }
    else if (klass == Tarvik::ClassOf<ZorvaEngine::Vector3Int>())
    {
        const auto& v = *static_cast<ZorvaEngine::Vector3Int*>(Tarvik::Unbox(value));
        writer->WriteStartObject();
        writer->WritePropertyName("x");
        writer->WriteValue(v.m_X);
        writer->WritePropertyName("y");
        writer->WriteValue(v.m_Y);
        writer->WritePropertyName("z");
        writer->WriteValue(v.m_Z);
        writer->WriteEndObject();
    }
    else
        writer->WriteNull();
}
// Takes int32, its parent class and Object: declared types that can hold a boxed int32.
bool IntOrObjectConverter::CanConvert(Tarvik::SystemType* objectType)
{
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(objectType);
    Tarvik::Class* integer = Tarvik::ClassOf<int32_t>();
    return klass == Tarvik::Object::StaticClass() || klass == integer || klass == integer->GetParent();
}

Tarvik::Object* IntOrObjectConverter::ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                                               Tarvik::Object*, Zorva::Kits::JsonSerializer* serializer)
{
    // An integer is boxed as int32 whatever type was requested, so code that unboxes it can count
    // on that type.
    if (reader->IsInteger())
        return Tarvik::Box(Zorva::Kits::JsonValueRef(reader->m_scope, reader->m_value).ToInt32());
    // The rest goes back to the serializer, with this converter passed as the one to leave out;
    // otherwise it could be picked again for the same value and recurse without end.
    return serializer->DeserializeWithout(reader, objectType, this);
}

bool IntOrObjectConverter::ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                                       Zorva::Kits::JsonSerializer* serializer)
{
    // False leaves a text, an object or a fraction such as 2.5 to the caller, with the slot
    // untouched.
    if (value.Token() != JsonToken::Integer)
        return false;
    const int32_t number = value.ToInt32();
    // An int32 field takes the bare number. A field of another type needs an object, so the number
    // is boxed and StoreConverted puts it into the slot.
    if (declared == Tarvik::ClassOf<int32_t>())
        *static_cast<int32_t*>(slot) = number;
    else
        serializer->StoreConverted(Tarvik::Box(number), declared, slot);
    return true;
}

void IntOrObjectConverter::WriteJson(Zorva::Kits::JsonWriter*, Tarvik::Object*, Zorva::Kits::JsonSerializer*)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("This converter only reads.");
}
} // namespace Game

using namespace Game;

// The registered constructor has to match the C++ one: the six creation converters take the member
// name, the two integer converters take nothing.
TARVIK_REGISTER(ElementConverter, kGameImage, "Game", "ElementConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &ElementConverter::Create);
}
TARVIK_REGISTER(CellConverter, kGameImage, "Game", "CellConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &CellConverter::Create);
}
TARVIK_REGISTER(CellEffectConverter, kGameImage, "Game", "CellEffectConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &CellEffectConverter::Create);
}
TARVIK_REGISTER(OverlayConverter, kGameImage, "Game", "OverlayConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &OverlayConverter::Create);
}
TARVIK_REGISTER(BarricadeConverter, kGameImage, "Game", "BarricadeConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &BarricadeConverter::Create);
}
TARVIK_REGISTER(MissionConverter, kGameImage, "Game", "MissionConverter")
{
    r.Constructor<Tarvik::String*>();
    r.Method("Create", &MissionConverter::Create);
}
TARVIK_REGISTER(IntOrObjectConverter, kGameImage, "Game", "IntOrObjectConverter")
{
    r.Constructor<>();
    r.Method("CanConvert", &IntOrObjectConverter::CanConvert);
}
TARVIK_REGISTER(IntVectorConverter, kGameImage, "Game", "IntVectorConverter")
{
    r.Constructor<>();
    r.Method("CanConvert", &IntVectorConverter::CanConvert);
}

/*
 * Lets animation curves read and write a visual effect's exposed values by packing each curve's
 * target into one 32-bit word. GenerateBinding turns an attribute name into a CRC, BindValue
 * matches that CRC against the effect's exposed names and stores the packed word in the
 * BoundCurve, and the getters and setters decode the word to reach the value. The word holds a
 * name id, not an index or pointer, so the property is looked up again on each access. One path
 * function turns a property sheet path into an attribute name, the other turns a bound word back
 * into a path.
 */
#include "Modules/VFX/Public/VisualEffectAnimationBinding.h"

#include "Modules/VFX/Public/VisualEffect.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace vfxbinding
{
// Bit 0 alone tells the enabled flag from a property: BindValue shifts the name id left by one, so
// a property's word has that bit clear.
constexpr uint32_t kEnabledWord = 0xFFFFFFFFu;
constexpr uint32_t kNameMask = 0x3FFFFFFu;
constexpr uint32_t kKindShift = 27;
constexpr uint32_t kComponentShift = 30;
// The top bit of the three-bit kind field. Kinds 4 and 5 are binary 100 and 101 and set it, while
// kinds 0 to 3 leave it clear, so one test separates objects from plain values. A new kind has to
// keep to that split.
constexpr uint32_t kObjectKindBit = 1u << 29;
constexpr float kEnabledThreshold = 0.001f;

// The values from 0 up are packed into bound words and have to fit three bits. kKindNone is never
// packed, as BindValue refuses it first.
enum Kind : int32_t
{
    kKindNone = -1,
    kKindFloat = 0,
    kKindUnsigned = 1,
    kKindSigned = 2,
    kKindBool = 3,
    kKindTexture = 4,
    kKindMesh = 5,
};

// The length excludes the terminator and serves both the comparison and the skip past the prefix,
// so it has to change with the text.
struct TypePrefix
{
    const char* text;
    size_t length;
};
// No entry is the beginning of another, so at most one can match whatever the order. kObjectPrefix
// does depend on the order: it is the position of "Object.", counted from 0.
constexpr TypePrefix kTypePrefixes[] = {{"float.", 6}, {"Vector2.", 8}, {"Vector3.", 8}, {"Vector4.", 8},
                                        {"int.", 4},   {"uint.", 5},    {"Object.", 7},  {"bool.", 5}};
constexpr size_t kObjectPrefix = 6;
// The position is the component number kept in the word's top two bits, and BindValue hashes
// exactly two characters of each entry.
constexpr const char* kSuffixes[4] = {".x", ".y", ".z", ".w"};

// Returns a running CRC, which the caller must finish with Crc32End before comparing it. Passing
// an earlier result as crc continues it, so hashing "Size" and then ".y" gives the CRC of
// "Size.y".
uint32_t NameCrc(const char* text, size_t length, uint32_t crc = Crc32Begin())
{
    Crc32Update(crc, text, text + length);
    return crc;
}

uint32_t EnabledHash()
{
    static const uint32_t hash = Crc32End(NameCrc("m_Enabled", 9));
    return hash;
}

// Uses inclusive ranges, so the float types share one kind and the texture types another. This
// relies on the enumerators between the named ends belonging to the same group.
int32_t KindOfType(int32_t type)
{
    if (type >= kVFXValueFloat && type <= kVFXValueFloat4)
        return kKindFloat;
    if (type == kVFXValueUint32)
        return kKindUnsigned;
    if (type == kVFXValueInt32)
        return kKindSigned;
    if (type == kVFXValueBoolean)
        return kKindBool;
    if (type >= kVFXValueTexture2D && type <= kVFXValueTextureCubeArray)
        return kKindTexture;
    if (type == kVFXValueMesh)
        return kKindMesh;
    return kKindNone;
}

// Both integer kinds report int, matching the accessors, which pass either of them through a
// signed 32-bit value.
const RuntimeType* TypeOfKind(int32_t kind)
{
    switch (kind)
    {
    case kKindFloat:
        return TypeOf<float>();
    case kKindUnsigned:
    case kKindSigned:
        return TypeOf<int>();
    case kKindBool:
        return TypeOf<bool>();
    case kKindTexture:
        return TypeOf<Texture>();
    case kKindMesh:
        return TypeOf<Mesh>();
    default:
        return nullptr;
    }
}

// Yields null when the bound object is null or not a VisualEffect, so each caller has to check the
// result.
VisualEffect* BoundEffect(const BoundCurve& bound)
{
    return dynamic_cast<VisualEffect*>(bound.targetObject);
}

// Undoes the packing in BindValue: the shift drops the enabled bit and the mask drops the kind and
// component above the name. For 0x4000000A this gives 5.
uint32_t NameBits(uint32_t word)
{
    return (word >> 1) & kNameMask;
}

// The first exposed property, in exposed order, whose name id is the word's name bits; -1 for none.
int32_t FindBoundProperty(const VFXExposedValues& exposed, uint32_t word)
{
    const uint32_t name = NameBits(word);
    for (size_t i = 0; i < exposed.GetCount(); ++i)
        if (uint32_t(exposed.GetName(i)) == name)
            return int32_t(i);
    return -1;
}

// The word of the value the curve drives: the property's component, which its type must have, of a plain kind.
bool FindValueWord(VisualEffect& effect, uint32_t word, int32_t& property, int32_t& valueWord)
{
    const VFXExposedValues& exposed = effect.GetExposedValues();
    property = FindBoundProperty(exposed, word);
    if (property < 0 || (word & kObjectKindBit) != 0)
        return false;
    const uint32_t component = word >> kComponentShift;
    // BindValue does not compare the component with the type, so it is done here on each access.
    // Component 2 on a value of two words stops here; the read then gives 0 and the write does
    // nothing.
    if (component >= VFXValueContainer::FindValueTypeSize(exposed.GetType(property)))
        return false;
    // Adding in 64 bits keeps the sum from overflowing before the range test. A value index of 10
    // with component 2 gives word 12, which must also exist in the container.
    const int64_t w = int64_t(exposed.GetValueIndex(property)) + component;
    if (w < 0 || w > std::numeric_limits<int32_t>::max() || !effect.GetValueContainer().HasWords(int32_t(w), 1))
        return false;
    valueWord = int32_t(w);
    return true;
}

// The property is found by name while the kind comes from the word, so this confirms that the two
// still agree before any bits are interpreted.
bool KindServesType(int32_t kind, int32_t type)
{
    return KindOfType(type) == kind;
}

// Exactly 0.001 and -0.001 count as off, and so does NaN, for which both comparisons fail. A
// negative such as -0.5 counts as on.
bool IsEnabledValue(float value)
{
    return value > kEnabledThreshold || value < -kEnabledThreshold;
}

// Rounds half up (floor of v + 0.5), saturated to 32 bits; NaN stores 0.
int32_t RoundHalfUp(float value)
{
    // In double, adding 0.5 does not suffer float rounding and both int32 limits are exact. 2.5
    // gives 3 and -2.5 gives -2.
    const double rounded = std::floor(double(value) + 0.5);
    // Only NaN differs from itself. It is caught before the final cast, which is undefined for NaN
    // and for values out of range.
    if (!(rounded == rounded))
        return 0;
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

struct PathPrefix
{
    const char* text;
    const char* typePrefix;
};
// The position is also the list number passed to SheetNameAt, so reordering these entries needs
// the same change in that switch. Each text ends at the opening bracket, which leaves the index to
// be parsed.
constexpr PathPrefix kPathPrefixes[] = {
    {"m_PropertySheet.m_Float.m_Array.Array.data[", "float."},
    {"m_PropertySheet.m_Vector2f.m_Array.Array.data[", "Vector2."},
    {"m_PropertySheet.m_Vector3f.m_Array.Array.data[", "Vector3."},
    {"m_PropertySheet.m_Vector4f.m_Array.Array.data[", "Vector4."},
    {"m_PropertySheet.m_Uint.m_Array.Array.data[", "uint."},
    {"m_PropertySheet.m_Int.m_Array.Array.data[", "int."},
    {"m_PropertySheet.m_Bool.m_Array.Array.data[", "bool."},
    {"m_PropertySheet.m_NamedObject.m_Array.Array.data[", "Object."},
};

// The name of the sheet list's entry at the index, or null outside the list.
template <class T> const char* SheetListNameAt(const dynamic_array<VFXEntryExposed<T>>& list, uint64_t index)
{
    return index < list.size() ? list[size_t(index)].m_Name.GetName() : nullptr;
}

const char* SheetNameAt(VFXPropertySheetExposed& sheet, size_t list, uint64_t index)
{
    switch (list)
    {
    case 0:
        return SheetListNameAt(sheet.m_Float.m_Array, index);
    case 1:
        return SheetListNameAt(sheet.m_Vector2f.m_Array, index);
    case 2:
        return SheetListNameAt(sheet.m_Vector3f.m_Array, index);
    case 3:
        return SheetListNameAt(sheet.m_Vector4f.m_Array, index);
    case 4:
        return SheetListNameAt(sheet.m_Uint.m_Array, index);
    case 5:
        return SheetListNameAt(sheet.m_Int.m_Array, index);
    case 6:
        return SheetListNameAt(sheet.m_Bool.m_Array, index);
    default:
        return SheetListNameAt(sheet.m_NamedObject.m_Array, index);
    }
}

// The first entry of the list whose name id is the name bits; -1 for none.
template <class T> int32_t FindSheetEntry(const dynamic_array<VFXEntryExposed<T>>& list, uint32_t name)
{
    for (size_t j = 0; j < list.size(); ++j)
        if (uint32_t(list[j].m_Name.index) == name)
            return int32_t(j);
    return -1;
}

// Starts null, and nothing here assigns it directly: it is handed to the slot calls, with
// CreateBinding as the factory.
VisualEffectAnimationBinding* s_Binding = nullptr;

VisualEffectAnimationBinding* CreateBinding()
{
    // The text constants are built with the binding, on the main thread.
    EnabledHash();
    return ZORVA_NEW(VisualEffectAnimationBinding, kMemAnimation)();
}
} // namespace vfxbinding
} // namespace

using namespace vfxbinding;

void InitializeVisualEffectAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<VisualEffect>(), kVisualEffectBindingKind, s_Binding, &CreateBinding);
}

// Names the same type, kind and pointer as the registration, so the two calls have to change
// together.
void CleanupVisualEffectAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<VisualEffect>(), kVisualEffectBindingKind, s_Binding);
}

VisualEffectAnimationBinding* GetVisualEffectAnimationBinding()
{
    return s_Binding;
}

// The low bit is tested first, since an enabled word has its other fields filled with ones and
// must not be decoded as a property. A missing effect, failed lookup or kind mismatch reads as 0.
float VisualEffectAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    VisualEffect* effect = BoundEffect(bound);
    if (effect == nullptr)
        return 0.0f;
    const uint32_t word = GetBoundCurveIndex(bound);
    if ((word & 1u) != 0)
        return effect->GetEnabled() ? 1.0f : 0.0f;
    int32_t property, w;
    if (!FindValueWord(*effect, word, property, w))
        return 0.0f;
    const int32_t kind = int32_t((word >> kKindShift) & 7u);
    const int32_t type = effect->GetExposedValues().GetType(property);
    const uint32_t bits = effect->GetValueContainer().GetWords()[w];
    if (!KindServesType(kind, type))
        return 0.0f;
    switch (kind)
    {
    case kKindFloat:
    {
        float value;
        // Takes the stored 32 bits as a float without numeric conversion: 0x3F800000 reads as 1.0.
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    case kKindUnsigned:
    case kKindSigned:
        // Unsigned values read as signed too.
        return float(int32_t(bits));
    case kKindBool:
        // Only the low byte counts, the same byte that SetFloatValue writes, so 0x00000100 reads
        // as 0.
        return (bits & 0xFFu) != 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// Decodes and checks the word as GetFloatValue does, then writes in place. When a check fails,
// nothing is stored and nothing is marked overridden.
void VisualEffectAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    VisualEffect* effect = BoundEffect(bound);
    if (effect == nullptr)
        return;
    const uint32_t word = GetBoundCurveIndex(bound);
    if ((word & 1u) != 0)
    {
        effect->SetEnabled(IsEnabledValue(value));
        return;
    }
    int32_t property, w;
    if (!FindValueWord(*effect, word, property, w))
        return;
    const int32_t kind = int32_t((word >> kKindShift) & 7u);
    if (!KindServesType(kind, effect->GetExposedValues().GetType(property)))
        return;
    uint32_t& bits = effect->GetValueContainer().GetWords()[w];
    switch (kind)
    {
    case kKindFloat:
        std::memcpy(&bits, &value, sizeof(value));
        break;
    case kKindUnsigned:
    case kKindSigned:
        // Both integer kinds share the signed rounding: -1.0 stores 0xFFFFFFFF, which
        // GetFloatValue reads back as -1.
        bits = uint32_t(RoundHalfUp(value));
        break;
    case kKindBool:
        // Replaces the low byte and keeps the upper 24 bits: 0x12345678 becomes 0x12345601 for on
        // and 0x12345600 for off.
        bits = (bits & ~0xFFu) | (IsEnabledValue(value) ? 1u : 0u);
        break;
    default:
        return;
    }
    effect->GetExposedValues().SetOverridden(size_t(property));
}

// The word and the property's current type must name the same object kind, so a texture word
// cannot write to a mesh property. FindValueWord is not used, because it refuses object words.
void VisualEffectAnimationBinding::SetPPtrValue(const BoundCurve& bound, InstanceID value) const
{
    VisualEffect* effect = BoundEffect(bound);
    if (effect == nullptr)
        return;
    const uint32_t word = GetBoundCurveIndex(bound);
    const int32_t property = FindBoundProperty(effect->GetExposedValues(), word);
    if (property < 0)
        return;
    const int32_t kind = int32_t((word >> kKindShift) & 7u);
    const int32_t type = effect->GetExposedValues().GetType(property);
    if ((kind != kKindTexture && kind != kKindMesh) || !KindServesType(kind, type))
        return;
    effect->GetValueContainer().SetObject(effect->GetExposedValues().GetValueIndex(property), value);
    effect->GetExposedValues().SetOverridden(size_t(property));
}

InstanceID VisualEffectAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    VisualEffect* effect = BoundEffect(bound);
    if (effect == nullptr)
        return kInstanceIDNone;
    const int32_t property = FindBoundProperty(effect->GetExposedValues(), GetBoundCurveIndex(bound));
    if (property < 0)
        return kInstanceIDNone;
    // Only an object property's words hold an object's address; any other's hold its value.
    const int32_t kind = KindOfType(effect->GetExposedValues().GetType(property));
    if (kind != kKindTexture && kind != kKindMesh)
        return kInstanceIDNone;
    const Object* object = effect->GetValueContainer().GetObject(effect->GetExposedValues().GetValueIndex(property));
    return object != nullptr ? object->GetInstanceID() : kInstanceIDNone;
}

// Hashes what follows the prefix, component suffix included: "Vector3.Size.y" stores the CRC of
// "Size.y", which BindValue rebuilds from name and suffix. When no prefix matches, or the prefix
// disagrees with pptrCurve, it returns false and leaves outputBinding untouched.
bool VisualEffectAnimationBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                                   GenericBinding& outputBinding) const
{
    const char* text = attribute.c_str();
    const size_t length = attribute.size();
    for (size_t p = 0; p < sizeof(kTypePrefixes) / sizeof(kTypePrefixes[0]); ++p)
    {
        const TypePrefix& prefix = kTypePrefixes[p];
        if (length < prefix.length || std::memcmp(text, prefix.text, prefix.length) != 0)
            continue;
        const bool objectCurve = p == kObjectPrefix;
        if (objectCurve != pptrCurve)
            return false;
        outputBinding.attribute = Crc32End(NameCrc(text + prefix.length, length - prefix.length));
        outputBinding.isPPtrCurve = objectCurve ? 1 : 0;
        return true;
    }
    return false;
}

// A CRC cannot be turned back into a name, so the CRC of each exposed name is computed and
// compared. The first match decides: if its type does not suit the curve, the result is null and
// later properties are not tried. The bound word is set only on success.
const RuntimeType* VisualEffectAnimationBinding::BindValue(Object& target, const GenericBinding& binding,
                                                           BoundCurve& bound) const
{
    if (binding.attribute == EnabledHash())
    {
        SetBoundCurveIndex(bound, kEnabledWord);
        return TypeOf<bool>();
    }
    VisualEffect* effect = dynamic_cast<VisualEffect*>(&target);
    if (effect == nullptr)
        return nullptr;
    VFXExposedValues& exposed = effect->GetExposedValues();
    for (size_t i = 0; i < exposed.GetCount(); ++i)
    {
        FastPropertyName id;
        id.index = exposed.GetName(i);
        const char* name = id.GetName();
        // Left unfinished so that each suffix can be appended without hashing the name again.
        const uint32_t running = NameCrc(name, std::strlen(name));
        int32_t component = -1;
        // A bare name means the first component, so "Size" and "Size.x" both give component 0.
        if (Crc32End(running) == binding.attribute)
            component = 0;
        for (int32_t c = 0; c < 4 && component < 0; ++c)
            if (Crc32End(NameCrc(kSuffixes[c], 2, running)) == binding.attribute)
                component = c;
        if (component < 0)
            continue;
        const int32_t type = exposed.GetType(i);
        const int32_t kind = KindOfType(type);
        const bool objectKind = kind == kKindTexture || kind == kKindMesh;
        if (kind == kKindNone || objectKind != (binding.isPPtrCurve != 0))
            return nullptr;
        exposed.SetOverridden(i);
        // Component 1, kind 0 and name id 5 pack to 0x40000000 | 0 | 0xA, which is 0x4000000A.
        SetBoundCurveIndex(bound, uint32_t(component) << kComponentShift | uint32_t(kind) << kKindShift |
                                      (uint32_t(exposed.GetName(i)) & kNameMask) << 1);
        return TypeOfKind(kind);
    }
    return nullptr;
}

// Turns "m_PropertySheet.m_Vector3f.m_Array.Array.data[2].m_Value.y" into "Vector3.", the name of
// the list's third entry and ".y". An unknown path or an index outside the list gives an empty
// string.
core::string VisualEffectAnimationBinding::SerializedPropertyPathToCurveAttribute(Object& target,
                                                                                  const char* propertyPath) const
{
    if (std::strcmp(propertyPath, "m_Enabled") == 0)
        return core::string("m_Enabled");
    VisualEffect* effect = dynamic_cast<VisualEffect*>(&target);
    if (effect == nullptr)
        return core::string();
    const size_t length = std::strlen(propertyPath);
    for (size_t p = 0; p < sizeof(kPathPrefixes) / sizeof(kPathPrefixes[0]); ++p)
    {
        const size_t prefixLength = std::strlen(kPathPrefixes[p].text);
        if (length < prefixLength || std::memcmp(propertyPath, kPathPrefixes[p].text, prefixLength) != 0)
            continue;
        const char* index = propertyPath + prefixLength;
        const char* close = std::strchr(index, ']');
        if (close == nullptr)
            continue;
        // Leading digits only; an index past 32 bits lies outside every list.
        uint64_t value = 0;
        for (const char* c = index; c < close && *c >= '0' && *c <= '9'; ++c)
        {
            // The value is at most 4294967295 before this step, so ten times it plus 9 fits in 64
            // bits, and the test below stops longer digit runs before they could wrap.
            value = value * 10 + uint64_t(*c - '0');
            if (value > std::numeric_limits<uint32_t>::max())
                return core::string();
        }
        const char* name = SheetNameAt(effect->GetPropertySheet(), p, value);
        if (name == nullptr)
            return core::string();
        const char* suffix = "";
        // Only the last two characters matter. A path ending in ".m_Value" has no dot in that
        // place, so its suffix stays empty.
        if (length >= 2 && propertyPath[length - 2] == '.')
            for (const char* s : kSuffixes)
                if (propertyPath[length - 1] == s[1])
                    suffix = s;
        return Format("%s%s%s", kPathPrefixes[p].typePrefix, name, suffix);
    }
    return core::string();
}

// The index in the path comes from the property sheet, not from the exposed order, so the property
// must be exposed and also have an entry of the same name in the list for its type.
core::string VisualEffectAnimationBinding::CurveAttributeToSerializedPropertyPath(const BoundCurve& bound) const
{
    const uint32_t word = GetBoundCurveIndex(bound);
    if ((word & 1u) != 0)
        return core::string("m_Enabled");
    VisualEffect* effect = BoundEffect(bound);
    if (effect == nullptr)
        return core::string();
    const int32_t property = FindBoundProperty(effect->GetExposedValues(), word);
    if (property < 0)
        return core::string();
    const int32_t kind = int32_t((word >> kKindShift) & 7u);
    const int32_t type = effect->GetExposedValues().GetType(property);
    const uint32_t name = NameBits(word);
    VFXPropertySheetExposed& sheet = effect->GetPropertySheet();
    const char* suffix = kSuffixes[word >> kComponentShift];
    // Stays -1 both when the list has no such entry and when no branch accepts the kind and type.
    // The test after the branches therefore also keeps a null format from being used.
    int32_t j = -1;
    const char* format = nullptr;
    if (kind == kKindFloat && type == kVFXValueFloat)
    {
        j = FindSheetEntry(sheet.m_Float.m_Array, name);
        format = "m_PropertySheet.m_Float.m_Array.Array.data[%i].m_Value";
    }
    else if (kind == kKindFloat && type == kVFXValueFloat2)
    {
        j = FindSheetEntry(sheet.m_Vector2f.m_Array, name);
        format = "m_PropertySheet.m_Vector2f.m_Array.Array.data[%i].m_Value%s";
    }
    else if (kind == kKindFloat && type == kVFXValueFloat3)
    {
        j = FindSheetEntry(sheet.m_Vector3f.m_Array, name);
        format = "m_PropertySheet.m_Vector3f.m_Array.Array.data[%i].m_Value%s";
    }
    else if (kind == kKindFloat && type == kVFXValueFloat4)
    {
        j = FindSheetEntry(sheet.m_Vector4f.m_Array, name);
        format = "m_PropertySheet.m_Vector4f.m_Array.Array.data[%i].m_Value%s";
    }
    else if (kind == kKindUnsigned && type == kVFXValueUint32)
    {
        j = FindSheetEntry(sheet.m_Uint.m_Array, name);
        format = "m_PropertySheet.m_Uint.m_Array.Array.data[%i].m_Value";
    }
    else if (kind == kKindSigned && type == kVFXValueInt32)
    {
        j = FindSheetEntry(sheet.m_Int.m_Array, name);
        format = "m_PropertySheet.m_Int.m_Array.Array.data[%i].m_Value";
    }
    else if (kind == kKindBool && type == kVFXValueBoolean)
    {
        j = FindSheetEntry(sheet.m_Bool.m_Array, name);
        format = "m_PropertySheet.m_Bool.m_Array.Array.data[%i].m_Value";
    }
    else if ((kind == kKindTexture || kind == kKindMesh) && KindServesType(kind, type))
    {
        j = FindSheetEntry(sheet.m_NamedObject.m_Array, name);
        format = "m_PropertySheet.m_NamedObject.m_Array.Array.data[%i].m_Value";
    }
    if (j < 0)
        return core::string();
    // Formats without %s leave the suffix unused, so only the vector paths end in a component.
    return Format(format, j, suffix);
}

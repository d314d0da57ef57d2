/*
 * Holds saved texture, float and colour values in three maps keyed by property name id, and moves
 * them between storage, shader defaults and a live property sheet. For storage each map is copied
 * into a temporary array sorted by name, and a read rebuilds the map from that array. Filling in
 * from defaults or from another sheet adds missing entries only, so a value already saved wins.
 * Assigning to a live sheet goes the other way and touches only properties that sheet already has.
 */
#include "Runtime/Shaders/ZorvaPropertySheet.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameSerialize.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
namespace savedprops
{
// Version 2 kept each key in a record of its own.
struct LegacyPropertyName
{
    FastPropertyName name;

    // The wrapper reports the type name FastPropertyName although it is a different C++ type, and
    // its id sits one level down in a field called "name".
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

template <class Key> int32_t IdOf(const Key& key)
{
    // The branch must be chosen at compile time: LegacyPropertyName has no index member, so the
    // other return would not compile for it.
    if constexpr (std::is_same_v<Key, LegacyPropertyName>)
        return key.name.index;
    else
        return key.index;
}
template <class Key> Key KeyOf(int32_t id)
{
    Key key{};
    if constexpr (std::is_same_v<Key, LegacyPropertyName>)
        key.name.index = id;
    else
        key.index = id;
    return key;
}

template <class Value> void SortByName(ZorvaPropertySheet::SortedEntries<Value>& entries)
{
    // Sorting by name makes the order independent of the numeric ids. The comparison is by byte,
    // so "_Zoom" comes before "_color".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::pair<int32_t, Value>& a, const std::pair<int32_t, Value>& b)
                     { return std::strcmp(NameOf(a.first), NameOf(b.first)) < 0; });
}

template <class Map> void Export(const Map& map, ZorvaPropertySheet::SortedEntries<typename Map::mapped_type>& out)
{
    // Whatever the caller's array held is dropped, so it can be reused between calls.
    out.clear();
    out.reserve(map.size());
    for (const auto& entry : map)
        out.push_back(std::make_pair(entry.first, entry.second));
    SortByName(out);
}

// One saved map as a stored "map": written in name order; read into the map by id, the first of a repeated id
// staying. The pairs start as the current entries, so a map the data lacks keeps them.
template <class Key, class Map, class TransferFunction>
void TransferMap(Map& map, const char* name, TransferFunction& transfer)
{
    typedef typename Map::mapped_type Value;
    ZorvaPropertySheet::SortedEntries<Value> sorted(kMemTempAlloc);
    Export(map, sorted);
    dynamic_array<std::pair<Key, Value>> pairs(kMemTempAlloc);
    pairs.reserve(sorted.size());
    for (const std::pair<int32_t, Value>& entry : sorted)
        pairs.push_back(std::make_pair(KeyOf<Key>(entry.first), entry.second));
    transfer.TransferWithTypeString(pairs, name, "map");
    // When writing, the map is left as it was; only a read goes on to replace its contents.
    if (!transfer.IsReading())
        return;
    // insert does not overwrite, so without this clear the old values would win over those just
    // read, and entries absent from the data would linger.
    map.clear();
    for (const std::pair<Key, Value>& entry : pairs)
        map.insert(std::make_pair(IdOf(entry.first), entry.second));
}
} // namespace savedprops
} // namespace

// The fewest stored bytes of one saved entry: the name's length, then the value.
template <> constexpr size_t MinimumSerializedSize<std::pair<FastPropertyName, float>>()
{
    // 4 bytes of length for an empty name plus a 4-byte float.
    return 8;
}
template <> constexpr size_t MinimumSerializedSize<std::pair<FastPropertyName, ColorRGBAf>>()
{
    // 4 bytes of length plus four floats, 4 + 16.
    return 20;
}
template <> constexpr size_t MinimumSerializedSize<std::pair<FastPropertyName, ZorvaTexEnv>>()
{
    // 4 bytes of length, 8 each for scale and offset, and the remaining 12 for the texture
    // reference.
    return 32;
}

// The order of the fields is part of the stored layout, since a fast read takes them one after
// another without looking at names.
template <class TransferFunction> void ZorvaTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template <class TransferFunction> void ZorvaPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Only textures hold references, so floats and colours are skipped. The references are
        // visited in place, without the temporary arrays that TransferMap builds.
        for (TexEnvMap::value_type& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    else
    {
        // The old key shape is used for reading only; writing always takes the version 3 path
        // below.
        if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        {
            savedprops::TransferMap<savedprops::LegacyPropertyName>(m_TexEnvs, "m_TexEnvs", transfer);
            savedprops::TransferMap<savedprops::LegacyPropertyName>(m_Floats, "m_Floats", transfer);
            savedprops::TransferMap<savedprops::LegacyPropertyName>(m_Colors, "m_Colors", transfer);
            return;
        }
        savedprops::TransferMap<FastPropertyName>(m_TexEnvs, "m_TexEnvs", transfer);
        savedprops::TransferMap<FastPropertyName>(m_Floats, "m_Floats", transfer);
        savedprops::TransferMap<FastPropertyName>(m_Colors, "m_Colors", transfer);
    }
}
ZORVA_INSTANTIATE_TRANSFER(ZorvaPropertySheet)

bool ZorvaPropertySheet::AddNewShaderProperties(const ShaderPropertySheet& defaults)
{
    // Becomes true when at least one entry was added. Values already saved are kept, even where
    // they differ from the default.
    bool added = false;
    for (int32_t i = defaults.GetTypeBegin(kShaderPropFloat); i < defaults.GetTypeEnd(kShaderPropFloat); ++i)
        added |= m_Floats.insert(std::make_pair(defaults.GetName(i), defaults.GetFloat(i))).second;
    for (int32_t i = defaults.GetTypeBegin(kShaderPropVector); i < defaults.GetTypeEnd(kShaderPropVector); ++i)
    {
        // Texture companions and arrays are not colours of their own.
        if ((defaults.GetDescriptor(i) & kShaderPropCompanionBit) != 0 || defaults.GetArraySize(i) > 1 ||
            m_Colors.count(defaults.GetName(i)) != 0)
            continue;
        float value[4];
        defaults.GetVector(i, value);
        m_Colors.insert(std::make_pair(defaults.GetName(i), ColorRGBAf(value[0], value[1], value[2], value[3])));
        added = true;
    }
    for (int32_t i = defaults.GetTypeBegin(kShaderPropTexture); i < defaults.GetTypeEnd(kShaderPropTexture); ++i)
    {
        if (m_TexEnvs.count(defaults.GetName(i)) != 0)
            continue;
        // Only scale and offset are taken from the defaults; the texture reference stays as
        // constructed.
        ZorvaTexEnv environment;
        const ShaderTextureProperty* record = defaults.ValueAt<ShaderTextureProperty>(defaults.GetValueOffset(i));
        // The companion index counts from the start of the vector section, and -1 means there is
        // none, so scale and offset keep their constructed values. If that section begins at 10
        // and st is 3, the value is read from property 13; (2, 2, 0.5, 0) then gives scale (2, 2)
        // and offset (0.5, 0).
        const int32_t st = record->companions[kTextureCompanionST];
        if (st != -1)
        {
            const float* value =
                defaults.ValueAt<float>(defaults.GetValueOffset(defaults.GetTypeBegin(kShaderPropVector) + st));
            environment.m_Scale = Vector2f(value[0], value[1]);
            environment.m_Offset = Vector2f(value[2], value[3]);
        }
        m_TexEnvs.insert(std::make_pair(defaults.GetName(i), environment));
        added = true;
    }
    return added;
}

// Entries the sheet has no property for, under the same name and type, are skipped but stay saved
// here, so they can apply to another sheet later.
void ZorvaPropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const
{
    for (const FloatMap::value_type& entry : m_Floats)
        if (sheet.FindPropertyIndex(entry.first, kShaderPropFloat) >= 0)
            sheet.SetFloat(entry.first, entry.second);
    for (const ColorMap::value_type& entry : m_Colors)
        if (sheet.FindPropertyIndex(entry.first, kShaderPropVector) >= 0)
            sheet.SetVector(entry.first, entry.second.GetPtr());
    for (const TexEnvMap::value_type& entry : m_TexEnvs)
    {
        if (sheet.FindPropertyIndex(entry.first, kShaderPropTexture) < 0)
            continue;
        const InstanceID id = entry.second.m_Texture.GetInstanceID();
        // An object already in memory is used first, and loading by id is tried only when that
        // gives no texture. If both fail, null is passed on together with the saved scale and
        // offset.
        const Texture* texture = object_cast<Texture>(Object::IDToPointer(id));
        if (texture == nullptr)
            texture = object_cast<Texture>(LoadObjectByInstanceID(id));
        TexturePropertyKey key(entry.first);
        const float scale[2] = {entry.second.m_Scale.x, entry.second.m_Scale.y};
        const float offset[2] = {entry.second.m_Offset.x, entry.second.m_Offset.y};
        sheet.SetTextureAndScaleOffset(key, texture, scale, offset);
    }
}

// insert leaves existing keys alone: with 0.2 saved here and 0.9 in the other sheet for the same
// name, 0.2 stays.
void ZorvaPropertySheet::MergeMissingFrom(const ZorvaPropertySheet& other)
{
    for (const FloatMap::value_type& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const ColorMap::value_type& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const TexEnvMap::value_type& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

// The maps are not changed, and each output array is replaced by its map's entries in name order.
void ZorvaPropertySheet::ExportSorted(SortedEntries<ZorvaTexEnv>& texEnvs, SortedEntries<float>& floats,
                                      SortedEntries<ColorRGBAf>& colors) const
{
    savedprops::Export(m_TexEnvs, texEnvs);
    savedprops::Export(m_Floats, floats);
    savedprops::Export(m_Colors, colors);
}

// After this no saved value is left to win, so a following AddNewShaderProperties or
// MergeMissingFrom takes its source's values.
void ZorvaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

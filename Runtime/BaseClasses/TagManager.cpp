/*
 * Translates tags, layers and sorting layers between names and numbers. Reset fills in the
 * built-in names, and Transfer calls it before reading so that stored user names are added to a
 * known base. Registration never overwrites an entry, so the first one wins and the order of calls
 * matters. Sorting layers form an ordered list whose values count from the default layer, which
 * EnsureDefaultSortingLayer locates again after the list is read.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

ZORVA_IMPLEMENT_OBJECT(TagManager, 78, kTypeIsSealed)

namespace
{
struct BuiltinName
{
    uint32_t value;
    const char* name;
};
const BuiltinName kBuiltinTags[] = {{0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                                    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
const BuiltinName kBuiltinLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
} // namespace

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Lookups of built-in names work before any data is read.
    Reset();
}

void TagManager::Reset()
{
    Super::Reset();
    m_NameToTag.clear();
    m_TagToName.clear();
    m_NameToLayer.clear();
    // RegisterLayer refuses a slot that already has a name, so old names must go before the
    // built-in ones are added.
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.value, core::string(tag.name));
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.value, core::string(layer.name));
}

// Fills both directions independently. A second tag named "Player" still gets its own
// value-to-name entry, while NameToTag("Player") keeps returning 6.
void TagManager::RegisterTag(uint32_t value, const core::string& name)
{
    // Unnamed tags may repeat, so an empty name that is already present is not logged.
    if (!m_NameToTag.emplace(name, value).second && !name.empty())
        LogString((core::string("Default GameObject Tag: ") + name + " already registered").c_str());
    if (!m_TagToName.emplace(value, name).second)
        LogString((core::string("Default GameObject Tag for name: ") + name + " already registered").c_str());
}

void TagManager::RegisterLayer(uint32_t index, const core::string& name)
{
    // Tested before the name map is touched, so no name can lead to an index without a slot.
    if (index >= kLayerCount)
        return;
    if (!m_NameToLayer.emplace(name, index).second && !name.empty())
        LogString((core::string("Default GameObject BitMask: ") + name + " already registered").c_str());
    if (!m_LayerNames[index].empty())
        LogString((core::string("Default GameObject BitMask for name: ") + name + " already registered").c_str());
    else
        m_LayerNames[index] = name;
}

// Returns -1 for an unknown name, since 0 is the valid layer "Default".
int TagManager::NameToLayer(const core::string& name) const
{
    auto found = m_NameToLayer.find(name);
    return found != m_NameToLayer.end() ? static_cast<int>(found->second) : -1;
}

// An unnamed layer in range, such as 3 after Reset, gives an empty string without an error.
core::string TagManager::LayerToName(uint32_t index) const
{
    if (index >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[index];
}

// The 64-bit result holds every uint32_t tag value and still leaves -1 for an unknown name.
int64_t TagManager::NameToTag(const core::string& name) const
{
    auto found = m_NameToTag.find(name);
    return found != m_NameToTag.end() ? static_cast<int64_t>(found->second) : -1;
}

core::string TagManager::TagToName(uint32_t value) const
{
    auto found = m_TagToName.find(value);
    return found != m_TagToName.end() ? found->second : core::string();
}

core::string TagManager::GetSortingLayerName(int value) const
{
    // Values are relative to the default layer: with the default at position 2, value -1 is
    // position 1. The 64-bit sum cannot overflow for extreme values.
    const int64_t position = static_cast<int64_t>(value) + m_DefaultSortingLayerIndex;
    if (position < 0 || position >= static_cast<int64_t>(m_SortingLayers.size()))
        return core::string("<unknown layer>");
    return m_SortingLayers[static_cast<size_t>(position)].name;
}

// A value outside the list gives 0, the ID that marks the default layer.
uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const int64_t position = static_cast<int64_t>(value) + m_DefaultSortingLayerIndex;
    if (position < 0 || position >= static_cast<int64_t>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[static_cast<size_t>(position)].uniqueID;
}

// An unknown or empty name also gives 0, so the result alone can't tell it from the default layer.
// The first entry wins when names repeat.
uint32_t TagManager::GetSortingLayerIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

// Inverse of the position arithmetic: with the default at position 2, the entry at position 0 has
// value -2. An unknown ID gets 0, the default layer's value; IsSortingLayerUniqueIDValid tells the
// two apart.
int TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == uniqueID)
            return true;
    return false;
}

// The default layer is the first entry with unique ID 0, wherever it stands in the list. Other
// layers' values depend on the index set here, so this must follow any replacement of the list.
void TagManager::EnsureDefaultSortingLayer()
{
    size_t position = 0;
    while (position < m_SortingLayers.size() && m_SortingLayers[position].uniqueID != 0)
        ++position;
    if (position == m_SortingLayers.size())
    {
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        // Inserted at the front, so the existing layers follow with values 1, 2 and so on.
        m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
        position = 0;
    }
    m_DefaultSortingLayerIndex = static_cast<int>(position);
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    // Tag values are not stored; position stands for them, so the third name read becomes
    // kFirstUserTag + 2.
    dynamic_array<core::string> tags(kMemString);
    if (transfer.IsReading())
        Reset();
    else
    {
        // Only user tags are stored; a file never keeps an empty name.
        const bool toFile = (transfer.GetFlags() & TransferFromSerializedFile) != 0;
        // The map is ordered by value, so names go out in ascending tag order.
        for (auto it = m_TagToName.lower_bound(kFirstUserTag); it != m_TagToName.end() && it->first <= kLastUserTag; ++it)
            if (!toFile || !it->second.empty())
                tags.push_back(it->second);
    }
    transfer.Transfer(tags, "tags");
    if (transfer.IsReading())
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);

    if (transfer.IsVersion(1))
    {
        // Version 1 kept one field per layer.
        core::string stored[kLayerCount];
        // Every field is transferred, built-in ones included, but only user layers are registered
        // below.
        for (uint32_t i = 0; i < kLayerCount; ++i)
        {
            const core::string field = i < kFirstUserLayer ? Format("Builtin Layer %u", i) : Format("User Layer %u", i);
            transfer.Transfer(stored[i], field.c_str());
        }
        for (uint32_t i = kFirstUserLayer; i < kLayerCount; ++i)
            RegisterLayer(i, stored[i]);
    }
    else
    {
        // The list position is the layer index, so writing passes the whole array, empty names
        // included. On reading, a shorter list leaves the remaining user layers unnamed and
        // surplus names are ignored.
        dynamic_array<core::string> layers(kMemString);
        if (!transfer.IsReading())
            layers.assign(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers");
        // Stored names of the built-in layers never replace them.
        if (transfer.IsReading())
            for (size_t i = kFirstUserLayer; i < layers.size() && i < kLayerCount; ++i)
                RegisterLayer(static_cast<uint32_t>(i), layers[i]);
    }

    // Reading can move or drop the default layer that Reset put at position 0, so its index is
    // determined again afterwards.
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if (transfer.IsReading())
        EnsureDefaultSortingLayer();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TagManager)

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}

// Dereferences the slot without a null test, so the manager must already exist; GetTagManagerPtr
// hands back the pointer for callers that test it.
TagManager& GetTagManager()
{
    return *static_cast<TagManager*>(GetManagerBySlot(ManagerContext::kTagManager));
}

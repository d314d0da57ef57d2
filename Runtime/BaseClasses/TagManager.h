#pragma once
// Names of the values game objects carry: tags, the 32 layers and the ordered sorting layers of 2D
// rendering. Built-in tags and layers are registered at reset; the user's come from the global managers
// file. Manager slot 2; read-only once loaded.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SortingLayerEntry
{
    core::string name{kMemString};
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(TagManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum : uint32_t
    {
        kFirstUserTag = 20000,
        kLastUserTag = 30000,
        kLayerCount = 32,
        kFirstUserLayer = 8,
    };

    TagManager(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RegisterTag(uint32_t value, const core::string& name);
    void RegisterLayer(uint32_t index, const core::string& name);
    // -1 when no layer has the name.
    int NameToLayer(const core::string& name) const;
    core::string LayerToName(uint32_t index) const;
    // The tag value of a name, or -1; and the name of a value, empty when it has none.
    int64_t NameToTag(const core::string& name) const;
    core::string TagToName(uint32_t value) const;

    // A sorting layer's value is its position minus the position of "Default" (unique ID 0).
    core::string GetSortingLayerName(int value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int value) const;
    uint32_t GetSortingLayerIDFromName(const core::string& name) const;
    int GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

private:
    void EnsureDefaultSortingLayer();

    std::map<core::string, uint32_t> m_NameToTag;
    std::map<uint32_t, core::string> m_TagToName;
    std::map<core::string, uint32_t> m_NameToLayer;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers{kMemDynamicArray};
    int m_DefaultSortingLayerIndex = 0;
};

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

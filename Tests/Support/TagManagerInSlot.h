#pragma once
// A test's own tag manager in the engine's slot for as long as it lives, with the layer names and sorting
// layers it is given, read through the stored form as a project's tag manager is; the one before is put back.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/StoredLayout.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// Sorting layers are read in the order given; layer 9 is "Ground".
class TagManagerInSlot
{
public:
    TagManagerInSlot(std::initializer_list<std::pair<const char*, uint32_t>> sortingLayers)
    {
        dynamic_array<core::string> tags(kMemString);
        dynamic_array<core::string> layers(kMemString);
        for (int i = 0; i < 32; ++i)
            layers.push_back(i == 9 ? "Ground" : "");
        dynamic_array<SortingLayerEntry> entries(kMemDynamicArray);
        for (const auto& [name, uniqueID] : sortingLayers)
        {
            SortingLayerEntry entry;
            entry.name = name;
            entry.uniqueID = uniqueID;
            entries.push_back(entry);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        write.Transfer(tags, "tags");
        write.Transfer(layers, "layers");
        write.Transfer(entries, "m_SortingLayers");
        write.GetCachedWriter().FinishWriting();
        m_Manager = CreateObjectFromCode<TagManager>();
        ReadObjectFromVector(*m_Manager, bytes, kNoTransferInstructionFlags);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kTagManager);
        SetManagerInSlot(ManagerContext::kTagManager, m_Manager);
    }
    ~TagManagerInSlot()
    {
        SetManagerInSlot(ManagerContext::kTagManager, m_Previous);
        DestroyObjectByInstanceID(m_Manager->GetInstanceID(), false);
    }

private:
    TagManager* m_Manager;
    ::Object* m_Previous;
};

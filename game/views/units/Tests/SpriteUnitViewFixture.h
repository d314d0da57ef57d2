#pragma once
// The board item fixture with what unit views need besides: sorting layers by name (a tag manager that
// knows the board's layers), a project context whose signal bus the views fire on, and pointer events at
// world points through the main camera.

#include "game/views/effects/Tests/EffectViewFixture.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Tests/Support/StoredLayout.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "ScriptAPI/Core/Camera.h"
#include "packages/ui/EventSystem/EventData.h"

#include <string>
#include <utility>

namespace spriteunittest
{
using namespace effectviewtest;

class SpriteUnitViewTest : public BoardItemViewTest
{
protected:
    void SetUp() override
    {
        BoardItemViewTest::SetUp();
        m_PreviousTags = GetManagerPtrFromContext(ManagerContext::kTagManager);
        m_Tags = CreateObjectFromCode<TagManager>();
        dynamic_array<core::string> tags(kMemString), layers(kMemString);
        dynamic_array<SortingLayerEntry> sorting(kMemDynamicArray);
        const std::pair<const char*, uint32_t> layerIds[] = {{"Default", 0}, {"Units", 11}, {"Effects", 12}};
        for (const auto& [name, id] : layerIds)
        {
            SortingLayerEntry entry;
            entry.name = name;
            entry.uniqueID = id;
            sorting.push_back(entry);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        write.Transfer(tags, "tags");
        write.Transfer(layers, "layers");
        write.Transfer(sorting, "m_SortingLayers");
        write.GetCachedWriter().FinishWriting();
        ReadObjectFromVector(*m_Tags, bytes, kNoTransferInstructionFlags);
        SetManagerInSlot(ManagerContext::kTagManager, m_Tags);
        m_Pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr);
    }
    void TearDown() override
    {
        if (Zorva::Kits::ProjectContext::HasInstance())
            Zorva::Kits::ProjectContext::Shutdown();
        SetManagerInSlot(ManagerContext::kTagManager, m_PreviousTags);
        DeleteObjectAndUnregister(m_Tags);
        BoardItemViewTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // The pointer event at the world point, through the main camera.
    ZorvaEngine::UI::PointerEventData* PointerAt(float x, float y)
    {
        const Vector3 screen = ZorvaEngine::Camera::get_main()->WorldToScreenPoint(Vector3(x, y, 0.0f));
        m_Pointer->position = ZorvaEngine::Vector2(screen.x, screen.y);
        return m_Pointer;
    }
    static std::string LayerOf(ZorvaEngine::Renderer* renderer)
    {
        return Tarvik::Ref<Tarvik::String>(renderer->get_sortingLayerName())->ToUtf8();
    }

    TagManager* m_Tags = nullptr;
    ::Object* m_PreviousTags = nullptr;
    ZorvaEngine::UI::PointerEventData* m_Pointer = nullptr;
};
} // namespace spriteunittest

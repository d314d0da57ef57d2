#pragma once
// The board item fixture with what unit views need besides: sorting layers by name (a tag manager that
// knows the board's layers), a project context whose signal bus the views fire on, and pointer events at
// world points through the main camera.

#include "game/views/effects/Tests/EffectViewFixture.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Camera.h"
#include "Tests/Support/TagManagerInSlot.h"
#include "packages/ui/EventSystem/EventData.h"

#include <optional>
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
        m_Tags.emplace(
            std::initializer_list<std::pair<const char*, uint32_t>>{{"Default", 0}, {"Units", 11}, {"Effects", 12}});
        m_Pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr);
    }
    void TearDown() override
    {
        if (Zorva::Kits::ProjectContext::HasInstance())
            Zorva::Kits::ProjectContext::Shutdown();
        m_Tags.reset();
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

    std::optional<TagManagerInSlot> m_Tags;
    ZorvaEngine::UI::PointerEventData* m_Pointer = nullptr;
};
} // namespace spriteunittest

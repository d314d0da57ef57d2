#pragma once
// Text-package controls built by their factory on the canvas-text fixture's canvas (400 x 300, canvas point
// (x - 200, y - 150) at pixel (x, y); every glyph a quad of the text's colour) with an event system, the world
// playing, and a recorder of the values a dropdown raises.

#include "packages/text/Tests/CanvasTextTestSupport.h"
#include "packages/text/controls/RGX_ControlFactory.h"
#include "packages/text/controls/RGX_Dropdown.h"
#include "packages/ui/ControlFactory.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/Selectable.h"
#include "packages/ui/Toggle.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

#include <vector>

namespace textcontroltest
{
using namespace canvastexttest;

inline std::vector<int32_t> s_Values;
inline void RecordValue(int32_t value)
{
    s_Values.push_back(value);
}

class TextControlTest : public CanvasTextTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {ZorvaEngine::UI::kUIImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        CanvasTextTest::SetUp();
        // The open list is a clone of the template: its script fields are copied by the field transfer.
        CreateTransferFunctionScriptingTraits();
        // An input field reads the composition string from the input manager.
        m_InputManager = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_InputManager);
        ResetControlState();
        SetIsWorldPlaying(true);
        s_Values.clear();
        Canvas()->AddComponent<ZorvaEngine::UI::GraphicRaycaster>();
        m_System = UIObject("events", nullptr)->AddComponent<ZorvaEngine::UI::EventSystem>();
    }
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        ResetControlState();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_InputManager);
        // The images the factories made track themselves for atlases, as the image tests' own do.
        ResetImageState();
        ReleaseSpriteAtlasManager();
        CanvasTextTest::TearDown();
        SerializationCache::Clear();
        DestroyTransferFunctionScriptingTraits();
    }
    static void ResetControlState()
    {
        using namespace ZorvaEngine::UI;
        Selectable::s_Selectables = nullptr;
        Selectable::s_SelectableCount = 0;
        Selectable::s_IsDirty = false;
        EventSystem::m_EventSystems = nullptr;
        EventSystem::s_SortScratch = nullptr;
    }
    // A factory dropdown on the canvas, centred at canvas point `at`, recording the values it raises.
    RGX_Dropdown* PlacedDropdown(Vector2 at = Vector2(0, 60))
    {
        ZorvaEngine::GameObject* root = Made(RGX_ControlFactory::MakeDropdown(RGX_ControlFactory::Resources{}));
        RGX_ControlFactory::AttachTo(root, Canvas());
        RectOf(root)->set_anchoredPosition(at);
        auto* dropdown = root->GetComponent<RGX_Dropdown>();
        using Callback = RGX_DropdownEvent::Callback;
        dropdown->get_onValueChanged()->AddListener(Callback::Create<Callback>(&RecordValue));
        return dropdown;
    }
    static std::vector<int32_t> TakeValues()
    {
        std::vector<int32_t> values;
        values.swap(s_Values);
        return values;
    }
    void Click(ZorvaEngine::UI::Toggle* toggle)
    {
        auto* data = Tarvik::New<ZorvaEngine::UI::PointerEventData>(m_System);
        data->button = ZorvaEngine::UI::InputButton::Left;
        toggle->OnPointerClick(data);
    }
    static bool Alive(ZorvaEngine::Object* object) { return ZorvaEngine::Object::op_Implicit(object); }
    static void ResetImageState()
    {
        using ZorvaEngine::UI::Image;
        Image::m_TrackedTexturelessImages = nullptr;
        Image::s_Initialized = false;
        Image::s_OnAtlasRegistered = nullptr;
        Image::s_ETC1DefaultUI = nullptr;
        ZorvaEngine::U2D::SpriteAtlasManager::onAtlasRegistered = nullptr;
        ZorvaEngine::U2D::SpriteAtlasManager::atlasRequested = nullptr;
    }
    static std::string CaptionOf(RGX_Dropdown* dropdown)
    {
        return dropdown->get_captionLabel()->get_text()->ToUtf8();
    }

    ZorvaEngine::UI::EventSystem* m_System = nullptr;
    InputManager* m_InputManager = nullptr;
};
} // namespace textcontroltest

#pragma once
// Dropdowns and factory-built controls on the selectables' overlay canvas (400 x 300, canvas point (x - 200,
// y - 150) at pixel (x, y)) with an event system, a clock moved by hand and the world playing, and a recorder of
// the values a dropdown raises.

#include "packages/ui/ControlFactory.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Dropdown.h"
#include "packages/ui/Image.h"
#include "packages/ui/Tests/SelectableSupport.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"
#include "packages/ui/Toggle.h"

#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "ScriptAPI/Core/Time.h"

#include <vector>

namespace dropdowntest
{
inline std::vector<int32_t> s_Values;
inline void RecordValue(int32_t value)
{
    s_Values.push_back(value);
}

template <class Event> void RecordValuesOf(Event* event)
{
    using Callback = typename Event::Callback;
    event->AddListener(Callback::template Create<Callback>(&RecordValue));
}
} // namespace dropdowntest

class ControlTest : public SelectableTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override { return {ZorvaEngine::UI::kUIImage}; }
    void SetUp() override
    {
        SelectableTest::SetUp();
        // The open list is a clone of the template: its script fields are copied by the field transfer.
        CreateTransferFunctionScriptingTraits();
        SetIsWorldPlaying(true);
        dropdowntest::s_Values.clear();
        m_System = NewEventSystem();
        m_Canvas = RaycastCanvas();
    }
    void TearDown() override
    {
        // The texts' generators hold native memory the collector never frees.
        for (Tarvik::GCHandle handle : m_Roots)
        {
            if (auto* root = static_cast<ZorvaEngine::GameObject*>(Tarvik::HandleTarget(handle));
                ZorvaEngine::Object::op_Implicit(root))
            {
                DisposeTexts(root);
                ZorvaEngine::Object::DestroyImmediate(root);
            }
            Tarvik::FreeHandle(handle);
        }
        m_Roots.clear();
        ZorvaEngine::Time::set_timeScale(1.0f);
        SetIsWorldPlaying(false);
        // The images the factories made track themselves for atlases, as the image tests' own do.
        ResetImageState();
        ReleaseSpriteAtlasManager();
        SelectableTest::TearDown();
        SerializationCache::Clear();
        DestroyTransferFunctionScriptingTraits();
    }
    static void DisposeTexts(ZorvaEngine::GameObject* root)
    {
        using ZorvaEngine::UI::Text;
        Tarvik::Array<ZorvaEngine::Component*>* texts = root->GetComponentsInChildren(Tarvik::TypeOf<Text>(), true);
        for (int32_t i = 0; texts != nullptr && i < texts->Length(); ++i)
        {
            auto* text = Tarvik::Cast<Text>((*texts)[i]);
            if (ZorvaEngine::Object::op_Implicit(text->m_CachedMesh))
                ZorvaEngine::Object::DestroyImmediate(text->m_CachedMesh);
            if (text->m_TextCache != nullptr)
                text->m_TextCache->Dispose();
            if (text->m_TextCacheForLayout != nullptr)
                text->m_TextCacheForLayout->Dispose();
        }
    }
    // A root made by a factory, kept so that its texts are released at the end.
    ZorvaEngine::GameObject* Built(ZorvaEngine::GameObject* root)
    {
        m_Roots.push_back(Tarvik::NewStrongHandle(root));
        return root;
    }
    // A factory dropdown on the canvas, centred at canvas point `at`.
    ZorvaEngine::UI::Dropdown* PlacedDropdown(ZorvaEngine::Vector2 at = ZorvaEngine::Vector2(0, 60),
                                              ZorvaEngine::GameObject* parent = nullptr)
    {
        using ZorvaEngine::UI::ControlFactory;
        ZorvaEngine::GameObject* root = Built(ControlFactory::CreateDropdown(ControlFactory::SpriteSet{}));
        ControlFactory::AttachToParent(root, parent != nullptr ? parent : m_Canvas);
        RectOf(root)->set_anchoredPosition(at);
        auto* dropdown = root->GetComponent<ZorvaEngine::UI::Dropdown>();
        dropdowntest::RecordValuesOf(dropdown->get_onValueChanged());
        return dropdown;
    }
    static std::vector<int32_t> TakeValues()
    {
        std::vector<int32_t> values;
        values.swap(dropdowntest::s_Values);
        return values;
    }
    // The open list's rows in option order.
    template <class Row> static std::vector<Row*> Rows(Tarvik::List<Row*>* rows)
    {
        std::vector<Row*> out;
        for (Row* row : *rows)
            out.push_back(row);
        return out;
    }
    // A primary click on a toggle, as the event system sends it.
    void Click(ZorvaEngine::UI::Toggle* toggle)
    {
        toggle->OnPointerClick(Pointer(m_System, ZorvaEngine::UI::InputButton::Left));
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

    ZorvaEngine::UI::EventSystem* m_System = nullptr;
    ZorvaEngine::GameObject* m_Canvas = nullptr;
    std::vector<Tarvik::GCHandle> m_Roots;
};

#pragma once
// UI package components on canvas hierarchies with the UI scripts running: script game objects with rect
// transforms of a given size, the package's class-wide state started afresh for every test, and the canvas
// will-render event that runs the update registry.

#include "ScriptAPI/UI/Tests/UIScriptTestSupport.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/ClipperRegistry.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

class UIPackageTest : public UIScriptTest
{
protected:
    void SetUp() override
    {
        UIScriptTest::SetUp();
        ResetPackageState();
    }
    void TearDown() override
    {
        ResetPackageState();
        UIScriptTest::TearDown();
    }
    // The registries subscribe to class-wide events that the fixture clears between tests.
    static void ResetPackageState()
    {
        using namespace ZorvaEngine::UI;
        CanvasUpdateRegistry::s_Instance = nullptr;
        ClipperRegistry::s_Instance = nullptr;
        LayoutRebuilder::s_Rebuilders = nullptr;
        ZorvaEngine::RectTransform::reapplyDrivenProperties = nullptr;
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
    }

    // An active UI object of the given size under `parent` (a root when null), centred on its anchors.
    ZorvaEngine::GameObject* UIObject(const char* name, ZorvaEngine::GameObject* parent = nullptr,
                                      ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(100, 100))
    {
        ::GameObject* nativeParent = parent != nullptr ? static_cast<::GameObject*>(parent->GetCachedPtr()) : nullptr;
        ::GameObject& native = NewUIObject(name, nativeParent);
        auto* go = Script<ZorvaEngine::GameObject>(native);
        RectOf(go)->set_sizeDelta(size);
        return go;
    }
    static ZorvaEngine::RectTransform* RectOf(ZorvaEngine::GameObject* go)
    {
        return Tarvik::As<ZorvaEngine::RectTransform>(go->get_transform());
    }
    // A root canvas of the given size for the package's objects.
    ZorvaEngine::GameObject* CanvasObject(const char* name = "canvas")
    {
        UI::Canvas& canvas = NewCanvas(name, UI::kRenderModeScreenSpaceOverlay);
        return Script<ZorvaEngine::GameObject>(canvas.GetGameObject());
    }
    static ZorvaEngine::UI::CanvasUpdateRegistry* Registry()
    {
        return ZorvaEngine::UI::CanvasUpdateRegistry::get_instance();
    }
    // What the canvas manager raises before each canvas update.
    static void WillRender() { ZorvaEngine::Canvas::SendWillRenderCanvases(); }

    static int32_t InstanceIDOf(ZorvaEngine::Object* object) { return object->GetInstanceID(); }
};

// Sizes compared to a hundredth: the layout sums floats.
inline void ExpectNear(ZorvaEngine::Vector2 expected, ZorvaEngine::Vector2 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
}

#pragma once
// UI graphics on overlay canvases drawn on Mesa (400 x 300, canvas point (x - 200, y - 150) at screen pixel
// (x, y)) with the UI scripts running: the graphics' default material is the UI shader's, textures are
// engine textures of given texels, and the package's class-wide state starts afresh for every test.

#include "Modules/UI/Tests/CanvasPixelsTestSupport.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/ClipperRegistry.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/Core/RawImage.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

class GraphicTest : public canvaspixels::CanvasPixelsTest
{
protected:
    void SetUp() override
    {
        CanvasPixelsTest::SetUp();
        std::vector<const char*> images{ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage,
                                        ZorvaEngine::kPhysics2DModuleImage};
        for (const char* image : ExtraScriptImages())
            images.push_back(image);
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("UI Graphics Domain", images);
        m_Log = std::make_unique<LogCapture>();
        // Frames on a clock moved by hand; routines and end-of-frame destroys wait in the delayed calls.
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        ResetPackageState();
        // The registry subscribes to the will-render event when it is made.
        Registry();
        ZorvaEngine::UI::Graphic::s_DefaultUI = Script<ZorvaEngine::Material>(*m_Material);
        ZorvaEngine::UI::Graphic::s_WhiteTexture = ScriptTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)});
    }
    void TearDown() override
    {
        using namespace ZorvaEngine::UI;
        // Engine objects the package made go before the device does.
        if (StencilMaterialCache::m_List != nullptr)
            for (int32_t i = 0; i < StencilMaterialCache::m_List->Count(); ++i)
                ZorvaEngine::Object::DestroyImmediate((*StencilMaterialCache::m_List)[i]->customMat);
        if (Graphic::s_Mesh != nullptr)
            ZorvaEngine::Object::DestroyImmediate(Graphic::s_Mesh);
        ResetPackageState();
        m_Calls->ClearAll();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        for (Tarvik::GCHandle handle : m_Kept)
            Tarvik::FreeHandle(handle);
        m_Kept.clear();
        DestroyAll();
        m_Log.reset();
        if (UIScriptingClasses::IsBuilt())
            UIScriptingClasses::Cleanup();
        if (TextRenderingScriptingClasses::IsBuilt())
            TextRenderingScriptingClasses::Cleanup();
        m_Scripts.reset();
        CanvasPixelsTest::TearDown();
    }
    // Assemblies of scripts built on the UI package (the game's windows), opened beside it.
    virtual std::vector<const char*> ExtraScriptImages() const { return {}; }
    static void ResetPackageState()
    {
        using namespace ZorvaEngine::UI;
        CanvasUpdateRegistry::s_Instance = nullptr;
        ClipperRegistry::s_Instance = nullptr;
        LayoutRebuilder::s_Rebuilders = nullptr;
        GraphicRegistry::s_Instance = nullptr;
        StencilMaterialCache::m_List = nullptr;
        Graphic::s_DefaultUI = nullptr;
        Graphic::s_WhiteTexture = nullptr;
        Graphic::s_Mesh = nullptr;
        Graphic::s_VertexHelper = nullptr;
        ZorvaEngine::RectTransform::reapplyDrivenProperties = nullptr;
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
    }

    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    template <class T> T* Keep(T* object)
    {
        m_Kept.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }

    // A texture of w x h texels given row by row from the bottom, sampled without filtering.
    ZorvaEngine::Texture2D* ScriptTexture(int w, int h, std::initializer_list<ColorRGBA32> texels)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, 4, 0));
        texture->SetFilterMode(0);
        if (texels.size() != 0)
            texture->SetPixels32(0, texels.begin(), int(texels.size()));
        texture->UploadTexture();
        return Script<ZorvaEngine::Texture2D>(*texture);
    }
    ZorvaEngine::GameObject* CanvasObject(int32_t mode = UI::kRenderModeScreenSpaceOverlay,
                                          ZorvaEngine::GameObject* parent = nullptr)
    {
        UI::Canvas& canvas = NewCanvas("canvas", mode, parent != nullptr ? Native(parent) : nullptr);
        return Script<ZorvaEngine::GameObject>(canvas.GetGameObject());
    }
    static ::GameObject* Native(ZorvaEngine::GameObject* go) { return static_cast<::GameObject*>(go->GetCachedPtr()); }
    // An active UI object of the given size, centred at `position` of its parent's centre.
    ZorvaEngine::GameObject* UIObject(const char* name, ZorvaEngine::GameObject* parent,
                                      ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(100, 100),
                                      ZorvaEngine::Vector2 position = ZorvaEngine::Vector2(0, 0))
    {
        ::GameObject& native = NewUIObject(name, parent != nullptr ? Native(parent) : nullptr);
        auto* go = Script<ZorvaEngine::GameObject>(native);
        RectOf(go)->set_sizeDelta(size);
        RectOf(go)->set_anchoredPosition(position);
        return go;
    }
    static ZorvaEngine::RectTransform* RectOf(ZorvaEngine::GameObject* go)
    {
        return Tarvik::As<ZorvaEngine::RectTransform>(go->get_transform());
    }
    // A raw image with its canvas renderer on a new object.
    ZorvaEngine::UI::RawImage* NewRawImage(const char* name, ZorvaEngine::GameObject* parent,
                                           ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(100, 100),
                                           ZorvaEngine::Vector2 position = ZorvaEngine::Vector2(0, 0))
    {
        ZorvaEngine::GameObject* go = UIObject(name, parent, size, position);
        AddComponent<UI::CanvasRenderer>(*Native(go));
        return go->AddComponent<ZorvaEngine::UI::RawImage>();
    }
    static UI::CanvasRenderer& NativeRenderer(ZorvaEngine::UI::Graphic* graphic)
    {
        return *static_cast<UI::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
    }
    static ZorvaEngine::UI::CanvasUpdateRegistry* Registry()
    {
        return ZorvaEngine::UI::CanvasUpdateRegistry::get_instance();
    }
    static bool QueuedForGraphics(ZorvaEngine::UI::ICanvasElement* element)
    {
        return Registry()->m_GraphicRebuildQueue->Contains(element);
    }
    static void WillRender() { ZorvaEngine::Canvas::SendWillRenderCanvases(); }

    // The work mesh's vertices after the last rebuild.
    static std::vector<ZorvaEngine::Vector3> BuiltPositions()
    {
        std::vector<ZorvaEngine::Vector3> out;
        Tarvik::Array<ZorvaEngine::Vector3>* vertices = ZorvaEngine::UI::Graphic::get_workerMesh()->get_vertices();
        for (int32_t i = 0; vertices != nullptr && i < vertices->Length(); ++i)
            out.push_back((*vertices)[i]);
        return out;
    }

    // One frame of the given real time: the clock, then the routines waiting for the next frame.
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }

    static inline double s_Now = 10.0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<Tarvik::GCHandle> m_Kept;
};

inline canvaspixels::Pixel PixelOf(uint8_t r, uint8_t g, uint8_t b)
{
    return canvaspixels::Pixel{r, g, b, 255};
}

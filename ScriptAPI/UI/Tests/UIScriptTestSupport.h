#pragma once
// Canvas hierarchies with the UI module's scripts running: the native canvases of the canvas fixture and
// their script wrappers, script lists, and the log.

#include "Modules/UI/Tests/UITestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "ScriptAPI/UI/RectTransformUtility.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <cstring>
#include <memory>
#include <vector>

class UIScriptTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "UI Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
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
        CanvasTest::TearDown();
    }

    // The script wrapper of an engine object, as the script class it maps to.
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    // A new script list kept alive for the test.
    template <class T> Tarvik::List<T>* NewList()
    {
        auto* list = Tarvik::New<Tarvik::List<T>>();
        m_Kept.push_back(Tarvik::NewStrongHandle(list));
        return list;
    }
    template <class T> static int32_t Version(Tarvik::List<T>* list)
    {
        int32_t version = 0;
        std::memcpy(&version, reinterpret_cast<const char*>(list) + Tarvik::List<T>::kVersionOffset, sizeof(version));
        return version;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<Tarvik::GCHandle> m_Kept;
};

#pragma once
// The fixture of the camera tests that draw on Mesa: materials and shaders (MaterialTest), a 64 x 64 OpenGL ES
// back buffer with the render-texture map, the temporary pool and the built-in vertex formats, a test screen of
// the size the test asks for, game objects and objects the test owns destroyed after it while the device still
// exists, and pixels read back from the active target.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/TestScreenManager.h"

#include <array>
#include <memory>
#include <vector>

namespace cameraglestest
{
typedef std::array<uint8_t, 4> Pixel;

class CameraGLESTest : public materialtest::MaterialTest
{
protected:
    CameraGLESTest(int32_t screenWidth, int32_t screenHeight) : m_ScreenWidth(screenWidth), m_ScreenHeight(screenHeight)
    {
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(64, 64);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateRenderTextureMap();
        InitializeRenderBufferManager();
        ResolveStaticMeshVertexFormats();
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = m_ScreenWidth;
        m_Screen.height = m_ScreenHeight;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        DestroyAfterGameObjects();
        for (Object* object : m_Owned)
            DestroyObjectHighLevel(object);
        m_Owned.clear();
        CleanupRenderBufferManager();
        DestroyMaterialsAndShaders();
        if (m_Device != nullptr)
            ForgetMeshVertexFormatDeclarations(*m_Device);
        ClearStaticMeshVertexFormats();
        SetScreenManager(m_PreviousScreen);
        DestroyRenderTextureMap();
        m_Gles.reset();
        MaterialTest::TearDown();
    }
    // What a fixture made besides game objects and owned objects that must go after the game objects.
    virtual void DestroyAfterGameObjects() {}

    GameObject& NewTracked(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        return go;
    }
    template <class T> T* Own(T* object)
    {
        m_Owned.push_back(object);
        return object;
    }
    Pixel Read(int32_t x, int32_t y)
    {
        return ReadTargetPixel(*m_Device, x, y);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    GfxDeviceGLES* m_Device = nullptr;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Owned;

private:
    int32_t m_ScreenWidth, m_ScreenHeight;
};
} // namespace cameraglestest

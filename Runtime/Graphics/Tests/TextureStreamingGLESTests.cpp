// Mip streaming on the OpenGL ES device: two streamed textures whose levels each hold one colour, one on a
// quad at the camera and one on a quad far away; after a few frames the far texture's device image is its
// budgeted level and the near one's is level 0, read back in pixels.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using texturedraw::ExpectSamePixels;

// 64 halves to 1 in six steps (64, 32, 16, 8, 4, 2, 1), which makes seven levels. The two
// constants and the colour table must change together.
constexpr int32_t kStreamedSize = 64;
constexpr int32_t kStreamedLevels = 7;
// No two levels share a colour, so one pixel read back tells which level the device sampled.
const uint8_t kLevelColors[kStreamedLevels][4] = {{255, 0, 0, 255},    {0, 255, 0, 255},   {0, 0, 255, 255},
                                                  {255, 255, 0, 255},  {0, 255, 255, 255}, {255, 0, 255, 255},
                                                  {255, 255, 255, 255}};

// A 64 x 64 RGBA32 chain, each level one colour.
std::string ColouredChain()
{
    // Levels follow each other from the largest down with no padding: 5461 texels of 4 bytes,
    // 21844 bytes in all.
    std::string chain;
    for (int32_t level = 0; level < kStreamedLevels; ++level)
    {
        const int32_t side = std::max(kStreamedSize >> level, 1);
        for (int32_t i = 0; i < side * side; ++i)
            chain.append(reinterpret_cast<const char*>(kLevelColors[level]), 4);
    }
    return chain;
}

class TextureStreamingGLESTest : public TextureDrawGLESTest<LoadingEngineTest>
{
protected:
    void SetUp() override
    {
        // The base class goes first because m_Device is installed just below. Each global is saved
        // before it is replaced, so TearDown can put it back.
        TextureDrawGLESTest<LoadingEngineTest>::SetUp();
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasMipStreaming = true;
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 1920;
        m_Screen.height = 1080;
        SetScreenManager(&m_Screen);
        m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
        m_Quality = CreateObjectFromCode<QualitySettings>();
        SetManagerInSlot(ManagerContext::kQualitySettings, m_Quality);
        m_Quality->GetCurrent().streamingMipmapsMaxLevelReduction = 4;
        m_Quality->GetCurrent().streamingMipmapsAddAllCameras = true;
        // The manager is rebuilt once the capabilities, screen and quality settings are in place,
        // so it starts without records from an earlier test.
        DestroyTextureStreamingManager();
        CreateTextureStreamingManager();
        m_Streaming = GetTextureStreamingManagerPtr();
        m_Streaming->SetMemoryBudget(512.0f);
        m_Streaming->SetActive(true);
        // NewStreamedTexture stores just the name and size of this file, so it has to exist before
        // the first Frame starts an upload.
        m_Folder.WriteFile("coloured.resS", ColouredChain());
    }
    void TearDown() override
    {
        // Users go before what they use: game objects with their renderers, then the assets. The
        // textures are destroyed while the streaming manager they registered with still exists.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        DestroyTextureStreamingManager();
        CreateTextureStreamingManager();
        // The slot is switched back before m_Quality is destroyed, so it does not point at a dead
        // object.
        SetManagerInSlot(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroyObjectHighLevel(m_Quality);
        SetScreenManager(m_PreviousScreen);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<LoadingEngineTest>::TearDown();
    }
    // Makes a texture with no pixels of its own: InitTexture sets up the full mip chain,
    // ReleaseTextureData drops the memory, and the stream data then names the file to load from.
    Texture2D& NewStreamedTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        texture->SetStreamingMipmaps(true);
        // A fatal ASSERT_TRUE needs a function returning void, so this helper can record a failure
        // but still returns its texture.
        EXPECT_TRUE(texture->InitTexture(kStreamedSize, kStreamedSize, 4, Texture2D::kMipmapFlag));
        texture->ReleaseTextureData();
        texture->GetStreamData().path = "coloured.resS";
        texture->GetStreamData().size = uint32_t(ColouredChain().size());
        m_Streamed.push_back(texture);
        return *texture;
    }
    void NewQuad(const char* name, float distance, Texture2D& texture)
    {
        // The first call makes the mesh and later ones share it. It is a single triangle, one unit
        // wide and high and flat in z, centred on the object's position.
        if (m_Mesh == nullptr)
        {
            m_Mesh = CreateObjectFromCode<Mesh>();
            m_Objects.push_back(m_Mesh);
            const Vector3f positions[3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
            m_Mesh->SetVertices(positions, 3);
            const uint32_t triangle[3] = {0, 1, 2};
            EXPECT_TRUE(m_Mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        }
        Material* material = CreateObjectFromCode<Material>();
        // m_Objects is destroyed from front to back. Inserting at the front puts the material
        // ahead of the texture and mesh, which are appended.
        m_Objects.insert(m_Objects.begin(), material);
        // The chain from renderer to material to texture is what ties the quad's distance to this
        // texture.
        material->GetSavedProperties().m_TexEnvs[1].m_Texture = PPtr<Texture>(&texture);
        GameObject& go = NewGameObject(name);
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        go.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, distance));
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMeshID(m_Mesh->GetInstanceID());
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
    }
    // Uploads come before Update, so a level asked for in one frame is loaded in the next. A
    // single call therefore cannot both measure a texture and show its new level.
    void Frame()
    {
        for (Texture2D* texture : m_Streamed)
            if (!texture->GetUploadHandle().IsFinished())
                texture->AsyncUploadFromStreamData();
        m_Streaming->Update();
        // Finishing the job here lets the test read its outcome between frames.
        m_Streaming->SyncJob();
    }
    static std::vector<uint8_t> Filled(const uint8_t* color, int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels;
        for (int32_t i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), color, color + 4);
        return pixels;
    }

    TextureStreamingManager* m_Streaming = nullptr;
    QualitySettings* m_Quality = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Texture2D*> m_Streamed;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;

private:
    GfxDevice* m_PreviousClient = nullptr;
    GraphicsCaps m_SavedCaps;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    Object* m_PreviousQuality = nullptr;
};

TEST_F(TextureStreamingGLESTest, AFarTextureHoldsItsBudgetedLevelAndANearOneLevelZero)
{
    // Both textures are set up alike and differ only in the distance of their quads, so any
    // difference in level comes from streaming.
    Texture2D& nearTexture = NewStreamedTexture();
    Texture2D& farTexture = NewStreamedTexture();
    GameObject& viewer = NewGameObject("Viewer");
    m_GameObjects.push_back(&viewer);
    AddComponent<Camera>(viewer);
    // The camera sits on the near quad; the far one at squared distance 6400 asks a 64 x 64 texture for level 2.
    NewQuad("Near", 0.0f, nearTexture);
    NewQuad("Far", 80.0f, farTexture);
    // A level has to be measured, requested and then uploaded in a later frame, so one frame would
    // not do.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // These are fatal because the pixel checks below mean little if the expected levels are not
    // resident.
    ASSERT_EQ(0, m_Streaming->GetResidentMipLevel(nearTexture));
    ASSERT_EQ(2, m_Streaming->GetResidentMipLevel(farTexture));

    ExpectSamePixels(Filled(kLevelColors[0], 64, 64), DrawAndReadBack(nearTexture.GetTextureID(), 64, 64), 64);
    // Level 2 of a 64 x 64 texture is 16 x 16; the quad shows it magnified.
    ExpectSamePixels(Filled(kLevelColors[2], 64, 64), DrawAndReadBack(farTexture.GetTextureID(), 64, 64), 64);
}
} // namespace

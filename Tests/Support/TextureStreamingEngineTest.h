#pragma once
// The engine of texture streaming tests: streamed 256 x 256 textures whose chains sit in one file, on a recording
// device, with a quality level of two request slots; the manager is the process's, so every setting it changes
// goes back. Each frame finishes last frame's uploads, then runs the manager's step. A far quad is one renderer
// 20 units down the z axis whose material samples a streamed texture.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <string>
#include <vector>

class TextureStreamingManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
        m_Quality = CreateObjectFromCode<QualitySettings>();
        SetManagerInSlot(ManagerContext::kQualitySettings, m_Quality);
        m_Quality->GetCurrent().streamingMipmapsMaxFileIORequests = 2;
        m_Quality->GetCurrent().streamingMipmapsMaxLevelReduction = 4;
        m_Quality->GetCurrent().streamingMipmapsAddAllCameras = false;
        GetGraphicsCaps().hasMipStreaming = true;
        // A fresh manager, not yet initialised by any activation.
        DestroyTextureStreamingManager();
        CreateTextureStreamingManager();
        m_Streaming = GetTextureStreamingManagerPtr();
        m_Folder.WriteFile("chains.resS", std::string(kChainBytes, '\x40'));
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        DestroyTextureStreamingManager();
        CreateTextureStreamingManager();
        SetManagerInSlot(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroyObjectHighLevel(m_Quality);
        SetGfxDevice(m_PreviousDevice);
        GetGraphicsCaps() = m_SavedCaps;
        LoadingEngineTest::TearDown();
    }
    Texture2D& NewStreamedTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        texture->SetStreamingMipmaps(true);
        EXPECT_TRUE(texture->InitTexture(256, 256, 4, Texture2D::kMipmapFlag));
        texture->GetStreamData().path = "chains.resS";
        texture->GetStreamData().offset = 0;
        texture->GetStreamData().size = kChainBytes;
        return *texture;
    }
    // One frame: uploads asked for last frame reach the device, then the manager's step.
    void Frame()
    {
        for (Texture2D* texture : m_Textures)
            if (!texture->GetUploadHandle().IsFinished())
                texture->AsyncUploadFromStreamData();
        m_Streaming->Update();
        m_Streaming->SyncJob();
    }
    struct FarQuad
    {
        Mesh* mesh = nullptr;
        Material* material = nullptr;
        GameObject* quad = nullptr;
    };
    // A one-triangle renderer at squared distance 400 from the origin, its material sampling `texture`.
    FarQuad NewFarQuad(Texture2D& texture)
    {
        FarQuad far;
        far.mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
        far.mesh->SetVertices(positions, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        EXPECT_TRUE(far.mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        far.material = CreateObjectFromCode<Material>();
        far.material->GetSavedProperties().m_TexEnvs[1].m_Texture = PPtr<Texture>(&texture);
        far.quad = &NewGameObject("Far quad");
        far.quad->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 20.0f));
        MeshRenderer& renderer = AddComponent<MeshRenderer>(*far.quad);
        renderer.SetMeshID(far.mesh->GetInstanceID());
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(far.material->GetInstanceID(), 0);
        return far;
    }
    void DestroyFarQuad(FarQuad& far)
    {
        DestroyGameObject(*far.quad);
        DestroyObjectHighLevel(far.material);
        DestroyObjectHighLevel(far.mesh);
        far = FarQuad();
    }
    std::vector<int32_t> ResidentLevels() const
    {
        std::vector<int32_t> levels;
        for (const Texture2D* texture : m_Textures)
            levels.push_back(m_Streaming->GetResidentMipLevel(*texture));
        return levels;
    }

    static constexpr uint32_t kChainBytes = 349524;
    RecordingGfxDevice m_Device;
    TextureStreamingManager* m_Streaming = nullptr;
    QualitySettings* m_Quality = nullptr;
    std::vector<Texture2D*> m_Textures;

private:
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_PreviousDevice = nullptr;
    Object* m_PreviousQuality = nullptr;
};

#pragma once
// The fixture of the lens-flare and halo tests on Mesa: the render-loop scene with a job queue for the
// effect's geometry jobs, the built-in vertex formats, a fresh manager of the effect and graphics settings
// whose built-in shader of the effect is the player data's.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/TestXRDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The effect a fixture draws: its built-in shader kind and file, its manager's life and its material.
struct BuiltinEffect
{
    BuiltinShaderKind shaderKind;
    const char* shaderFile;
    void (*createManager)();
    void (*destroyManager)();
    Material* (*material)();
};

class BuiltinEffectGLESTest : public RenderLoopGLESTest
{
protected:
    explicit BuiltinEffectGLESTest(const BuiltinEffect& effect) : m_Effect(effect) {}
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        ResolveStaticMeshVertexFormats();
        m_Effect.destroyManager();
        m_Effect.createManager();
        m_Settings = CreateObjectFromCode<GraphicsSettings>();
        m_Settings->GetBuiltinShaderSettings(m_Effect.shaderKind).m_Mode = 1;
        m_Settings->GetBuiltinShaderSettings(m_Effect.shaderKind).m_Shader =
            PPtr<Shader>(LoadPlayerDataShader(m_Effect.shaderFile));
        SetManagerInSlot(ManagerContext::kGraphicsSettings, m_Settings);
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        if (m_Device != nullptr)
            m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        m_Effect.destroyManager();
        SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }

    // The shutdown destroys every object before the managers go: a material already gone is not destroyed
    // again, and a new manager makes its own.
    void ExpectTheShutdownLeavesADestroyedMaterialAlone()
    {
        Material* material = m_Effect.material();
        ASSERT_NE(nullptr, material);
        DestroyObjectHighLevel(material);
        m_Effect.destroyManager();
        m_Effect.createManager();
        EXPECT_NE(nullptr, m_Effect.material());
    }

    // Renders a frame of the camera (blue background) as a perspective stereo camera of both eyes of the test
    // device, 2 apart: the white effect at the origin is drawn once per eye into each eye's texture, and the left
    // eye, half the separation to the left, sees it right of where the right eye sees it.
    void ExpectBothEyesDrawItFromTheirPlaces(TestXRDevice& xr, Camera& camera)
    {
        xr.separation = 2.0f;
        camera.SetOrthographic(false);
        camera.SetTargetEye(3);
        ASSERT_TRUE(camera.IsStereoEnabled());
        GetRendererScene().ApplyPendingChanges();
        GetRenderManager().RenderCameras(0);
        camera.SetEnabled(false);
        EXPECT_EQ((std::vector<int32_t>{0, 1}), xr.EyesBegun());
        const Pixel kBackground = {0, 0, 255, 255};
        float centroid[2] = {};
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            // White over the blue background: red measures it.
            centroid[eye] = xr.RedCentroid(eye, 16);
            EXPECT_GE(centroid[eye], 0.0f) << eye;
            EXPECT_EQ(kBackground, xr.EyePixel(eye, 0, 16)) << eye;
        }
        RenderTexture::SetActive(nullptr);
        EXPECT_GT(centroid[0], centroid[1] + 1.0f);
    }

private:
    const BuiltinEffect m_Effect;
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    GraphicsSettings* m_Settings = nullptr;
};

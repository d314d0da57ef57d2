#pragma once
// Scenes for the render-loop tests on Mesa: render nodes that only record their draws, an orthographic camera
// (size 1, at z = -10 looking along +z) over the 64 x 64 back buffer, and unit quads with mesh renderers whose
// materials use the player data's flat colour shaders. The quad covers pixels 16 to 47 at the origin.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/TestScreenManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace renderlooptest
{
struct DrawRecord
{
    bool batch;
    std::vector<uint32_t> nodes;
};
inline std::vector<DrawRecord> s_Draws;

inline void RecordSingle(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, uint32_t)
{
    s_Draws.push_back({false, {nodeIndex}});
}

inline void RecordBatch(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t)
{
    DrawRecord record{true, {}};
    for (size_t i = 0; i < batch.count; ++i)
        record.nodes.push_back(batch.instances[i].nodeIndex);
    s_Draws.push_back(record);
}

// Nodes that only record their draws; the batch parameter of each is given.
class RecordingNodes : public ExtraRenderNodeSource
{
public:
    explicit RecordingNodes(std::vector<uint32_t> parameters) : m_Parameters(std::move(parameters)) {}
    // Every node gets one material slot with the material's shared data.
    void SetMaterial(SharedMaterialData* material) { m_Material = material; }
    // The sorting-group word and the bounds' centre of node i.
    void SetPlacement(size_t node, uint32_t sortingGroupWord, const Vector3f& centre)
    {
        m_Placements.resize(m_Parameters.size(), {0xFFFFFu << 12, Vector3f(0, 0, 0)});
        m_Placements[node] = {sortingGroupWord, centre};
    }
    uint32_t GetRenderNodeCount() const override { return uint32_t(m_Parameters.size()); }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock& allocator,
                            const ProbeSamplingContext*) override
    {
        for (size_t i = 0; i < m_Parameters.size(); ++i)
        {
            RenderNode& node = queue.GetNode(firstIndex + uint32_t(i));
            node = RenderNode{};
            node.transformInfo.worldMatrix.SetIdentity();
            node.rendererData.lightmapIndex = node.rendererData.dynamicLightmapIndex = 0xFFFF;
            node.rendererData.sortingGroupWord = 0xFFFFFu << 12;
            node.draw = &RecordSingle;
            node.batchDraw = &RecordBatch;
            node.batchFlags = kRenderNodeBatchable;
            node.batchParameter = m_Parameters[i];
            if (i < m_Placements.size())
            {
                node.rendererData.sortingGroupWord = m_Placements[i].word;
                node.transformInfo.worldAABB = AABB(m_Placements[i].centre, Vector3f(0.5f, 0.5f, 0.5f));
            }
            if (m_Material != nullptr)
            {
                node.materials = static_cast<RenderNodeMaterial*>(allocator.Allocate(sizeof(RenderNodeMaterial)));
                m_Material->AddRef();
                node.materials[0] = RenderNodeMaterial{m_Material, -1};
                node.materialCount = 1;
            }
        }
        return firstIndex + uint32_t(m_Parameters.size());
    }
    // The queue holding these nodes alone.
    void Build(RenderNodeQueue& queue)
    {
        ExtraRenderNodeSource* sources[1] = {this};
        RenderNodeQueueSources input;
        CullingOutput empty;
        input.culling = &empty;
        input.extraSources = sources;
        input.extraSourceCount = 1;
        queue.Build(input, 0);
    }

private:
    struct Placement
    {
        uint32_t word;
        Vector3f centre;
    };
    std::vector<uint32_t> m_Parameters;
    std::vector<Placement> m_Placements;
    SharedMaterialData* m_Material = nullptr;
};

} // namespace renderlooptest

class RenderLoopGLESTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        // The render-node fills use the default material, made on first use: a test that makes it removes it.
        const size_t before = Object::GetLoadedObjectCount();
        m_DefaultMaterial = Material::GetDefaultMaterial();
        if (Object::GetLoadedObjectCount() == before)
            m_DefaultMaterial = nullptr;
        MeshDrawGLESTest::SetUp();
        InitializeRenderBufferManager();
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 64;
        m_Screen.height = 64;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        if (m_MadeGraphics != nullptr)
        {
            SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
            DestroyObjectHighLevel(m_MadeGraphics);
            m_MadeGraphics = nullptr;
        }
        else
            for (const std::pair<int32_t, BuiltinShaderSettings>& saved : m_SavedBuiltinShaders)
                GetGraphicsSettingsPtr()->GetBuiltinShaderSettings(saved.first) = saved.second;
        m_SavedBuiltinShaders.clear();
        if (m_QualitySaved)
        {
            GetQualitySettings().GetCurrent() = m_SavedQuality;
            m_QualitySaved = false;
        }
        if (m_MadeQuality != nullptr)
        {
            SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
            DestroyObjectHighLevel(m_MadeQuality);
            m_MadeQuality = nullptr;
            // Made quality settings apply their texture settings engine-wide; later tests see the old ones.
            Texture::SetAnisotropicFilteringMode(m_SavedAnisotropicMode, true);
            Texture::SetMasterTextureLimit(m_SavedMasterTextureLimit, true);
        }
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        GetRendererScene().ApplyPendingChanges();
        SetScreenManager(m_PreviousScreen);
        CleanupRenderBufferManager();
        MeshDrawGLESTest::TearDown();
        if (m_DefaultMaterial != nullptr)
            DestroyObjectHighLevel(m_DefaultMaterial);
    }

    // The current quality level, for a test that changes it: the settings are made when there are none, and
    // the level is put back at tear-down.
    QualitySetting& CurrentQuality()
    {
        if (GetQualitySettingsPtr() == nullptr)
        {
            m_SavedAnisotropicMode = Texture::GetAnisotropicFilteringMode();
            m_SavedMasterTextureLimit = Texture::GetMasterTextureLimit();
            m_MadeQuality = CreateObjectFromCode<QualitySettings>();
            SetManagerInSlot(ManagerContext::kQualitySettings, m_MadeQuality);
        }
        if (!m_QualitySaved)
        {
            m_SavedQuality = GetQualitySettings().GetCurrent();
            m_QualitySaved = true;
        }
        return GetQualitySettings().GetCurrent();
    }

    // The graphics settings, made when there are none (and then destroyed at tear-down).
    GraphicsSettings& Graphics()
    {
        if (GetGraphicsSettingsPtr() == nullptr)
        {
            m_MadeGraphics = CreateObjectFromCode<GraphicsSettings>();
            SetManagerInSlot(ManagerContext::kGraphicsSettings, m_MadeGraphics);
        }
        return *GetGraphicsSettingsPtr();
    }
    // The built-in shader setting of the kind, for a test that changes it: put back at tear-down as it was first.
    BuiltinShaderSettings& BuiltinShaderSetting(int32_t kind)
    {
        BuiltinShaderSettings& setting = Graphics().GetBuiltinShaderSettings(kind);
        if (std::none_of(m_SavedBuiltinShaders.begin(), m_SavedBuiltinShaders.end(),
                         [kind](const std::pair<int32_t, BuiltinShaderSettings>& saved) { return saved.first == kind; }))
            m_SavedBuiltinShaders.emplace_back(kind, setting);
        return setting;
    }
    // The kind's built-in shader set to the one given.
    void SetBuiltinShader(int32_t kind, PPtr<Shader> shader)
    {
        BuiltinShaderSettings& setting = BuiltinShaderSetting(kind);
        setting.m_Mode = 1;
        setting.m_Shader = shader;
    }

    Camera& MakeCamera(const ColorRGBAf& background)
    {
        GameObject& go = NewGameObject("Camera");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetHDR(false);
        camera.SetEnabled(true);
        return camera;
    }
    Mesh& QuadMesh()
    {
        if (m_Quad == nullptr)
        {
            m_Quad = Track(CreateObjectFromCode<Mesh>());
            const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
            m_Quad->SetVertices(corners, 4);
            EXPECT_TRUE(m_Quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
            m_Quad->RecalculateBounds();
        }
        return *m_Quad;
    }
    // The unit quad with normals facing the camera (-z), for lit materials.
    Mesh& FacingQuadMesh()
    {
        if (m_FacingQuad == nullptr)
        {
            m_FacingQuad = Track(CreateObjectFromCode<Mesh>());
            const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
            const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
            m_FacingQuad->SetVertices(corners, 4);
            m_FacingQuad->SetNormals(normals, 4);
            EXPECT_TRUE(m_FacingQuad->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
            m_FacingQuad->RecalculateBounds();
        }
        return *m_FacingQuad;
    }
    Material* ColorMaterial(const char* shaderFile, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(LoadPlayerDataShader(shaderFile), 0);
        m_Objects.insert(m_Objects.begin(), material);
        material->SetColor(GetPropertyID("_Color"), color);
        return material;
    }
    Material* Opaque(const ColorRGBAf& color) { return ColorMaterial("Unlit-Color.shader", color); }
    Material* Transparent(const ColorRGBAf& color) { return ColorMaterial("Transparent-Color.shader", color); }

    MeshRenderer& MakeQuad(const char* name, const Vector3f& position, const std::vector<Material*>& materials,
                           float scale = 1.0f, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetRotation(rotation);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMeshID(QuadMesh().GetInstanceID());
        renderer.SetMaterialCount(int32_t(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i] != nullptr ? materials[i]->GetInstanceID() : kInstanceIDNone, int32_t(i));
        return renderer;
    }
    // A quad as MakeQuad makes it, on the mesh with normals.
    MeshRenderer& MakeFacingQuad(const char* name, const Vector3f& position, const std::vector<Material*>& materials,
                                 float scale = 1.0f, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        MeshRenderer& renderer = MakeQuad(name, position, materials, scale, rotation);
        renderer.SetMeshID(FacingQuadMesh().GetInstanceID());
        return renderer;
    }
    // One frame of the camera through the built-in render loop, read back.
    std::vector<Pixel> Render(Camera& camera)
    {
        GetRendererScene().ApplyPendingChanges();
        camera.StandaloneRenderDefault(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr);
        m_Device->SetRenderTargets(BackBufferSetup());
        return CaptureAll();
    }
    // A test shader of our own showing each object's lightmap scale-offset plus its first harmonics vector plus its
    // LOD fade in blue, plain and instanced (its instancing layout reads the scale-offsets, harmonics, probe
    // occlusion and LOD fade per instance).
    Shader* ScaleOffsetShader()
    {
        return TestShader("shader Test/Scale Offset\n"
                          "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                          "subshader\npass\nzwrite 1\nztest 4\ncull 0\n"
                          "variant InstancedScaleOffset.glsl\n"
                          "variant InstancedScaleOffset.glsl INSTANCING_ON\n");
    }
    // A shader built from source whose files stand beside these tests (or in the folder given, relative to the
    // source tree); the fixture destroys it.
    Shader* TestShader(const std::string& source, const char* folder = "Runtime/Camera/RenderLoops/Tests")
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromSource(source, std::string(ZORVA_SOURCE_DIR) + "/" + folder,
                                          shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        m_Objects.push_back(shader);
        return shader;
    }

    // A light without shadows, enabled once set up.
    Light& MakeLight(int32_t type, const ColorRGBAf& color, const Vector3f& position, const Quaternionf& rotation,
                     float range = 10)
    {
        GameObject& go = NewGameObject("Light");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetRotation(rotation);
        Light& light = AddComponent<Light>(go);
        light.SetEnabled(false);
        light.GetSharedLightData()->type = type;
        light.GetSharedLightData()->shadows.m_Type = 0;
        light.SetColor(color);
        light.SetIntensity(1);
        light.SetRange(range);
        light.CheckConsistency();
        light.SetEnabled(true);
        return light;
    }

    // The names of the light's shadow casters, sorted.
    static std::vector<std::string> ShadowCasterNames(const CullResults& results, const ShadowedLight& light)
    {
        std::vector<std::string> names;
        for (int32_t r = 0; r < light.visibleCount; ++r)
            for (int32_t i = 0; i < light.visible[r].size; ++i)
            {
                const SceneNode& node = results.parameters.sceneRanges[r].nodes[light.visible[r].indices[i]];
                names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject().GetName());
            }
        std::sort(names.begin(), names.end());
        return names;
    }

    static const Pixel& At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y * 64 + x)]; }

    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<GameObject*> m_GameObjects;
    Mesh* m_Quad = nullptr;
    Mesh* m_FacingQuad = nullptr;
    Material* m_DefaultMaterial = nullptr;
    GraphicsSettings* m_MadeGraphics = nullptr;
    std::vector<std::pair<int32_t, BuiltinShaderSettings>> m_SavedBuiltinShaders;
    QualitySettings* m_MadeQuality = nullptr;
    int32_t m_SavedAnisotropicMode = 0;
    int32_t m_SavedMasterTextureLimit = 0;
    QualitySetting m_SavedQuality;
    bool m_QualitySaved = false;
};

// The deferred paths on Mesa: the caps the device set-up would decide (the test device skips it; deferred passes
// are kept only on devices that take deferred shading, so this comes before any shader loads), four pixel lights,
// no shadows, the deferred shading and pre-pass lighting shaders, and a script mapper for shaders found by name.
class DeferredGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedDeferredCaps[0] = caps.supportsDeferredLighting;
        m_SavedDeferredCaps[1] = caps.supportsDeferredShading;
        caps.supportsDeferredLighting = caps.supportsDeferredShading = caps.hasDepthTextures && caps.maxMRTs >= 4;
        CurrentQuality().pixelLightCount = 4;
        CurrentQuality().shadows = 0;
        SetBuiltinShader(kBuiltinShaderDeferredShading, LoadPlayerDataShader("Internal-DeferredShading.shader"));
        SetBuiltinShader(kBuiltinShaderLegacyDeferredLighting, LoadPlayerDataShader("Internal-PrePassLighting.shader"));
    }
    void TearDown() override
    {
        ReleaseDeferredMaterials();
        if (m_MadeMapper != nullptr)
        {
            SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
            DeleteObjectAndUnregister(m_MadeMapper);
        }
        RenderTexture::SetActive(nullptr);
        GetGraphicsCaps().supportsDeferredLighting = m_SavedDeferredCaps[0];
        GetGraphicsCaps().supportsDeferredShading = m_SavedDeferredCaps[1];
        RenderLoopGLESTest::TearDown();
    }
    // A player-data shader the script mapper finds by name (the mapper is made when there is none).
    void AddMappedShader(const char* file)
    {
        if (GetScriptMapperPtr() == nullptr)
        {
            m_MadeMapper = CreateObjectFromCode<ScriptMapper>();
            SetManagerInSlot(ManagerContext::kScriptMapper, m_MadeMapper);
        }
        GetScriptMapperPtr()->AddShader(*LoadPlayerDataShader(file));
    }
    ScriptMapper* m_MadeMapper = nullptr;
    bool m_SavedDeferredCaps[2] = {};
};

#pragma once
// Meshes drawn through materials on the OpenGL ES device of a test context (Mesa's headless 64 x 64 back
// buffer): the player data's coloured shader (vertex colour times _Color, blending and culling from the
// material), one sub-mesh bound through the mesh's draw references or a renderer's one render node, and the
// whole frame read back.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshSubMeshDraw.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"

#include <string>
#include <vector>

class MeshDrawGLESTest : public ShaderDrawGLESTest
{
protected:
    void TearDown() override
    {
        // Meshes, materials and shaders go while the device that made their buffers and programs exists.
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
        if (m_Device != nullptr)
            ForgetMeshVertexFormatDeclarations(*m_Device);
        ShaderDrawGLESTest::TearDown();
    }

    // A built-in shader of the player data, as the loader makes it; the fixture destroys it.
    Shader* LoadPlayerDataShader(const char* file)
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + file,
                                        shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        m_Objects.push_back(shader);
        return shader;
    }
    // The built-in coloured shader of the player data.
    Shader* ColoredShader()
    {
        if (m_Colored == nullptr)
            m_Colored = LoadPlayerDataShader("Internal-Colored.shader");
        return m_Colored;
    }
    // Opaque: the colour replaces what is there, no culling, no depth test.
    Material* ColoredMaterial(const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(ColoredShader(), 0);
        m_Objects.insert(m_Objects.begin(), material);
        material->SetColor(GetPropertyID("_Color"), color);
        material->SetFloat(GetPropertyID("_SrcBlend"), 1.0f);
        material->SetFloat(GetPropertyID("_DstBlend"), 0.0f);
        material->SetFloat(GetPropertyID("_Cull"), 0.0f);
        material->SetFloat(GetPropertyID("_ZTest"), 8.0f);
        material->SetFloat(GetPropertyID("_ZWrite"), 0.0f);
        return material;
    }
    // A mesh the fixture destroys.
    Mesh* Track(Mesh* mesh)
    {
        m_Objects.insert(m_Objects.begin(), mesh);
        return mesh;
    }

    void Untrack(Object* object)
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (m_Objects[i] == object)
                m_Objects.erase(m_Objects.begin() + long(i));
    }

    // The back buffer with identity view and projection (x and y in -1..1 cover the target), then the material's
    // first pass; answers the pass's channels, negative when it cannot be applied.
    int32_t ApplyPassWithIdentityView(Material& material)
    {
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        return material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
    }

    // Applies the material's pass and draws one sub-mesh of the mesh with the world matrix; the view and
    // projection are identity, so x and y in -1..1 cover the target. False when nothing could be bound.
    bool DrawMesh(Mesh& mesh, Material& material, int subMesh, const Matrix4x4f& world)
    {
        const int32_t channels = ApplyPassWithIdentityView(material);
        if (channels < 0)
            return false;
        m_Device->SetWorldMatrix(world);
        // Pending changes go to the device first, as they do before any draw.
        return DrawMeshSubMesh(*m_Device, mesh, uint32_t(channels), subMesh);
    }
    bool DrawMesh(Mesh& mesh, Material& material, int subMesh = 0)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return DrawMesh(mesh, material, subMesh, identity);
    }

    // Culls the renderer as visible, builds the queue and draws its one node through the material's pass.
    void DrawThroughNode(Renderer& renderer, Material& material)
    {
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.draw);
        EXPECT_EQ(1, node.materialCount);

        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        const int32_t channels =
            material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
        ASSERT_GE(channels, 0);
        m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
        node.draw(queue, 0, uint32_t(channels), 0);
    }
    // The whole target, rows from the bottom.
    std::vector<Pixel> CaptureAll()
    {
        std::vector<uint8_t> bytes(64 * 64 * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 64, 64), bytes.data()));
        std::vector<Pixel> pixels(64 * 64);
        std::memcpy(pixels.data(), bytes.data(), bytes.size());
        return pixels;
    }
    static int CountPixels(const std::vector<Pixel>& pixels, const Pixel& value)
    {
        int count = 0;
        for (const Pixel& pixel : pixels)
            count += pixel == value ? 1 : 0;
        return count;
    }

    Shader* m_Colored = nullptr;
    std::vector<Object*> m_Objects;
};

/*
 * Builds small scenes whose cube captures have known colours and reads the results back one pixel
 * at a time. SetUp resolves the quad format and fills the script mapper before a test draws
 * anything; a test then places probes and walls, or fills cube faces directly, and compares
 * FaceCentre with WallPixel through ExpectNear. Game objects and cube textures are recorded in
 * lists as they are made, and TearDown destroys them before the cached materials, the mapper and
 * the base fixture.
 */
#pragma once
// Reflection-probe scenes on Mesa: the render-loop fixture with a script mapper that knows the cube blend,
// copy, blur and blit shaders, realtime reflection probes switched on in the current quality level, probes
// and coloured walls as game objects, and cube render textures filled or read face by face.

#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

class ReflectionProbeGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        // The blits' quad format, as the engine's start-up resolves it.
        ResolveStaticMeshVertexFormats();
        // Taken before the test loads its shaders, so that TearDown can tell materials that were
        // already there from those cached during the test.
        FindObjectsOfType(TypeOf<Material>(), m_MaterialsAtStart, true);
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        for (const char* file : {"BlitCopy.shader", "CubeBlend.shader", "CubeCopy.shader", "CubeBlur.shader"})
            m_Mapper->AddShader(*LoadPlayerDataShader(file));
        CurrentQuality().realtimeReflectionProbes = true;
        ASSERT_NE(nullptr, GetReflectionProbesPtr());
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Emptied at once, so that no later teardown step walks pointers to destroyed objects.
        m_GameObjects.clear();
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        m_Textures.clear();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the probes may be null
        // here.
        if (ReflectionProbes* probes = GetReflectionProbesPtr())
            probes->ReleaseCaptureResources();
        ReleaseCubemapMaterials();
        // The engine's cached materials (blits, cube utilities) go with the shaders of the test.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        // Deletes only materials that no one else accounts for: those in m_Objects, those alive at
        // the start and the default material are skipped.
        for (Object* material : materials)
            if (std::find(m_Objects.begin(), m_Objects.end(), material) == m_Objects.end() &&
                std::find(m_MaterialsAtStart.begin(), m_MaterialsAtStart.end(), material) == m_MaterialsAtStart.end() &&
                material != m_DefaultMaterial)
                DeleteObjectAndUnregister(material);
        // The slot is cleared before the mapper is deleted, so a lookup cannot return a dead
        // object.
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        ClearStaticMeshVertexFormats();
        RenderLoopGLESTest::TearDown();
    }

    ReflectionProbe& MakeProbe(const char* name, const Vector3f& position,
                               int32_t mode = ReflectionProbe::kModeRealtime, int32_t resolution = 16)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        ReflectionProbe& probe = AddComponent<ReflectionProbe>(go);
        probe.SetMode(mode);
        probe.SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe.SetResolution(resolution);
        probe.SetHDR(false);
        return probe;
    }

    // Six unit-distance walls around `centre`, each 2 x 2 so that it fills its cube face: +X red, -X green,
    // +Y blue, -Y yellow, +Z magenta, -Z cyan.
    void MakeWalls(const Vector3f& centre, float distance = 1.0f)
    {
        const float d = distance;
        // Sine and cosine of 45 degrees, which makes each quaternion below a 90 degree turn: about
        // Y for the X walls, about X for the Y walls. The Z walls need none, as the quad already
        // lies in the XY plane.
        const float half = 0.70710678f;
        struct Wall
        {
            Vector3f offset;
            Quaternionf rotation;
            ColorRGBAf color;
        };
        const Wall walls[6] = {
            {{d, 0, 0}, Quaternionf(0, half, 0, half), WallColor(0)},
            {{-d, 0, 0}, Quaternionf(0, half, 0, half), WallColor(1)},
            {{0, d, 0}, Quaternionf(half, 0, 0, half), WallColor(2)},
            {{0, -d, 0}, Quaternionf(half, 0, 0, half), WallColor(3)},
            {{0, 0, d}, Quaternionf(0, 0, 0, 1), WallColor(4)},
            {{0, 0, -d}, Quaternionf(0, 0, 0, 1), WallColor(5)},
        };
        for (const Wall& wall : walls)
            MakeQuad("Wall", centre + wall.offset, {Opaque(wall.color)}, 2.0f * d + 0.1f, wall.rotation);
    }
    // Faces are numbered 0 to 5 in the order +X, -X, +Y, -Y, +Z, -Z. The index is not checked.
    static ColorRGBAf WallColor(int32_t face)
    {
        static const ColorRGBAf colors[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                             {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
        return colors[face];
    }
    static Pixel WallPixel(int32_t face)
    {
        const ColorRGBAf c = WallColor(face);
        // Every component is 0 or 1, so the cast to bytes gives exactly 0 or 255 and no rounding
        // is needed.
        return Pixel{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
    }

    // A sphere of radius 0.5 with outward normals, latitude and longitude bands.
    Mesh& SphereMesh()
    {
        if (m_Sphere == nullptr)
        {
            m_Sphere = Track(CreateObjectFromCode<Mesh>());
            constexpr int32_t kRings = 12, kSegments = 16;
            std::vector<Vector3f> positions, normals;
            std::vector<uint32_t> triangles;
            // Both loops include their end, giving 13 x 17 = 221 vertices. The last one of each
            // ring repeats the first position, so the band closes without wrapping indices.
            for (int32_t r = 0; r <= kRings; ++r)
                for (int32_t s = 0; s <= kSegments; ++s)
                {
                    const float theta = 3.14159265f * float(r) / kRings, phi = 6.2831853f * float(s) / kSegments;
                    const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                    normals.push_back(n);
                    positions.push_back(n * 0.5f);
                }
            for (int32_t r = 0; r < kRings; ++r)
                for (int32_t s = 0; s < kSegments; ++s)
                {
                    // A ring has 17 vertices, so b lies directly below a: r = 1, s = 2 gives a =
                    // 19, b = 36 and the triangles (19, 36, 20) and (20, 36, 37).
                    const uint32_t a = uint32_t(r * (kSegments + 1) + s), b = a + kSegments + 1;
                    for (uint32_t index : {a, b, a + 1, a + 1, b, b + 1})
                        triangles.push_back(index);
                }
            m_Sphere->SetVertices(positions.data(), uint32_t(positions.size()));
            m_Sphere->SetNormals(normals.data(), uint32_t(normals.size()));
            EXPECT_TRUE(m_Sphere->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles));
            m_Sphere->RecalculateBounds();
        }
        return *m_Sphere;
    }

    // The texture belongs to m_Textures and is destroyed in TearDown. The description has to be
    // set before Create, which allocates from it.
    RenderTexture& NewCube(int32_t size, bool mips = false)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(texture);
        RenderTextureDesc desc;
        desc.width = desc.height = size;
        desc.dimension = kTexDimCube;
        desc.depthFormat = kDepthFormatNone;
        desc.flags = mips ? kRenderTextureMipMap : 0u;
        texture->SetRenderTextureDesc(desc);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    // Leaves the face as the active render target, unlike FaceCentre, which sets it back to null.
    // A failed ASSERT leaves only this function; the test goes on.
    void FillFace(RenderTexture& cube, int32_t face, const ColorRGBAf& color, int32_t mip = 0)
    {
        ASSERT_TRUE(RenderTexture::SetActive(&cube, mip, face));
        m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
    }
    // The pixel at the centre of a face of mip 0.
    Pixel FaceCentre(RenderTexture& cube, int32_t face, int32_t mip = 0)
    {
        EXPECT_TRUE(RenderTexture::SetActive(&cube, mip, face));
        // Halved per mip but at least 1: a 16 wide cube at mip 2 is 4 wide and is read at (2, 2),
        // at mip 5 it is 1 wide and is read at (0, 0).
        const int32_t size = std::max(1, cube.GetWidth() >> mip);
        std::vector<uint8_t> pixels(4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(size / 2, size / 2, 1, 1), pixels.data()));
        RenderTexture::SetActive(nullptr);
        return Pixel{pixels[0], pixels[1], pixels[2], pixels[3]};
    }
    // Alpha is compared too. With the default tolerance 253 passes for 255 and 252 does not.
    static void ExpectNear(const Pixel& expected, const Pixel& actual, int tolerance = 2)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[size_t(c)], actual[size_t(c)], tolerance) << "channel " << c;
    }

    ScriptMapper* m_Mapper = nullptr;
    Mesh* m_Sphere = nullptr;
    // Used only for comparing addresses; the materials in it are not owned.
    dynamic_array<Object*> m_MaterialsAtStart{kMemTempAlloc};
    std::vector<RenderTexture*> m_Textures;
};

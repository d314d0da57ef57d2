// The main directional light's shadow on Mesa: a small red quad between a 45-degree sun and a white plane
// darkens exactly the plane's pixels it hides from the light, in the rows where the quad itself is; the
// rest of the plane stays lit, and without shadows on the light the same pixels are lit.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class ForwardShadowPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        CurrentQuality().shadows = 1;
    }
    // A quad facing the camera (normal -z) with the lit diffuse material.
    void MakeLitQuad(const char* name, const Vector3f& position, float scale, const ColorRGBAf& color)
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(normals, 4);
        EXPECT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        MeshRenderer& renderer = MakeQuad(name, position, {ColorMaterial("Lit-Diffuse.shader", color)}, scale);
        renderer.SetMeshID(mesh->GetInstanceID());
    }
    // Travelling along (1, 0, 1): a caster's shadow on the plane z = 0 lies its depth further along +x.
    Light& MakeSun(int32_t shadowType)
    {
        GameObject& go = NewGameObject("Sun");
        m_GameObjects.push_back(&go);
        const float half = 0.5f * 45.0f * 3.14159265f / 180.0f;
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        go.GetTransformPtr()->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
        Light& light = AddComponent<Light>(go);
        light.SetEnabled(false);
        light.GetSharedLightData()->type = kLightDirectional;
        light.GetSharedLightData()->shadows.m_Type = shadowType;
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(1);
        light.SetShadowStrength(1);
        light.CheckConsistency();
        light.SetEnabled(true);
        return light;
    }
    static bool IsRed(const Pixel& p) { return p[0] > 150 && p[1] < 30; }
    static bool IsDark(const Pixel& p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }

};

TEST_F(ForwardShadowPixelTest, ACasterDarkensThePlaneExactlyWhereItsShadowFalls)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    // The plane fills the view; the caster, a quarter unit wide, floats half a unit in front of it, left of
    // the middle and a little off centre vertically, so that a flipped map would put the shadow elsewhere.
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    const std::vector<Pixel> pixels = Render(camera);

    // The caster's rows (it covers pixels 12 to 19 across).
    std::vector<int> casterRows;
    for (int y = 0; y < 64; ++y)
        if (IsRed(At(pixels, 16, y)))
            casterRows.push_back(y);
    ASSERT_GE(casterRows.size(), 6u);
    ASSERT_LE(casterRows.size(), 9u);
    EXPECT_NEAR(180, At(pixels, 16, casterRows[casterRows.size() / 2])[0], 4) << "the caster is lit";

    // On the plane its shadow covers x from -0.125 to 0.125, pixels 28 to 35, in exactly those rows.
    for (int y = 0; y < 64; ++y)
    {
        const bool casterRow = std::find(casterRows.begin(), casterRows.end(), y) != casterRows.end();
        const bool edgeRow = std::find(casterRows.begin(), casterRows.end(), y - 1) != casterRows.end() ||
                             std::find(casterRows.begin(), casterRows.end(), y + 1) != casterRows.end();
        for (int x = 22; x < 42; ++x)
        {
            const Pixel& p = At(pixels, x, y);
            const bool inside = casterRow && x >= 28 && x <= 35;
            // One pixel of slack round the shadow's outline for the map's texel grid.
            const bool edge = ((x == 27 || x == 36) && (casterRow || edgeRow)) || (!casterRow && edgeRow);
            if (inside)
            {
                EXPECT_TRUE(IsDark(p)) << x << "," << y << " should be in shadow";
            }
            else if (!edge)
            {
                EXPECT_NEAR(180, p[1], 4) << x << "," << y << " should be lit";
            }
        }
    }
    // Far from the shadow the plane is lit at cos 45.
    EXPECT_NEAR(180, At(pixels, 50, 10)[0], 4);
    EXPECT_NEAR(180, At(pixels, 50, 10)[2], 4);
}

TEST_F(ForwardShadowPixelTest, WithoutShadowsOnTheLightThePlaneIsLitBehindTheCaster)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(0);
    const std::vector<Pixel> pixels = Render(camera);
    for (int y = 0; y < 64; ++y)
        for (int x = 28; x <= 35; ++x)
            EXPECT_NEAR(180, At(pixels, x, y)[1], 4) << x << "," << y;
}
} // namespace

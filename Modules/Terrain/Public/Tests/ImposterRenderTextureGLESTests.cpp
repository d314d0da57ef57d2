// The tree billboard atlas on Mesa: each prototype drawn into its own cell from the viewing angles, redrawn
// only when the view turns by 0.1 degree or more, and once more into the mip-mapped texture after 16 still
// frames.

#include "Modules/Terrain/Public/ImposterRenderTexture.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using shaderdraw::Pixel;
constexpr float kDegree = float(M_PI) / 180.0f;

class ImposterGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Data = TerrainData::CreateFromCode();
    }
    void TearDown() override
    {
        m_Imposter.reset();
        DestroyObjectHighLevel(m_Data);
        RenderLoopGLESTest::TearDown();
    }
    // A prototype drawn as the unit quad (billboard height 1, top 0.5, width 0.95) in one colour; the database
    // owns its billboard material, a copy.
    void AddQuadPrototype(Material* source)
    {
        Material* material = Material::CreateMaterialFrom(*source, 61);
        TreePrototypeRenderData record;
        record.kind = kTreePrototypeMesh;
        record.mesh = QuadMesh().GetInstanceID();
        record.billboardHeight = 1.0f;
        record.billboardTop = 0.5f;
        record.billboardWidth = 0.95f;
        record.billboardAspect = 0.95f;
        record.billboardMaterials.push_back(PPtr<Material>(material));
        m_Data->GetTreeDatabase().GetRenderData().push_back(record);
    }
    // The middle row of the current atlas, left to right.
    std::vector<Pixel> MiddleRow()
    {
        RenderTexture* texture = m_Imposter->GetCurrentTexture();
        const int width = texture->GetWidth();
        RenderTexture::SetActive(texture);
        std::vector<uint8_t> bytes(size_t(width) * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 128, width, 1), bytes.data()));
        m_Device->SetRenderTargets(BackBufferSetup());
        std::vector<Pixel> row(static_cast<size_t>(width));
        std::memcpy(row.data(), bytes.data(), bytes.size());
        return row;
    }

    TerrainData* m_Data = nullptr;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
};

const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kGrey = {51, 51, 51, 0};

TEST_F(ImposterGLESTest, EachPrototypeFillsItsCellSeenFromTheViewingAngles)
{
    AddQuadPrototype(Opaque(ColorRGBAf(1, 0, 0, 1)));
    AddQuadPrototype(Opaque(ColorRGBAf(0, 1, 0, 1)));
    m_Imposter = std::make_unique<ImposterRenderTexture>(m_Data->GetTreeDatabase());
    // 2 x 244.2 texels: 512 wide, 256 high, two textures, a hidden disabled camera.
    ASSERT_EQ(512, m_Imposter->GetAtlasWidth());
    Camera* camera = m_Imposter->GetCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_STREQ("Imposter Camera", camera->GetGameObject().GetName());
    EXPECT_EQ(61u, camera->GetGameObject().GetHideFlags());
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(0u, camera->GetCullingMask());
    for (RenderTexture* texture : {m_Imposter->GetPlainTexture(), m_Imposter->GetMipMappedTexture()})
    {
        EXPECT_STREQ("Tree Imposter Texture", texture->GetName());
        EXPECT_EQ(256, texture->GetHeight());
        EXPECT_TRUE(texture->IsCreated());
    }

    // Level and facing the quads: each cell holds its prototype, the margins and the rest stay clear.
    EXPECT_TRUE(m_Imposter->Update(Vector2f(0.0f, 0.0f)));
    EXPECT_EQ(m_Imposter->GetPlainTexture(), m_Imposter->GetCurrentTexture());
    EXPECT_EQ(m_Imposter->GetPlainTexture(), camera->GetTargetTexture());
    std::vector<Pixel> row = MiddleRow();
    EXPECT_EQ(kGrey, row[0]);
    for (int x : {3, 64, 127, 240})
        EXPECT_EQ(kRed, row[size_t(x)]) << x;
    for (int x : {258, 382, 500})
        EXPECT_EQ(kGreen, row[size_t(x)]) << x;
    EXPECT_EQ(kGrey, row[511]);

    // From straight above the quads are seen edge-on: the cells stay almost empty.
    EXPECT_TRUE(m_Imposter->Update(Vector2f(90.0f * kDegree, 0.0f)));
    row = MiddleRow();
    int coloured = 0;
    for (const Pixel& pixel : row)
        coloured += pixel == kRed || pixel == kGreen ? 1 : 0;
    EXPECT_LT(coloured, 8);
    // The stored camera looks down; camera space looks along -z, so its third column is +y.
    EXPECT_NEAR(1.0f, m_Imposter->GetCameraToWorld().Get(1, 2), 1e-5f);
}

TEST_F(ImposterGLESTest, StillAnglesRestOnTheMipMappedPictureAndATurnDrawsAgain)
{
    AddQuadPrototype(Opaque(ColorRGBAf(1, 0, 0, 1)));
    m_Imposter = std::make_unique<ImposterRenderTexture>(m_Data->GetTreeDatabase());
    EXPECT_TRUE(m_Imposter->Update(Vector2f(10.0f * kDegree, 30.0f * kDegree)));
    // A yaw wobbling within 0.1 degree: sixteen still frames, then the picture once more with mip maps, then
    // nothing however long it wobbles.
    std::vector<int> redrawn;
    for (int frame = 1; frame <= 60; ++frame)
    {
        const float yaw = (30.0f + (frame % 2 ? 0.09f : 0.0f)) * kDegree;
        if (m_Imposter->Update(Vector2f(10.0f * kDegree, yaw)))
            redrawn.push_back(frame);
    }
    EXPECT_EQ(std::vector<int>{17}, redrawn);
    EXPECT_EQ(m_Imposter->GetMipMappedTexture(), m_Imposter->GetCurrentTexture());
    EXPECT_EQ(m_Imposter->GetMipMappedTexture(), m_Imposter->GetCamera()->GetTargetTexture());
    EXPECT_EQ(kRed, MiddleRow()[100]);

    // A turn of 0.1 degree or more goes back to the plain texture; so does a pitch change across -pi/pi.
    EXPECT_TRUE(m_Imposter->Update(Vector2f(10.0f * kDegree, 30.2f * kDegree)));
    EXPECT_EQ(m_Imposter->GetPlainTexture(), m_Imposter->GetCurrentTexture());
    EXPECT_FALSE(m_Imposter->Update(Vector2f(10.0f * kDegree, 30.2f * kDegree)));
    // Angles that wrap round a full turn are the same view.
    EXPECT_FALSE(m_Imposter->Update(Vector2f(10.0f * kDegree + 2.0f * float(M_PI), 30.2f * kDegree)));
}
} // namespace

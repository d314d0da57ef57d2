// The UI particle graphic's quads read from its vertex helper: sheet tiles counted from the top, random rows
// kept for life, stretched quads turned along the velocity, world positions brought into the graphic's space,
// four vertices and two triangles per particle, and a buffer that grows only with the particle limit.

#include "game/meta/services/UIParticleRenderer.h"
#include "game/util/GameImage.h"

#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Platform/Kits/KitsImage.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "packages/ui/Core/VertexHelper.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace uiparticletest
{
using Game::UIParticleRenderer;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using Particle = ZorvaEngine::ParticleSystem::Particle;

class UIParticleRendererTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kParticleSystemModuleImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        ZorvaEngine::GameObject* go = UIObject("Particles", CanvasObject(), Vector2(100, 100));
        m_Particles = go->AddComponent<ZorvaEngine::ParticleSystem>();
        AddComponent<UI::CanvasRenderer>(*Native(go));
        m_Renderer = go->AddComponent<UIParticleRenderer>();
        m_Images.push_back(Tarvik::NewStrongHandle(m_Renderer));
    }
    ::ParticleSystem& System() { return *static_cast<::ParticleSystem*>(m_Particles->GetCachedPtr()); }
    // A sheet of x by y tiles whose frame curve is the constant f.
    void Sheet(int x, int y, float f, int animation = UVModule::kWholeSheet)
    {
        UVModule& uv = System().GetModules().uv;
        uv.enabled = true;
        uv.tilesX = x;
        uv.tilesY = y;
        uv.animationType = animation;
        uv.frameOverTime.Reset(MinMaxCurveMode::Scalar, f);
    }
    // Particles at the positions, moving with the velocities, of size 10, a second of life left of two.
    void Place(const std::vector<Vector3>& at, const std::vector<Vector3>& velocity = {})
    {
        System().SetLooping(true);
        System().Play();
        System().EmitCount(int(at.size()));
        auto* buffer = Tarvik::Array<Particle>::New(int32_t(at.size()));
        const int32_t n = m_Particles->GetParticles(buffer);
        ASSERT_EQ(int32_t(at.size()), n);
        for (int32_t i = 0; i < n; ++i)
        {
            Particle& p = (*buffer)[i];
            p.set_position(at[size_t(i)]);
            p.set_velocity(velocity.empty() ? Vector3() : velocity[size_t(i)]);
            p.set_startSize(10.0f);
            p.set_rotation3D(Vector3());
            p.set_startLifetime(2.0f);
            p.set_remainingLifetime(1.0f);
            p.set_randomSeed(uint32_t(1000 + 7 * i));
        }
        System().GetParticles().WriteScriptParticles(reinterpret_cast<const ParticleSystemParticle*>(&(*buffer)[0]),
                                                     size_t(n), 0);
    }
    ZorvaEngine::UI::VertexHelper* Quads()
    {
        auto* vh = Tarvik::New<ZorvaEngine::UI::VertexHelper>();
        m_Renderer->OnPopulateMesh(vh);
        return vh;
    }
    static Vector3 Vertex(ZorvaEngine::UI::VertexHelper* vh, int32_t i) { return (*vh->m_Positions)[i]; }
    static Vector2 Uv(ZorvaEngine::UI::VertexHelper* vh, int32_t i) { return (*vh->m_Uv0S)[i]; }

    ZorvaEngine::ParticleSystem* m_Particles = nullptr;
    UIParticleRenderer* m_Renderer = nullptr;
};

TEST_F(UIParticleRendererTest, SheetFramesMapToTilesCountedFromTheTop)
{
    struct Case
    {
        int x, y;
        float f;
        float left, right, bottom, top;
    };
    // Frame 8 of 4 x 4: column 0, row 2; frame 5 of 4 x 2 (0.7 of 8): column 1, row 1.
    for (const Case c : {Case{4, 4, 0.5f, 0.0f, 0.25f, 0.25f, 0.5f}, Case{4, 2, 0.7f, 0.25f, 0.5f, 0.0f, 0.5f}})
    {
        Sheet(c.x, c.y, c.f);
        Place({Vector3()});
        ZorvaEngine::UI::VertexHelper* vh = Quads();
        ASSERT_EQ(4, vh->get_currentVertCount());
        EXPECT_NEAR(c.left, Uv(vh, 0).x, 1e-6f) << c.x << "x" << c.y;
        EXPECT_NEAR(c.bottom, Uv(vh, 0).y, 1e-6f);
        EXPECT_NEAR(c.top, Uv(vh, 1).y, 1e-6f);
        EXPECT_NEAR(c.right, Uv(vh, 2).x, 1e-6f);
        EXPECT_NEAR(c.bottom, Uv(vh, 3).y, 1e-6f);
        System().Clear();
    }
}

TEST_F(UIParticleRendererTest, ARandomRowDependsOnlyOnTheParticlesSeed)
{
    Sheet(4, 4, 0.0f, UVModule::kSingleRow);
    System().GetModules().uv.rowMode = UVModule::kRowRandom;
    Place({Vector3(), Vector3(), Vector3(), Vector3()});
    std::vector<float> rows;
    ZorvaEngine::UI::VertexHelper* first = Quads();
    for (int32_t q = 0; q < 4; ++q)
        rows.push_back(Uv(first, 4 * q).y);
    // Later in life, and after other random draws: the same rows.
    System().GetModules().uv.frameOverTime.Reset(MinMaxCurveMode::Scalar, 0.9f);
    ZorvaEngine::UI::VertexHelper* later = Quads();
    for (int32_t q = 0; q < 4; ++q)
    {
        EXPECT_FLOAT_EQ(rows[size_t(q)], Uv(later, 4 * q).y) << q;
        EXPECT_FLOAT_EQ(0.75f, Uv(later, 4 * q).x) << "the last column";
    }
}

TEST_F(UIParticleRendererTest, StretchedQuadsTurnAlongTheVelocityAndLengthenWithSpeed)
{
    m_Renderer->set_renderMode(UIParticleRenderer::kStretched);
    m_Renderer->m_StretchedSpeedScale = 2.0f;
    Place({Vector3(), Vector3(50, 0, 0)}, {Vector3(0, 3, 0), Vector3(4, 0, 0)});
    ZorvaEngine::UI::VertexHelper* vh = Quads();
    // Up: not turned; 10 + 2 x 3 high, bottom-left at (-5, -8).
    EXPECT_NEAR(-5.0f, Vertex(vh, 0).x, 1e-4f);
    EXPECT_NEAR(-8.0f, Vertex(vh, 0).y, 1e-4f);
    EXPECT_NEAR(8.0f, Vertex(vh, 1).y, 1e-4f);
    // Right: turned -90 degrees about z, 10 + 2 x 4 long along x; bottom-left (-5, -9) turns to (-9, 5).
    EXPECT_NEAR(50.0f - 9.0f, Vertex(vh, 4).x, 1e-3f);
    EXPECT_NEAR(5.0f, Vertex(vh, 4).y, 1e-3f);
    EXPECT_NEAR(50.0f + 9.0f, Vertex(vh, 5).x, 1e-3f) << "top-left lies ahead";
}

TEST_F(UIParticleRendererTest, WorldSpaceParticlesLandInTheGraphicsOwnSpace)
{
    System().GetReadOnlyState().moveWithTransform = UIParticleRenderer::kWorldSpace;
    const Vector3 own = m_Renderer->get_rectTransform()->get_position();
    Place({own});
    ZorvaEngine::UI::VertexHelper* vh = Quads();
    const Vector3 middle = (Vertex(vh, 0) + Vertex(vh, 2)) * 0.5f;
    EXPECT_NEAR(0.0f, middle.x, 1e-3f);
    EXPECT_NEAR(0.0f, middle.y, 1e-3f);
}

TEST_F(UIParticleRendererTest, EachParticleIsAQuadAndTheBufferGrowsOnlyWithTheLimit)
{
    System().GetModules().initial.maxNumParticles = 150;
    Place(std::vector<Vector3>(100));
    ZorvaEngine::UI::VertexHelper* vh = Quads();
    EXPECT_EQ(400, vh->get_currentVertCount());
    EXPECT_EQ(600, vh->get_currentIndexCount()) << "200 triangles";
    auto* buffer = m_Renderer->get_particleBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(150, buffer->Length());
    Quads();
    EXPECT_EQ(buffer, m_Renderer->get_particleBuffer()) << "the same limit, the same buffer";
    System().GetModules().initial.maxNumParticles = 120;
    Quads();
    EXPECT_EQ(buffer, m_Renderer->get_particleBuffer()) << "a lower limit keeps it";
    System().GetModules().initial.maxNumParticles = 300;
    Quads();
    EXPECT_EQ(300, m_Renderer->get_particleBuffer()->Length());
}
} // namespace uiparticletest

namespace uiparticletest
{
// Tile (c, r) from the top of a 4 x 4 sheet of 16 texels: a colour of its own.
ColorRGBA32 TileColour(int c, int r)
{
    return ColorRGBA32(uint8_t(60 * c + 15), uint8_t(60 * r + 15), 200, 255);
}

// Ten particles on a 4 x 4 sheet, a fixed seed and a fixed simulated time: each quad reads back in the colour of
// the tile its age selects, where the system says the particle is; the system's own renderer stays off.
TEST_F(UIParticleRendererTest, TenSheetParticlesDrawTheirFramesWhereTheSystemPutsThem)
{
    ZorvaEngine::Texture2D* sheet = TextureOf(4, 4, [](int x, int y) { return TileColour(x, 3 - y); });
    auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
    m_Objects.insert(m_Objects.begin(), static_cast<Object*>(material->GetCachedPtr()));
    material->set_mainTexture(sheet);
    m_Renderer->set_material(material);
    UVModule& uv = System().GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 4;
    // The default frame curve runs 0 to 1 over the life. Four births a second from the emitter's centre, each
    // drifting right at 60 a second: after 2.55 s ten are alive, 15 apart, their ages 0.05 s past a quarter second,
    // so that none is on a frame's boundary.
    System().GetReadOnlyState().autoRandomSeed = false;
    System().GetReadOnlyState().randomSeed = 4242;
    System().GetReadOnlyState().looping = true;
    System().GetReadOnlyState().lengthInSec = 5.0f;
    InitialModule& main = System().GetModules().initial;
    main.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.5f);
    main.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
    main.startSize.Reset(MinMaxCurveMode::Scalar, 10.0f);
    main.maxNumParticles = 10;
    System().GetModules().shape.enabled = false;
    System().GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 4.0f);
    VelocityModule& drift = System().GetModules().velocity;
    drift.enabled = true;
    drift.x.Reset(MinMaxCurveMode::Scalar, 60.0f);
    drift.y.Reset(MinMaxCurveMode::Scalar, 0.0f);
    drift.z.Reset(MinMaxCurveMode::Scalar, 0.0f);
    System().Simulate(::ParticleSystem::kSimulateRestart | ::ParticleSystem::kSimulateFixedStep, 2.55f);
    auto* buffer = Tarvik::Array<Particle>::New(10);
    m_Renderer->SetVerticesDirty();
    const std::vector<uint8_t> pixels = DrawFrame();

    const int32_t n = m_Particles->GetParticles(buffer);
    ASSERT_EQ(10, n);
    for (int32_t i = 0; i < n; ++i)
    {
        Particle& p = (*buffer)[i];
        const float age = p.get_startLifetime() - p.get_remainingLifetime();
        const int frame = std::min(15, int(std::floor(age / p.get_startLifetime() * 16.0f)));
        const ColorRGBA32 tile = TileColour(frame % 4, frame / 4);
        const Vector3 where = p.get_position();
        EXPECT_EQ((canvaspixels::Pixel{tile.r, tile.g, tile.b, 255}),
                  At(pixels, 200 + int(std::lround(where.x)), 150 + int(std::lround(where.y))))
            << "particle " << i << " frame " << frame;
    }
    auto* own = m_Particles->get_gameObject()->GetComponent<ZorvaEngine::ParticleSystemRenderer>();
    ASSERT_NE(nullptr, own);
    m_Renderer->Update();
    EXPECT_FALSE(own->get_enabled()) << "the system's own renderer is switched off";
}
} // namespace uiparticletest

#pragma once
// Cloth tests' fixture: flags (grid meshes hanging from their top row in the xy plane) on skinned renderers
// with a cloth, the time manager on a clock the test moves by any amount, and the world playing.

#include "Modules/Cloth/Cloth.h"
#include "Modules/Cloth/ClothManager.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Support/LogCapture.h"

#include <memory>
#include <vector>

namespace clothtest
{
constexpr float kUnbounded = 3.4028235e38f;

// side × side vertices `spacing` apart, row 0 at y 0 and the rows below it, facing -z; or, flat, the rows
// along +z at y 0.
inline void FillFlag(Mesh& mesh, int side, float spacing, bool flat = false)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> indices;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            positions.push_back(flat ? Vector3f(c * spacing, 0, r * spacing) : Vector3f(c * spacing, -r * spacing, 0));
            normals.push_back(flat ? Vector3f(0, -1, 0) : Vector3f(0, 0, -1));
        }
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            const uint32_t a = uint32_t(r * side + c), b = a + 1, d = a + uint32_t(side), e = d + 1;
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
}

class ClothTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Log = std::make_unique<LogCapture>();
        TimeManager::SetRealTimeSource(&ReadClock);
        Now() = 100.0;
        m_Time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
        m_Time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        // Past the start-up frames, whose times are the manager's own.
        m_Time->Update();
        m_Time->Update();
        SetIsWorldPlaying(true);
        Zorva::Cloth::ResetRandomGenerator();
        ResetClothFrameRecord();
    }
    void TearDown() override
    {
        FinishClothUpdate();
        // The harness counts objects as its tear-down starts: the meshes and the clock go first.
        for (Mesh* mesh : m_Meshes)
            DeleteObjectAndUnregister(mesh);
        m_Meshes.clear();
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        SetIsWorldPlaying(false);
        m_Log.reset();
        PhysicsTest::TearDown();
    }

    // A frame of dt seconds on the clock.
    void Frame(double dt)
    {
        Now() += dt;
        m_Time->Update();
    }
    Mesh& Flag(int side, float spacing = 0.1f, bool flat = false)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        FillFlag(*mesh, side, spacing, flat);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // A renderer with the flag on a new object, drawn off screen so the cloth job lists it.
    SkinnedMeshRenderer& FlagRenderer(Mesh& mesh, const char* name = "Flag")
    {
        GameObject& go = MakeObject(name);
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(&mesh);
        renderer.SetUpdateWhenOffscreen(true);
        return renderer;
    }
    // Pinned along row 0, free within `reach` elsewhere; rebuilt through a disable and enable.
    static void PinTopRow(Zorva::Cloth& cloth, int side, float reach)
    {
        cloth.SetEnabled(false);
        dynamic_array<ClothConstrainCoefficients>& c = cloth.GetCoefficients();
        c.resize_initialized(size_t(side * side));
        for (int i = 0; i < side * side; ++i)
        {
            c[size_t(i)].maxDistance = i < side ? 0.0f : reach;
            c[size_t(i)].collisionSphereDistance = kUnbounded;
        }
        cloth.SetEnabled(true);
    }
    Zorva::Cloth& AddCloth(SkinnedMeshRenderer& renderer)
    {
        return AddComponent<Zorva::Cloth>(renderer.GetGameObject());
    }

    std::unique_ptr<LogCapture> m_Log;
    TimeManager* m_Time = nullptr;
    std::vector<Mesh*> m_Meshes;

private:
    static double& Now()
    {
        static double now = 0.0;
        return now;
    }
    static double ReadClock() { return Now(); }
};
} // namespace clothtest

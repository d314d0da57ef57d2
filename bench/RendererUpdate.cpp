// The renderer-update pass over 10,000 moved mesh renderers (each on its own game object): world matrices,
// previous matrices and world bounds written into the renderers and the renderer scene. Against it, a plain
// loop that computes the same matrices and bounds from arrays of positions, rotations, scales and local
// bounds. The moves themselves are outside the timed part of both.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
// Compares the engine's update pass with a bare loop over arrays that does the same arithmetic.
// Both sides take their mesh from one Scene, built on first use, and use the same positions and
// scales, so a change to either formula has to be made on both sides. Each iteration moves all
// objects while the timer is paused and then times only the recomputation. One result, picked by
// the iteration's x, is read at the end of each iteration.
const int kRendererCount = 10000;

struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 2}};
        mesh->SetVertices(positions, 3);
        for (int i = 0; i < kRendererCount; ++i)
        {
            // The typed null ends the list of component names.
            GameObject& go =
                CreateGameObject("Renderer", "Transform", "MeshRenderer", static_cast<const char*>(nullptr));
            Transform* transform = go.GetTransformPtr();
            MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
            renderer->SetMeshID(mesh->GetInstanceID());
            // The x scale runs from 1 to 7 and repeats: i = 9 gives 9 % 7 = 2, so 3.
            // BM_PlainMatricesAndBounds fills its scales by the same formula.
            transform->SetLocalScale(Vector3f(1.0f + float(i % 7), 1, 2));
            transforms.push_back(transform);
            renderers.push_back(renderer);
        }
        // An untimed first pass, so that work left over from creating and scaling the objects does
        // not land in the first timed one.
        GetRendererUpdateManagerPtr()->UpdateType(GetRendererScene(), kRendererMesh);
    }

    Mesh* mesh;
    // Filled in step with renderers: the same index in both vectors belongs to the same game
    // object.
    std::vector<Transform*> transforms;
    std::vector<MeshRenderer*> renderers;
};

// The plain benchmark calls this too, for the mesh bounds, so the object model is up whichever of
// the two runs first.
Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_RendererUpdatePass(benchmark::State& state)
{
    Scene& scene = Shared();
    RendererUpdateManager& manager = *GetRendererUpdateManagerPtr();
    RendererScene& rendererScene = GetRendererScene();
    float x = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The x step gives the transforms a new position in each iteration of the loop, so that
        // the pass has moved objects to handle.
        x += 1.0f;
        for (size_t i = 0; i < scene.transforms.size(); ++i)
            scene.transforms[i]->SetPosition(Vector3f(x, float(i), 2.0f));
        state.ResumeTiming();
        manager.UpdateType(rendererScene, kRendererMesh);
        Keep(scene.renderers[size_t(x) % scene.renderers.size()]->GetTransformInfo().worldAABB);
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_RendererUpdatePass)->Unit(benchmark::kMillisecond);

struct PlainRenderer
{
    Matrix4x4f world;
    Matrix4x4f previous;
    AABB worldBounds;
};

void BM_PlainMatricesAndBounds(benchmark::State& state)
{
    std::vector<Vector3f> positions(kRendererCount), scales(kRendererCount);
    std::vector<Quaternionf> rotations(kRendererCount, Quaternionf::identity());
    std::vector<PlainRenderer> out(kRendererCount);
    std::vector<AABB> sceneBounds(kRendererCount);
    const AABB local = Shared().mesh->GetLocalAABB();
    for (int i = 0; i < kRendererCount; ++i)
        scales[size_t(i)] = Vector3f(1.0f + float(i % 7), 1, 2);
    float x = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        x += 1.0f;
        for (int i = 0; i < kRendererCount; ++i)
            positions[size_t(i)] = Vector3f(x, float(i), 2.0f);
        state.ResumeTiming();
        for (int i = 0; i < kRendererCount; ++i)
        {
            PlainRenderer& r = out[size_t(i)];
            // Must come before SetTRS overwrites world, or previous would hold the new matrix.
            r.previous = r.world;
            r.world.SetTRS(positions[size_t(i)], rotations[size_t(i)], scales[size_t(i)]);
            r.worldBounds.m_Center = r.world.MultiplyPoint3(local.m_Center);
            // Each world extent sums the absolute matrix row times the local extents, which keeps
            // the box enclosing under rotation or negative scale. With i = 2 and x = 1, position
            // (1, 2, 2) and scale (3, 1, 2) turn a local box of centre (0, 0, 1) and extent (1, 1,
            // 1) into centre (1, 2, 4) and extent (3, 1, 2).
            for (int row = 0; row < 3; ++row)
                r.worldBounds.m_Extent[row] = std::fabs(r.world.Get(row, 0)) * local.m_Extent.x +
                                              std::fabs(r.world.Get(row, 1)) * local.m_Extent.y +
                                              std::fabs(r.world.Get(row, 2)) * local.m_Extent.z;
            // A second copy in an array of its own, the counterpart of the bounds the engine pass
            // writes into the renderer scene.
            sceneBounds[size_t(i)] = r.worldBounds;
        }
        benchmark::ClobberMemory();
        Keep(sceneBounds[size_t(x) % sceneBounds.size()]);
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
BENCHMARK(BM_PlainMatricesAndBounds)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainMatricesAndBounds", "BM_RendererUpdatePass"}}, .same = {"items"});

// Thirty sample unit skeletons for one frame: each animation state stepped and applied, the skeleton posed and
// its mesh rebuilt into a script mesh, against writing the same vertex, uv, colour and index lists (built once
// beforehand) to the same meshes. One run; the ratio is the price of posing and building over the plain write.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "ScriptAPI/Core/Mesh.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Zorva::Kits::Skeletons;

constexpr int kUnits = 30;

// A file that cannot be opened gives an empty string and no error here; World stops the program if
// the skeleton then does not load.
std::string ReadSource(const char* name)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/content/player/skeletons/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One unit's script objects as plain pointers. The native vector that holds them does not keep
// them alive; World::units does.
struct Unit
{
    Skeleton* skeleton;
    AnimationState* state;
    SkeletonMeshBuilder* builder;
    ZorvaEngine::Mesh* mesh;
    // The lists the baseline writes: a copy of one frame's build.
    Tarvik::List<ZorvaEngine::Vector3>* vertices;
    Tarvik::List<ZorvaEngine::Vector2>* uvs;
    Tarvik::List<ZorvaEngine::Color32>* colors;
    Tarvik::List<int32_t>* triangles;
};

struct World
{
    World()
    {
        // The script domain must be up before the first script object is made below.
        BringUpCoreScriptDomain();
        std::string error;
        const LoadedSkeleton loaded = LoadSkeleton(ReadSource("unit.json"), ReadSource("unit.atlas"), nullptr, 0.01f, error);
        // Without the skeleton there is nothing to compare, so the program ends with the reader's
        // message.
        if (loaded.data == nullptr)
        {
            std::fprintf(stderr, "the sample unit does not read: %s\n", error.c_str());
            std::abort();
        }
        const char* animations[] = {"base", "idle2", "attention", "attack"};
        const char* skins[] = {"unit1", "unit2", "unit3"};
        // The strong handle roots the list, and the list references each object added to it. It is
        // made before the units so that they can be added as they are built.
        units = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
        handle = Tarvik::NewStrongHandle(units);
        for (int i = 0; i < kUnits; ++i)
        {
            Unit unit{};
            unit.skeleton = Tarvik::New<Skeleton>(loaded.data);
            // Skins repeat every 3 units and animations every 4, so the pairs repeat every 12 and
            // all 12 occur. Unit 13 has unit2 with idle2, like unit 1, but starts at 0.481 s
            // instead of 0.037 s.
            unit.skeleton->SetSkin(Tarvik::String::New(skins[i % 3]));
            // After SetSkin, so that the slots are reset with the unit's own skin in place.
            unit.skeleton->SetSlotsToSetupPose();
            unit.state = Tarvik::New<AnimationState>(loaded.data);
            // Set to loop, so the animation goes on however many iterations the benchmark runs.
            unit.state->SetAnimation(0, Tarvik::String::New(animations[i % 4]), true);
            // Spread over their loops, so that the units do not all show one pose.
            unit.state->Update(0.037f * float(i));
            unit.builder = Tarvik::New<SkeletonMeshBuilder>();
            unit.mesh = Tarvik::New<ZorvaEngine::Mesh>();
            unit.mesh->MarkDynamic();
            // The timed loop's order: the state poses the bones, the world transforms follow from
            // that pose, and the build reads them.
            unit.state->Apply(unit.skeleton);
            unit.skeleton->UpdateWorldTransform();
            unit.builder->Build(unit.skeleton, false);
            unit.vertices = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();
            unit.uvs = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2>>();
            unit.colors = Tarvik::New<Tarvik::List<ZorvaEngine::Color32>>();
            unit.triangles = Tarvik::New<Tarvik::List<int32_t>>();
            // AddRange copies the elements, so later builds with the same builder do not change
            // what the baseline writes.
            unit.vertices->AddRange(unit.builder->vertices);
            unit.uvs->AddRange(unit.builder->uvs);
            unit.colors->AddRange(unit.builder->colors);
            // Submesh 0 only, which matches the single submesh that the baseline sets.
            unit.triangles->AddRange(unit.builder->Triangles(0));
            // The casts give all eight pointers one type, which the braced list needs. An object
            // left out here would not be kept alive by the list.
            for (Tarvik::Object* o : {static_cast<Tarvik::Object*>(unit.skeleton), static_cast<Tarvik::Object*>(unit.state),
                                      static_cast<Tarvik::Object*>(unit.builder), static_cast<Tarvik::Object*>(unit.mesh),
                                      static_cast<Tarvik::Object*>(unit.vertices), static_cast<Tarvik::Object*>(unit.uvs),
                                      static_cast<Tarvik::Object*>(unit.colors), static_cast<Tarvik::Object*>(unit.triangles)})
                units->Add(o);
            all.push_back(unit);
        }
    }

    std::vector<Unit> all;
    Tarvik::List<Tarvik::Object*>* units = nullptr; // keeps every unit's objects alive for the collector
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
};

World& Shared()
{
    static World world;
    return world;
}

// The states are not reset, so each iteration moves every unit on by a sixtieth of a second and
// the poses keep changing.
void AnimateAndRebuildThirtyUnits(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        for (Unit& unit : world.all)
        {
            unit.state->Update(1.0f / 60);
            // Apply must follow Update, and UpdateWorldTransform must follow Apply, or the mesh
            // would be built from an earlier pose.
            unit.state->Apply(unit.skeleton);
            unit.skeleton->UpdateWorldTransform();
            unit.builder->Build(unit.skeleton, false);
            unit.builder->WriteTo(Opaque(unit.mesh));
        }
    state.SetItemsProcessed(state.iterations() * kUnits);
    // Reads the native mesh behind the first script mesh, so that the written result is used; it
    // runs after the timed loop.
    Keep(static_cast<::Mesh*>(world.all[0].mesh->GetCachedPtr())->GetVertexCount());
}

// The same meshes as the other benchmark, filled from the lists copied at set-up, with no
// animation or building.
void WritePrecomputedListsToThirtyMeshes(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        for (Unit& unit : world.all)
        {
            ZorvaEngine::Mesh* mesh = Opaque(unit.mesh);
            // Empties the mesh first, so each write starts from the same state. The vertices go in
            // before the triangles that index them, and the submesh count before submesh 0 is
            // filled.
            mesh->Clear();
            mesh->SetVertices(unit.vertices);
            mesh->SetUVs(0, unit.uvs);
            mesh->SetColors(unit.colors);
            mesh->set_subMeshCount(1);
            mesh->SetTriangles(unit.triangles, 0);
        }
    state.SetItemsProcessed(state.iterations() * kUnits);
    Keep(static_cast<::Mesh*>(world.all[0].mesh->GetCachedPtr())->GetVertexCount());
}
} // namespace

BENCHMARK(AnimateAndRebuildThirtyUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(WritePrecomputedListsToThirtyMeshes)->Unit(benchmark::kMicrosecond);

// The plain write comes first as the baseline. Both sides count 30 items per iteration, one per
// unit, so their rates compare directly.
ZORVA_BENCHMARK_MAIN(.pairs = {{"WritePrecomputedListsToThirtyMeshes", "AnimateAndRebuildThirtyUnits"}},
                     .same = {"items"})

// One step of a 1,000-box pile on a static ground: the engine's 2D world against the library's own world on
// the same bodies, shapes, iterations and step length, in the same run; the engine's world with its phases as
// jobs against its serial form at 1, 2, 4 and all workers (real time and process CPU), on the pile and on 200
// separate stacks of five boxes; and the same pile made of
// game objects stepped by the 2D physics manager, which also syncs the transforms into the world before the step and
// writes the 1,000 poses back to their transforms after it. Sleeping is off everywhere, so every step solves the whole
// pile; each row prints its body and contact counts (the manager row also the transforms it wrote). The piles
// settle a little differently (the engine's world orders its islands and pairs its own way), so their contact
// counts are held within 2% of each other.

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/StoredMaterial2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kPileColumns = 20;
constexpr int kPileRows = 50;
constexpr float kStep = 0.02f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr int kSettleSteps = 120;
// The settling steps every row runs before it is timed; a brief run (CI's) settles its piles for fewer, the same on
// every side: there the settling is most of the program's time.
int SettleSteps()
{
    static const int steps = BenchBriefRun() ? 60 : kSettleSteps;
    return steps;
}
constexpr float kFriction = 0.6f;

// Box centres of the pile: staggered rows so that the pile leans on itself.
b2Vec2 PileBoxCentre(int column, int row)
{
    const float stagger = (row % 2) * 0.25f;
    return b2Vec2(-10.0f + 1.05f * float(column) + stagger, 0.5f + 1.0f * float(row));
}

template <class World, class BodyDef, class FixtureDef, class Static, class Dynamic>
void BuildPile(World& world, Static staticType, Dynamic dynamicType)
{
    b2PolygonShape groundBox;
    groundBox.SetAsBox(40.0f, 1.0f, b2Vec2(0.0f, -1.0f), 0.0f);
    BodyDef groundDef;
    groundDef.type = staticType;
    FixtureDef groundFixture;
    groundFixture.shape = &groundBox;
    world.CreateBody(&groundDef)->CreateFixture(&groundFixture);

    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    FixtureDef boxFixture;
    boxFixture.shape = &box;
    boxFixture.density = 1.0f;
    boxFixture.friction = kFriction;
    for (int row = 0; row < kPileRows; ++row)
        for (int column = 0; column < kPileColumns; ++column)
        {
            BodyDef def;
            def.type = dynamicType;
            def.allowSleep = false;
            def.position = PileBoxCentre(column, row);
            world.CreateBody(&def)->CreateFixture(&boxFixture);
        }
    for (int i = 0; i < SettleSteps(); ++i)
        world.Step(kStep, kVelocityIterations, kPositionIterations);
}

constexpr int kStacks = 200;
constexpr int kStackHeight = 5;

// 200 stacks of five boxes, far enough apart that each stays an island of its own.
template <class World, class BodyDef, class FixtureDef, class Static, class Dynamic>
void BuildStacks(World& world, Static staticType, Dynamic dynamicType)
{
    b2PolygonShape groundBox;
    groundBox.SetAsBox(0.5f * 3.0f * float(kStacks), 1.0f, b2Vec2(0.0f, -1.0f), 0.0f);
    BodyDef groundDef;
    groundDef.type = staticType;
    FixtureDef groundFixture;
    groundFixture.shape = &groundBox;
    world.CreateBody(&groundDef)->CreateFixture(&groundFixture);

    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    FixtureDef boxFixture;
    boxFixture.shape = &box;
    boxFixture.density = 1.0f;
    boxFixture.friction = kFriction;
    for (int stack = 0; stack < kStacks; ++stack)
        for (int level = 0; level < kStackHeight; ++level)
        {
            BodyDef def;
            def.type = dynamicType;
            def.allowSleep = false;
            def.position = b2Vec2(-1.5f * float(kStacks) + 3.0f * float(stack), 0.5f + 1.0f * float(level));
            world.CreateBody(&def)->CreateFixture(&boxFixture);
        }
    for (int i = 0; i < SettleSteps(); ++i)
        world.Step(kStep, kVelocityIterations, kPositionIterations);
}

// The step's job options for one row; the global queue has the row's worker count.
struct StepJobsScope
{
    explicit StepJobsScope(bool jobs)
    {
        if (!jobs)
            return;
        WorldTuning2D tuning;
        tuning.useMultithreading = true;
        tuning.useConsistencySorting = true;
        SetWorldTuning2D(tuning);
    }
    ~StepJobsScope() { SetWorldTuning2D(WorldTuning2D()); }
};

// The serial form or the job form, with the worker count as the argument (the serial form runs on the calling
// thread whatever the count).
template <bool stacks, bool jobbed> void EngineWorldStepForm(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    StepJobsScope jobs(jobbed);
    auto world = std::make_unique<zorva2d::b2World>(b2Vec2(0.0f, -9.81f));
    if (stacks)
        BuildStacks<zorva2d::b2World, zorva2d::b2BodyDef, zorva2d::b2FixtureDef>(*world, zorva2d::b2_staticBody,
                                                                                 zorva2d::b2_dynamicBody);
    else
        BuildPile<zorva2d::b2World, zorva2d::b2BodyDef, zorva2d::b2FixtureDef>(*world, zorva2d::b2_staticBody,
                                                                               zorva2d::b2_dynamicBody);
    // Counted after the settling steps, which every side runs alike: after the timed loop the pile has moved on
    // by as many steps as that side happened to run.
    const int settledContacts = world->GetContactCount();
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = settledContacts;
    state.SetItemsProcessed(state.iterations());
}

void EngineWorldStep(benchmark::State& state)
{
    auto world = std::make_unique<zorva2d::b2World>(b2Vec2(0.0f, -9.81f));
    BuildPile<zorva2d::b2World, zorva2d::b2BodyDef, zorva2d::b2FixtureDef>(*world, zorva2d::b2_staticBody,
                                                                           zorva2d::b2_dynamicBody);
    // Counted after the settling steps, which every side runs alike: after the timed loop the pile has moved on
    // by as many steps as that side happened to run.
    const int settledContacts = world->GetContactCount();
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = settledContacts;
    state.SetItemsProcessed(state.iterations());
}

void LibraryWorldStepStacks(benchmark::State& state)
{
    auto world = std::make_unique<::b2World>(b2Vec2(0.0f, -9.81f));
    BuildStacks<::b2World, ::b2BodyDef, ::b2FixtureDef>(*world, ::b2_staticBody, ::b2_dynamicBody);
    // Counted after the settling steps, which every side runs alike: after the timed loop the pile has moved on
    // by as many steps as that side happened to run.
    const int settledContacts = world->GetContactCount();
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = settledContacts;
    state.SetItemsProcessed(state.iterations());
}

void LibraryWorldStep(benchmark::State& state)
{
    auto world = std::make_unique<::b2World>(b2Vec2(0.0f, -9.81f));
    BuildPile<::b2World, ::b2BodyDef, ::b2FixtureDef>(*world, ::b2_staticBody, ::b2_dynamicBody);
    // Counted after the settling steps, which every side runs alike: after the timed loop the pile has moved on
    // by as many steps as that side happened to run.
    const int settledContacts = world->GetContactCount();
    for (auto _ : state)
        world->Step(kStep, kVelocityIterations, kPositionIterations);
    state.counters["bodies"] = world->GetBodyCount();
    state.counters["contacts"] = settledContacts;
    state.SetItemsProcessed(state.iterations());
}
// The pile as a scene: a ground box collider without a body, and 1,000 game objects with a dynamic body and a
// unit box collider of the same material as the rows above.
struct ScenePile
{
    ScenePile()
    {
        enginetest::StartEngine();
        material = CreateObjectFromCode<PhysicsMaterial2D>();
        physics2d_test::StoredMaterial stored{kFriction, 0.0f};
        ReadFromStoredLayout(stored, *material, "PhysicsMaterial2D");
        ground = &CreateGameObject("Ground", "Transform", nullptr);
        ground->GetTransformPtr()->SetPosition(Vector3f(0.0f, -1.0f, 0.0f));
        auto* groundBox = static_cast<BoxCollider2D*>(AddComponent(*ground, TypeOf<BoxCollider2D>(), nullptr, nullptr));
        groundBox->SetSize(Vector2f(80.0f, 2.0f));
        groundBox->SetMaterial(PPtr<PhysicsMaterial2D>(material));
        for (int row = 0; row < kPileRows; ++row)
            for (int column = 0; column < kPileColumns; ++column)
            {
                GameObject& go = CreateGameObject("Box", "Transform", nullptr);
                const b2Vec2 centre = PileBoxCentre(column, row);
                go.GetTransformPtr()->SetPosition(Vector3f(centre.x, centre.y, 0.0f));
                auto* body = static_cast<Rigidbody2D*>(AddComponent(go, TypeOf<Rigidbody2D>(), nullptr, nullptr));
                body->SetSleepMode(0);
                auto* box = static_cast<BoxCollider2D*>(AddComponent(go, TypeOf<BoxCollider2D>(), nullptr, nullptr));
                box->SetMaterial(PPtr<PhysicsMaterial2D>(material));
                boxes.push_back(&go);
            }
        for (int i = 0; i < SettleSteps(); ++i)
            Step();
        settledContacts = Scene().GetWorld()->GetContactCount();
    }
    ~ScenePile()
    {
        for (GameObject* go : boxes)
            DestroyObjectHighLevel(go);
        DestroyObjectHighLevel(ground);
        DestroyObjectHighLevel(material);
    }
    PhysicsManager2D& Manager() const { return *GetPhysicsManager2DPtr(); }
    PhysicsScene2D& Scene() const { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }
    bool Step() const { return Manager().Simulate(Scene(), kStep); }
    // The boxes whose transforms stand where their bodies are (all of them, after a write-back).
    int TransformsAtTheirBodies() const
    {
        int written = 0;
        for (const GameObject* go : boxes)
        {
            const Rigidbody2D* body = go->QueryComponent<Rigidbody2D>();
            const Vector3f position = go->GetTransformPtr()->GetPosition();
            const b2Vec2 at = body->GetBody()->GetPosition();
            written += std::fabs(position.x - at.x) < 1e-4f && std::fabs(position.y - at.y) < 1e-4f ? 1 : 0;
        }
        return written;
    }

    PhysicsMaterial2D* material = nullptr;
    GameObject* ground = nullptr;
    std::vector<GameObject*> boxes;
    // The contacts after the settling steps (the pile is shared by every run of the manager's row).
    int settledContacts = 0;
};

void ManagerSimulate(benchmark::State& state)
{
    static ScenePile pile;
    bool stepped = true;
    for (auto _ : state)
        stepped &= pile.Step();
    if (!stepped)
        state.SkipWithError("the 2D physics manager refused a step");
    zorva2d::b2World& world = *pile.Scene().GetWorld();
    state.counters["bodies"] = world.GetBodyCount();
    state.counters["contacts"] = pile.settledContacts;
    state.counters["transforms"] = pile.TransformsAtTheirBodies();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(LibraryWorldStep)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWorldStep)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerSimulate)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryWorldStepStacks)->Unit(benchmark::kMillisecond);
// The job rows last: from the first of them on, the global queue stays.
BENCHMARK(EngineWorldStepForm<false, false>)
    ->Name("SerialPileSteps")
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWorldStepForm<false, true>)
    ->Name("EnginePileSteps")
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWorldStepForm<true, false>)
    ->Name("SerialStacksSteps")
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWorldStepForm<true, true>)
    ->Name("EngineStacksSteps")
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"LibraryWorldStep", "EngineWorldStep"},
                                   {"EngineWorldStep", "ManagerSimulate"},
                                   {"SerialPileSteps", "EnginePileSteps"},
                                   {"SerialStacksSteps", "EngineStacksSteps"}},
                         .same = {"bodies", {"contacts", 0.02}, "items"}, .work = {"transforms"});

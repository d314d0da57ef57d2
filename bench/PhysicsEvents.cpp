// The 3D physics scene's report pass: 2,000 cubes resting on a ground, their touching pairs as the kit reported
// them at the last step recorded by the scene's receiver and turned into a stay message to each side's game
// object, where a recording component counts them; against a plain loop that walks the same kit pair records,
// fills the same message records (bodies, colliders, points, summed impulse, relative velocity) and hands each
// side's record to the same recording function. Every row prints the pairs, messages and points per iteration.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SimulationCallbackReceiver.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <vector>

namespace
{
constexpr int kCubes = 2000;

// What both sides hand over per message: the side it goes to and the report's point count.
struct Recorded
{
    size_t messages = 0;
    int64_t points = 0;
    int64_t sides = 0;
};
Recorded s_Recorded;

inline void Record(const ContactReport& report)
{
    ++s_Recorded.messages;
    s_Recorded.points += int64_t(report.points.size());
    s_Recorded.sides += report.flipped;
}

void RecordStay(Object*, int, MessageData& data)
{
    Record(*data.GetData<ContactReport*>());
}
} // namespace

// Hears "OnCollisionStay" and records it.
class BenchContactRecorder final : public Component
{
    ZORVA_DECLARE_OBJECT(BenchContactRecorder, Component)
public:
    BenchContactRecorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<BenchContactRecorder>(), kStayContact, &RecordStay,
                                                      &NonObjectTypes::Collision);
    }
    uint32_t GetSupportedMessages() override { return 1u << kStayContact.messageID; }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(BenchContactRecorder, 900971, kTypeNoFlags,
                                      &BenchContactRecorder::InitializeClass, nullptr, nullptr)
template <class TransferFunction> void BenchContactRecorder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

namespace
{
using namespace physx;

// The kit's pair records of one step, kept with their own copies of the points.
struct CapturedPairs final : PxSimulationEventCallback
{
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            headers.push_back(header);
            records.push_back(pairs[i]);
            points.emplace_back(pairs[i].points, pairs[i].points + pairs[i].contactCount);
        }
    }
    void onTrigger(PxTriggerPair*, PxU32) override {}
    void onAdvance(const PxRigidActor* const*, const PxTransform*, PxU32) override {}
    // The pointers are fixed once every record is in.
    void Seal()
    {
        for (size_t i = 0; i < records.size(); ++i)
            records[i].points = points[i].data();
    }
    std::vector<PxContactPairHeader> headers;
    std::vector<PxContactPair> records;
    std::vector<std::vector<PxContactPairPoint>> points;
};

struct Scene
{
    Scene()
    {
        BringUpObjectModel([] { RegisterClass_BenchContactRecorder("Bench"); });
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManagerInSlot(ManagerContext::kPhysicsManager, manager);
        scene = PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
        GameObject& ground = CreateGameObject("ground", "Transform", nullptr);
        ground.QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        ground.QueryComponent<Transform>()->SetLocalScale(Vector3f(200, 1, 200));
        AddComponent(ground, TypeOf<BoxCollider>(), nullptr, nullptr);
        AddComponent(ground, TypeOf<BenchContactRecorder>(), nullptr, nullptr);
        for (int i = 0; i < kCubes; ++i)
        {
            GameObject& cube = CreateGameObject("cube", "Transform", nullptr);
            cube.QueryComponent<Transform>()->SetPosition(
                Vector3f(float(i % 40) * 2.0f - 40.0f, 0.5f, float(i / 40) * 2.0f - 50.0f));
            AddComponent(cube, TypeOf<Rigidbody>(), nullptr, nullptr);
            AddComponent(cube, TypeOf<BoxCollider>(), nullptr, nullptr);
            AddComponent(cube, TypeOf<BenchContactRecorder>(), nullptr, nullptr);
        }
        // The cubes settle; the last step's pairs are kept as the kit gave them.
        for (int step = 0; step < 10; ++step)
            manager->Simulate(scene->GetHandle(), 0.02f);
        scene->GetKitScene()->setSimulationEventCallback(&captured);
        manager->Simulate(scene->GetHandle(), 0.02f);
        scene->GetKitScene()->setSimulationEventCallback(&scene->GetReceiver());
        captured.Seal();
    }

    PhysicsManager* manager = nullptr;
    PhysicsScene* scene = nullptr;
    CapturedPairs captured;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Counters(benchmark::State& state, const Scene& s)
{
    const double iterations = double(state.iterations());
    state.counters["pairs"] = double(s.captured.records.size());
    state.counters["messages"] = double(s_Recorded.messages) / iterations;
    state.counters["points"] = double(s_Recorded.points) / iterations;
    state.SetItemsProcessed(state.iterations() * int64_t(s.captured.records.size()));
}

// The receiver records the step's pairs and the scene's pass sends their stay messages.
void ProcessReports(benchmark::State& state)
{
    Scene& s = TheScene();
    SimulationCallbackReceiver& receiver = s.scene->GetReceiver();
    s_Recorded = Recorded();
    for (auto _ : state)
    {
        for (size_t i = 0; i < s.captured.records.size(); ++i)
            receiver.onContact(s.captured.headers[i], &s.captured.records[i], 1);
        s.scene->ProcessReports();
    }
    Keep(s_Recorded.sides);
    Counters(state, s);
}

Vector3f VelocityOf(const PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return Vector3f(0, 0, 0);
    const PxVec3 v = static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

// The same records walked by hand into the same message records, each side's handed to the recorder.
void PlainLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    s_Recorded = Recorded();
    std::vector<ContactReport> reports;
    reports.reserve(s.captured.records.size());
    for (size_t i = 0; i < s.captured.records.size(); ++i)
        reports.emplace_back(kMemPhysics);
    for (auto _ : state)
    {
        for (size_t i = 0; i < s.captured.records.size(); ++i)
        {
            const PxContactPairHeader& header = s.captured.headers[i];
            const PxContactPair& pair = s.captured.records[i];
            ContactReport& report = reports[i];
            report.events = uint32_t(pair.events.bits());
            report.impulse = Vector3f(0, 0, 0);
            report.points.resize_uninitialized(0);
            for (int side = 0; side < 2; ++side)
            {
                report.bodies[side] = static_cast<PhysicsBody*>(header.actors[side]->userData);
                report.colliders[side] = static_cast<Collider*>(pair.shapes[side]->userData);
            }
            for (PxU32 p = 0; p < pair.contactCount; ++p)
            {
                const PxContactPairPoint& point = pair.points[p];
                ContactPointRecord record;
                record.thisCollider = report.colliders[0];
                record.otherCollider = report.colliders[1];
                record.point = Vector3f(point.position.x, point.position.y, point.position.z);
                record.normal = Vector3f(point.normal.x, point.normal.y, point.normal.z);
                record.separation = point.separation;
                report.points.push_back(record);
                report.impulse += Vector3f(point.impulse.x, point.impulse.y, point.impulse.z);
            }
            report.relativeVelocity = VelocityOf(header.actors[0]) - VelocityOf(header.actors[1]);
        }
        for (ContactReport& report : reports)
            for (int side = 0; side < 2; ++side)
            {
                report.flipped = uint8_t(side);
                Record(*Opaque(&report));
            }
    }
    Keep(s_Recorded.sides);
    Counters(state, s);
}
} // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessReports)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoop", "ProcessReports"}}, .same = {"messages", "pairs", "points", "items"});

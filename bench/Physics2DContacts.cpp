// The 2D contacts report: 5,000 touching pairs staying in contact, their stay messages made and handed to a
// recording receiver, serially and in jobs, against a plain loop that walks the same pair array and fills the
// same message records with the same collision copies. Every row prints the pairs and messages per iteration,
// so all sides are seen to do the same work. The job rows count real time, as the work runs on workers.

#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kPairs = 5000;

// Counts what it is handed and keeps a running sum of the pair's touching counts, so nothing is folded away.
struct RecordingReceiver
{
    size_t messages = 0;
    int64_t touching = 0;
    static void Receive(void* userData, const ContactMessage2D& message)
    {
        RecordingReceiver& self = *static_cast<RecordingReceiver*>(userData);
        ++self.messages;
        self.touching += message.collision != nullptr ? message.collision->touchingCount : 0;
    }
};

struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        if (GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings) == nullptr)
        {
            settings = CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad);
            settings->Reset();
            SetManagerInSlot(ManagerContext::kPhysics2DSettings, settings);
        }
        settings = GetPhysics2DSettings();
        if (GetJobQueue() == nullptr)
            CreateJobSystem();
        manager = GetPhysicsManager2DPtr();
        scene = manager->GetPhysicsScene(manager->GetDefaultPhysicsScene());
        // Each body overlaps one ground box of its own; no gravity, so the pairs stay as they are.
        for (int i = 0; i < kPairs; ++i)
        {
            const float x = float(i % 100) * 3.0f;
            const float y = float(i / 100) * 3.0f;
            GameObject& body = CreateGameObject("body", "Transform", nullptr);
            body.QueryComponent<Transform>()->SetPosition(Vector3f(x, y, 0));
            auto* rigidbody = static_cast<Rigidbody2D*>(AddComponent(body, TypeOf<Rigidbody2D>(), nullptr, nullptr));
            rigidbody->SetGravityScale(0.0f);
            AddComponent(body, TypeOf<BoxCollider2D>(), nullptr, nullptr);
            GameObject& ground = CreateGameObject("ground", "Transform", nullptr);
            ground.QueryComponent<Transform>()->SetPosition(Vector3f(x + 0.9f, y, 0));
            AddComponent(ground, TypeOf<BoxCollider2D>(), nullptr, nullptr);
        }
        SetIsWorldPlaying(true);
        manager->Simulate(*scene, 0.02f); // every pair enters
        scene->GetContacts()->SetDeliverToGameObjects(false);
        scene->GetContacts()->SetMessageObserver(&RecordingReceiver::Receive, &receiver);
    }

    Physics2DSettings* settings = nullptr;
    PhysicsManager2D* manager = nullptr;
    PhysicsScene2D* scene = nullptr;
    RecordingReceiver receiver;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Report(benchmark::State& state, bool jobs)
{
    Scene& s = TheScene();
    s.settings->SetUseMultithreading(jobs);
    PhysicsContacts2D& contacts = *s.scene->GetContacts();
    s.receiver = RecordingReceiver();
    for (auto _ : state)
        contacts.ReportContacts(nullptr, true);
    Keep(s.receiver.touching);
    state.counters["pairs"] = double(contacts.GetPairCount());
    state.counters["messages"] = double(s.receiver.messages) / double(state.iterations());
    state.counters["jobs"] = double(contacts.GetLastReportJobCount());
    state.SetItemsProcessed(state.iterations() * int64_t(contacts.GetPairCount()));
}

void ReportContactsSerial(benchmark::State& state)
{
    Report(state, false);
}

void ReportContactsJobs(benchmark::State& state)
{
    Report(state, true);
}

// The same pair array walked by hand: one stay record with a copy of its pair for each, handed to the same
// receiver.
void PlainLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    const PhysicsContacts2D& contacts = *s.scene->GetContacts();
    s.receiver = RecordingReceiver();
    std::vector<Collision2DRecord> copies(contacts.GetPairCount());
    std::vector<ContactMessage2D> messages(contacts.GetPairCount());
    for (auto _ : state)
    {
        for (size_t i = 0; i < contacts.GetPairCount(); ++i)
        {
            const Collision2DRecord& pair = *contacts.GetPair(i);
            std::memcpy(static_cast<void*>(&copies[i]), &pair, sizeof(pair));
            ContactMessage2D& message = messages[i];
            message.message = &kStayContact2D;
            message.colliders[0] = pair.colliders[0];
            message.colliders[1] = pair.colliders[1];
            message.rigidbodies[0] = pair.rigidbodies[0];
            message.rigidbodies[1] = pair.rigidbodies[1];
            message.collision = &copies[i];
        }
        for (const ContactMessage2D& message : messages)
            RecordingReceiver::Receive(&s.receiver, message);
    }
    Keep(s.receiver.touching);
    state.counters["pairs"] = double(contacts.GetPairCount());
    state.counters["messages"] = double(s.receiver.messages) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(contacts.GetPairCount()));
}
} // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportContactsSerial)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReportContactsJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoop", "ReportContactsSerial"}, {"PlainLoop", "ReportContactsJobs"}},
                     .same = {"messages", "pairs", "items"});

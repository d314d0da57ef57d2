// Unloading unused assets with scripting up: what script components' instances and static script fields
// reach stays, scriptable objects live only while something reaches them.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace LivenessTests
{
class Holder : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Holder, TestCore::ZMonoBehaviour)

public:
    ZorvaEngine::Object* held = nullptr;
    ZorvaEngine::Object* notes = nullptr;
};
class Notes : public TestCore::ZScriptableObject
{
    TARVIK_CLASS(Notes, TestCore::ZScriptableObject)

public:
    ZorvaEngine::Object* page = nullptr;
};
struct Keeper
{
    TARVIK_STRUCT(Keeper)
    static ZorvaEngine::Object* s_Kept;
    static Tarvik::Object* s_Context;
};
ZorvaEngine::Object* Keeper::s_Kept = nullptr;
Tarvik::Object* Keeper::s_Context = nullptr;
} // namespace LivenessTests

TARVIK_REGISTER(LivenessTests::Holder, TestCore::kTestImage, "Tests", "LivenessHolder")
{
    r.Field("held", &LivenessTests::Holder::held);
    r.Field("notes", &LivenessTests::Holder::notes);
}
TARVIK_REGISTER(LivenessTests::Notes, TestCore::kTestImage, "Tests", "LivenessNotes")
{
    r.Field("page", &LivenessTests::Notes::page);
}
TARVIK_REGISTER(LivenessTests::Keeper, TestCore::kTestImage, "Tests", "LivenessKeeper")
{
    r.StaticField("s_Kept", &LivenessTests::Keeper::s_Kept);
    r.StaticField("s_Context", &LivenessTests::Keeper::s_Context);
}

namespace
{
using LivenessTests::Holder;
using LivenessTests::Keeper;
using LivenessTests::Notes;

class ScriptLivenessTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        InstallScriptFieldTransfer();
        m_Manager->RebuildEngineClassMaps();
    }
    void TearDown() override
    {
        Keeper::s_Kept = nullptr;
        Keeper::s_Context = nullptr;
        ScriptingBridgeTest::TearDown();
    }
    template <class T> static ScriptingClassPtr Class()
    {
        return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
    }
    static ZorvaEngine::Object* WrapperOf(Object& object)
    {
        return reinterpret_cast<ZorvaEngine::Object*>(GetOrCreateScriptingWrapper(&object));
    }
    static ::MonoBehaviour& NewScriptableObject()
    {
        ::MonoBehaviour* host = CreateObjectFromCode<::MonoBehaviour>();
        host->GetManagedMonoReference().SetScriptByClass(*host, Class<Notes>());
        return *host;
    }
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }
};

TEST_F(ScriptLivenessTest, ScriptReferencesKeepAssetsAndUnreachedScriptableObjectsGo)
{
    TextAsset& held = *CreateObjectFromCode<TextAsset>();
    TextAsset& kept = *CreateObjectFromCode<TextAsset>();
    TextAsset& page = *CreateObjectFromCode<TextAsset>();
    TextAsset& unused = *CreateObjectFromCode<TextAsset>();
    ::MonoBehaviour& notes = NewScriptableObject();
    ::MonoBehaviour& lonely = NewScriptableObject();
    ASSERT_NE(nullptr, notes.GetInstance());

    GameObject& gameObject = CreateGameObject("Holder", "Transform", nullptr);
    core::string error;
    auto* component =
        static_cast<::MonoBehaviour*>(::AddComponent(gameObject, TypeOf<::MonoBehaviour>(), Class<Holder>(), &error));
    ASSERT_NE(nullptr, component) << error.c_str();
    Holder* holder = reinterpret_cast<Holder*>(component->GetInstance());
    holder->held = WrapperOf(held);
    // A scriptable object reached from a script component keeps what it holds.
    holder->notes = reinterpret_cast<ZorvaEngine::Object*>(notes.GetInstance());
    reinterpret_cast<Notes*>(notes.GetInstance())->page = WrapperOf(page);
    Keeper::s_Kept = WrapperOf(kept);

    const InstanceID survivors[] = {held.GetInstanceID(), kept.GetInstanceID(), page.GetInstanceID(),
                                    notes.GetInstanceID(), component->GetInstanceID()};
    const InstanceID unusedID = unused.GetInstanceID(), lonelyID = lonely.GetInstanceID();
    UnloadUnusedAssetsImmediate(true, false);
    for (InstanceID id : survivors)
        EXPECT_TRUE(Alive(id)) << id;
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_FALSE(Alive(lonelyID));

    DestroyObjectHighLevel(&gameObject);
    for (InstanceID id : {survivors[0], survivors[1], survivors[2], survivors[3]})
        DestroyObjectByInstanceID(id, false);
}
// A worker thread posts work to the main thread's context while the main thread unloads unused assets: the
// work waiting in the context keeps the assets it holds, and the walk reads the context's queue under the
// lock the posting thread takes (the race checker reports the walk otherwise).
TEST_F(ScriptLivenessTest, WorkPostedFromAnotherThreadDuringAnUnloadKeepsWhatItHolds)
{
    using ZorvaEngine::ZorvaSynchronizationContext;
    auto* context = Tarvik::New<ZorvaSynchronizationContext>(Tarvik::CurrentManagedThreadId());
    Keeper::s_Context = context;
    auto* ignore = Tarvik::SendOrPostCallbackBase::FromLambda<Tarvik::SendOrPostCallback>([](Tarvik::Object*) {});

    constexpr int32_t kAssets = 300; // the queue grows its storage several times on the worker
    std::vector<TextAsset*> assets;
    std::vector<InstanceID> ids;
    // Kept from the collector by this frame's reference to the array; the walk does not reach it.
    auto* wrappers = Tarvik::Array<ZorvaEngine::Object*>::New(kAssets);
    for (int32_t i = 0; i < kAssets; ++i)
    {
        // Kept until the main thread has seen it posted; from then on only the posted work holds it.
        TextAsset& asset = *CreateObjectFromCode<TextAsset>();
        asset.SetHideFlags(kDontUnloadUnusedAsset);
        assets.push_back(&asset);
        ids.push_back(asset.GetInstanceID());
        wrappers->Items()[i] = WrapperOf(asset);
    }

    std::atomic<int32_t> posted{0};
    std::thread worker(
        [&]
        {
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            for (int32_t i = 0; i < kAssets; ++i)
            {
                context->Post(ignore, wrappers->Items()[i]);
                posted.store(i + 1, std::memory_order_release);
                std::this_thread::sleep_for(std::chrono::microseconds(20)); // spread over several unloads
            }
            Tarvik::ThreadDetach();
        });
    int32_t unloads = 0, released = 0, lost = -1;
    while (released < kAssets && lost < 0)
    {
        for (const int32_t seen = posted.load(std::memory_order_acquire); released < seen; ++released)
            assets[released]->SetHideFlags(0);
        UnloadUnusedAssetsImmediate(true, false);
        ++unloads;
        for (int32_t i = 0; i < released && lost < 0; ++i)
            if (!Alive(ids[i]))
                lost = i;
    }
    worker.join();
    EXPECT_EQ(-1, lost) << "posted work lost its asset in unload " << unloads;
    EXPECT_GT(unloads, 1);

    // Once the work has run, nothing holds the assets any more.
    context->Exec();
    UnloadUnusedAssetsImmediate(true, false);
    for (InstanceID id : ids)
        EXPECT_FALSE(Alive(id));
}
} // namespace

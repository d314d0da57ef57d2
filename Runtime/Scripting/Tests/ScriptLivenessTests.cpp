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

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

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
};
ZorvaEngine::Object* Keeper::s_Kept = nullptr;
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
        InstallScriptHostServices();
        m_Manager->RebuildEngineClassMaps();
    }
    void TearDown() override
    {
        Keeper::s_Kept = nullptr;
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
} // namespace

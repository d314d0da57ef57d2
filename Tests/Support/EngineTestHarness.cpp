/*
 * Starts the engine's object model once for the test program and gives each test helpers to build
 * and destroy objects. Test classes queue their registration during static initialisation,
 * StartEngine replays the queue while the object model comes up, and a global test environment
 * calls StopEngine at the end. Around each test, EngineTest compares the count of loaded objects,
 * so whatever a test creates must be destroyed before its TearDown.
 */
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdlib>

namespace enginetest
{
namespace
{
// A plain array and counter need no constructor, so they are ready for registrations from other
// files' static initialisers, whatever order those run in.
const int kMaxTestClasses = 256;
ClassRegistration s_TestClasses[kMaxTestClasses];
int s_TestClassCount = 0;
bool s_Running = false;

// Stops the engine after the last test of the program.
class EngineEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { StopEngine(); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
} // namespace

bool AddTestClassRegistration(ClassRegistration registration)
{
    // A full table refuses the class; 256 registrations fit, the next one returns false.
    if (s_TestClassCount >= kMaxTestClasses)
        return false;
    s_TestClasses[s_TestClassCount++] = registration;
    return true;
}

void StartEngine()
{
    // Each suite's set-up calls this, so calls after the first must do nothing.
    if (s_Running)
        return;
    s_Running = true;

    BringUpObjectModel(
        []
        {
            for (int i = 0; i < s_TestClassCount; ++i)
                s_TestClasses[i]("Tests");
        });
}

void StopEngine()
{
    if (!s_Running)
        return;
    s_Running = false;

    GetEngineEventCallbacks().moduleCleanup.Invoke();
    TypeManager::Get().CallCleanupClass();
    MessageHandler::Get().Cleanup();
    ClearManagerContext();
    RuntimeInitCallbacks::ExecuteCleanups();
}

bool IsEngineRunning()
{
    return s_Running;
}
} // namespace enginetest

void EngineTest::SetUp()
{
    ASSERT_TRUE(enginetest::IsEngineRunning());
    // The baseline is taken per test, so objects that already live, such as those of the engine
    // itself, are not counted as leaks.
    m_ObjectCountAtStart = Object::GetLoadedObjectCount();
}

void EngineTest::TearDown()
{
    EXPECT_EQ(m_ObjectCountAtStart, Object::GetLoadedObjectCount()) << "the test left objects alive";
}

GameObject& EngineTest::NewGameObject(const char* name, bool active)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    AddComponentOfType(*gameObject, TypeOf<Transform>());
    // Activation comes last, when the transform is already in place.
    if (active)
        gameObject->Activate();
    return *gameObject;
}

Component& EngineTest::AddComponentOfType(GameObject& gameObject, const RuntimeType* type)
{
    // The engine's own path, so that tests see every message a game sees (the added-component message among
    // them), a transform replaces the one in place, and the component awakes once.
    core::string error(kMemTempAlloc);
    Component* component = AddComponentUnchecked(gameObject, type, nullptr, &error);
    if (component == nullptr)
    {
        ADD_FAILURE() << "cannot add " << type->className << ": " << error.c_str();
        // The method returns a reference, so there is nothing valid to hand back after a refusal.
        std::abort();
    }
    return *component;
}

void EngineTest::SetParent(GameObject& child, GameObject* parent)
{
    // A null parent is passed on as a null transform, which detaches the child to the root.
    Transform* parentTransform = parent != nullptr ? parent->GetTransformPtr() : nullptr;
    EXPECT_TRUE(child.GetTransformPtr()->SetParent(parentTransform));
}

void EngineTest::DestroyGameObject(GameObject& gameObject)
{
    // Children go first, last one first. The loop rereads the count each time, and ends because a
    // destroyed child's transform leaves its parent's list.
    if (Transform* transform = gameObject.GetTransformPtr())
        while (transform->GetChildrenCount() > 0)
            DestroyGameObject(transform->GetChild(transform->GetChildrenCount() - 1)->GetGameObject());

    gameObject.WillDestroyGameObject();
    gameObject.Deactivate(0);
    while (gameObject.GetComponentCount() > 0)
    {
        Component& component = gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1);
        // The component is taken off the list and loses its link to the game object before
        // deletion, so neither side keeps a pointer to the other.
        gameObject.GetComponentContainerInternal().pop_back();
        component.SetGameObjectInternal(nullptr);
        DeleteObjectAndUnregister(&component);
    }
    DeleteObjectAndUnregister(&gameObject);
}

void EngineTest::DestroyComponent(Component& component)
{
    // A component without a game object has nothing to deactivate or leave, and is just deleted.
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        component.Deactivate(0);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(&component));
    }
    DeleteObjectAndUnregister(&component);
}

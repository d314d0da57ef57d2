// The engine entry points of the navigation and director modules, called by name through their modules'
// tables as engine code calls them: nothing happens without a handler, the handler runs once with one.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "ScriptAPI/AI/NavMesh.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Director/PlayableDirector.h"
#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"

#include <vector>

namespace modulescripts
{
namespace
{
using ZorvaEngine::AI::NavMesh;
using ZorvaEngine::Playables::PlayableDirector;

// Kept at namespace scope so that handlers without captures can write to it; SetUp empties it for
// each test.
std::vector<std::string> s_EntryCalls;

// Entry points report a script exception through an out parameter instead of throwing. This turns
// it into "Class: message", or "" for null, so comparing with "" both checks for success and
// prints the exception on failure.
std::string EntryPointFailure(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    auto* raised = reinterpret_cast<Tarvik::Exception*>(exception);
    return raised->GetClass()->FullName() + ": " + raised->GetMessage()->ToUtf8();
}
// The sender that the paused handler received, compared at the end with the director that was
// passed in.
PlayableDirector* s_LastDirector = nullptr;

class ModuleEntryPointTest : public ModuleScriptTest
{
protected:
    void SetUp() override
    {
        ModuleScriptTest::SetUp();
        s_EntryCalls.clear();
        s_LastDirector = nullptr;
    }
    void TearDown() override
    {
        // The handler is static and would outlive the test. It is dropped while the script
        // domain's fixture is still up, so the next test starts with none set.
        NavMesh::s_PreUpdateHandler = nullptr;
        ModuleScriptTest::TearDown();
    }
};
} // namespace

TEST_F(ModuleEntryPointTest, NavMeshPreUpdateRunsTheHandlerOnceWhenOneIsSet)
{
    ScriptingExceptionPtr exception = nullptr;
    // No handler is set yet, so the call must neither raise nor record anything.
    Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(&exception);
    EXPECT_EQ(EntryPointFailure(exception), "");
    EXPECT_TRUE(s_EntryCalls.empty());

    NavMesh::s_PreUpdateHandler = NavMesh::NavMeshPreUpdateHandler::FromLambda<NavMesh::NavMeshPreUpdateHandler>(
        [] { s_EntryCalls.push_back("first"); });
    Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(&exception);
    EXPECT_EQ(EntryPointFailure(exception), "");
    EXPECT_EQ(s_EntryCalls, (std::vector<std::string>{"first"}));

    // Two entries run in order, once each.
    s_EntryCalls.clear();
    // Combine puts the existing entries before the added one and answers the base delegate type,
    // hence the cast back. The list therefore reads "first", "second".
    NavMesh::s_PreUpdateHandler = Tarvik::Cast<NavMesh::NavMeshPreUpdateHandler>(Tarvik::DelegateBase::Combine(
        NavMesh::s_PreUpdateHandler, NavMesh::NavMeshPreUpdateHandler::FromLambda<NavMesh::NavMeshPreUpdateHandler>(
                                         [] { s_EntryCalls.push_back("second"); })));
    Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate(&exception);
    EXPECT_EQ(s_EntryCalls, (std::vector<std::string>{"first", "second"}));
    // An empty log shows that no call reported a problem there either, with or without a handler.
    EXPECT_EQ(m_Log->Entries().size(), 0u) << m_Log->Console();
}

// The navigation frame update calls the hook in every frame, with or without navigation data.
TEST_F(ModuleEntryPointTest, NavigationFramesRunThePreUpdateHandlerOnceEachWithoutData)
{
    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(nullptr, manager);
    // Drops any navigation data, so the updates below run with none; the null GetNavMesh() at the
    // end confirms that they made none.
    manager->CleanupNavMesh();
    NavMesh::s_PreUpdateHandler = NavMesh::NavMeshPreUpdateHandler::FromLambda<NavMesh::NavMeshPreUpdateHandler>(
        [] { s_EntryCalls.push_back("pre-update"); });
    manager->Update(0.1f);
    // The zero argument shows that the hook does not depend on its value: two updates, two
    // "pre-update" entries.
    manager->Update(0.0f);
    EXPECT_EQ(s_EntryCalls, (std::vector<std::string>{"pre-update", "pre-update"}));
    EXPECT_EQ(nullptr, manager->GetNavMesh());
    EXPECT_EQ(m_Log->Entries().size(), 0u) << m_Log->Console();
}

TEST_F(ModuleEntryPointTest, EachDirectorEntryPointRaisesItsOwnEventWithTheDirector)
{
    // A script object made directly, without a game object or playable; the entry points only need
    // it as the sender.
    auto* director = Tarvik::New<PlayableDirector>();
    ScriptingExceptionPtr exception = nullptr;
    // Without handlers nothing happens.
    Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ZorvaEngine::ToScriptingObject(director), &exception);
    Invoke_PlayableDirector_SendOnPlayableDirectorPause(ZorvaEngine::ToScriptingObject(director), &exception);
    Invoke_PlayableDirector_SendOnPlayableDirectorStop(ZorvaEngine::ToScriptingObject(director), &exception);
    EXPECT_EQ(EntryPointFailure(exception), "");
    EXPECT_TRUE(s_EntryCalls.empty());

    // Only pause and stop get handlers. The recorded order "paused", "stopped" then proves that
    // each entry point raises its own event, since a mix-up would change or lengthen the list.
    director->add_paused(PlayableDirector::DirectorEvent::FromLambda(
        [](PlayableDirector* sender)
        {
            s_EntryCalls.push_back("paused");
            s_LastDirector = sender;
        }));
    director->add_stopped(
        PlayableDirector::DirectorEvent::FromLambda([](PlayableDirector*) { s_EntryCalls.push_back("stopped"); }));
    // Play has no handler: only pause and stop are heard, each once.
    Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ZorvaEngine::ToScriptingObject(director), &exception);
    Invoke_PlayableDirector_SendOnPlayableDirectorPause(ZorvaEngine::ToScriptingObject(director), &exception);
    Invoke_PlayableDirector_SendOnPlayableDirectorStop(ZorvaEngine::ToScriptingObject(director), &exception);
    EXPECT_EQ(EntryPointFailure(exception), "");
    EXPECT_EQ(s_EntryCalls, (std::vector<std::string>{"paused", "stopped"}));
    // The handler must get the very object passed in, not a copy or another wrapper.
    EXPECT_EQ(s_LastDirector, director);
}
} // namespace modulescripts

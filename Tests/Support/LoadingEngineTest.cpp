/*
 * Brings up the file system, the reader and the persistent manager on top of EngineTest, in an
 * order that TearDown reverses.
 */
#include "Tests/Support/LoadingEngineTest.h"

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

void LoadingEngineTest::SetUp()
{
    EngineTest::SetUp();
    CreateVirtualFileSystem();
    GetVirtualFileSystem()->SetCurrentDirectory(m_Folder.Path().c_str());
    CreateAsyncReadManager();
    CreatePersistentManager();
}

void LoadingEngineTest::TearDown()
{
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    // Must come before the file system is destroyed, since it is a call on it.
    GetVirtualFileSystem()->SetCurrentDirectory("");
    DestroyVirtualFileSystem();
    EngineTest::TearDown();
}

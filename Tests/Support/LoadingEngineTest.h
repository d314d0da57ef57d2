#pragma once
// Engine tests that load files: the object model, plus the file system rooted in a fresh temporary folder,
// the asynchronous reader and the persistent manager, made before each test and destroyed after it.
//
//   class MyLoadTest : public LoadingEngineTest {};
//   TEST_F(MyLoadTest, Something) { m_Folder.WriteFile("a.assets", bytes); ... }
//
// Fixtures that override TearDown free what they loaded first, then call LoadingEngineTest::TearDown.

#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"

class LoadingEngineTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TemporaryFolder m_Folder;
};

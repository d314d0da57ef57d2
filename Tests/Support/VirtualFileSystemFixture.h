#pragma once
// A test with its own virtual file system whose current directory is a fresh temporary folder; the host
// folders point into it too. Ends the file system after the test.

#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

class VirtualFileSystemFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TemporaryFolder m_Folder;
};

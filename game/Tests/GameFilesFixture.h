#pragma once
// The game's scripts with the persistent data path in a fresh temporary folder, and file helpers on it.

#include "game/Tests/GameTestFixture.h"

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <string>

namespace gametest
{
class GameFilesTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The engine's folder queries go through the file system layer.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        m_Documents = m_Folder.Path("Documents");
        m_Folder.MakeFolder("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
    }
    void TearDown() override
    {
        SetHostFolders(HostFolders());
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        GameTest::TearDown();
    }

    // A path under the persistent data path.
    std::string DataPath(const std::string& relative) const { return m_Documents + "/" + relative; }
    void WriteData(const std::string& relative, const std::string& text) const
    {
        m_Folder.WriteFile("Documents/" + relative, text);
    }
    std::string ReadData(const std::string& relative) const { return m_Folder.ReadFile("Documents/" + relative); }
    bool DataExists(const std::string& relative) const { return m_Folder.Exists("Documents/" + relative); }

    TemporaryFolder m_Folder;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
};
} // namespace gametest

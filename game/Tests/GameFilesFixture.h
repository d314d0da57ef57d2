/*
 * Points the engine's documents folder at a temporary folder for the length of a test, so the
 * game's path queries and the file helpers meet in the same place. Set-up goes from the base
 * fixture to the file system layer to the host folders; tear-down runs the other way, with the
 * created assets destroyed first. InstallChapter puts a content table in place twice under one
 * name, as a file below the documents folder and as a resource.
 */
#pragma once
// The game's scripts with the persistent data path in a fresh temporary folder, and file helpers on it.

#include "game/Tests/GameTestFixture.h"
#include "game/board/config/Economy.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentRecords.h"

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <string>
#include <vector>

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
            // Only a file system created here is destroyed in TearDown; one that was already up is
            // left alone.
            m_OwnsFileSystem = true;
        }
        m_Documents = m_Folder.Path("Documents");
        m_Folder.MakeFolder("Documents");
        HostFolders folders;
        // The pointer is into m_Documents, a member, so the text outlives every query made during
        // the test.
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
    }
    void TearDown() override
    {
        for (ZorvaEngine::Object* asset : m_Assets)
            ZorvaEngine::Object::DestroyImmediate(asset);
        m_Assets.clear();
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

    // Cuts off the documents folder and the slash after it, so the path must lie under
    // m_Documents.
    std::string Relative(Tarvik::String* path) const { return path->ToUtf8().substr(m_Documents.size() + 1); }
    // The chapter's economy table with levels 1 to last, installed as the content cache finds it.
    void InstallChapter(int32_t chapter, int32_t last)
    {
        auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<Game::ChapterEconomy>();
        for (int32_t level = 1; level <= last; ++level)
        {
            auto* entry = Tarvik::New<Game::LevelEconomy>();
            // Chapter 3, level 2 gives 3002.
            entry->LevelId = chapter * 1000 + level;
            economy->Levels->Add(entry);
        }
        const std::string name = Game::ContentNames::kChapterEconomyPrefix + std::to_string(chapter);
        Tarvik::String* path = Game::ContentPaths::PackagePath(chapter, Tarvik::String::New(name),
                                                               Game::ContentKind::ChapterEconomy, false);
        const std::string relative = Relative(path);
        // Makes the parent folders from the outside in: for a/b/c first a, then a/b. The last part
        // is the file itself.
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            m_Folder.MakeFolder("Documents/" + relative.substr(0, slash));
        WriteData(relative, "economy");
        AddResource(name.c_str(), economy);
        // Kept so that TearDown destroys the table.
        m_Assets.push_back(economy);
    }

    TemporaryFolder m_Folder;
    std::vector<ZorvaEngine::Object*> m_Assets;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
};
} // namespace gametest

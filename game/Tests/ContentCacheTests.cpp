// The content cache on a temporary persistent data path: package paths and the names they refuse, version
// texts, installing and clearing packages, the manifest file, the chapter and shared loaders with the
// bundle cache behind them, readiness answers, and the chapter's data files read through a family converter.

#include "game/Tests/GameTestFixture.h"

#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentStorage.h"
#include "game/ui/ChapterAsset.h"
#include "game/util/BundleAssetCache.h"

#include "game/util/DataFileLoader.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Platform/iOS/NetworkReachability.h"
#include "PlatformDependent/iPhonePlayer/ZipArchive.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/RefusedLevelFiles.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/AssetBundleWriter.h"
#include "game/ui/menu/ComicsService.h"

#include "Tarvik/File.h"

#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace contenttest
{
// A family read by its class number: 0 is the plain cell, 2 a wall.
class Cell : public Tarvik::Object
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    // A cell whose document has no "type" member keeps this 0, and the converter is asked for
    // class number 0 as well, so both agree on the plain cell.
    int32_t type = 0;
    int32_t hits = 0;
};

// Adds only its height; type and hits are read into the fields registered for Cell, which is how a
// document's "type":2 ends up in a WallCell.
class WallCell final : public Cell
{
    TARVIK_CLASS(WallCell, Cell)

public:
    int32_t height = 0;
};

// The document's root object. The list stays null until the reader fills it, and its element type
// Cell is what brings the converter into play for each entry.
class LevelDocument final : public Tarvik::Object
{
    TARVIK_CLASS(LevelDocument, Tarvik::Object)

public:
    Tarvik::List<Cell*>* cells = nullptr;
};

// Picks the class of each Cell being read by its class number and keeps a record of the numbers
// asked for, so a test can check both the choices and how often a choice was needed.
class CellConverter final : public Game::JsonCreationConverter
{
    TARVIK_CLASS(CellConverter, Game::JsonCreationConverter)

public:
    // Cell is the family's base type, so the converter serves list elements declared as Cell,
    // whichever class they turn out to be. The record must exist before the first Create, which
    // adds to it without a null check.
    CellConverter()
        : Game::JsonCreationConverter(Tarvik::TypeOf<Cell>(), nullptr), created(Tarvik::New<Tarvik::List<int32_t>>())
    {
    }
    // Class number 2 makes a wall and every other number a plain cell, so an unknown number does
    // not fail here. For the elements type 2, no type and null, the record ends as 2, 0.
    Tarvik::Object* Create(int32_t classNumber) override
    {
        created->Add(classNumber);
        return classNumber == 2 ? Tarvik::New<WallCell>() : Tarvik::New<Cell>();
    }
    Tarvik::List<int32_t>* created = nullptr;
};
} // namespace contenttest

// The names given here are the member names looked for in the JSON, so they must match the
// documents the tests write, such as {"type":2,"hits":1,"height":3}.
TARVIK_REGISTER(contenttest::Cell, kitstest::kTestImage, "ContentTests", "Cell")
{
    r.Field("type", &contenttest::Cell::type);
    r.Field("hits", &contenttest::Cell::hits);
}
TARVIK_REGISTER(contenttest::WallCell, kitstest::kTestImage, "ContentTests", "WallCell")
{
    r.Field("height", &contenttest::WallCell::height);
}
TARVIK_REGISTER(contenttest::LevelDocument, kitstest::kTestImage, "ContentTests", "LevelDocument")
{
    r.Field("cells", &contenttest::LevelDocument::cells);
}
// No field is registered because the converter is handed over as an object and is not itself read
// from a document.
TARVIK_REGISTER(contenttest::CellConverter, kitstest::kTestImage, "ContentTests", "CellConverter") {}

namespace
{
using namespace Game;

Tarvik::String* Text(const std::string& text)
{
    return Tarvik::String::New(text);
}

// Gives each test a fresh temporary folder whose "documents" subfolder acts as the persistent data
// path. Write, Has and MakeFolder take paths relative to that subfolder, and Under turns the same
// relative path into a full one for calls that need it.
class ContentCacheTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The persistent data path is made through the engine's file system; bundles load through the
        // persistent manager.
        CreateVirtualFileSystem();
        // Makes relative paths resolve inside the temporary folder, so that a stray one cannot
        // touch the folder the tests were started from.
        GetVirtualFileSystem()->SetCurrentDirectory(m_Folder.Path().c_str());
        CreateAsyncReadManager();
        CreatePersistentManager();
        // Must name the same folder as the "documents/" prefix in Write, Has and MakeFolder;
        // otherwise the cache and the helpers would look at different places.
        m_Root = m_Folder.Path("documents");
        m_Folder.MakeFolder("documents");
        HostFolders folders;
        // This pointer refers to the text of m_Root, a member that lives as long as the test, and
        // m_Root must not be changed while the host folders are in use.
        folders.documents = m_Root.c_str();
        SetHostFolders(folders);
        SetOnline(true);
        // The cache's manifest and current chapter and the remembered bundles are static state, so
        // they are dropped here to keep one test's content from answering in the next.
        ContentCache::Reset();
        BundleAssetCache::Reset();
    }
    void TearDown() override
    {
        // The steps of SetUp are undone roughly in reverse. The two caches go first, while the
        // persistent manager that bundles load through and the file system still exist.
        ContentCache::Reset();
        BundleAssetCache::Reset();
        SetHostFolders(HostFolders());
        DestroyPersistentManager();
        DestroyAsyncReadManager();
        GetVirtualFileSystem()->SetCurrentDirectory("");
        DestroyVirtualFileSystem();
        // The network answer is static too, so a test that went offline must not leave later ones
        // without a network.
        SetOnline(true);
        GameTest::TearDown();
    }

    // Replaces the system's reachability answer: a set of flags without kReachable counts as
    // offline.
    static void SetOnline(bool online)
    {
        ios::NetworkReachability::SetAnswer(true, online ? ios::ReachabilityFlags::kReachable : 0);
    }

    std::string Under(const std::string& relative) const { return m_Root + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const
    {
        m_Folder.WriteFile("documents/" + relative, text);
    }
    bool Has(const std::string& relative) const { return m_Folder.Exists("documents/" + relative); }
    // Makes every folder along the path, one level at a time: "chapters/4" makes documents, then
    // documents/chapters, then documents/chapters/4.
    void MakeFolder(const std::string& relative) const
    {
        std::string path = "documents";
        m_Folder.MakeFolder(path);
        size_t start = 0;
        while (start <= relative.size())
        {
            const size_t slash = relative.find('/', start);
            // For the last part slash is npos, so the count is huge and substr cuts it to the rest
            // of the text. With "chapters/4" the second pass starts at 9 and yields "4".
            path += "/" + relative.substr(start, slash - start);
            m_Folder.MakeFolder(path);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }

    // Only describes a package; no file is written, so it counts as not installed until a test
    // puts its file in place.
    static ContentPackage* Package(int32_t chapter, const char* name, ContentKind kind)
    {
        auto* package = Tarvik::New<ContentPackage>();
        package->chapter = chapter;
        package->name = Text(name);
        package->kind = kind;
        return package;
    }

    // A chapter entry whose five packages are named after the chapter, all installed.
    ChapterEntry* InstalledChapter(int32_t chapter)
    {
        auto* entry = Tarvik::New<ChapterEntry>();
        entry->chapter = chapter;
        const std::string folder = "chapters/" + std::to_string(chapter);
        MakeFolder(folder);
        // Pairs the address of each slot with its kind, so the loop can assign the package through
        // the pointer. The archive slot is handled separately below because it is not installed as
        // a bundle file.
        const std::pair<ContentPackage**, ContentKind> slots[] = {{&entry->kind1Package, ContentKind::ChapterInfo},
                                                                  {&entry->kind2Package, ContentKind::ChapterBoard},
                                                                  {&entry->kind3Package, ContentKind::ChapterEconomy},
                                                                  {&entry->kind6Package, ContentKind::ChapterExtras}};
        for (const auto& [slot, kind] : slots)
        {
            const std::string name = "p" + std::to_string(static_cast<int>(kind));
            *slot = Package(chapter, name.c_str(), kind);
            // The content is no real bundle. That is enough for the installed checks, which look
            // for the file, but a loader could not open it.
            Write(folder + "/" + name + ContentNames::kBundleExtension, "bundle");
        }
        // No archive is written for this package: an archive counts as installed once the chapter
        // has a data file, which the next line provides.
        entry->kind0Package = Package(chapter, "data", ContentKind::ChapterArchive);
        // The name needs a six-digit identifier, so this works for one-digit chapters: chapter 4
        // gives level004001_1.json.
        Write(folder + "/level00" + std::to_string(chapter) + "001_1.json", "{}");
        return entry;
    }

    // A bundle whose one asset is a prefab under the name, as the content's chapter bundles hold them.
    void WritePrefabBundle(const std::string& relative, const char* assetName)
    {
        // The prefab is built as a live object, serialized into the bundle and then destroyed, so
        // what a test loads later can only come from the file.
        GameObject& prefab = NewGameObject(assetName);
        ::Transform* transform = prefab.QueryComponent<::Transform>();
        ::AssetBundle* bundle = CreateObjectFromCode<::AssetBundle>();
        bundle->m_AssetBundleName = assetName;
        bundle->m_PreloadTable.push_back(PPtr<::Object>(&prefab));
        bundle->m_PreloadTable.push_back(PPtr<::Object>(transform));
        AssetInfo info;
        // Covers both entries of the preload table, the prefab and its transform, so the two are
        // loaded together.
        info.preloadSize = 2;
        info.asset = PPtr<::Object>(&prefab);
        // The asset is found by this key. A test can therefore write a bundle that opens but lacks
        // the wanted asset by passing another name here than the file's.
        bundle->m_Container.emplace(assetName, info);
        // The three objects become numbers 1, 2 and 3 of one serialized file. This has to happen
        // while they are alive, as the pointers in the two tables refer to them.
        const std::vector<uint8_t> bytes = WriteSerializedObjects({{1, bundle}, {2, &prefab}, {3, transform}});
        DeleteObjectAndUnregister(bundle);
        DestroyGameObject(prefab);
        uint32_t crc = 0;
        // A failed ASSERT returns from this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(WriteBundleArchive(Under(relative), {BundleNode{std::string("CAB-") + assetName, bytes,
                                                                    kArchiveNodeSerializedFile}},
                                       kCompressionKindLz4, crc));
    }

    TemporaryFolder m_Folder;
    std::string m_Root;
};

// Kinds 0 to 3 are placed in the chapter's folder, kinds 5, 7 and 8 directly in the root whatever
// chapter is given. The temporary suffix goes after the extension, and a name is cut at its dot,
// so "castle.old" becomes "castle".
TEST_F(ContentCacheTest, PackagePathsPlaceEachKindAndRefuseNamesThatLeaveTheCache)
{
    // The kind is a plain number here so that the table can hold -1 and 9, the values just outside
    // the accepted range.
    struct Case
    {
        int32_t chapter;
        const char* name;
        int32_t kind;
        bool temporary;
        std::string expected; // below the cache root; "" when the call raises
    };
    const std::string bundle = ContentNames::kBundleExtension;
    const Case cases[] = {
        {3, "castle", 2, false, "chapters/3/castle" + bundle},
        {3, "castle", 5, false, "castle" + bundle},
        {3, "castle.old", 1, false, "chapters/3/castle" + bundle},
        {3, "castle", 3, true, "chapters/3/castle" + bundle + ContentNames::kTemporarySuffix},
        {0, "levels", 0, false, std::string("chapters/0/levels") + ContentNames::kArchiveExtension},
        {0, "flags", 7, false, std::string("flags") + ContentNames::kDataExtension},
        {12, "art", 8, true, "art" + bundle + ContentNames::kTemporarySuffix},
        {3, "castle", -1, false, ""},
        {3, "castle", 9, false, ""},
        {3, "../x", 2, false, ""},
        {3, "/x", 5, false, ""},
        {3, "a/b", 2, false, ""},
        {3, "..", 1, false, ""},
        {3, "a\\b", 2, false, ""},
        {3, "", 2, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        std::string path;
        // RaisedBy answers the text of the exception, or an empty text if none is raised. When the
        // call raises, path is never assigned and stays empty.
        const std::string raised = RaisedBy(
            [&]
            {
                path = ContentPaths::PackagePath(c.chapter, Text(c.name), static_cast<ContentKind>(c.kind), c.temporary)
                           ->ToUtf8();
            });
        if (c.expected.empty())
            EXPECT_NE(raised.find("ArgumentException:"), std::string::npos) << raised;
        else
            EXPECT_EQ(Under(c.expected), path) << raised;
    }
    EXPECT_EQ(Under(std::string(ContentNames::kManifestName) + ContentNames::kDataExtension),
              ContentPaths::get_ManifestPath()->ToUtf8());
    // The shared loaders' own file names meet what a commit installs.
    EXPECT_EQ(m_Root + ContentNames::kGameDataFile,
              Under(ContentNames::kGameDataAsset));

    // Without a persistent data path nothing may land relative to the current folder.
    SetHostFolders(HostFolders());
    // Calling rfind with position 0 tries only the start of the text, so a result of 0 means
    // "begins with". The three calls cover building a path, clearing the storage and loading
    // shared content.
    for (const std::string& raised :
         {RaisedBy([] { ContentPaths::PackagePath(3, Text("castle"), ContentKind::ChapterBoard, false); }),
          RaisedBy([] { ContentCache::GetStorage()->ClearAll(); }), RaisedBy([] { ContentCache::LoadSharedKind5(); })})
        EXPECT_EQ(0u, raised.rfind("InvalidOperationException:", 0)) << raised;
}

// Parts are compared as numbers and not as text, which is why 1.10 is newer than 1.9: 10 is above
// 9, although "1" sorts before "9".
TEST_F(ContentCacheTest, VersionsCompareTheirNumericPartsAndRefuseOthers)
{
    // Both answers are about a as seen from b. Equal versions are at least each other but not
    // newer, so they read true, false.
    struct Case
    {
        const char* a;
        const char* b;
        bool atLeast;
        bool newer;
    };
    // A comma separates parts like a dot, and an empty part counts as 0, so "1..2" equals "1.0.2".
    // Parts beyond the shorter version are not compared: 1.2 and 1.2.5 count as equal in both
    // directions.
    const Case cases[] = {
        {"1.10", "1.9", true, true},   {"1.9", "1.10", false, false}, {"2,0", "2.0", true, false},
        {"1..2", "1.0.2", true, false}, {"1.2", "1.2.5", true, false}, {"1.2.5", "1.2", true, false},
        {"3", "2.9", true, true},      {"", "0", true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.atLeast, ContentVersion::IsAtLeast(Text(c.a), Text(c.b))) << c.a << " vs " << c.b;
        EXPECT_EQ(c.newer, ContentVersion::IsNewer(Text(c.a), Text(c.b))) << c.a << " vs " << c.b;
    }
    // A letter as a part, letters after a digit and a space inside a part each raise instead of
    // being skipped or read as 0.
    for (const char* bad : {"1.x", "1.2beta", "1 .2"})
        EXPECT_NE(RaisedBy([&] { ContentVersion::IsNewer(Text(bad), Text("1.0")); }).find("FormatException:"),
                  std::string::npos)
            << bad;

    // Data-file names: the prefix with the six-digit identifier, and its leading number.
    EXPECT_TRUE(ContentVersion::MatchesVersion(Text("/c/LEVEL001002_7.json"), 1002));
    // Identifier 1002 is written with six digits, 001002. The first name matches despite its
    // capital letters, this one differs in the number.
    EXPECT_FALSE(ContentVersion::MatchesVersion(Text("/c/level001003_7.json"), 1002));
    // The digits before the underscore are joined across the x: 001002 and 5 give 0010025, which
    // is 10025 and not 1002, although the name begins with the right prefix.
    EXPECT_FALSE(ContentVersion::MatchesVersion(Text("/c/level001002x5_7.json"), 1002)) << "its leading number is 10025";
    EXPECT_EQ(7, ContentVersion::TrailingNumber(Text("level001002_7.json")));
    // Without an underscore and number the trailing number is 0, whereas a missing leading number
    // raises, as the next check shows.
    EXPECT_EQ(0, ContentVersion::TrailingNumber(Text("level001002.json")));
    EXPECT_NE(RaisedBy([] { ContentVersion::LeadingNumber(Text("/c/level_1.json")); }).find("FormatException"),
              std::string::npos);
}

TEST_F(ContentCacheTest, StorageInstallsReplacesAndCountsPackages)
{
    ContentStorage* storage = ContentCache::GetStorage();
    // A bundle: written through the stream, then moved over the installed file.
    ContentPackage* board = Package(3, "castle", ContentKind::ChapterBoard);
    // No folder has been made at this point, so OpenWrite has to make chapters/3 itself. It writes
    // under the temporary name, and the installed file stays untouched until Commit.
    Tarvik::FileStream* stream = storage->OpenWrite(board);
    auto* bytes = Tarvik::Array<uint8_t>::New(3);
    (*bytes)[0] = 'n', (*bytes)[1] = 'e', (*bytes)[2] = 'w';
    stream->Write(bytes, 0, 3);
    // The stream must be closed before Commit, so that all three bytes are in the file that gets
    // moved.
    stream->Dispose();
    Write("chapters/3/castle.bundle", "old file");
    storage->Commit(board);
    EXPECT_EQ("new", m_Folder.ReadFile("documents/chapters/3/castle.bundle"));
    EXPECT_TRUE(storage->IsInstalled(board));
    // The first commit moved the temporary file away, so a second one has nothing to install and
    // raises instead of silently leaving the old content in place.
    EXPECT_NE(RaisedBy([&] { storage->Commit(board); }).find("FileNotFoundException:"), std::string::npos);

    // A chapter archive: the chapter's old data files go, the archive's arrive, the archive is deleted.
    ContentPackage* archive = Package(3, "levels", ContentKind::ChapterArchive);
    EXPECT_FALSE(storage->IsInstalled(archive)) << "no data file yet";
    Write("chapters/3/level003009_1.json", "stale");
    m_Folder.WriteFile("level003001_1.json", "{\"cells\":[]}");
    // ZipAddFile only queues the file; the next call writes the queued files as an archive. Its
    // path is the one where Commit expects this package's temporary file, so name and suffixes
    // must match.
    ZipAddFile(m_Folder.Path("level003001_1.json").c_str());
    ZipPendingFiles(Under("chapters/3/levels.zip.part").c_str());
    storage->Commit(archive);
    // The data file lands directly in the chapter's folder, although it was added to the archive
    // by its full path.
    EXPECT_TRUE(Has("chapters/3/level003001_1.json"));
    EXPECT_FALSE(Has("chapters/3/level003009_1.json"));
    EXPECT_FALSE(Has("chapters/3/levels.zip.part"));
    EXPECT_TRUE(storage->IsInstalled(archive)) << "one data file is enough";

    // A chapter is installed only when all five slots are; an empty slot is not.
    ChapterEntry* entry = InstalledChapter(4);
    EXPECT_TRUE(storage->IsChapterInstalled(entry));
    // All the files are still there; the empty slot alone turns the answer to false.
    entry->kind6Package = nullptr;
    EXPECT_FALSE(storage->IsChapterInstalled(entry));
    // A null package or chapter entry is answered with false and does not raise, so callers may
    // pass a slot without checking it.
    EXPECT_FALSE(storage->IsInstalled(nullptr));
    EXPECT_FALSE(storage->IsChapterInstalled(nullptr));

    // Clearing keeps the shared files of kinds 7 and 8 and the manifest.
    Write(std::string(ContentNames::kGameDataAsset) + ".bundle", "game data");
    Write("sharedart.bundle", "art");
    Write("flags.json", "[]");
    Write("manifest.json", "{}");
    // By now the chapters folder holds the content of chapters 3 and 4, and it is removed as a
    // whole.
    storage->ClearAll();
    EXPECT_FALSE(Has("chapters"));
    // The game data goes while sharedart.bundle beside it stays, so the extension alone does not
    // decide what is kept.
    EXPECT_FALSE(Has(std::string(ContentNames::kGameDataAsset) + ".bundle"));
    for (const char* kept : {"sharedart.bundle", "flags.json", "manifest.json"})
        EXPECT_TRUE(Has(kept)) << kept;
    storage->ClearAll(); // nothing left to clear: only logs
}

TEST_F(ContentCacheTest, ManifestReadsOnceSavesAndMergesChapters)
{
    // No file: an empty manifest, logged.
    ContentManifest* empty = ContentCache::GetManifest();
    // An absent file leaves the defaults of a new manifest: version 0, override -1 and an empty,
    // non-null chapter list that can be walked at once.
    EXPECT_EQ(0, empty->manifestVersion);
    EXPECT_EQ(-1, empty->overrideId);
    EXPECT_EQ(0, empty->chapters->Count());
    EXPECT_EQ(nullptr, empty->rootPackage1);
    // Reading an absent manifest does not create the file.
    EXPECT_FALSE(ContentCache::ManifestExists());

    auto chapters = [](std::initializer_list<int32_t> numbers)
    {
        auto* manifest = Tarvik::New<ContentManifest>();
        for (int32_t number : numbers)
        {
            auto* entry = Tarvik::New<ChapterEntry>();
            entry->chapter = number;
            // A new chapter entry already holds its package objects, so the version can be set
            // without making a package first.
            entry->kind2Package->versionName = Text("1." + std::to_string(number));
            manifest->chapters->Add(entry);
        }
        return manifest;
    };
    ContentManifest* installed = chapters({1, 2, 3});
    installed->manifestVersion = 4;
    // Saving also makes this the current manifest, which is what the merge below works on.
    ASSERT_TRUE(ContentCache::SaveManifest(installed));
    ContentManifest* remote = chapters({2, 4});
    remote->manifestVersion = 5;
    remote->minAppVersion = Text("1.2");
    // The merge takes the manifest's own values, such as version 5 and the minimum app version,
    // from the remote one, and combines the chapter lists by chapter number.
    ASSERT_TRUE(ContentCache::MergeAndSaveManifest(remote));

    // Read back from the file.
    ContentCache::Reset();
    // Reset dropped the manifest in memory, so everything checked from here on has gone through
    // writing and reading the file.
    ContentManifest* stored = ContentCache::GetManifest();
    EXPECT_EQ(5, stored->manifestVersion);
    EXPECT_EQ("1.2", stored->minAppVersion->ToUtf8());
    std::vector<int32_t> order;
    for (int32_t i = 0; i < stored->chapters->Count(); ++i)
        order.push_back((*stored->chapters)[i]->chapter);
    // Chapter 2 is not replaced in its place: 1, 2, 3 loses its 2, and the remote entries 2 and 4
    // are added at the end, giving 1, 3, 2, 4. Code must not expect the list to be sorted.
    EXPECT_EQ((std::vector<int32_t>{1, 3, 2, 4}), order);
    EXPECT_EQ("1.2", (*stored->chapters)[2]->kind2Package->versionName->ToUtf8()) << "the remote 2 replaced it";

    // A damaged file reads as an empty manifest and stays on disk as it was.
    Write("manifest.json", "{\"manifestVersion\": ");
    ContentCache::Reset();
    EXPECT_EQ(0, ContentCache::GetManifest()->manifestVersion);
    // Falling back to an empty manifest must not write it out, or the damaged file's content would
    // be lost by merely reading it.
    EXPECT_EQ("{\"manifestVersion\": ", m_Folder.ReadFile("documents/manifest.json"));

    // A save that cannot write answers false and keeps the manifest it had.
    ContentManifest* kept = ContentCache::GetManifest();
    // The file has to go first, as a folder cannot be made where a file of that name exists.
    ASSERT_EQ(0, unlink(Under("manifest.json").c_str()));
    MakeFolder("manifest.json"); // a folder where the file should be
    EXPECT_FALSE(ContentCache::SaveManifest(chapters({9})));
    // The same pointer comes back, so the manifest in memory is replaced only when the write has
    // succeeded, and memory does not get ahead of the disk.
    EXPECT_EQ(kept, ContentCache::GetManifest());
}

// Chapter info is answered with null and one log message, while the other loaders raise. Callers
// have to handle the two ways differently.
TEST_F(ContentCacheTest, LoadersAnswerMissingContentAsEachKindSays)
{
    // Drops the messages logged so far, so that the count of one below belongs to this load alone.
    ClearLog();
    EXPECT_EQ(nullptr, ContentCache::LoadChapterInfo(3));
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(Logged()[0].find("3"), std::string::npos);

    const std::string kind3 = RaisedBy([] { ContentCache::LoadChapterKind3(3); });
    // Compares the whole type name up to the colon. Searching for "Exception:" would also accept
    // ContentMissingException, which kind 2 raises.
    EXPECT_EQ("Exception", kind3.substr(0, kind3.find(':')));
    EXPECT_EQ('3', kind3.back()) << kind3;
    // A two-digit chapter shows that the whole number ends the message, not just its last digit.
    const std::string kind6 = RaisedBy([] { ContentCache::LoadChapterKind6(12); });
    EXPECT_EQ("12", kind6.substr(kind6.size() - 2)) << kind6;
    EXPECT_NE(RaisedBy([] { ContentCache::LoadChapterKind2(3); }).find("ContentMissingException:"),
              std::string::npos);
    EXPECT_EQ(0u, RaisedBy([] { ContentCache::LoadSharedKind5(); }).rfind("Exception:", 0));
    EXPECT_EQ(0u, RaisedBy([] { ContentCache::LoadSharedKind8(); }).rfind("Exception:", 0));
}

TEST_F(ContentCacheTest, AChaptersComicIsTheComicOfItsExtrasBundleOnly)
{
    EXPECT_EQ(0u, RaisedBy([] { ChapterComicsData::Load(4); }).rfind("FileNotFoundException:", 0)) << "no bundle";
    // A bundle of the right name that holds something else is no comic either.
    const std::string name = ContentNames::kChapterExtrasPrefix + std::string("4");
    MakeFolder("chapters/4");
    // File name and asset name are both right, so the type of the asset is the only thing left to
    // refuse.
    WritePrefabBundle("chapters/4/" + name + ContentNames::kBundleExtension, name.c_str());
    // Makes sure the bundle lies where the loader looks. Otherwise the second refusal could come
    // from a missing file and would prove nothing new.
    ASSERT_TRUE(Tarvik::File::Exists(
        ContentPaths::PackagePath(4, Tarvik::String::New(name), ContentKind::ChapterExtras, false)));
    EXPECT_EQ(0u, RaisedBy([] { ChapterComicsData::Load(4); }).rfind("FileNotFoundException:", 0)) << "a prefab";
}

TEST_F(ContentCacheTest, ABundleOpensOnceAndItsAssetIsRememberedUntilUnloaded)
{
    const std::string name = ContentNames::kChapterBoardPrefix + std::string("3");
    MakeFolder("chapters/3");
    WritePrefabBundle("chapters/3/" + name + ContentNames::kBundleExtension, name.c_str());

    ZorvaEngine::Transform* first = ContentCache::LoadChapterKind2(3);
    ASSERT_NE(nullptr, first) << ::testing::PrintToString(Logged());
    EXPECT_EQ(first, ContentCache::LoadChapterKind2(3)) << "a second load answers the remembered object";
    // The second load did not open another bundle: there is still one.
    EXPECT_EQ(1u, GetAssetBundleManager().GetBundleNameCount());
    EXPECT_EQ(first, BundleAssetCache::GetCached<ZorvaEngine::Transform>(Text(name)));
    // The cache is asked by name and type together, so the same name with another type finds
    // nothing, even though the transform belongs to a game object of that bundle.
    EXPECT_EQ(nullptr, BundleAssetCache::GetCached<ZorvaEngine::GameObject>(Text(name))) << "another type";

    // The unused-asset sweep of a scene change keeps what the cache remembers: a later load answers it
    // instead of opening the file a second time, which the engine refuses while the bundle is open.
    UnloadUnusedAssetsImmediate(true, false);
    // op_Implicit tells whether the engine object behind the pointer still exists. The pointer
    // itself stays non-null after the object is destroyed, so a null check would not notice the
    // loss.
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(first));
    EXPECT_EQ(first, ContentCache::LoadChapterKind2(3)) << ::testing::PrintToString(Logged());

    // Unload answers true only when it had something to unload; repeating it or giving an unknown
    // name answers false and does not raise.
    EXPECT_TRUE(BundleAssetCache::Unload(Text(name)));
    EXPECT_EQ(0u, GetAssetBundleManager().GetBundleNameCount());
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(first)) << "its objects went with the bundle";
    EXPECT_FALSE(BundleAssetCache::Unload(Text(name)));
    EXPECT_FALSE(BundleAssetCache::Unload(Text("never loaded")));
    // Loaded again after the unload: a new object from a newly opened bundle.
    ZorvaEngine::Transform* again = ContentCache::LoadChapterKind2(3);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(first, again);
    // Closes the bundle again, so the test ends with none open.
    BundleAssetCache::Unload(Text(name));
}

// Content another build installed under the same version: its bundle opens but holds no asset of the name and
// type. It is found, closed at once and not remembered, so that the copy installed over it loads.
TEST_F(ContentCacheTest, AnInstalledBundleWithoutItsAssetIsFoundClosedAndItsReplacementLoads)
{
    const std::string board = ContentNames::kChapterBoardPrefix + std::string("3");
    const std::string boardFile = "chapters/3/" + board + ContentNames::kBundleExtension;
    MakeFolder("chapters/3");
    // A well-formed bundle under the right file name whose asset has another name: it opens, but
    // the lookup finds nothing.
    WritePrefabBundle(boardFile, "another build's asset");
    // The other way to fail: this file is present, but it cannot be opened as a bundle at all.
    Write(std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension, "not even a bundle");
    auto* manifest = Tarvik::New<ContentManifest>();
    // Root packages belong to no chapter and carry -1; their kinds are placed directly in the
    // root, where the chapter number plays no part.
    manifest->rootPackage1 = Package(-1, ContentNames::kGameDataAsset, ContentKind::GameData);
    manifest->rootPackage3 = Package(-1, "sharedart", ContentKind::SharedArt); // not installed
    auto* entry = Tarvik::New<ChapterEntry>();
    entry->chapter = 3;
    entry->kind2Package = Package(3, board.c_str(), ContentKind::ChapterBoard);
    entry->kind3Package = Package(3, "economy", ContentKind::ChapterEconomy); // not installed
    manifest->chapters->Add(entry);
    ASSERT_TRUE(ContentCache::SaveManifest(manifest));

    // The range goes up to 4, but the manifest has no chapter 4, and that is no error. Packages
    // whose file is absent are not reported either: they are missing, not unloadable. Shared
    // packages come before those of the chapters.
    Tarvik::List<ContentPackage*>* unloadable = ContentCache::FindUnloadablePackages(3, 4);
    ASSERT_EQ(2, unloadable->Count());
    EXPECT_EQ(manifest->rootPackage1, (*unloadable)[0]);
    EXPECT_EQ(entry->kind2Package, (*unloadable)[1]);
    EXPECT_EQ(0u, GetAssetBundleManager().GetBundleNameCount()) << "the bundle without its asset was closed";
    EXPECT_EQ(nullptr, BundleAssetCache::GetCached<ZorvaEngine::Transform>(Text(board)));
    EXPECT_EQ(1, ContentCache::FindUnloadablePackages(5, 5)->Count()) << "outside chapter 3 only the shared data";

    // Removed and installed again as the right bundle: it loads, and nothing is left unloadable but the data.
    ContentCache::GetStorage()->Remove(entry->kind2Package);
    EXPECT_FALSE(Has(boardFile));
    // The bundle is now written with the asset name the loader asks for. Had the failed one stayed
    // open or been remembered, the load below could not succeed.
    WritePrefabBundle(boardFile, board.c_str());
    ZorvaEngine::Transform* loaded = ContentCache::LoadChapterKind2(3);
    ASSERT_NE(nullptr, loaded) << ::testing::PrintToString(Logged());
    // This check meets a bundle that is already loaded. It must neither report it nor close it, or
    // the transform held here would be destroyed.
    unloadable = ContentCache::FindUnloadablePackages(3, 3);
    ASSERT_EQ(1, unloadable->Count());
    EXPECT_EQ(manifest->rootPackage1, (*unloadable)[0]);
    EXPECT_EQ(loaded, ContentCache::LoadChapterKind2(3)) << "the check left the loaded asset remembered";
    BundleAssetCache::Unload(Text(board));
}

// Counts the opens of the files in one folder, as the system reports them.
class FolderOpens
{
public:
    // The watch is on the folder and reports the opens of files in it. IN_NONBLOCK matters for
    // Take: reading an empty queue then fails at once instead of waiting for the next event.
    explicit FolderOpens(const std::string& folder)
        : m_Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_Watch(m_Fd >= 0 ? inotify_add_watch(m_Fd, folder.c_str(), IN_OPEN) : -1)
    {
    }
    // Closing the descriptor removes its watch as well, so m_Watch needs no release of its own.
    ~FolderOpens()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    bool IsWatching() const { return m_Watch >= 0; }
    // The opens of the named file since the last call.
    int Take(const std::string& name)
    {
        // One read can return several events, and they are accessed in place, so the buffer needs
        // the alignment of an event.
        alignas(inotify_event) char buffer[4096];
        // Reads until the queue is empty. The read then returns -1, which ends the loop just as 0
        // would.
        for (ssize_t length; (length = read(m_Fd, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event about the folder itself has no name and a len of 0. A name is padded
                // with zero bytes, so it is compared as a C string and not by len.
                if (event->len > 0 && name == event->name)
                    ++m_Opens;
                // Events differ in size: the fixed header is followed by len bytes of padded name,
                // so a len of 32 moves on by the header's 16 bytes plus 32.
                at += sizeof(inotify_event) + event->len;
            }
        // The count starts at 0 again after each call, which lets a test look at separate
        // stretches of its run.
        const int opens = m_Opens;
        m_Opens = 0;
        return opens;
    }

private:
    // Must stay declared before m_Watch: members are initialized in this order, and the watch is
    // added to this descriptor.
    int m_Fd;
    int m_Watch;
    int m_Opens = 0;
};

// The start-up's check for content that does not load opens each installed bundle; the menu's loads after it,
// and after the scene change's sweep of unused assets, answer what the check loaded instead of reading the file
// again: each start reads each bundle once.
TEST_F(ContentCacheTest, TheStartUpsLoadCheckReadsEachBundleOnceAndTheMenusLoadsReadItNoMore)
{
    const std::string board = ContentNames::kChapterBoardPrefix + std::string("3");
    const std::string file = board + ContentNames::kBundleExtension;
    MakeFolder("chapters/3");
    WritePrefabBundle("chapters/3/" + file, board.c_str());
    auto* manifest = Tarvik::New<ContentManifest>();
    auto* entry = Tarvik::New<ChapterEntry>();
    entry->chapter = 3;
    entry->kind2Package = Package(3, board.c_str(), ContentKind::ChapterBoard);
    manifest->chapters->Add(entry);
    ASSERT_TRUE(ContentCache::SaveManifest(manifest));
    // The watch begins after the bundle is written, so the open for writing is not counted.
    FolderOpens opens(Under("chapters/3"));
    ASSERT_TRUE(opens.IsWatching());

    EXPECT_EQ(0, ContentCache::FindUnloadablePackages(3, 3)->Count()) << ::testing::PrintToString(Logged());
    // One load may open the file more than once, so only "at least one" is asked. The call also
    // sets the count back, so the later one covers just the loads after the check.
    EXPECT_GT(opens.Take(file), 0) << "the check loads the bundle";
    ZorvaEngine::Transform* loaded = ContentCache::LoadChapterKind2(3);
    ASSERT_NE(nullptr, loaded);
    // The sweep is placed between two loads, because an asset that was not kept would have to be
    // read from the file again by the second one.
    UnloadUnusedAssetsImmediate(true, false);
    EXPECT_EQ(loaded, ContentCache::LoadChapterKind2(3));
    EXPECT_EQ(0, opens.Take(file)) << "the menu's loads read the file again";
    BundleAssetCache::Unload(Text(board));
}

TEST_F(ContentCacheTest, QuittingUnloadsTheOpenBundlesAndLeavesTheirObjectsToTheShutdown)
{
    // The event is null while it has no handlers, which has to count as 0 before its entries can
    // be asked for.
    const auto quitHandlers = [] {
        return ZorvaEngine::Application::quitting != nullptr ? ZorvaEngine::Application::quitting->EntryCount() : 0;
    };
    // Later checks compare with this number, so handlers subscribed elsewhere do not disturb them.
    const int32_t handlersBefore = quitHandlers();
    std::vector<std::string> names;
    for (int32_t chapter : {3, 4})
    {
        names.push_back(ContentNames::kChapterBoardPrefix + std::to_string(chapter));
        MakeFolder("chapters/" + std::to_string(chapter));
        WritePrefabBundle("chapters/" + std::to_string(chapter) + "/" + names.back() + ContentNames::kBundleExtension,
                          names.back().c_str());
    }
    std::vector<ZorvaEngine::Transform*> loaded;
    for (int32_t chapter : {3, 4})
    {
        loaded.push_back(ContentCache::LoadChapterKind2(chapter));
        ASSERT_NE(nullptr, loaded.back()) << ::testing::PrintToString(Logged());
    }
    EXPECT_EQ(2u, GetAssetBundleManager().GetBundleNameCount());
    EXPECT_EQ(handlersBefore + 1, quitHandlers()) << "one subscription for both bundles";

    // Runs the quit handlers as a real quit would, while the test itself goes on and can look at
    // what they left.
    ZorvaEngine::Application::Internal_ApplicationQuit();
    EXPECT_EQ(0u, GetAssetBundleManager().GetBundleNameCount()) << "both archives released";
    // The handler also takes itself off the event, so a load after the quit has to subscribe
    // again, which the second half checks.
    EXPECT_EQ(handlersBefore, quitHandlers());
    // This is the difference from an ordinary Unload, which destroys the objects: here the bundles
    // are closed and forgotten while their objects live on.
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(loaded[i])) << "objects stay for the engine's shutdown";
        EXPECT_EQ(nullptr, BundleAssetCache::GetCached<ZorvaEngine::Transform>(Text(names[i])));
    }

    // A load after it opens the file anew, and the next quit releases that bundle too.
    ZorvaEngine::Transform* again = ContentCache::LoadChapterKind2(3);
    ASSERT_NE(nullptr, again) << ::testing::PrintToString(Logged());
    EXPECT_NE(loaded[0], again);
    EXPECT_EQ(handlersBefore + 1, quitHandlers());
    ZorvaEngine::Application::Internal_ApplicationQuit();
    EXPECT_EQ(0u, GetAssetBundleManager().GetBundleNameCount());
    EXPECT_EQ(handlersBefore, quitHandlers());

    // After the quits no bundle owns these objects any more, so the three loaded ones are
    // destroyed by hand. The true argument lets DestroyImmediate destroy objects that count as
    // assets.
    loaded.push_back(again);
    for (ZorvaEngine::Transform* transform : loaded)
        ZorvaEngine::Object::DestroyImmediate(transform->get_gameObject(), true);
}

TEST_F(ContentCacheTest, AnObjectInTheResourcesWinsAndIsNotRemembered)
{
    const std::string name = ContentNames::kChapterEconomyPrefix + std::string("3");
    MakeFolder("chapters/3");
    // A file that cannot be opened as a bundle: had the loader turned to it before the resources,
    // it could not have answered the shipped object.
    Write("chapters/3/" + name + ContentNames::kBundleExtension, "not even a bundle");
    auto* shipped = ZorvaEngine::ScriptableObject::CreateInstance<ChapterEconomy>();
    AddResource(name.c_str(), shipped);

    EXPECT_EQ(shipped, ContentCache::LoadChapterKind3(3));
    // Nothing is remembered and no bundle is open, so a later Unload of this name has nothing to
    // do and answers false.
    EXPECT_EQ(nullptr, BundleAssetCache::GetCached<ChapterEconomy>(Text(name)));
    EXPECT_EQ(0u, GetAssetBundleManager().GetBundleNameCount());
    EXPECT_FALSE(BundleAssetCache::Unload(Text(name)));
    ZorvaEngine::Object::DestroyImmediate(shipped);
}

TEST_F(ContentCacheTest, ReadinessFollowsTheInstalledManifestAndTheNetwork)
{
    auto* manifest = Tarvik::New<ContentManifest>();
    manifest->chapters->Add(InstalledChapter(0));
    manifest->chapters->Add(InstalledChapter(1));
    ChapterEntry* missing = InstalledChapter(2);
    // Points one slot at a package without a file. The other four are installed, so this one alone
    // makes chapter 2 incomplete.
    missing->kind3Package = Package(2, "absent", ContentKind::ChapterEconomy);
    manifest->chapters->Add(missing);
    ASSERT_TRUE(ContentCache::SaveManifest(manifest));

    EXPECT_TRUE(ContentCache::IsChapterInstalled(1));
    EXPECT_FALSE(ContentCache::IsChapterInstalled(2));
    EXPECT_FALSE(ContentCache::IsChapterInstalled(7)) << "no entry";
    // Both ends of the range belong to it: 0 to 1 passes, and 0 to 2 fails because of chapter 2.
    EXPECT_TRUE(ContentCache::AreChaptersInstalled(0, 1));
    EXPECT_FALSE(ContentCache::AreChaptersInstalled(0, 2));
    // A range whose first chapter lies above its last is empty and counts as installed, even
    // though it names chapter 2, which is not, and chapter 3, which has no entry.
    EXPECT_TRUE(ContentCache::AreChaptersInstalled(3, 2));
    // An entry in the manifest is enough here, installed or not; compare the answer of
    // IsChapterInstalled for the same chapter.
    EXPECT_TRUE(ContentCache::HasChapterEntry(2));
    EXPECT_FALSE(ContentCache::HasChapterEntry(3));
    // With chapters 0 to 2 in the manifest, 2 still answers true and 3 is the first to answer
    // false.
    EXPECT_TRUE(ContentCache::HasMoreChapters(2));
    EXPECT_FALSE(ContentCache::HasMoreChapters(3));
    // The manifest stays the same, so the change of the next answer to false comes from the
    // network alone.
    SetOnline(false);
    EXPECT_FALSE(ContentCache::HasMoreChapters(0)) << "offline";
}

TEST_F(ContentCacheTest, TheCurrentChaptersDataFileIsFoundByLevelAndReadThroughTheFamilyConverter)
{
    MakeFolder("chapters/1");
    // The three elements cover a wall by its class number, a cell without a "type" member and a
    // null entry.
    Write("chapters/1/level001004_2.json",
          "{\"cells\":[{\"type\":2,\"hits\":1,\"height\":3},{\"hits\":5},null]}");
    Write("chapters/1/level001005_8.json", "{\"cells\":[]}");
    // The level lookups below take no chapter; they search the folder of the chapter set here.
    ContentCache::SetCurrentChapter(1);

    // The answer is the number after the underscore as text: level 1004 is found in
    // level001004_2.json and gives "2".
    EXPECT_EQ("2", ContentCache::FindLevelFileNumber(1004)->ToUtf8());
    EXPECT_EQ("8", ContentCache::FindLevelFileNumber(1005)->ToUtf8());
    EXPECT_NE(RaisedBy([] { ContentCache::FindLevelFileNumber(1006); }).find("ContentMissingException:"),
              std::string::npos);

    auto* converter = Tarvik::New<contenttest::CellConverter>();
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    converters->Add(converter);
    // LoadLevel answers a plain object of the type asked for. As gives null if it is of another
    // class, which the next check would catch.
    auto* level = Tarvik::As<contenttest::LevelDocument>(
        ContentCache::LoadLevel(1004, Tarvik::TypeOf<contenttest::LevelDocument>(), converters));
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(3, level->cells->Count());
    auto* wall = Tarvik::As<contenttest::WallCell>((*level->cells)[0]);
    ASSERT_NE(nullptr, wall);
    EXPECT_EQ(2, wall->type);
    EXPECT_EQ(3, wall->height);
    EXPECT_EQ(5, (*level->cells)[1]->hits);
    EXPECT_EQ(nullptr, (*level->cells)[2]);
    ASSERT_EQ(2, converter->created->Count()) << "null creates nothing";
    EXPECT_EQ(2, (*converter->created)[0]);
    EXPECT_EQ(0, (*converter->created)[1]) << "no member is 0";
    EXPECT_FALSE(converter->get_CanWrite());

    // Chapter 5 has no folder, which raises another exception than a folder without the level's
    // file does.
    ContentCache::SetCurrentChapter(5);
    EXPECT_NE(RaisedBy([] { ContentCache::FindLevelFileNumber(1004); }).find("DirectoryNotFoundException"),
              std::string::npos);
}
// The level files fuzzing found the board failing on, and the shipped first level: the content reader refuses
// each bad one before anything plays it, naming the level and the document's key, and reads the good one.
TEST_F(ContentCacheTest, ALevelThatCannotBePlayedIsRefusedNamingItsKeyAndAPlayableOneReads)
{
    MakeFolder("chapters/1");
    ContentCache::SetCurrentChapter(1);
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    // The two lists have different element types, so the converters are copied one by one into the
    // list type that LoadLevel takes.
    for (Zorva::Kits::JsonConverter* converter : *LevelData::CreateConverters())
        converters->Add(converter);
    int32_t levelId = 1000;
    for (const LevelFileToCheck& c : kLevelFilesToCheck)
    {
        SCOPED_TRACE(c.source);
        // Each document gets a level number of its own, from 1001 upwards, so a file left by an
        // earlier pass cannot answer for this one.
        ++levelId;
        // The four-digit identifier completes the six digits of the name: 1001 gives
        // level001001_1.json.
        Write("chapters/1/level00" + std::to_string(levelId) + "_1.json",
              Tarvik::File::ReadAllBytesUtf8(std::string(ZORVA_SOURCE_DIR) + "/" + c.source));
        // The log is emptied on every pass, so the single message expected of a refused level is
        // its own.
        ClearLog();
        const bool playable = ContentCache::CanPlayLevel(levelId);
        Tarvik::Object* read = nullptr;
        const std::string raised =
            RaisedBy([&] { read = ContentCache::LoadLevel(levelId, Tarvik::TypeOf<LevelData>(), converters); });
        // A null key marks a document that can be played: it must load without an exception and
        // without a log message.
        if (c.key == nullptr)
        {
            EXPECT_TRUE(playable);
            EXPECT_EQ("", raised);
            EXPECT_NE(nullptr, Tarvik::As<LevelData>(read));
            // The streamed text is only evaluated when the check fails, so front() is not called
            // on an empty log.
            EXPECT_TRUE(Logged().empty()) << Logged().front();
            continue;
        }
        const std::string refusal = "Level " + std::to_string(levelId) + " cannot be played: " + c.key;
        EXPECT_FALSE(playable);
        // Both calls have run by now, yet there is one message: CanPlayLevel logs the refusal,
        // while LoadLevel raises it without logging it again.
        ASSERT_EQ(1u, Logged().size());
        // The message must begin with this text but may go on after the key with more detail.
        EXPECT_EQ(0u, Logged()[0].find(refusal)) << Logged()[0];
        EXPECT_EQ(0u, raised.find("LevelRefusedException: " + refusal)) << raised;
        // LoadLevel raised before the assignment, so no half-read level reaches the caller.
        EXPECT_EQ(nullptr, read);
    }
    // A level without a file cannot be played either, and says so.
    ClearLog();
    EXPECT_FALSE(ContentCache::CanPlayLevel(1099));
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Level 1099 cannot be played: No content file for level 1099", Logged()[0]);
}
} // namespace

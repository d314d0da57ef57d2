// Content updates against a loopback content server on a temporary persistent data path: the update run
// (what it fetches, its consent popup, its progress and its answer), the manifest loader's time-out, the
// two-pass update flow, the content addresses, and the content popups' texts.

#include "game/Tests/GameFilesFixture.h"
#include "game/Tests/MessageBoxResponder.h"

#include "game/board/config/GameInstallers.h"
#include "game/board/config/GameSignals.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentPopups.h"
#include "game/boot/content/ContentUpdater.h"
#include "game/boot/content/ContentUrls.h"
#include "game/boot/content/ManifestLoader.h"
#include "game/boot/content/NativeWrappers.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/TextFormat.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/iOS/NetworkReachability.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Support/LoopbackContentServer.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace updatetest
{
// What the callbacks and the fake source saw, in order of arrival. The callbacks are plain
// functions, so they need one shared place; SetUp replaces it, and some tests replace it again
// between two runs.
struct Record
{
    // Filled by the downloader's event and by the signal handler alike. A test that attached both
    // would get the values mixed.
    std::vector<float> progress;
    std::vector<std::pair<int32_t, int32_t>> packages;
    // One entry for each DownloadAsync of the fake source, so its length also counts the runs.
    std::vector<bool> existedAtDownload;
};
Record& Seen()
{
    static Record record;
    return record;
}
void OnProgress(float value)
{
    Seen().progress.push_back(value);
}
void OnPackages(int32_t done, int32_t total)
{
    Seen().packages.emplace_back(done, total);
}
void OnProgressSignal(Game::ContentProgressSignal* signal)
{
    Seen().progress.push_back(signal->Progress);
}

// A content source that serves one manifest per pass and reports progress from its runs.
class FakeSource final : public Tarvik::Object, public Game::IContentSource
{
    TARVIK_CLASS(FakeSource, Tarvik::Object)

public:
    // Answered to the pass that reads the application package; the other pass gets the served
    // manifest. A null served manifest plays a server that gave no answer.
    Game::ContentManifest* shipped = nullptr;
    Game::ContentManifest* served = nullptr;
    // Null while nobody listens. A test reads it directly to see whether the updater has taken its
    // handlers off again.
    Tarvik::Action<float>* progress = nullptr;
    Tarvik::Action<int32_t, int32_t>* packages = nullptr;
    // Files whose presence each run records.
    Tarvik::String* watched = nullptr;

    // Records whether the watched file exists at the moment of the call, sends one fixed report to
    // each event and claims success. It touches neither manifests nor files, so any change seen
    // afterwards comes from the code around it.
    Tarvik::Async<bool> DownloadAsync(Game::ContentManifest*, Game::ContentManifest*, Game::ContentOptions*) override
    {
        Seen().existedAtDownload.push_back(watched != nullptr && Tarvik::File::Exists(watched));
        if (progress != nullptr)
            progress->Invoke(0.5f);
        if (packages != nullptr)
            packages->Invoke(1, 2);
        co_return true;
    }
    Tarvik::Async<Game::ContentManifest*> GetManifestAsync(bool fromAppPackage) override
    {
        co_return fromAppPackage ? shipped : served;
    }
    void add_ProgressChanged(Tarvik::Action<float>* h) override { Tarvik::AddHandler(progress, h); }
    void remove_ProgressChanged(Tarvik::Action<float>* h) override { Tarvik::RemoveHandler(progress, h); }
    void add_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* h) override { Tarvik::AddHandler(packages, h); }
    void remove_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* h) override
    {
        Tarvik::RemoveHandler(packages, h);
    }
};
} // namespace updatetest

TARVIK_REGISTER(updatetest::FakeSource, kitstest::kTestImage, "ContentUpdateTests", "FakeSource")
{
    r.Implements<Game::IContentSource>();
}

namespace
{
using namespace Game;

// Small enough for a single block, and exactly 2 * 1024, which the consent popup shows as 2 KB.
constexpr int64_t kPackageSize = 2048;

class ContentUpdateTest : public gametest::GameFilesTest
{
protected:
    // Replaces the process-wide state that the content code reads: host folders, texts, cache,
    // addresses and reachability. The settings must be complete before ContentUrls gets them, and
    // the popup service must exist before the responder is created on it.
    void SetUp() override
    {
        GameFilesTest::SetUp();
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        updatetest::Seen() = updatetest::Record();
        m_Bundle = m_Folder.Path("Bundle");
        std::filesystem::create_directories(m_Bundle + "/Data/Raw/content");
        // The folder pointers come from strings held by the fixture, not from temporaries, so they
        // stay valid throughout the test.
        HostFolders folders;
        folders.bundle = m_Bundle.c_str();
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "content.consent.button=Download\ncontent.consent.message=New content of {0}.\n"
            "content.chapter.missing=Chapter {0} is missing.\npopup.button.ok=OK\npopup.button.cancel=Cancel\n"));
        ContentCache::Reset();
        // Above the 1.0 that Manifest() requires, so the version check stays out of the way unless
        // a test changes it.
        ContentCache::set_ApplicationVersion(Tarvik::String::New("1.9"));
        m_Settings = ZorvaEngine::ScriptableObject::CreateInstance<ContentSettings>();
        m_Settings->ServerBaseUrl = Tarvik::String::New(m_Server.BaseUrl());
        // Together with the bundle folder this resolves to Data/Raw/content, the directory created
        // above.
        m_Settings->AppPackageFolder = Tarvik::String::New("/content/");
        ContentUrls::set_Settings(m_Settings);
        SetOnline(true);
        m_Popups = Tarvik::New<PopupService>();
        m_Message = gametest::MessageBoxResponder::Create(m_Popups);
    }
    // Undoes the static state so that the next test does not inherit it, such as an offline
    // answer, and ends with the base fixture, whose folders the rest still uses.
    void TearDown() override
    {
        SetOnline(true);
        ContentUrls::Reset();
        ContentCache::Reset();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        ZorvaEngine::Object::DestroyImmediate(m_Settings);
        m_Message->DestroyBox();
        GameFilesTest::TearDown();
    }

    // Offline is an answer with no flags set; the first argument stays true in both cases.
    static void SetOnline(bool online)
    {
        ios::NetworkReachability::SetAnswer(true, online ? ios::ReachabilityFlags::kReachable : 0);
    }

    // Runs the main thread's queue until the task ends.
    template <class T> static void Await(T* task, int milliseconds = 20000)
    {
        // The steady clock does not jump when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!task->get_IsCompleted() && std::chrono::steady_clock::now() < deadline)
        {
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
            // Gives the network threads time to finish their work and queue the next continuation
            // for this thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A task can complete while callbacks are still queued, so the queue is drained once more
        // before a test looks at what was reported.
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        // A failed ASSERT leaves this helper and not the calling test, so Run asks for the task's
        // state again before it reads the result.
        ASSERT_TRUE(task->get_IsCompleted());
    }

    // No hash is set, so a manifest built from these packages looks like one from the server.
    // Tests that need a hash add it themselves.
    static ContentPackage* Package(int32_t chapter, const char* name, ContentKind kind, int32_t version)
    {
        auto* package = Tarvik::New<ContentPackage>();
        package->chapter = chapter;
        package->name = Tarvik::String::New(name);
        package->kind = kind;
        package->version = version;
        package->size = kPackageSize;
        package->versionName = Tarvik::String::New("1.0");
        return package;
    }

    // Shared packages and chapters 1 to 5, every package at version 1.
    static ContentManifest* Manifest()
    {
        auto* manifest = Tarvik::New<ContentManifest>();
        manifest->manifestVersion = 1;
        manifest->minAppVersion = Tarvik::String::New("1.0");
        manifest->rootPackage1 = Package(-1, "gamedata", ContentKind::GameData, 1);
        manifest->rootPackage2 = Package(-1, "chapterflags", ContentKind::SharedData, 1);
        manifest->rootPackage3 = Package(-1, "sharedart", ContentKind::SharedArt, 1);
        for (int32_t chapter = 1; chapter <= 5; ++chapter)
        {
            auto* entry = Tarvik::New<ChapterEntry>();
            entry->chapter = chapter;
            entry->kind0Package = Package(chapter, "archive", ContentKind::ChapterArchive, 1);
            entry->kind1Package = Package(chapter, "info", ContentKind::ChapterInfo, 1);
            entry->kind2Package = Package(chapter, "board", ContentKind::ChapterBoard, 1);
            entry->kind3Package = Package(chapter, "economy", ContentKind::ChapterEconomy, 1);
            entry->kind6Package = Package(chapter, "extras", ContentKind::ChapterExtras, 1);
            manifest->chapters->Add(entry);
        }
        return manifest;
    }

    // Finds the entry by its chapter number and returns the manifest's own object, so a write
    // through it changes the manifest. Null when the chapter is absent, which callers here do not
    // check because they ask for chapters they know to exist.
    static ChapterEntry* Chapter(ContentManifest* manifest, int32_t chapter)
    {
        for (int32_t i = 0; i < manifest->chapters->Count(); ++i)
            if ((*manifest->chapters)[i]->chapter == chapter)
                return (*manifest->chapters)[i];
        return nullptr;
    }

    // Gives the roots first, then five packages per chapter. Empty slots would come out as null,
    // and Install and Serve read through each pointer, so the manifest must have its slots filled.
    static std::vector<ContentPackage*> Packages(ContentManifest* manifest)
    {
        std::vector<ContentPackage*> all = {manifest->rootPackage1, manifest->rootPackage2, manifest->rootPackage3};
        for (int32_t i = 0; i < manifest->chapters->Count(); ++i)
        {
            ChapterEntry* e = (*manifest->chapters)[i];
            all.insert(all.end(),
                       {e->kind0Package, e->kind1Package, e->kind2Package, e->kind3Package, e->kind6Package});
        }
        return all;
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Puts every package of the manifest into the cache as installed.
    static void Install(ContentManifest* manifest)
    {
        for (ContentPackage* package : Packages(manifest))
        {
            // An archive is unpacked when installed and leaves no package file. One level file in
            // the chapter's folder stands for it; the other kinds are single files at their final
            // path.
            if (package->kind == ContentKind::ChapterArchive)
                WriteFile(ContentPaths::ChapterFolder(package->chapter)->ToUtf8() + "/level001001_1.json", "{}");
            else
                WriteFile(ContentPaths::PackagePath(package->chapter, package->name, package->kind, false)->ToUtf8(),
                          std::string(kPackageSize, 'i'));
        }
    }

    // The content depends on the version: version 1 is a run of 'b', version 2 of 'c'. Install
    // writes 'i', so served and installed files differ for the versions used here.
    static std::string Bytes(ContentPackage* package)
    {
        return std::string(static_cast<size_t>(package->size), static_cast<char>('a' + package->version));
    }

    // Serves the manifest and every package it names.
    void Serve(ContentManifest* manifest)
    {
        // The manifest is turned into text now, so a test has to finish its version changes before
        // it calls Serve.
        m_Server.Put("manifest.json", Zorva::Kits::JsonConvert::SerializeObject(manifest)->ToUtf8());
        for (ContentPackage* package : Packages(manifest))
            m_Server.Put(ContentUrls::RelativePackagePath(package->chapter, package->kind, package->version),
                         Bytes(package));
    }

    // A new downloader with a new loader for each run, wired to the recording callbacks and to the
    // popup service that the responder answers on.
    ContentDownloader* Downloader()
    {
        auto* downloader = Tarvik::New<ContentDownloader>(Tarvik::New<ManifestLoader>(), m_Popups);
        downloader->add_ProgressChanged(Tarvik::Action<float>::Create(&updatetest::OnProgress));
        downloader->add_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>::Create(&updatetest::OnPackages));
        return downloader;
    }

    static ContentOptions* Options(int32_t first, int32_t last, bool fromAppPackage)
    {
        auto* options = Tarvik::New<ContentOptions>();
        options->firstChapter = first;
        options->lastChapter = last;
        options->fromAppPackage = fromAppPackage;
        return options;
    }

    // Passes both manifests in directly, so the server is asked for packages alone. A false answer
    // is a normal outcome, while a faulted task fails the test here; the result is read after that
    // check because a faulted task has none.
    bool Run(ContentManifest* local, ContentManifest* remote, ContentOptions* options)
    {
        Tarvik::TaskOf<bool>* run = Downloader()->DownloadAsync(local, remote, options);
        Await(run);
        EXPECT_TRUE(run->get_IsCompletedSuccessfully());
        return run->get_IsCompletedSuccessfully() && run->get_Result();
    }

    // How the player answers each show of the message box.
    void Respond(int32_t answer) { m_Message->answer = answer; }

    LoopbackContentServer m_Server;
    // SetHostFolders was given a pointer into this string, so it must not be changed after SetUp.
    std::string m_Bundle;
    ContentSettings* m_Settings = nullptr;
    PopupService* m_Popups = nullptr;
    gametest::MessageBoxResponder* m_Message = nullptr;
};

TEST_F(ContentUpdateTest, NothingChangedAsksNothingAndAnswersByMode)
{
    // The files are put in place as well, so that the disk and the local manifest tell the same
    // story.
    Install(Manifest());
    // The server: one packages report (0, 0), progress 0 then 1, true.
    EXPECT_TRUE(Run(Manifest(), Manifest(), Options(1, 5, false)));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}}), updatetest::Seen().packages);
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f}), updatetest::Seen().progress);
    EXPECT_EQ(0, m_Message->shownCount);

    // The application package: (0, 0), no fraction at all, and false since nothing was copied.
    updatetest::Seen() = updatetest::Record();
    EXPECT_FALSE(Run(Manifest(), Manifest(), Options(1, 5, true)));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}}), updatetest::Seen().packages);
    EXPECT_TRUE(updatetest::Seen().progress.empty());
    // Covers both runs: neither comparing nor answering needs a request.
    EXPECT_TRUE(m_Server.Requested().empty());
}

// The application package's pass installs a package again when the installed one has the shipped version but
// not the shipped bytes (no hash, or another); a newer version from the server and packages listed without a hash
// stay, and the server pass never judges by hashes.
TEST_F(ContentUpdateTest, TheShippedPassInstallsAgainAShippedVersionWithOtherBytes)
{
    const struct
    {
        int32_t installedVersion;
        const char* installedHash;
        const char* shippedHash;
        bool fromAppPackage;
        bool fetch;
    } cases[] = {
        {1, nullptr, "a1", true, true},     // installed before hashes were recorded
        {1, "b2", "a1", true, true},        // another build's copy
        {1, "a1", "a1", true, false},       // the shipped copy
        {1, nullptr, nullptr, true, false}, // a manifest without hashes
        {1, "b2", "", true, false},         // an empty hash
        {2, "b2", "a1", true, false},       // the server's newer version
        {1, "b2", "a1", false, false},      // the server pass compares versions only
    };
    // One installation serves all rows. PackagePath takes no version, so the same file stands for
    // version 1 and version 2.
    Install(Manifest());
    for (const auto& c : cases)
    {
        ContentPackage* installed = Package(1, "economy", ContentKind::ChapterEconomy, c.installedVersion);
        installed->hash = c.installedHash != nullptr ? Tarvik::String::New(c.installedHash) : nullptr;
        ContentPackage* shipped = Package(1, "economy", ContentKind::ChapterEconomy, 1);
        shipped->hash = c.shippedHash != nullptr ? Tarvik::String::New(c.shippedHash) : nullptr;
        auto* list = Tarvik::New<Tarvik::List<ContentPackage*>>();
        std::string report;
        // Calls the decision by itself, without a download. The first two rows have equal versions
        // but other hashes and are taken; in the row with installed version 2 the hashes differ
        // too, yet the higher version wins and the copy stays.
        EXPECT_EQ(c.fetch, Downloader()->CheckPackage(installed, shipped, list, c.fromAppPackage, &report))
            << c.installedVersion << " " << (c.installedHash ? c.installedHash : "null") << " against "
            << (c.shippedHash ? c.shippedHash : "null") << (c.fromAppPackage ? " shipped" : " server");
        EXPECT_EQ(c.fetch ? 1 : 0, list->Count());
        // The wording must appear for a replaced shipped copy and must not appear for a package
        // that stays.
        EXPECT_EQ(c.fetch && c.fromAppPackage, report.find("not the shipped copy") != std::string::npos) << report;
    }
}

// The server's manifest lists no hashes: what it leaves at the installed version keeps the installed copy's
// hash in the installed manifest, so the next start does not install the shipped copy again; what it changes
// loses it.
TEST_F(ContentUpdateTest, TheServerPassKeepsTheHashOfWhatItLeavesInstalled)
{
    // Three packages start with a hash: the first root and chapter 1's economy keep version 1 on
    // the server, and the board moves to version 2.
    ContentManifest* installed = Manifest();
    installed->rootPackage1->hash = Tarvik::String::New("a1");
    Chapter(installed, 1)->kind2Package->hash = Tarvik::String::New("b2");
    Chapter(installed, 1)->kind3Package->hash = Tarvik::String::New("c3");
    ASSERT_TRUE(ContentCache::SaveManifest(installed));
    auto* source = Tarvik::New<updatetest::FakeSource>();
    source->served = Manifest();
    // The fake source fetches nothing: the installed record of the board stands for a download of version 2.
    Chapter(source->served, 1)->kind2Package->version = 2;
    Chapter(installed, 1)->kind2Package = Chapter(source->served, 1)->kind2Package;
    Tarvik::TaskOf<ContentUpdateResult>* pass = ContentCache::CheckForUpdateAsync(source, Options(1, 1, false));
    Await(pass);
    ASSERT_EQ(ContentUpdateResult::Of(ContentUpdateStatus::Succeeded), pass->get_Result());
    // Drops the manifest held in memory, so the checks below see what was saved for the next
    // start.
    ContentCache::Reset();
    ContentManifest* saved = ContentCache::GetManifest();
    // These must be ASSERTs, since the next lines read through the pointers.
    ASSERT_NE(nullptr, saved->rootPackage1);
    ASSERT_NE(nullptr, saved->rootPackage1->hash);
    EXPECT_EQ("a1", saved->rootPackage1->hash->ToUtf8());
    ASSERT_NE(nullptr, Chapter(saved, 1)->kind3Package->hash);
    EXPECT_EQ("c3", Chapter(saved, 1)->kind3Package->hash->ToUtf8());
    EXPECT_EQ(nullptr, Chapter(saved, 1)->kind2Package->hash) << "version 2 came from the server";
    // This package had no hash to begin with, so none may appear.
    EXPECT_EQ(nullptr, saved->rootPackage3->hash);
}

TEST_F(ContentUpdateTest, ServerFetchesOnlyTheFirstChangedChapterAfterConsent)
{
    Install(Manifest());
    ContentManifest* remote = Manifest();
    // Two chapters differ, and both lie within the requested range of 1 to 5. One run must take
    // chapter 2 and leave chapter 4.
    Chapter(remote, 2)->kind1Package->version = 2;
    Chapter(remote, 4)->kind1Package->version = 2;
    Serve(remote);
    Respond(gametest::MessageBoxResponder::kConfirm);
    ContentManifest* local = Manifest();

    EXPECT_TRUE(Run(local, remote, Options(1, 5, false)));
    const std::string chapter2 = ContentUrls::RelativePackagePath(2, ContentKind::ChapterInfo, 2);
    // Compares the whole request list, so an extra request would fail as well.
    EXPECT_EQ(std::vector<std::string>{chapter2}, m_Server.Requested());
    // 2048 / 1024 = 2, so the popup shows the size of the one package to fetch and not of both
    // changed chapters.
    EXPECT_EQ("New content of 2 KB.", m_Message->Args()->message->ToUtf8());
    EXPECT_EQ("Download", m_Message->Args()->confirmLabel->ToUtf8());
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 1}}), updatetest::Seen().packages);
    // One package of one block: the chapter's whole share at once, then the run's end.
    EXPECT_EQ((std::vector<float>{0.0f, 0.2f + 0.79999995f, 1.0f}), updatetest::Seen().progress);
    EXPECT_EQ(2, Chapter(local, 2)->kind1Package->version);
    // Chapter 4 keeps its old version in the local manifest, so a later run will still find it
    // changed.
    EXPECT_EQ(1, Chapter(local, 4)->kind1Package->version);
    EXPECT_TRUE(Tarvik::File::Exists(
        ContentPaths::PackagePath(2, Tarvik::String::New("info"), ContentKind::ChapterInfo, false)));
}

TEST_F(ContentUpdateTest, DecliningFetchesNothingAndLeavesTheLocalManifest)
{
    Install(Manifest());
    ContentManifest* remote = Manifest();
    remote->rootPackage1->version = 3;
    Serve(remote);
    Respond(gametest::MessageBoxResponder::kCancel);
    ContentManifest* local = Manifest();

    EXPECT_FALSE(Run(local, remote, Options(1, 1, false)));
    EXPECT_EQ(1, m_Message->shownCount);
    // The version in the local manifest stays at 1, so the change is offered again next time.
    EXPECT_EQ(1, local->rootPackage1->version);
    EXPECT_TRUE(m_Server.Requested().empty());
    // Not even the opening (0, 1) arrives, which shows that the count is first reported after
    // consent.
    EXPECT_TRUE(updatetest::Seen().packages.empty());
}

TEST_F(ContentUpdateTest, AFailedCutShortOrEndlessPackageEndsTheRunAndAnOverlongOneKeepsOnlyItsDeclaredBytes)
{
    struct Case
    {
        const char* what;
        LoopbackContentServer::Switches switches;
    };
    LoopbackContentServer::Switches missing;
    missing.status = 404;
    LoopbackContentServer::Switches cut;
    // The server breaks off after 100 of the 2048 bytes.
    cut.cutAfter = 100;
    // No length, and a body that never ends: the ceiling of the content settings stops it.
    LoopbackContentServer::Switches endless;
    endless.omitLength = true;
    endless.endless = true;
    // This makes 1,048,576 bytes, well above the 2048 of a normal package, so it stops the endless
    // body and nothing else here.
    m_Settings->MaxPackageBytes = 1 << 20;
    const Case cases[] = {{"404", missing}, {"cut short", cut}, {"endless without a length", endless}};
    for (const Case& c : cases)
    {
        Install(Manifest());
        ContentManifest* remote = Manifest();
        Chapter(remote, 1)->kind3Package->version = 2;
        Serve(remote);
        // Comes after Serve, which is what puts the package at this address.
        m_Server.SetSwitches(ContentUrls::RelativePackagePath(1, ContentKind::ChapterEconomy, 2), c.switches);
        Respond(gametest::MessageBoxResponder::kConfirm);
        ContentManifest* local = Manifest();
        // Without this, the failure line of the previous case would satisfy the log check of this
        // one.
        ClearLog();

        // Run also expects the task itself to succeed, so a failed package has to end as the
        // answer false and not as an exception.
        EXPECT_FALSE(Run(local, remote, Options(1, 1, false))) << c.what;
        // The last argument asks for the temporary path: a failed transfer must not leave its
        // partial file behind.
        EXPECT_FALSE(Tarvik::File::Exists(
            ContentPaths::PackagePath(1, Tarvik::String::New("economy"), ContentKind::ChapterEconomy, true)))
            << c.what;
        // If the version had moved to 2, the next run would take the package as up to date and
        // never fetch it.
        EXPECT_EQ(1, Chapter(local, 1)->kind3Package->version) << c.what;
        bool logged = false;
        // Other lines may be logged as well, so the message is searched for in all of them.
        for (const std::string& line : Logged())
            logged = logged || line.find("Content update failed: ") != std::string::npos;
        EXPECT_TRUE(logged) << c.what;
    }

    // An answer that declares fewer bytes than it sends: the transfer ends at the declared length, so the
    // bytes past it never reach the package.
    Install(Manifest());
    ContentManifest* remote = Manifest();
    Chapter(remote, 1)->kind3Package->version = 2;
    Serve(remote);
    LoopbackContentServer::Switches overlong;
    // The answer declares 2047 bytes and sends 2048, so the installed file checked below holds
    // 2047.
    overlong.declared = kPackageSize - 1;
    m_Server.SetSwitches(ContentUrls::RelativePackagePath(1, ContentKind::ChapterEconomy, 2), overlong);
    Respond(gametest::MessageBoxResponder::kConfirm);
    ContentManifest* local = Manifest();
    EXPECT_TRUE(Run(local, remote, Options(1, 1, false)));
    // Measured at the final path, so the package has also been moved into place.
    EXPECT_EQ(static_cast<uintmax_t>(kPackageSize - 1),
              std::filesystem::file_size(
                  ContentPaths::PackagePath(1, Tarvik::String::New("economy"), ContentKind::ChapterEconomy, false)
                      ->ToUtf8()));
}

TEST_F(ContentUpdateTest, ASlowServerManifestGivesNullAndOneLogLine)
{
    // The time-out of 300 ms and the server's delay of 3000 ms lie on either side of the 2500 ms
    // allowed below. Finishing in time proves that the loader gave up and did not wait for the
    // answer.
    m_Settings->ManifestTimeoutMilliseconds = 300;
    LoopbackContentServer::Switches slow;
    slow.delayMilliseconds = 3000;
    m_Server.Put("manifest.json", "{}", slow);
    ClearLog();
    const auto start = std::chrono::steady_clock::now();
    Tarvik::TaskOf<ContentManifest*>* loaded = Tarvik::New<ManifestLoader>()->LoadAsync(false);
    Await(loaded);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // A time-out is not an exception for the caller: the task succeeds and its result is null.
    ASSERT_TRUE(loaded->get_IsCompletedSuccessfully());
    EXPECT_EQ(nullptr, loaded->get_Result());
    ASSERT_EQ(1u, Logged().size());
    // A find result of 0 means that the line starts with this text; what follows it is left open.
    EXPECT_EQ(0u, Logged()[0].find("Content manifest not fetched: The request was canceled")) << Logged()[0];
}

TEST_F(ContentUpdateTest, OfflineTheShippedContentInstallsAndTheCallSucceeds)
{
    // The application package ships chapter 1 and the shared packages, where the content source looks.
    ContentManifest* shipped = Manifest();
    // Removes the entry at index 1 until chapter 1 is alone.
    while (shipped->chapters->Count() > 1)
        shipped->chapters->RemoveAt(1);
    const std::string folder = m_Bundle + "/Data/Raw/content/";
    WriteFile(folder + "manifest.json", Zorva::Kits::JsonConvert::SerializeObject(shipped)->ToUtf8());
    for (ContentPackage* package : Packages(shipped))
        if (package->kind != ContentKind::ChapterArchive)
            WriteFile(folder + ContentUrls::RelativePackagePath(package->chapter, package->kind, package->version),
                      Bytes(package));
    const std::string archive = folder + ContentUrls::RelativePackagePath(1, ContentKind::ChapterArchive, 1);
    WriteFile(m_Folder.Path("level001001_1.json"), "{}");
    // WriteFile makes its own folders, but the archive is written by Zip, so the folder is
    // prepared here.
    std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
    auto* files = Tarvik::Array<Tarvik::String*>::New(1);
    (*files)[0] = Tarvik::String::New(m_Folder.Path("level001001_1.json"));
    ZipArchiveBridge::Zip(Tarvik::String::New(archive), files);
    SetOnline(false);

    auto* updater = Tarvik::New<ContentUpdater>();
    updater->source = Tarvik::New<ContentDownloader>(Tarvik::New<ManifestLoader>(), m_Popups);
    // The options ask for the server, yet the updater runs the shipped pass first; that pass is
    // what installs the content here.
    Tarvik::TaskOf<ContentUpdateResult>* update = updater->UpdateAsync(Options(1, 1, false));
    Await(update);
    ASSERT_TRUE(update->get_IsCompletedSuccessfully());
    // The server pass cannot succeed without a network, but its failure does not spoil the answer
    // once the shipped pass has worked.
    EXPECT_EQ(ContentUpdateResult::Of(ContentUpdateStatus::Succeeded), update->get_Result());
    EXPECT_EQ(1, ContentCache::GetManifest()->chapters->Count());
    EXPECT_TRUE(Tarvik::File::Exists(
        ContentPaths::PackagePath(1, Tarvik::String::New("board"), ContentKind::ChapterBoard, false)));
    EXPECT_TRUE(ContentCache::IsChapterInstalled(1));
    // Offline is noticed before anything is sent, although the loopback server could have
    // answered.
    EXPECT_TRUE(m_Server.Requested().empty());

    // The same server pass without the updater around it shows the error that the two-pass call
    // hides.
    Tarvik::TaskOf<ContentUpdateResult>* server =
        ContentCache::CheckForUpdateAsync(updater->source, Options(1, 1, false));
    Await(server);
    EXPECT_EQ(ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::NoInternet),
              server->get_Result());
}

TEST_F(ContentUpdateTest, ServerPassChecksTheApplicationVersionAndTheContentGeneration)
{
    struct Case
    {
        const char* required;
        const char* application;
        ContentUpdateResult result;
    };
    // 2.0 is above 1.9, so the pass is refused. 1.9.3 is at least 1.9, so the extra third part
    // does no harm.
    const Case cases[] = {
        {"2.0", "1.9", ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::ApplicationTooOld)},
        {"1.9", "1.9.3", ContentUpdateResult::Of(ContentUpdateStatus::Succeeded)},
    };
    for (const Case& c : cases)
    {
        auto* source = Tarvik::New<updatetest::FakeSource>();
        source->served = Manifest();
        source->served->minAppVersion = Tarvik::String::New(c.required);
        ContentCache::set_ApplicationVersion(Tarvik::String::New(c.application));
        Tarvik::TaskOf<ContentUpdateResult>* pass = ContentCache::CheckForUpdateAsync(source, Options(1, 1, false));
        Await(pass);
        EXPECT_EQ(c.result, pass->get_Result()) << c.required << " against " << c.application;
        // The required version is kept after the refusal too, so it can still be asked for once
        // the pass has failed.
        EXPECT_EQ(c.required, ContentCache::GetRequiredAppVersion()->ToUtf8());
    }

    // A newer generation clears the chapters and the shared game data before the source fetches.
    updatetest::Seen() = updatetest::Record();
    ContentManifest* installed = Manifest();
    // Generation 4 is installed and 5 is served, so the installed content counts as outdated as a
    // whole, even though the package versions are equal.
    installed->manifestVersion = 4;
    Install(installed);
    ASSERT_TRUE(ContentCache::SaveManifest(installed));
    auto* source = Tarvik::New<updatetest::FakeSource>();
    source->served = Manifest();
    source->served->manifestVersion = 5;
    // The game data file was written by Install, so it is there until the pass removes it.
    source->watched = ContentPaths::PackagePath(-1, Tarvik::String::New("gamedata"), ContentKind::GameData, false);
    Tarvik::TaskOf<ContentUpdateResult>* pass = ContentCache::CheckForUpdateAsync(source, Options(1, 1, false));
    Await(pass);
    EXPECT_EQ(ContentUpdateResult::Of(ContentUpdateStatus::Succeeded), pass->get_Result());
    // One entry means one run, and false means that the file was already gone when the run began.
    EXPECT_EQ(std::vector<bool>{false}, updatetest::Seen().existedAtDownload);
    // The fake source fetches nothing, so the removed folder stays away and can be checked after
    // the pass.
    EXPECT_FALSE(std::filesystem::exists(ContentPaths::get_ChaptersRoot()->ToUtf8()));
    EXPECT_EQ(5, ContentCache::GetManifest()->manifestVersion);
}

TEST_F(ContentUpdateTest, OnlyTheServerPassReachesTheSignalsAndItsFailureHidesBehindTheShippedPass)
{
    auto* source = Tarvik::New<updatetest::FakeSource>();
    source->shipped = Manifest();
    source->served = nullptr; // the server answers no manifest
    auto* bus = Tarvik::New<Zorva::Kits::SignalBus>();
    bus->Subscribe<ContentProgressSignal>(
        Tarvik::Action<ContentProgressSignal*>::Create(&updatetest::OnProgressSignal));
    auto* updater = Tarvik::New<ContentUpdater>();
    updater->source = source;
    updater->signalBus = bus;
    ContentOptions* options = Options(1, 1, false);
    Tarvik::TaskOf<ContentUpdateResult>* update = updater->UpdateAsync(options);
    Await(update);
    EXPECT_EQ(ContentUpdateResult::Of(ContentUpdateStatus::Succeeded), update->get_Result());
    // The fake source reports 0.5 in any run that has a handler attached, so an empty list shows
    // that the shipped pass ran without one.
    EXPECT_TRUE(updatetest::Seen().progress.empty()) << "the shipped pass reports nothing; the server pass ran none";
    // The caller's options must come back asking for the server, because the same object is used
    // for the second call below.
    EXPECT_FALSE(options->fromAppPackage);
    EXPECT_EQ(nullptr, source->progress) << "the handlers are gone after the call";

    source->served = Manifest();
    update = updater->UpdateAsync(options);
    Await(update);
    // Now both passes have a manifest. A single 0.5 shows that just one of them reached the bus.
    EXPECT_EQ(std::vector<float>{0.5f}, updatetest::Seen().progress);
}

TEST_F(ContentUpdateTest, TheContainerWiresTheUpdaterToTheDownloaderAndItsLoader)
{
    // The installers are listed before the container is fetched and used.
    GameInstallers::List();
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    auto* updater = container->Resolve<ContentUpdater>();
    // The field holds an interface, so it is first turned into an object and then cast. Null would
    // mean that another source was bound.
    auto* downloader = Tarvik::As<ContentDownloader>(Tarvik::AsObject(updater->source));
    ASSERT_NE(nullptr, downloader);
    // Pointers are compared, so the container has to hand out the same instance that it injected.
    EXPECT_EQ(container->Resolve<PopupService>(), downloader->popupService);
    EXPECT_EQ(container->Resolve<Zorva::Kits::SignalBus>(), updater->signalBus);
    auto* loader = Tarvik::As<ManifestLoader>(Tarvik::AsObject(downloader->manifestLoader));
    ASSERT_NE(nullptr, loader);
    EXPECT_EQ(container->Resolve<PlayerProfile>(), loader->profile);
}

TEST_F(ContentUpdateTest, PackageAddressesComeFromChapterKindAndVersionOnly)
{
    const std::string chapter12 =
        ContentUrls::PackageUri(12, ContentKind::ChapterEconomy, 7, false)->get_AbsoluteUri()->ToUtf8();
    // The chapter number appears both as a folder and at the end of the file name, the version as
    // a folder of its own. The package's name is not part of the address.
    EXPECT_EQ(m_Server.BaseUrl() + "chapters/12/iOS/ChapterEconomy/v7/ChapterEconomy12.bundle", chapter12);
    EXPECT_EQ(m_Server.BaseUrl() + "manifest.json", ContentUrls::ManifestUri(false)->get_AbsoluteUri()->ToUtf8());
    // A shared package has neither a chapter folder nor a platform folder, and the application
    // package gives a local path in the bundle.
    EXPECT_EQ(m_Bundle + "/Data/Raw/content/v3/chapterflags.json",
              ContentUrls::PackageUri(0, ContentKind::SharedData, 3, true)->get_LocalPath()->ToUtf8());
    // The 66 characters cover the type and the message up to the kind's name, so the text has to
    // say which kind was refused.
    EXPECT_EQ("ArgumentException: No package address for content kind ChapterData",
              RaisedBy([] { ContentUrls::PackageUri(1, ContentKind::ChapterData, 1, false); }).substr(0, 66));
    // The value is made by a cast, so the comparison is limited to the exception's type.
    EXPECT_EQ("ArgumentException",
              RaisedBy([] { ContentUrls::PackageUri(1, static_cast<ContentKind>(9), 1, false); }).substr(0, 17));
}

TEST_F(ContentUpdateTest, PopupsCarryTheirTextsAndActions)
{
    // The number goes into the text as it is, with its sign.
    MessageBoxArgs* missing = ContentPopups::ChapterContentMissing(-3);
    EXPECT_EQ("Chapter -3 is missing.", missing->message->ToUtf8());
    EXPECT_TRUE(missing->singleButton);

    int32_t runs = 0;
    // The lambda captures a pointer by value, so the count goes to the local variable, which
    // outlives both popups' calls.
    int32_t* counter = &runs;
    auto* retry = Tarvik::Action<>::FromLambda([counter] { ++*counter; });
    // The same action is passed for both parameters, so each way out of the popup adds one to the
    // count.
    MessageBoxArgs* failed = ContentPopups::UpdateFailed(retry, retry);
    m_Popups->Show(PopupService::kMessagePopup, failed);
    m_Message->Confirm();
    m_Popups->Show(PopupService::kMessagePopup, failed);
    m_Message->Cancel();
    EXPECT_EQ(2, runs) << "the one button and the view's closing buttons run the same action";

    // The general notice puts the cancel button first and the one for a chapter does not; this
    // flag is the difference checked here.
    MessageBoxArgs* tooOld = ContentPopups::AppUpdateRequired(retry, nullptr);
    EXPECT_FALSE(tooOld->singleButton);
    EXPECT_TRUE(tooOld->cancelFirst);
    EXPECT_FALSE(ContentPopups::AppUpdateRequiredForChapter(retry, nullptr)->cancelFirst);
}

TEST_F(ContentUpdateTest, TextFormatNumbersBytesAndIdentifiers)
{
    struct Case
    {
        std::string got;
        const char* expected;
    };
    // Short numbers are written out up to 99 999 and use K from 100 000. The byte units change
    // above the boundary and not at it: 1048576 is still 1024 KB, and one byte more gives 1 MB.
    // 1536 / 1024 gives 1.5. Splitting treats each capital as the start of a word, so AB becomes
    // two words, and the empty parts between or around underscores vanish.
    const Case cases[] = {
        {TextFormat::FormatShort(99999)->ToUtf8(), "99 999"},
        {TextFormat::FormatShort(100000)->ToUtf8(), "100K"},
        {TextFormat::FormatShort(123456)->ToUtf8(), "123K"},
        {TextFormat::FormatLong(-1234567890123)->ToUtf8(), "-1 234 567 890 123"},
        {TextFormat::FormatBytes(1048576)->ToUtf8(), "1024 KB"},
        {TextFormat::FormatBytes(1048577)->ToUtf8(), "1 MB"},
        {TextFormat::FormatBytes(1536)->ToUtf8(), "1.5 KB"},
        {TextFormat::SplitCamelCase(Tarvik::String::New("TwoWordsAB"))->ToUtf8(), "Two Words A B"},
        {TextFormat::SnakeToPascal(Tarvik::String::New("_level__data_id_"))->ToUtf8(), "LevelDataId"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got);
}
} // namespace

// Names need neither files nor a server, so this uses the plain game fixture.
class RandomNamesTest : public gametest::GameTest
{
};

TEST_F(RandomNamesTest, EveryPairOfWordsCanComeUp)
{
    std::set<std::string> names;
    // With 3192 possible names, 100000 draws give about 31 for each. If the draws are even, the
    // chance of missing any name is far below one in a billion.
    for (int i = 0; i < 100000; ++i)
        names.insert(Game::RandomNames::Create()->ToUtf8());
    // An exact count also means that no two pairs of words give the same text.
    EXPECT_EQ(3192u, names.size());
    // The second list's word stands in front. Index 0 of both lists checks that the first entries
    // can be drawn.
    EXPECT_EQ(1u, names.count(std::string(Game::RandomNames::SecondWord(0)) + " " + Game::RandomNames::FirstWord(0)));
}

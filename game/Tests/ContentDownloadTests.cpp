// Content download on a temporary persistent data path: the test-group overrides that rewrite a server
// manifest's versions, and the shared part of the package downloaders (the block copy with its progress,
// and the clean-up of a failed download).

#include "game/Tests/GameFilesFixture.h"

#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentStorage.h"
#include "game/boot/content/ManifestOverrides.h"
#include "game/boot/content/PackageDownloader.h"

#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace downloadtest
{
// The progress callback is a plain function with no object behind it, so its values go to this one
// process-wide list. It outlives a test, which is why SetUp clears it and the copy test clears it
// again for each case.
std::vector<float>& Reports()
{
    static std::vector<float> reports;
    return reports;
}
void OnReport(float value)
{
    Reports().push_back(value);
}

// Copies a file into the target, claiming the given total, as the application-package downloader would.
class FileCopyDownloader final : public Game::PackageDownloader
{
    TARVIK_CLASS(FileCopyDownloader, Game::PackageDownloader)

public:
    // Set by the test before DownloadAsync; the copy opens this path itself and closes it again.
    Tarvik::String* source = nullptr;
    // Handed to the copy as the total. 0 stands for a body of unknown length, in which case the
    // ceiling is the limit.
    int64_t declared = 0;
    int64_t ceiling = 0;

protected:
    // Opens the source, lets the shared block copy do the work and flushes the target at the end.
    // The target belongs to the caller and is not closed here.
    Tarvik::Async<> DownloadCoreAsync(Game::ContentPackage*, Tarvik::Stream* target,
                                      Tarvik::Progress<float>* progress) override
    {
        auto* file = Tarvik::New<Tarvik::FileStream>(source, Tarvik::FileMode::Open, Tarvik::FileAccess::Read);
        // The error is kept in a variable so that one Dispose below serves both outcomes. It is
        // raised again after that, because the shared part of the downloader must still see the
        // failure to clean up.
        Tarvik::Exception* failure = nullptr;
        try
        {
            co_await CopyWithProgressAsync(file, target, declared, progress, ceiling);
        }
        catch (const Tarvik::ThrownException& error)
        {
            failure = error.Get();
        }
        file->Dispose();
        if (failure != nullptr)
            Tarvik::Raise(failure);
        // Reached after a complete copy; a failed one has left through Raise with the target
        // unflushed.
        co_await target->FlushAsync();
    }
};
} // namespace downloadtest

// The body is empty because the class adds no interface of its own to the registration.
TARVIK_REGISTER(downloadtest::FileCopyDownloader, kitstest::kTestImage, "ContentDownloadTests", "FileCopyDownloader")
{
}

namespace
{
using namespace Game;

class ContentDownloadTest : public gametest::GameFilesTest
{
protected:
    // The base fixture goes first. The synchronization context must exist before a test starts a
    // task, since the tests finish their tasks by calling ExecuteTasks on it.
    void SetUp() override
    {
        GameFilesTest::SetUp();
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        downloadtest::Reports().clear();
    }

    // Builds a package with just the fields the override and path code is tested on; the others
    // keep their defaults.
    static ContentPackage* Package(int32_t chapter, const char* name, ContentKind kind, int32_t version)
    {
        auto* package = Tarvik::New<ContentPackage>();
        package->chapter = chapter;
        package->name = Tarvik::String::New(name);
        package->kind = kind;
        package->version = version;
        return package;
    }

    // Roots at version 10 and 30; chapters 1 and 2 with kinds 0 to 3 at chapter * 100 + kind, and kind 6
    // left empty in chapter 2.
    static ContentManifest* Manifest()
    {
        auto* manifest = Tarvik::New<ContentManifest>();
        manifest->rootPackage1 = Package(0, "root1", ContentKind::GameData, 10);
        manifest->rootPackage2 = Package(0, "root2", ContentKind::SharedData, 20);
        manifest->rootPackage3 = Package(0, "root3", ContentKind::SharedArt, 30);
        for (int32_t chapter = 1; chapter <= 2; ++chapter)
        {
            auto* entry = Tarvik::New<ChapterEntry>();
            entry->chapter = chapter;
            entry->kind0Package = Package(chapter, "archive", ContentKind::ChapterArchive, chapter * 100);
            entry->kind1Package = Package(chapter, "info", ContentKind::ChapterInfo, chapter * 100 + 1);
            entry->kind2Package = Package(chapter, "board", ContentKind::ChapterBoard, chapter * 100 + 2);
            entry->kind3Package = Package(chapter, "economy", ContentKind::ChapterEconomy, chapter * 100 + 3);
            // The null slot lets the tests tell an override that skips kind 6 from one that tries
            // to write to it.
            entry->kind6Package =
                chapter == 1 ? Package(chapter, "extras", ContentKind::ChapterExtras, chapter * 100 + 6) : nullptr;
            manifest->chapters->Add(entry);
        }
        return manifest;
    }

    // A version of -1 means leave that package alone. The second root has no parameter here. The
    // chapter list starts out empty but not null, so callers can add to it straight away.
    static ManifestOverride* Override(int32_t id, int32_t mask, int32_t root1 = -1, int32_t root3 = -1)
    {
        auto* item = Tarvik::New<ManifestOverride>();
        item->id = id;
        item->mask = mask;
        item->rootPackage1Version = root1;
        item->rootPackage3Version = root3;
        return item;
    }

    // One version per kind, with -1 for a kind that keeps its published version.
    static ChapterOverride* ChapterChange(int32_t chapter, int32_t kind0, int32_t kind1, int32_t kind2,
                                          int32_t kind3, int32_t kind6)
    {
        auto* change = Tarvik::New<ChapterOverride>();
        change->chapter = chapter;
        change->kind0Version = kind0;
        change->kind1Version = kind1;
        change->kind2Version = kind2;
        change->kind3Version = kind3;
        change->kind6Version = kind6;
        return change;
    }

    // The versions in a fixed order: roots 1 to 3, then per chapter kinds 0, 1, 2, 3, 6 (-9 for an empty slot).
    static std::vector<int32_t> Versions(ContentManifest* manifest)
    {
        // An untouched Manifest() gives 10, 20, 30, then 100, 101, 102, 103, 106 for chapter 1 and
        // 200, 201, 202, 203, -9 for chapter 2. The value -9 differs from these versions and from
        // the -1 of an override, so an empty slot cannot be mistaken for either.
        std::vector<int32_t> versions = {manifest->rootPackage1->version, manifest->rootPackage2->version,
                                         manifest->rootPackage3->version};
        for (int32_t i = 0; i < manifest->chapters->Count(); ++i)
        {
            ChapterEntry* entry = (*manifest->chapters)[i];
            for (ContentPackage* package : {entry->kind0Package, entry->kind1Package, entry->kind2Package,
                                            entry->kind3Package, entry->kind6Package})
                versions.push_back(package != nullptr ? package->version : -9);
        }
        return versions;
    }

    // Writes the file and returns the same bytes, so that a test can compare the copy with them.
    std::string WriteSource(const std::string& name, size_t size) const
    {
        std::string bytes(size, '\0');
        // The first bytes are 7, 138 and 13 (2 * 131 + 7 = 269, less 256). As 131 is odd, the
        // pattern repeats only after 256 bytes, so a dropped or shifted byte shows up in the
        // comparison.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        m_Folder.WriteFile(name, bytes);
        return bytes;
    }

    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so a size check alone does not prove that the file exists.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Gives each copy its own progress object, all feeding Reports(). Tests run ExecuteTasks
    // before they look at the list.
    static Tarvik::Progress<float>* Recorder()
    {
        return Tarvik::New<Tarvik::Progress<float>>(Tarvik::Action<float>::Create(&downloadtest::OnReport));
    }
};

TEST_F(ContentDownloadTest, OverridesPickTheFirstCoveringMaskAndRewriteOnlyItsVersions)
{
    // Taken from a separate manifest, because Apply changes the versions in place.
    const std::vector<int32_t> published = Versions(Manifest());
    struct Case
    {
        const char* what;
        int32_t key;
        std::vector<int32_t> masks; // ids are 1, 2, ... in list order
        int32_t chosenId;           // -1: none
    };
    // A mask covers a key when it holds all the key's bits. Key 5 is 0101: masks 1 and 4 hold one
    // bit each, 13 (1101) holds both and wins as id 3, although the exact mask 5 follows. Key 0
    // has no bits to miss, so the first mask wins. Key 2 shares no bit with 1, 4 or 5.
    const Case cases[] = {
        {"key 5 needs both flags: mask 13 is the first to hold them", 5, {1, 4, 13, 5}, 3},
        {"key 0 is covered by every mask", 0, {8, 2}, 1},
        {"no mask covers key 2", 2, {1, 4, 5}, -1},
    };
    for (const Case& c : cases)
    {
        // The check below expects exactly one log line, so the previous case's line has to go.
        ClearLog();
        ContentManifest* manifest = Manifest();
        // A marker that is none of the ids in use: if no mask matches, it must still be there
        // afterwards.
        manifest->overrideId = 77;
        for (size_t i = 0; i < c.masks.size(); ++i)
        {
            // Each override moves rootPackage1 to 1000 + its id, so the applied one can be told apart.
            ManifestOverride* item = Override(static_cast<int32_t>(i + 1), c.masks[i], 1000 + static_cast<int32_t>(i + 1));
            manifest->overrides->Add(item);
        }
        ManifestOverrides::Apply(manifest, static_cast<TestGroup>(c.key));
        std::vector<int32_t> expected = published;
        // Index 0 is rootPackage1, the one version these overrides change.
        if (c.chosenId != -1)
            expected[0] = 1000 + c.chosenId;
        EXPECT_EQ(c.chosenId == -1 ? 77 : c.chosenId, manifest->overrideId) << c.what;
        EXPECT_EQ(expected, Versions(manifest)) << c.what;
        ASSERT_EQ(1u, Logged().size()) << c.what;
        // Checks both directions: the phrase must appear when nothing was chosen and must be
        // missing when an override was applied.
        EXPECT_EQ(c.chosenId == -1, Logged()[0].find("no override applies") != std::string::npos) << c.what;
    }
}

TEST_F(ContentDownloadTest, OverrideRewritesRootsAndChapterKindsButNamesAndTheSecondRootStay)
{
    ContentManifest* manifest = Manifest();
    ManifestOverride* item = Override(4, 1, 11, 31);
    // Chapter 2 is listed before chapter 1, so the changes have to be matched by chapter number
    // and not by position. Its kind 6 is -1, which must pass over the empty slot without an error.
    item->chapters->Add(ChapterChange(2, 250, -1, 252, -1, -1));
    item->chapters->Add(ChapterChange(1, -1, 151, -1, 153, 156));
    item->chapters->Add(ChapterChange(9, -1, -1, -1, -1, -1)); // absent chapter, nothing to apply
    manifest->overrides->Add(item);

    ManifestOverrides::Apply(manifest, TestGroup::A);
    EXPECT_EQ(4, manifest->overrideId);
    // Each -1 keeps the published number: chapter 1 stays at 100 and 102 for kinds 0 and 2,
    // chapter 2 at 201 and 203 for kinds 1 and 3. The second root stays at 20.
    EXPECT_EQ((std::vector<int32_t>{11, 20, 31, 100, 151, 102, 153, 156, 250, 201, 252, 203, -9}), Versions(manifest));
    EXPECT_EQ("archive", (*manifest->chapters)[1]->kind0Package->name->ToUtf8());
    // All changes of one Apply share a single log entry, so both texts below are looked for in the
    // same string.
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(std::string::npos, Logged()[0].find("rootPackage1: 10 -> 11")) << Logged()[0];
    EXPECT_NE(std::string::npos, Logged()[0].find("chapter 2 kind 2: 202 -> 252")) << Logged()[0];

    // Every value -1: the id still moves, the report stays empty.
    ClearLog();
    ContentManifest* untouched = Manifest();
    // Mask 0 covers no key but 0, which is the group passed below.
    ManifestOverride* empty = Override(6, 0);
    empty->chapters->Add(ChapterChange(1, -1, -1, -1, -1, -1));
    untouched->overrides->Add(empty);
    ManifestOverrides::Apply(untouched, static_cast<TestGroup>(0));
    EXPECT_EQ(6, untouched->overrideId);
    EXPECT_EQ(Versions(Manifest()), Versions(untouched));
    ASSERT_EQ(1u, Logged().size());
    // This is the text logged when no mask matches, so the log line does not tell the two
    // situations apart; overrideId does.
    EXPECT_NE(std::string::npos, Logged()[0].find("no override applies"));
}

TEST_F(ContentDownloadTest, OverrideForAnAbsentChapterOrEmptySlotOrAMissingListRaises)
{
    struct Case
    {
        // Named in the failure message, since all rows run through the same checks.
        const char* what;
        ChapterOverride* change; // null: the manifest has no override list
    };
    const Case cases[] = {
        {"a value for a chapter the manifest lacks", ChapterChange(9, -1, 5, -1, -1, -1)},
        {"a value for the empty kind-6 slot of chapter 2", ChapterChange(2, -1, -1, -1, -1, 5)},
        {"no override list", nullptr},
    };
    for (const Case& c : cases)
    {
        ContentManifest* manifest = Manifest();
        if (c.change != nullptr)
        {
            ManifestOverride* item = Override(1, 1);
            item->chapters->Add(c.change);
            manifest->overrides->Add(item);
        }
        else
            manifest->overrides = nullptr;
        // An absent chapter or empty slot is harmless while its values are -1, as the test before
        // shows; a real value such as 5 has to raise. The 22 characters are the length of the
        // exception's name, which leaves its message out of the comparison.
        EXPECT_EQ("NullReferenceException",
                  RaisedBy([&] { ManifestOverrides::Apply(manifest, TestGroup::A); }).substr(0, 22))
            << c.what;
    }
}

TEST_F(ContentDownloadTest, CopyReportsOncePerBlockAndRefusesABodyPastItsLengthOrTheCeiling)
{
    constexpr int32_t kBlock = PackageDownloader::kCopyBufferSize;
    struct Case
    {
        const char* what;
        size_t size;
        int64_t total;
        int64_t ceiling;
        std::vector<float> reports;
        bool refused;
    };
    // With a declared total, each block reports copied / total; without one there is no fraction
    // to report. In the last row the first block gives kBlock / kBlock = 1 and the extra byte is
    // then refused, so a report of 1 does not prove success. The 1 << 30 ceilings are far above
    // the bodies, so it is the declared total that refuses those rows.
    const Case cases[] = {
        {"empty file: no report", 0, 0, 0, {}, false},
        {"exactly one block: one report of 1", kBlock, kBlock, 0, {1.0f}, false},
        {"one byte past a block: two reports",
         kBlock + 1,
         kBlock + 1,
         0,
         {static_cast<float>(kBlock) / static_cast<float>(kBlock + 1), 1.0f},
         false},
        {"no declared length: bytes copied up to the ceiling, no fraction", kBlock + 1, 0, kBlock + 1, {}, false},
        {"no declared length, one byte past the ceiling", kBlock + 1, 0, kBlock, {}, true},
        {"a body longer than declared in its first block", 5000, 4999, 1 << 30, {}, true},
        {"a body longer than declared by a block", kBlock + 1, kBlock, 1 << 30, {1.0f}, true},
    };
    for (const Case& c : cases)
    {
        downloadtest::Reports().clear();
        const std::string bytes = WriteSource("source.bin", c.size);
        auto* source = Tarvik::New<Tarvik::FileStream>(Tarvik::String::New(m_Folder.Path("source.bin")),
                                                      Tarvik::FileMode::Open, Tarvik::FileAccess::Read);
        auto* target = Tarvik::New<Tarvik::FileStream>(Tarvik::String::New(m_Folder.Path("target.bin")),
                                                      Tarvik::FileMode::Create, Tarvik::FileAccess::Write);
        Tarvik::Task* copy = PackageDownloader::CopyWithProgressAsync(source, target, c.total, Recorder(), c.ceiling);
        // One drain of the queue has to finish the copy; the next line fails if it is still
        // waiting.
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        ASSERT_TRUE(copy->get_IsCompleted()) << c.what;
        // Both streams are closed before the files are read or rewritten, so that the target's
        // buffered bytes have reached the disk.
        source->Dispose();
        target->Dispose();
        EXPECT_EQ(c.reports, downloadtest::Reports()) << c.what;
        if (c.refused)
        {
            ASSERT_TRUE(copy->get_IsFaulted()) << c.what;
            // As gives null for an exception of another type, so this checks the kind of failure
            // as well.
            EXPECT_NE(nullptr, Tarvik::As<Tarvik::IOException>(copy->get_Exception())) << c.what;
            // The declared total is the limit when there is one, otherwise the ceiling. The file
            // may be shorter than the limit, as a refused block need not be written in part.
            const int64_t limit = c.total > 0 ? c.total : c.ceiling;
            EXPECT_GE(limit, static_cast<int64_t>(ReadAll(m_Folder.Path("target.bin")).size()))
                << c.what << ": nothing past the limit is written";
        }
        else
        {
            EXPECT_TRUE(copy->get_IsCompletedSuccessfully()) << c.what;
            // Compared outside the macro, so a mismatch does not print the binary contents.
            EXPECT_TRUE(ReadAll(m_Folder.Path("target.bin")) == bytes) << c.what;
        }
    }
}

TEST_F(ContentDownloadTest, DownloadIntoStorageAnswersThePackageAndACutShortOneLeavesNoTemporaryFile)
{
    auto* storage = Tarvik::New<ContentStorage>();
    ContentPackage* package = Package(3, "board", ContentKind::ChapterBoard, 7);
    // The last argument selects the temporary path, which is where OpenWrite puts the bytes.
    const std::string temporary =
        ContentPaths::PackagePath(package->chapter, package->name, package->kind, true)->ToUtf8();
    const std::string bytes = WriteSource("board.bin", 5000);
    auto* downloader = Tarvik::New<downloadtest::FileCopyDownloader>();
    downloader->source = Tarvik::String::New(m_Folder.Path("board.bin"));

    downloader->declared = 5000;
    Tarvik::FileStream* target = storage->OpenWrite(package);
    Tarvik::TaskOf<ContentPackage*>* done = downloader->DownloadAsync(package, target, Recorder());
    ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    ASSERT_TRUE(done->get_IsCompletedSuccessfully());
    // The answer is the very package object passed in, not a copy.
    EXPECT_EQ(package, done->get_Result());
    // After a success the target is still the caller's to close; a failed download closes it
    // itself, as the end of this test shows.
    target->Dispose();
    EXPECT_TRUE(ReadAll(temporary) == bytes);
    EXPECT_EQ(std::vector<float>{1.0f}, downloadtest::Reports());

    // The source declares more than it holds: the download fails, its target is closed and the temporary
    // file is gone, so nothing half-written can be committed.
    downloader->declared = 5001;
    // Nothing committed the first download, so its finished temporary file was still in place. The
    // final Exists check therefore shows a real removal and not merely a file that was never made.
    target = storage->OpenWrite(package);
    Tarvik::TaskOf<ContentPackage*>* cut = downloader->DownloadAsync(package, target, Recorder());
    ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    ASSERT_TRUE(cut->get_IsFaulted());
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::IOException>(cut->get_Exception()));
    EXPECT_FALSE(Tarvik::File::Exists(Tarvik::String::New(temporary)));
    // Flushing raises because the failed download has already disposed the stream. The 23
    // characters are the exception's name.
    EXPECT_EQ("ObjectDisposedException", RaisedBy([&] { target->Flush(); }).substr(0, 23));
}
} // namespace

/*
 * Compares the installed manifest with a remote one and fetches the packages that differ, from the
 * application package or from the server. DownloadAsync wraps RunAsync and turns its exceptions
 * into a logged false. RunAsync lists the chapter packages, counts them with the root packages,
 * asks the player for consent before a server download, then fetches the roots first and the
 * chapters after. FetchAsync streams one package into the storage and commits it, and only then
 * does RunAsync record it in the local manifest. The counting and the fetching loop over the
 * chapters have to stop at the same one.
 */
#include "game/boot/content/ContentDownloader.h"

#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentUrls.h"
#include "game/boot/content/ManifestLoader.h"
#include "game/boot/content/PackageDownloader.h"
#include "game/boot/profile/TextFormat.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Progress.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
// The player's answer to one consent popup.
class ContentConsent final : public Tarvik::Object
{
    TARVIK_CLASS(ContentConsent, Tarvik::Object)

public:
    ContentConsent() = default;
    LockCounter* counter = nullptr;
    // Stays false unless the confirm callback runs, so cancelling needs only to release the
    // counter.
    bool given = false;
};

namespace
{
std::string VersionText(ContentPackage* package)
{
    return package != nullptr ? std::to_string(package->version) : std::string("none");
}

void DownloaderLog(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text));
}

std::string NameText(ContentPackage* package)
{
    return package != nullptr && package->name != nullptr ? package->name->ToUtf8() : std::string();
}

// The slot of the entry that holds packages of the kind; null for kinds a chapter entry does not hold.
ContentPackage** SlotOf(ChapterEntry* entry, ContentKind kind)
{
    switch (kind)
    {
    case ContentKind::ChapterArchive:
        return &entry->kind0Package;
    case ContentKind::ChapterInfo:
        return &entry->kind1Package;
    case ContentKind::ChapterBoard:
        return &entry->kind2Package;
    case ContentKind::ChapterEconomy:
        return &entry->kind3Package;
    case ContentKind::ChapterExtras:
        return &entry->kind6Package;
    // RunAsync relies on this null to leave the entry alone for a kind without a slot.
    default:
        return nullptr;
    }
}

// Raises a null reference error that DownloadAsync can catch, where using a null pointer directly
// would be undefined behaviour.
ContentPackage* Required(ContentPackage* package)
{
    if (package == nullptr)
        Tarvik::detail::ThrowNullReference();
    return package;
}
} // namespace

ContentDownloader::ContentDownloader(IManifestLoader* manifestLoader, PopupService* popupService)
    : storage(Tarvik::New<ContentStorage>()), manifestLoader(manifestLoader), popupService(popupService)
{
}

Tarvik::Async<ContentManifest*> ContentDownloader::GetManifestAsync(bool fromAppPackage)
{
    if (manifestLoader == nullptr)
        Tarvik::detail::ThrowNullReference();
    ContentManifest* manifest = co_await manifestLoader->LoadAsync(fromAppPackage);
    co_return manifest;
}

// RunAsync asks this twice about a root: first with fetching false to count, then with it true to
// decide the fetch.
bool ContentDownloader::RootChanged(ContentPackage* local, ContentPackage* remote, bool fromAppPackage, bool fetching)
{
    // Has to come first, because the later tests read local.
    if (local == nullptr)
        return true;
    // Server roots are compared for equality, so a lower remote version is fetched too; the
    // application's copy is not chosen by this number.
    if (!fromAppPackage && local->version != Required(remote)->version)
        return true;
    if (!storage->IsInstalled(local))
        return true;
    if (fromAppPackage && Required(remote)->IsOtherCopyOf(local))
        return true;
    // The version name is weighed only in the fetching pass and only for the application's copy.
    return fetching && fromAppPackage && ContentVersion::IsNewer(Required(remote)->versionName, local->versionName);
}

bool ContentDownloader::CheckPackage(ContentPackage* local, ContentPackage* remote, Tarvik::List<ContentPackage*>* list,
                                     bool fromAppPackage, std::string* report)
{
    // Tests the remote package, unlike RootChanged, which tests the local one.
    const bool remoteInstalled = remote != nullptr && storage->IsInstalled(remote);
    if (report != nullptr)
    {
        const std::string kind = remote != nullptr  ? ContentUrls::KindName(remote->kind)
                                 : local != nullptr ? ContentUrls::KindName(local->kind)
                                                    : std::string("-");
        const bool same = local != nullptr && remote != nullptr && local->version == remote->version;
        const bool otherCopy = fromAppPackage && remote != nullptr && remote->IsOtherCopyOf(local);
        *report += "  " + kind + ": local " + VersionText(local) + ", remote " + VersionText(remote) + ", " +
                   (remoteInstalled ? "installed" : "not installed") + ", " + (same ? "same version" : "new version") +
                   (otherCopy ? ", not the shipped copy" : "") + "\n";
    }
    bool fetch;
    // From the server, local 7 against remote 8 or 6 is fetched even when the remote package is
    // installed, and 7 against 7 only when it is not. From the application package differing
    // numbers do not matter: an installed package is fetched again only for a newer version name
    // or when it is another copy.
    if (local == nullptr)
        fetch = true;
    else if (!fromAppPackage && (remote == nullptr || remote->version != local->version))
        fetch = true;
    else if (remoteInstalled)
        fetch = fromAppPackage &&
                (ContentVersion::IsNewer(remote->versionName, local->versionName) || remote->IsOtherCopyOf(local));
    else
        fetch = true;
    // A null remote package always arrives here with fetch set, so the list can hold null;
    // RunAsync passes the items through Required, which then fails the update.
    if (fetch)
        list->Add(remote);
    return fetch;
}

Tarvik::List<ContentPackage*>* ContentDownloader::BuildChapterDownloads(ContentManifest* local, ContentManifest* remote,
                                                                        int32_t chapter, bool fromAppPackage)
{
    std::string report = "Chapter " + std::to_string(chapter) + " content:\n";
    ChapterEntry* remoteEntry = remote != nullptr ? remote->FindChapter(chapter) : nullptr;
    // RunAsync does not catch this, so one chapter absent from the remote manifest ends the run
    // before anything is fetched.
    if (remoteEntry == nullptr)
    {
        report += "  not in the remote manifest";
        DownloaderLog(report);
        Tarvik::Throw<Tarvik::KeyNotFoundException>(
            ("The content manifest has no chapter " + std::to_string(chapter)).c_str());
    }
    ChapterEntry* localEntry = local != nullptr ? local->FindChapter(chapter) : nullptr;
    auto* list = Tarvik::New<Tarvik::List<ContentPackage*>>();
    // Collected apart because the heading above these lines depends on any, which is known only
    // after the loop.
    std::string slots;
    bool any = false;
    // Each kind listed here needs a case in SlotOf, as its result is dereferenced without a test.
    // This is also the order of fetching within a chapter.
    for (ContentKind kind : {ContentKind::ChapterArchive, ContentKind::ChapterEconomy, ContentKind::ChapterInfo,
                             ContentKind::ChapterBoard, ContentKind::ChapterExtras})
    {
        ContentPackage* localPackage = localEntry != nullptr ? *SlotOf(localEntry, kind) : nullptr;
        // The call stands left of the operator so that it runs for every kind; with any in front,
        // the packages after the first hit would be left out of the list.
        any = CheckPackage(localPackage, *SlotOf(remoteEntry, kind), list, fromAppPackage, &slots) || any;
    }
    report += any ? "  packages to fetch:\n" : "  up to date:\n";
    report += slots;
    DownloaderLog(report);
    return list;
}

Tarvik::Async<> ContentDownloader::FetchAsync(PackageDownloader* downloader, ContentPackage* package,
                                              Tarvik::Progress<float>* progress)
{
    // Opened outside the try: if this raises, there is no stream to dispose of.
    Tarvik::FileStream* target = storage->OpenWrite(package);
    Tarvik::Exception* failure = nullptr;
    ContentPackage* landed = nullptr;
    try
    {
        landed = co_await downloader->DownloadAsync(package, target, progress);
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    // Reached on both outcomes, so the stream is disposed of before a failure is raised again or
    // the package is committed. Commit gets what the downloader returned, not the package asked
    // for.
    target->Dispose();
    if (failure != nullptr)
        Tarvik::Raise(failure);
    storage->Commit(landed);
}

void ContentDownloader::RaisePackages(int32_t done, int32_t total)
{
    if (PackagesProgressChanged != nullptr)
        PackagesProgressChanged->Invoke(done, total);
}

Tarvik::Async<bool> ContentDownloader::AskConsentAsync(int64_t totalBytes)
{
    auto* consent = Tarvik::New<ContentConsent>();
    consent->counter = Tarvik::New<LockCounter>();
    // Taken before the popup is shown, so the await below has a hold to wait for until one of the
    // callbacks releases it.
    consent->counter->Acquire();
    auto* data = Tarvik::New<MessageBoxArgs>();
    data->singleButton = true;
    data->onConfirm = Tarvik::Action<>::FromLambda(
        [consent]
        {
            // Set before the release, because the release may let the waiting coroutine go on and
            // read it.
            consent->given = true;
            consent->counter->Release();
        });
    data->onCancel = Tarvik::Action<>::FromLambda([consent] { consent->counter->Release(); });
    data->confirmLabel = Zorva::Kits::LocalizationTable::Text(kConsentButtonKey);
    data->message = Zorva::Kits::LocalizationTable::Text(kConsentMessageKey, TextFormat::FormatBytes(totalBytes));
    // Without a popup service a server download cannot be agreed to; the error ends as false in
    // DownloadAsync.
    if (popupService == nullptr)
        Tarvik::detail::ThrowNullReference();
    popupService->Show(PopupService::kMessagePopup, data);
    co_await consent->counter->get_Notifier();
    co_await Tarvik::Task::Delay(10);
    co_return consent->given;
}

Tarvik::Async<bool> ContentDownloader::DownloadAsync(ContentManifest* local, ContentManifest* remote,
                                                     ContentOptions* options)
{
    const bool fromAppPackage = options != nullptr && options->fromAppPackage;
    Tarvik::Exception* failure = nullptr;
    bool answer = false;
    try
    {
        answer = co_await RunAsync(local, remote, options);
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    if (failure != nullptr)
    {
        Tarvik::String* message = failure->GetMessage();
        Tarvik::String* trace = failure->GetStackTrace();
        auto* line =
            Tarvik::String::New("Content update failed: " + (message != nullptr ? message->ToUtf8() : std::string()) +
                                "\n--- " + (trace != nullptr ? trace->ToUtf8() : std::string()));
        if (fromAppPackage)
            ZorvaEngine::Debug::Log(line);
        else
            ZorvaEngine::Debug::LogError(line);
        co_return false;
    }
    co_return answer;
}

Tarvik::Async<bool> ContentDownloader::RunAsync(ContentManifest* local, ContentManifest* remote,
                                                ContentOptions* options)
{
    if (local == nullptr || remote == nullptr || options == nullptr)
        Tarvik::detail::ThrowNullReference();
    const bool fromAppPackage = options->fromAppPackage;
    DownloaderLog("Content update: local root " +
        (local->rootPackage1 != nullptr ? std::to_string(local->rootPackage1->version) : std::string()) +
        ", remote root " + VersionText(remote->rootPackage1) + ", " +
        (local->rootPackage1 != nullptr && storage->IsInstalled(local->rootPackage1) ? "installed" : "not installed"));

    PackageDownloader* downloader = fromAppPackage
                                        ? static_cast<PackageDownloader*>(Tarvik::New<AppPackageDownloader>())
                                        : Tarvik::New<ServerPackageDownloader>();
    ContentDownloader* self = this;
    // Listeners hear of server progress only; an installation from the application package makes
    // the same reports without reaching them.
    auto* progress = Tarvik::New<Tarvik::Progress<float>>(Tarvik::Action<float>::FromLambda(
        [self, fromAppPackage](float value)
        {
            if (!fromAppPackage && self->ProgressChanged != nullptr)
                self->ProgressChanged->Invoke(value);
        }));
    progress->Report(0.0f);

    auto* chapterDownloads = Tarvik::New<Tarvik::List<ContentPackage*>>();
    for (int32_t chapter = options->firstChapter; chapter <= options->lastChapter; ++chapter)
    {
        Tarvik::List<ContentPackage*>* list = BuildChapterDownloads(local, remote, chapter, fromAppPackage);
        for (int32_t i = 0; i < list->Count(); ++i)
            chapterDownloads->Add((*list)[i]);
    }

    int32_t toDownload = 0;
    int32_t done = 0;
    int64_t totalBytes = 0;
    // The fetching loop walks this array by index together with rootBase and rootSpan, so the
    // three must keep the same order and length.
    ContentPackage* ContentManifest::*const roots[] = {&ContentManifest::rootPackage1, &ContentManifest::rootPackage3,
                                                       &ContentManifest::rootPackage2};
    for (auto root : roots)
        if (RootChanged(local->*root, remote->*root, fromAppPackage, false))
        {
            ++toDownload;
            totalBytes += Required(remote->*root)->size;
            if (fromAppPackage && Required(remote->*root)->IsOtherCopyOf(local->*root))
                DownloaderLog("Content update: the installed " + NameText(remote->*root) +
                    " is not the application package's copy of its version; installing that copy");
        }
    bool lastHadPackages = false;
    for (int32_t chapter = options->firstChapter; chapter <= options->lastChapter; ++chapter)
    {
        lastHadPackages = false;
        for (int32_t i = 0; i < chapterDownloads->Count(); ++i)
        {
            ContentPackage* package = Required((*chapterDownloads)[i]);
            if (package->chapter != chapter)
                continue;
            ++toDownload;
            totalBytes += package->size;
            lastHadPackages = true;
        }
        // From the server one run covers just the first chapter that needs packages. For chapters
        // 3 to 5 with 3 up to date, 4 lacking two packages and 5 lacking three, only the two of
        // chapter 4 are counted; from the application package all five are.
        if (lastHadPackages && !fromAppPackage)
            break;
    }
    DownloaderLog(std::string("Content update: the last chapter examined ") +
        (lastHadPackages ? "has packages to fetch" : "is up to date"));

    if (!fromAppPackage && toDownload > 0)
    {
        // Asked once for roots and chapters together and before the first fetch, so a refusal
        // leaves the storage and the local manifest unchanged.
        const bool consent = co_await AskConsentAsync(totalBytes);
        if (!consent)
            co_return false;
    }
    RaisePackages(done, toDownload);

    // The roots fill 0 to 0.2 of the progress. The second one, half done, reports 0.1 + 0.05 * 0.5
    // = 0.125.
    const float rootBase[] = {0.0f, 0.1f, 0.15f};
    const float rootSpan[] = {0.1f, 0.05f, 0.05f};
    for (int32_t r = 0; r < 3; ++r)
    {
        auto root = roots[r];
        if (!RootChanged(local->*root, remote->*root, fromAppPackage, true))
            continue;
        ContentPackage* package = Required(remote->*root);
        const float base = rootBase[r];
        const float span = rootSpan[r];
        auto* packageProgress = Tarvik::New<Tarvik::Progress<float>>(
            Tarvik::Action<float>::FromLambda([progress, base, span](float p) { progress->Report(base + span * p); }));
        co_await FetchAsync(downloader, package, packageProgress);
        // Recorded as soon as the package is committed, so a later failure keeps this root in the
        // local manifest object; nothing here writes that manifest to disk.
        local->*root = package;
        ++done;
        RaisePackages(done, toDownload);
    }

    for (int32_t chapter = options->firstChapter; chapter <= options->lastChapter; ++chapter)
    {
        auto* packages = Tarvik::New<Tarvik::List<ContentPackage*>>();
        // Grouped by the package's own chapter number, so one whose number lies outside the range
        // is neither counted nor fetched.
        for (int32_t i = 0; i < chapterDownloads->Count(); ++i)
            if (Required((*chapterDownloads)[i])->chapter == chapter)
                packages->Add((*chapterDownloads)[i]);
        const int32_t count = packages->Count();
        // Packages share the progress evenly, whatever their size: of four, each gets a quarter of
        // kChapterShare, and the third starts at kRootShare plus two quarters. The test avoids
        // dividing by zero for a chapter with nothing to fetch.
        const float weight = count > 0 ? kChapterShare / static_cast<float>(count) : 0.0f;
        float offset = 0.0f;
        DownloaderLog("Content update: chapter " + std::to_string(chapter) + " fetches " + std::to_string(count) + " packages");
        for (int32_t i = 0; i < count; ++i)
        {
            ContentPackage* package = (*packages)[i];
            ++done;
            const float base = kRootShare + offset;
            auto* packageProgress = Tarvik::New<Tarvik::Progress<float>>(Tarvik::Action<float>::FromLambda(
                [progress, base, weight](float p) { progress->Report(base + weight * p); }));
            co_await FetchAsync(downloader, package, packageProgress);
            // Looked up again for each package, because the one before may have added the entry.
            ChapterEntry* entry = local->FindChapter(chapter);
            if (entry == nullptr)
            {
                entry = Tarvik::New<ChapterEntry>();
                entry->chapter = chapter;
                auto* chapters = Tarvik::New<Tarvik::List<ChapterEntry*>>();
                for (int32_t c = 0; local->chapters != nullptr && c < local->chapters->Count(); ++c)
                    chapters->Add((*local->chapters)[c]);
                chapters->Add(entry);
                local->chapters = chapters;
            }
            if (ContentPackage** slot = SlotOf(entry, package->kind))
                *slot = package;
            offset += weight;
            RaisePackages(done, toDownload);
        }
        // The same stop as in the counting loop; without it more would be fetched than the player
        // agreed to.
        if (count > 0 && !fromAppPackage)
            break;
    }
    progress->Report(1.0f);
    // False for the application package when the counting pass found nothing to install; a server
    // run with nothing to fetch answers true.
    co_return !(fromAppPackage && toDownload == 0);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ContentConsent, kGameImage, "Game", "ContentConsent")
{
    r.Field("counter", &ContentConsent::counter);
    r.Field("given", &ContentConsent::given);
}
TARVIK_REGISTER(IContentSource, kGameImage, "Game", "IContentSource") {}
TARVIK_REGISTER(ContentDownloader, kGameImage, "Game", "ContentDownloader")
{
    r.Implements<IContentSource>();
    // Registered as a plain field, since the constructor makes the storage itself; the other two
    // are registered for injection.
    r.Field("storage", &ContentDownloader::storage);
    Zorva::Kits::InjectField(r, "manifestLoader", &ContentDownloader::manifestLoader);
    Zorva::Kits::InjectField(r, "popupService", &ContentDownloader::popupService);
}

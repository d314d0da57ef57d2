/*
 * Brings the installed content up to date in two passes, first from the application package and
 * then from the server, and reinstalls content that does not load. Both passes run
 * ContentCache::CheckForUpdateAsync, which fetches a manifest, checks the application version,
 * clears the cache for a newer generation, downloads, and saves the manifest only after a
 * successful download. UpdateAsync and RepairAsync choose the origin by setting fromAppPackage on
 * the caller's options object, so two runs must not share one at the same time. The source must be
 * injected before either is called; without a signal bus the update still runs but reports no
 * progress.
 */
#include "game/boot/content/ContentUpdater.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentPaths.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
void UpdaterLog(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text));
}

// The package itself must not be null, but its name may be. A package "board" of kind 2 and
// version 7 gives "board (kind 2, version 7)".
std::string PackageText(ContentPackage* package)
{
    return (package->name != nullptr ? package->name->ToUtf8() : std::string()) + " (kind " +
           std::to_string(static_cast<int32_t>(package->kind)) + ", version " + std::to_string(package->version) + ")";
}

// Content servers list no hashes: a package the server leaves at its installed version keeps the hash of the
// copy installed, so that the next start does not take it for another copy of the application package's.
void KeepInstalledHashes(ContentManifest* installed, ContentManifest* remote)
{
    const auto keep = [](ContentPackage* from, ContentPackage* to)
    {
        // Name, kind and version must all match. With version 7 and hash "a" installed, a remote
        // version 7 without a hash receives "a"; a remote version 8 keeps null, because the old
        // hash describes other bytes. A hash already present in the remote manifest is never
        // overwritten.
        if (from != nullptr && to != nullptr && to->hash == nullptr && from->version == to->version &&
            from->kind == to->kind && Tarvik::String::Equals(from->name, to->name))
            to->hash = from->hash;
    };
    keep(installed->rootPackage1, remote->rootPackage1);
    keep(installed->rootPackage2, remote->rootPackage2);
    keep(installed->rootPackage3, remote->rootPackage3);
    for (int32_t i = 0; remote->chapters != nullptr && i < remote->chapters->Count(); ++i)
    {
        ChapterEntry* to = (*remote->chapters)[i];
        // A chapter new to the installed manifest has no hashes to hand on and is skipped.
        ChapterEntry* from = to != nullptr ? installed->FindChapter(to->chapter) : nullptr;
        if (from == nullptr)
            continue;
        keep(from->kind0Package, to->kind0Package);
        keep(from->kind1Package, to->kind1Package);
        keep(from->kind2Package, to->kind2Package);
        keep(from->kind3Package, to->kind3Package);
        keep(from->kind6Package, to->kind6Package);
    }
}
} // namespace

// The content cache's update pass lives with the updater that runs it.
Tarvik::String* ContentCache::get_ApplicationVersion()
{
    // A version set in s_ApplicationVersion takes precedence over the one the engine reports.
    return s_ApplicationVersion != nullptr ? s_ApplicationVersion : ZorvaEngine::Application::get_version();
}

Tarvik::Async<ContentUpdateResult> ContentCache::CheckForUpdateAsync(IContentSource* source, ContentOptions* options)
{
    if (source == nullptr || options == nullptr)
        Tarvik::detail::ThrowNullReference();
    // Copied before the first co_await, so the branches below agree even if the caller's options
    // change while this coroutine is suspended.
    const bool fromAppPackage = options->fromAppPackage;
    // The application package can be read offline, so only the server pass depends on the network.
    if (!fromAppPackage && ZorvaEngine::Application::get_internetReachability() == 0)
        co_return ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::NoInternet);
    ContentManifest* remote = co_await source->GetManifestAsync(fromAppPackage);
    if (remote == nullptr)
        co_return ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::UpdateFailed);
    // Stored before the test below, so the required version is known even when the pass ends with
    // ApplicationTooOld.
    SetRequiredAppVersion(remote->minAppVersion);
    // Stands before the clearing and the download, so an application that is too old for the new
    // content keeps what it has installed.
    if (!ContentVersion::IsAtLeast(get_ApplicationVersion(), remote->minAppVersion))
        co_return ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::ApplicationTooOld);
    ContentManifest* installed = GetManifest();
    // Only a strictly higher generation clears: installed 3 and remote 4 does, while remote 3 or 2
    // leaves the files alone.
    if (installed->manifestVersion < remote->manifestVersion)
    {
        UpdaterLog("Content generation " + std::to_string(remote->manifestVersion) + " replaces " +
            std::to_string(installed->manifestVersion) + ": clearing the cache");
        GetStorage()->ClearAll();
    }
    UpdaterLog("Content update of chapters " + std::to_string(options->firstChapter) + " to " +
        std::to_string(options->lastChapter) + (fromAppPackage ? " from the application package" : " from the server"));
    const bool ok = co_await source->DownloadAsync(GetManifest(), remote, options);
    bool saved = false;
    // Has to run before SaveManifest, which stores the remote manifest in place of the installed
    // one; the hashes would otherwise be lost with the old manifest.
    if (ok && !fromAppPackage)
        KeepInstalledHashes(GetManifest(), remote);
    // The server's manifest replaces the installed one, while the application package's is merged
    // into it. After a failed download neither happens, and the pass answers UpdateFailed, as it
    // does when saving fails.
    if (ok)
        saved = fromAppPackage ? MergeAndSaveManifest(remote) : SaveManifest(remote);
    UpdaterLog(std::string("Content update pass ") + (fromAppPackage ? "(application package)" : "(server)") +
        " ended: " + (saved ? "manifest installed" : "manifest unchanged") + ".");
    co_return saved ? ContentUpdateResult::Of(ContentUpdateStatus::Succeeded)
                    : ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::UpdateFailed);
}

Tarvik::Async<ContentUpdateResult> ContentUpdater::UpdateAsync(ContentOptions* options)
{
    if (options == nullptr || source == nullptr)
        Tarvik::detail::ThrowNullReference();
    ZorvaEngine::Resources::UnloadUnusedAssets();
    options->fromAppPackage = true;
    // Runs before the progress handlers are attached, so this pass sends no progress signals.
    const ContentUpdateResult first = co_await ContentCache::CheckForUpdateAsync(source, options);

    // Created on the first update and kept, so that the removal below passes the same delegate
    // objects that were added, and later updates reuse them.
    if (m_ProgressHandler == nullptr)
    {
        m_ProgressHandler = Tarvik::Action<float>::Create(this, &ContentUpdater::OnProgress);
        m_PackagesHandler = Tarvik::Action<int32_t, int32_t>::Create(this, &ContentUpdater::OnPackagesProgress);
    }
    source->add_ProgressChanged(m_ProgressHandler);
    source->add_PackagesProgressChanged(m_PackagesHandler);
    options->fromAppPackage = false;
    const ContentUpdateResult second = co_await ContentCache::CheckForUpdateAsync(source, options);
    // Detached again because the source outlives this call: handlers left on it would run twice
    // after the next update's add, and the repair pass would send progress too.
    source->remove_ProgressChanged(m_ProgressHandler);
    source->remove_PackagesProgressChanged(m_PackagesHandler);

    const bool failed = second.status != ContentUpdateStatus::Succeeded;
    // Indexed by the numeric value of the error, so the order must follow the enum: UpdateFailed
    // is 3 and picks the last text. ContentNotLoadable is 5 and has no text here, which the bound
    // in the log line below allows for.
    static const char* const kErrors[] = {"None", "NoInternet", "ApplicationTooOld", "UpdateFailed"};
    const auto error = static_cast<size_t>(second.error);
    UpdaterLog(std::string("Content update finished: ") + (failed ? "Failed " : "Succeeded") +
        (failed && error < 4 ? kErrors[error] : ""));
    ZorvaEngine::Resources::UnloadUnusedAssets();
    // A failed server pass is forgiven when the application package's pass succeeded: NoInternet
    // after a good first pass answers Succeeded. If both fail, the server's error is returned, and
    // a successful server pass counts whatever the first one gave.
    co_return failed&& first.status == ContentUpdateStatus::Succeeded ? first : second;
}

Tarvik::Async<ContentUpdateResult> ContentUpdater::RepairAsync(ContentOptions* options)
{
    if (options == nullptr || source == nullptr)
        Tarvik::detail::ThrowNullReference();
    // Stands as the answer when everything loads; the source is then not asked for anything.
    ContentUpdateResult result = ContentUpdateResult::Of(ContentUpdateStatus::Succeeded);
    // Content installed by another build (or damaged) can sit under the version the application ships: what
    // does not load is installed again from the application package, and what still does not load is answered
    // as a failure, so that the start-up reports it instead of starting a game without its data.
    Tarvik::List<ContentPackage*>* unloadable =
        ContentCache::FindUnloadablePackages(options->firstChapter, options->lastChapter);
    if (unloadable->Count() > 0)
    {
        for (int32_t i = 0; i < unloadable->Count(); ++i)
        {
            ContentPackage* package = (*unloadable)[i];
            ZorvaEngine::Debug::LogError(
                Tarvik::String::New("Installed content does not load: " + PackageText(package) +
                                    "; installing the application package's copy again"));
            // The installed version may equal the shipped one, so the file has to be gone for the
            // next pass to install it again.
            ContentCache::GetStorage()->Remove(package);
        }
        options->fromAppPackage = true;
        const ContentUpdateResult again = co_await ContentCache::CheckForUpdateAsync(source, options);
        options->fromAppPackage = false;
        // This second search decides the result, not the status of the pass, which only reaches
        // the log: a pass that succeeded still ends in ContentNotLoadable if one package does not
        // load.
        unloadable = ContentCache::FindUnloadablePackages(options->firstChapter, options->lastChapter);
        for (int32_t i = 0; i < unloadable->Count(); ++i)
            ZorvaEngine::Debug::LogError(Tarvik::String::New(
                "Content does not load from the application package either: " + PackageText((*unloadable)[i])));
        if (unloadable->Count() > 0)
            result = ContentUpdateResult::Of(ContentUpdateStatus::Failed, ContentUpdateError::ContentNotLoadable);
        else
            UpdaterLog(std::string("Installed content repaired; the application package's pass ") +
                (again.status == ContentUpdateStatus::Succeeded ? "succeeded" : "failed"));
    }

    co_return result;
}

void ContentUpdater::OnProgress(float progress)
{
    auto* signal = Tarvik::New<ContentProgressSignal>();
    signal->Progress = progress;
    // Without a bus the progress is dropped and the download goes on.
    if (signalBus != nullptr)
        signalBus->Fire(signal);
}

void ContentUpdater::OnPackagesProgress(int32_t done, int32_t total)
{
    auto* signal = Tarvik::New<ContentPackagesSignal>();
    signal->Done = done;
    signal->ToDownload = total;
    if (signalBus != nullptr)
        signalBus->Fire(signal);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER_ENUM(ContentUpdateStatus, kGameImage, "Game", "ContentUpdateStatus");
TARVIK_REGISTER_ENUM(ContentUpdateError, kGameImage, "Game", "ContentUpdateError");
TARVIK_REGISTER(ContentUpdateResult, kGameImage, "Game", "ContentUpdateResult")
{
    r.Field("status", &ContentUpdateResult::status);
    r.Field("error", &ContentUpdateResult::error);
    r.Method("get_Status", &ContentUpdateResult::get_Status);
    r.Method("get_Error", &ContentUpdateResult::get_Error);
}
TARVIK_REGISTER(ContentUpdater, kGameImage, "Game", "ContentUpdater")
{
    // Both fields are filled by injection. The update and repair calls throw when source is null,
    // while signalBus may stay null.
    Zorva::Kits::InjectField(r, "source", &ContentUpdater::source);
    Zorva::Kits::InjectField(r, "signalBus", &ContentUpdater::signalBus);
    r.Method("UpdateAsync", &ContentUpdater::UpdateAsync);
    r.Method("RepairAsync", &ContentUpdater::RepairAsync);
    r.Method("OnProgress", &ContentUpdater::OnProgress);
    r.Method("OnPackagesProgress", &ContentUpdater::OnPackagesProgress);
}

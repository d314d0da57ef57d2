#pragma once
// Brings the installed content up to date with a newer manifest: compares the two manifests package by
// package, asks the player before fetching from the server, fetches the changed packages one at a time into
// the content storage, records each landed package in the installed manifest in memory, and reports
// progress (a fraction of the whole run, and packages done of packages to fetch). Taking the content the
// application package ships asks nothing and reports no fraction. Failures answer false and are logged once.
// Main thread only; runs are not guarded against overlap.

#include "game/boot/content/ContentRecords.h"
#include "game/boot/content/ContentStorage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Progress.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <string>

namespace Game
{
class ContentOptions;
class IManifestLoader;
class PackageDownloader;
class PopupService;

class IContentSource
{
    TARVIK_INTERFACE(IContentSource)

public:
    // True when the run finished; the local manifest is changed in place.
    virtual Tarvik::Async<bool> DownloadAsync(ContentManifest* local, ContentManifest* remote,
                                              ContentOptions* options) = 0;
    // Null when the manifest cannot be had.
    virtual Tarvik::Async<ContentManifest*> GetManifestAsync(bool fromAppPackage) = 0;
    virtual void add_ProgressChanged(Tarvik::Action<float>* handler) = 0;
    virtual void remove_ProgressChanged(Tarvik::Action<float>* handler) = 0;
    virtual void add_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* handler) = 0;
    virtual void remove_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* handler) = 0;

protected:
    ~IContentSource() = default;
};

class ContentDownloader final : public Tarvik::Object, public IContentSource
{
    TARVIK_CLASS(ContentDownloader, Tarvik::Object)

public:
    static constexpr const char* kConsentButtonKey = "content.consent.button";
    static constexpr const char* kConsentMessageKey = "content.consent.message";
    // The three root packages share the first fifth of a run's progress, the chapter packages the rest: one
    // float step below 0.8, so that the last chapter report stays below the run's closing 1.
    static constexpr float kRootShare = 0.2f;
    static constexpr float kChapterShare = 0.79999995f;

    ContentDownloader() : ContentDownloader(nullptr, nullptr) {}
    ContentDownloader(IManifestLoader* manifestLoader, PopupService* popupService);

    Tarvik::Async<bool> DownloadAsync(ContentManifest* local, ContentManifest* remote,
                                      ContentOptions* options) override;
    Tarvik::Async<ContentManifest*> GetManifestAsync(bool fromAppPackage) override;

    void add_ProgressChanged(Tarvik::Action<float>* handler) override { Tarvik::AddHandler(ProgressChanged, handler); }
    void remove_ProgressChanged(Tarvik::Action<float>* handler) override
    {
        Tarvik::RemoveHandler(ProgressChanged, handler);
    }
    void add_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* handler) override
    {
        Tarvik::AddHandler(PackagesProgressChanged, handler);
    }
    void remove_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>* handler) override
    {
        Tarvik::RemoveHandler(PackagesProgressChanged, handler);
    }

    // The remote packages of the chapter that must be fetched. KeyNotFoundException when the remote
    // manifest lacks the chapter (its report logged first).
    Tarvik::List<ContentPackage*>* BuildChapterDownloads(ContentManifest* local, ContentManifest* remote,
                                                         int32_t chapter, bool fromAppPackage);
    // Whether the remote package of one chapter slot must be fetched; it is then added to the list. Appends a
    // line about the slot to the report when one is given.
    bool CheckPackage(ContentPackage* local, ContentPackage* remote, Tarvik::List<ContentPackage*>* list,
                      bool fromAppPackage, std::string* report);

    ContentStorage* storage = nullptr;
    IManifestLoader* manifestLoader = nullptr;
    PopupService* popupService = nullptr;
    Tarvik::Action<float>* ProgressChanged = nullptr;
    Tarvik::Action<int32_t, int32_t>* PackagesProgressChanged = nullptr;

private:
    // The rule for a root package; its last step (a newer version name in the application package) only
    // while fetching.
    bool RootChanged(ContentPackage* local, ContentPackage* remote, bool fromAppPackage, bool fetching);
    Tarvik::Async<bool> AskConsentAsync(int64_t totalBytes);
    Tarvik::Async<bool> RunAsync(ContentManifest* local, ContentManifest* remote, ContentOptions* options);
    // One package into the storage: opened, fetched, closed (also on failure) and installed.
    Tarvik::Async<> FetchAsync(PackageDownloader* downloader, ContentPackage* package,
                               Tarvik::Progress<float>* progress);
    void RaisePackages(int32_t done, int32_t total);
};
} // namespace Game

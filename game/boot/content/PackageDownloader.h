#pragma once
// Moves one content package's bytes into an open stream of the content storage. The concrete downloaders
// differ only in where the bytes come from (the application package or the content server); the shared
// part closes the target and deletes the temporary file when a download fails, and copies through one
// 4 MiB buffer so a package never has to fit in memory. Main thread only; packages go one at a time.

#include "game/boot/content/ContentRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/Progress.h"
#include "Tarvik/Stream.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class IPackageDownloader
{
    TARVIK_INTERFACE(IPackageDownloader)

public:
    // Answers the same package once its bytes are in the target.
    virtual Tarvik::Async<ContentPackage*> DownloadAsync(ContentPackage* package, Tarvik::Stream* target,
                                                         Tarvik::Progress<float>* progress) = 0;

protected:
    ~IPackageDownloader() = default;
};

class PackageDownloader : public Tarvik::Object, public IPackageDownloader
{
    TARVIK_CLASS(PackageDownloader, Tarvik::Object)

public:
    static constexpr int32_t kCopyBufferSize = 0x400000;

    // On any failure of the core: the target is closed, the package's temporary file deleted when it
    // exists, and the failure raised again.
    Tarvik::Async<ContentPackage*> DownloadAsync(ContentPackage* package, Tarvik::Stream* target,
                                                 Tarvik::Progress<float>* progress) override;

    // Copies until the source ends, reporting copied / total after each written block. A total of 0 means
    // the length is unknown: no fraction is reported then, and the copy may take at most `ceiling` bytes. A
    // source that ends before a known total, runs past it, or passes the ceiling raises IOException, so that
    // such a body never reaches the commit.
    static Tarvik::Async<> CopyWithProgressAsync(Tarvik::Stream* source, Tarvik::Stream* target, int64_t total,
                                                 Tarvik::Progress<float>* progress, int64_t ceiling);

protected:
    PackageDownloader() = default;
    virtual Tarvik::Async<> DownloadCoreAsync(ContentPackage* package, Tarvik::Stream* target,
                                              Tarvik::Progress<float>* progress) = 0;
};

// Copies the package from the content shipped in the application package.
class AppPackageDownloader final : public PackageDownloader
{
    TARVIK_CLASS(AppPackageDownloader, PackageDownloader)

public:
    static constexpr int32_t kFileBufferSize = 4096;

    AppPackageDownloader() = default;

protected:
    // FileNotFoundException when the package does not ship.
    Tarvik::Async<> DownloadCoreAsync(ContentPackage* package, Tarvik::Stream* target,
                                      Tarvik::Progress<float>* progress) override;
};

// Streams the package from the content server, one client per package.
class ServerPackageDownloader final : public PackageDownloader
{
    TARVIK_CLASS(ServerPackageDownloader, PackageDownloader)

public:
    ServerPackageDownloader() = default;

protected:
    // HttpRequestException for a status outside 200 to 299 or a failed transfer.
    Tarvik::Async<> DownloadCoreAsync(ContentPackage* package, Tarvik::Stream* target,
                                      Tarvik::Progress<float>* progress) override;
};
} // namespace Game

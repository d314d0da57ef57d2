#include "game/boot/content/PackageDownloader.h"

#include "game/boot/content/ContentPaths.h"
#include "game/util/GameImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::Async<ContentPackage*> PackageDownloader::DownloadAsync(ContentPackage* package, Tarvik::Stream* target,
                                                                Tarvik::Progress<float>* progress)
{
    // Kept in the frame, which the collector scans, until it is raised again.
    Tarvik::Exception* failure = nullptr;
    try
    {
        co_await DownloadCoreAsync(package, target, progress);
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    if (failure != nullptr)
    {
        target->Dispose();
        Tarvik::String* temporary = ContentPaths::PackagePath(package->chapter, package->name, package->kind, true);
        if (Tarvik::File::Exists(temporary))
            Tarvik::File::Delete(temporary);
        Tarvik::Raise(failure);
    }
    co_return package;
}

Tarvik::Async<> PackageDownloader::CopyWithProgressAsync(Tarvik::Stream* source, Tarvik::Stream* target,
                                                         int64_t total, Tarvik::Progress<float>* progress)
{
    auto* buffer = Tarvik::Array<uint8_t>::New(kCopyBufferSize);
    int64_t copied = 0;
    for (;;)
    {
        const int32_t read = source->Read(buffer, 0, kCopyBufferSize);
        if (read == 0)
            break;
        co_await target->WriteAsync(buffer, 0, read);
        copied += read;
        if (progress != nullptr && total > 0)
            progress->Report(static_cast<float>(copied) / static_cast<float>(total));
    }
    if (total > 0 && copied < total)
        Tarvik::Throw<Tarvik::IOException>(Tarvik::String::New("The package ended after " + std::to_string(copied) +
                                                                " of " + std::to_string(total) + " bytes"));
}
} // namespace Game

TARVIK_REGISTER(Game::IPackageDownloader, Game::kGameImage, "Game", "IPackageDownloader") {}
TARVIK_REGISTER(Game::PackageDownloader, Game::kGameImage, "Game", "PackageDownloader")
{
    r.Implements<Game::IPackageDownloader>();
}

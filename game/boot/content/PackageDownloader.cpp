/*
 * Downloads run in two layers: DownloadAsync wraps the source-specific DownloadCoreAsync and
 * cleans up if it throws. Each core opens its source, passes it to the shared copy loop with the
 * length it knows, closes what it opened, and flushes the target only after a complete copy. On
 * success the target is left open for the caller, while on failure it is already closed when the
 * exception arrives.
 */
#include "game/boot/content/PackageDownloader.h"

#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentUrls.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/HttpClient.h"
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
        // The handler only records the exception, so the cleanup and the second raise run outside
        // it.
        failure = error.Get();
    }
    if (failure != nullptr)
    {
        // Closing comes before the delete, because some platforms refuse to remove a file that a
        // stream still holds.
        target->Dispose();
        Tarvik::String* temporary = ContentPaths::PackagePath(package->chapter, package->name, package->kind, true);
        if (Tarvik::File::Exists(temporary))
            Tarvik::File::Delete(temporary);
        Tarvik::Raise(failure);
    }
    co_return package;
}

// Neither stream is closed or flushed here; that stays with the callers. With a total of 10 MiB
// and full reads, the blocks are 4, 4 and 2 MiB and the reports are 0.4, 0.8 and 1.0.
Tarvik::Async<> PackageDownloader::CopyWithProgressAsync(Tarvik::Stream* source, Tarvik::Stream* target, int64_t total,
                                                         Tarvik::Progress<float>* progress, int64_t ceiling)
{
    // One buffer serves the whole copy, which works because each write is awaited before the next
    // read overwrites it.
    auto* buffer = Tarvik::Array<uint8_t>::New(kCopyBufferSize);
    int64_t copied = 0;
    for (;;)
    {
        // A read may bring fewer bytes than asked for, so only the returned count is written. Zero
        // marks the end of the source.
        const int32_t read = co_await source->ReadAsync(buffer, 0, kCopyBufferSize);
        if (read == 0)
            break;
        copied += read;
        // Checked before the block is written: a body that runs past its length never fills the disk.
        if (total > 0 && copied > total)
            Tarvik::Throw<Tarvik::IOException>(
                Tarvik::String::New("The package runs past its declared " + std::to_string(total) + " bytes"));
        // A body of exactly the ceiling still passes; the first byte beyond it fails.
        if (total <= 0 && copied > ceiling)
            Tarvik::Throw<Tarvik::IOException>(Tarvik::String::New(
                "The package of undeclared length runs past the ceiling of " + std::to_string(ceiling) + " bytes"));
        co_await target->WriteAsync(buffer, 0, read);
        if (progress != nullptr && total > 0)
            progress->Report(static_cast<float>(copied) / static_cast<float>(total));
    }
    // A source that closes early ends the loop normally, so the shortfall shows only here: 60
    // bytes of a total of 100 throw. With a total of 0 there is nothing to compare with, and the
    // end is accepted.
    if (total > 0 && copied < total)
        Tarvik::Throw<Tarvik::IOException>(Tarvik::String::New("The package ended after " + std::to_string(copied) +
                                                               " of " + std::to_string(total) + " bytes"));
}

Tarvik::Async<> AppPackageDownloader::DownloadCoreAsync(ContentPackage* package, Tarvik::Stream* target,
                                                        Tarvik::Progress<float>* progress)
{
    Tarvik::String* path =
        ContentUrls::PackageUri(package->chapter, package->kind, package->version, true)->get_LocalPath();
    ZorvaEngine::Debug::Log(Tarvik::String::New("Copying shipped package " + path->ToUtf8()));
    // The file is opened before the try: if opening throws, there is nothing to dispose yet.
    auto* file = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Open, Tarvik::FileAccess::Read,
                                                 Tarvik::FileShare::None, kFileBufferSize, false);
    Tarvik::Exception* failure = nullptr;
    try
    {
        // The file's own length is both total and ceiling. The ceiling matters only for an empty
        // file, where it is 0, so MaxPackageBytes does not apply to shipped packages.
        const int64_t length = file->get_Length();
        co_await CopyWithProgressAsync(file, target, length, progress, length);
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    file->Dispose();
    if (failure != nullptr)
        Tarvik::Raise(failure);
    co_await target->FlushAsync();
}

Tarvik::Async<> ServerPackageDownloader::DownloadCoreAsync(ContentPackage* package, Tarvik::Stream* target,
                                                           Tarvik::Progress<float>* progress)
{
    Tarvik::String* address =
        ContentUrls::PackageUri(package->chapter, package->kind, package->version, false)->get_AbsoluteUri();
    ZorvaEngine::Debug::Log(
        Tarvik::String::New("Downloading " + ContentUrls::KindName(package->kind) + " from " + address->ToUtf8()));
    auto* client = Tarvik::New<Tarvik::HttpClient>();
    Tarvik::HttpResponseMessage* response = nullptr;
    Tarvik::Stream* body = nullptr;
    Tarvik::Exception* failure = nullptr;
    try
    {
        // The call returns once the headers are in, so the body can be streamed in blocks instead
        // of being collected in memory first.
        response = co_await client->GetAsync(address, Tarvik::HttpCompletionOption::ResponseHeadersRead);
        // The status is checked before the body is opened, so an error page is never copied as
        // package bytes.
        response->EnsureSuccessStatusCode();
        const int64_t declared = response->get_Content()->get_ContentLength();
        // A length that is zero or negative becomes 0, which switches the copy to the configured
        // ceiling.
        const int64_t total = declared > 0 ? declared : 0;
        body = co_await response->get_Content()->ReadAsStreamAsync();
        co_await CopyWithProgressAsync(body, target, total, progress, ContentUrls::get_Settings()->MaxPackageBytes);
    }
    catch (const Tarvik::ThrownException& error)
    {
        failure = error.Get();
    }
    // Body and response stay null when the failure came before they were obtained. They are
    // released in reverse order of creation, on success and failure alike.
    if (body != nullptr)
        body->Dispose();
    if (response != nullptr)
        response->Dispose();
    client->Dispose();
    if (failure != nullptr)
        Tarvik::Raise(failure);
    co_await target->FlushAsync();
}
} // namespace Game

TARVIK_REGISTER(Game::IPackageDownloader, Game::kGameImage, "Game", "IPackageDownloader") {}
TARVIK_REGISTER(Game::PackageDownloader, Game::kGameImage, "Game", "PackageDownloader")
{
    // The interface is registered once on the base class; both concrete downloaders register with
    // empty bodies.
    r.Implements<Game::IPackageDownloader>();
}
TARVIK_REGISTER(Game::AppPackageDownloader, Game::kGameImage, "Game", "AppPackageDownloader") {}
TARVIK_REGISTER(Game::ServerPackageDownloader, Game::kGameImage, "Game", "ServerPackageDownloader") {}

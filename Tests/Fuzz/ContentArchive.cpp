// Fuzzes a downloaded chapter archive the way the content cache takes it: the bytes are the archive's
// temporary file, the commit clears the chapter's data files and unpacks the archive into the chapter folder,
// and the cache asks whether the chapter's archive is installed. Whatever the archive holds, nothing may be
// written outside the chapter folder and no link may appear: the target aborts when the sandbox around the
// persistent data path holds anything else afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentStorage.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"

namespace
{
std::string g_Documents; // the persistent data path
std::string g_Chapter;   // the one folder the archive may fill

bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Content Archive Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    // The persistent data path is made through the engine's file system.
    CreateVirtualFileSystem();
    g_Documents = fuzzsandbox::Make("zorva-content-fuzz") + "/documents";
    g_Chapter = g_Documents + "/chapters/0";
    mkdir(g_Documents.c_str(), 0755);
    static std::string documents = g_Documents;
    HostFolders folders;
    folders.documents = documents.c_str();
    SetHostFolders(folders);
    if (Game::ContentPaths::get_CacheRoot()->ToUtf8() != g_Documents)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        auto* package = Tarvik::New<Game::ContentPackage>();
        package->chapter = 0;
        package->name = Tarvik::String::New("levels");
        package->kind = Game::ContentKind::ChapterArchive;
        Game::ContentStorage* storage = Game::ContentCache::GetStorage();
        // The downloader's file (written here without its 4 MiB stream buffer, which the collector would not
        // give back between runs), then the commit and the question the update run asks.
        mkdir((g_Documents + "/chapters").c_str(), 0755);
        mkdir(g_Chapter.c_str(), 0755);
        std::FILE* file =
            std::fopen(Game::ContentPaths::PackagePath(0, package->name, package->kind, true)->ToUtf8().c_str(), "wb");
        if (file == nullptr)
            std::abort();
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        storage->Commit(package);
        storage->IsInstalled(package);
    }
    catch (const Tarvik::ThrownException&)
    {
        // A file-system error of the commit is the update run's to report.
    }
    // Nothing but the chapter folder's own files and folders, and the folders on the way to it.
    fuzzsandbox::CheckTree(
        fuzzsandbox::Root(),
        [](const std::string& path)
        { return path == g_Documents || path == g_Documents + "/chapters" || fuzzsandbox::Within(path, g_Chapter); },
        "written outside the chapter folder");
    fuzzsandbox::RemoveTree(g_Documents + "/chapters");
    TriggerEndOfFrameCallbacks();
    return 0;
}

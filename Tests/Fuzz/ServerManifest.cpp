// Fuzzes a content manifest as it comes from the content server, the whole way a player's start-up takes it:
// the bytes after the first are the server's answer, fetched by the manifest loader from a loopback server
// and given the override of the player's test group (the first byte); the server pass of the content update
// then compares it with the installed content, asks consent in the message box (accepted), fetches what it
// names from the same server (every package answers the same few bytes) into the cache and installs the
// manifest. Script exceptions are the flow's to catch and log; a crash, a sanitizer report, a pass that never
// ends, or a file anywhere but below the persistent data path is a fault.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "Platform/iOS/NetworkReachability.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/LoopbackContentServer.cpp"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/Tests/MessageBoxResponder.cpp"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentUrls.h"
#include "game/boot/content/ManifestLoader.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
std::string g_Documents;
LoopbackContentServer* g_Server = nullptr;
// Static storage, which the collector scans.
Game::ContentDownloader* g_Source = nullptr;
Game::PlayerProfile* g_Profile = nullptr;
gametest::MessageBoxResponder* g_Message = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The application package's manifest, as the server answers it to a player of each test group (none, A, B).
void WriteManifestSeeds(const std::string& folder)
{
    const std::string manifest = fuzzcorpus::SourceFile("content/game/app-package/manifest.json");
    for (char group : {0, 1, 2})
        fuzzcorpus::WriteSeed(folder, "manifest-group" + std::to_string(int(group)), group + manifest);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteManifestSeeds);
    // The message box is a window of game objects.
    BringUpScriptFields("Server Manifest Fuzz Domain", Game::kGameImage, true);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    CreateVirtualFileSystem();
    g_Documents = fuzzsandbox::Make("zorva-manifest-fuzz") + "/documents";
    mkdir(g_Documents.c_str(), 0755);
    static std::string documents = g_Documents;
    HostFolders folders;
    folders.documents = documents.c_str();
    SetHostFolders(folders);
    ios::NetworkReachability::SetAnswer(true, ios::ReachabilityFlags::kReachable);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();

    g_Server = new LoopbackContentServer();
    g_Server->SetFallback("package bytes");
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<Game::ContentSettings>();
    settings->ServerBaseUrl = Tarvik::String::New(g_Server->BaseUrl());
    settings->AppPackageFolder = Tarvik::String::New("/content/");
    settings->ManifestTimeoutMilliseconds = 5000;
    Game::ContentUrls::set_Settings(settings);
    Game::ContentCache::set_ApplicationVersion(Tarvik::String::New("1.0"));

    g_Profile = Tarvik::New<Game::PlayerProfile>();
    auto* popups = Tarvik::New<Game::PopupService>();
    g_Message = gametest::MessageBoxResponder::Create(popups);
    g_Message->answer = gametest::MessageBoxResponder::kConfirm;
    g_Source = Tarvik::New<Game::ContentDownloader>(Tarvik::New<Game::ManifestLoader>(g_Profile), popups);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    g_Server->Put("manifest.json", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    g_Profile->Data->Group = static_cast<Game::TestGroup>(data[0]);
    Game::ContentCache::Reset();
    Game::ContentCache::set_ApplicationVersion(Tarvik::String::New("1.0"));
    try
    {
        auto* options = Tarvik::New<Game::ContentOptions>();
        options->firstChapter = 0;
        options->lastChapter = 2;
        Tarvik::Task* pass = Game::ContentCache::CheckForUpdateAsync(g_Source, options);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pass->get_IsCompleted())
        {
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::fprintf(stderr, "the update pass did not end\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    catch (const Tarvik::ThrownException&)
    {
    }
    // Nothing may appear anywhere but below the persistent data path.
    fuzzsandbox::CheckTree(
        fuzzsandbox::Root(), [](const std::string& path) { return fuzzsandbox::Within(path, g_Documents); },
        "written outside the persistent data path");
    fuzzsandbox::RemoveTree(g_Documents);
    mkdir(g_Documents.c_str(), 0755);
    TriggerEndOfFrameCallbacks();
    Tarvik::GC::Collect();
    return 0;
}

// Fuzzes a downloaded chapter archive the whole way a player takes it. The engine starts once, as the player
// starts it, on the sample data written at start-up, and the game runs to its menu, whose map shows chapter 0
// with chapter 0 finished. Each input is then chapter 1's archive as the downloader leaves it (the temporary
// file); the content cache commits it (the chapter's data files cleared, the archive unpacked into the chapter
// folder) and asks whether it is installed. The map then switches to chapter 1, which shows from what its
// folder now holds (its level data and comic bundles are read afresh), one player-loop step runs, and the map
// switches back to chapter 0, unloading chapter 1's map and bundles.
//
// What must hold whatever the archive is: nothing is written outside chapter 1's folder but the game's error log
// and no link appears (the sandbox is walked before and after the commit); a chapter 1 that does not show falls
// back to chapter 0, and chapter 0 shows again afterwards. Chapter 1's folder is put back as installed and the
// error log emptied after each input.
//
// Seeds: chapter 1's installed folder as one archive (stored) and its data files alone, written at start-up and
// added after the corpus folders given. Tests/Fuzz/ContentArchiveSeeds.py writes archives of hostile names.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "Classes/RenderingAPISelection.h"
#include "Platform/iOS/UserDefaults.h"
#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "ScriptAPI/Core/Object.h"
#include "Tests/Fuzz/FuzzPlayerData.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/content/ContentStorage.h"
#include "game/boot/profile/FileLogger.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/BundleAssetCache.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kChapter = 1;
// Chapter 1's first level: chapter 0 is finished, so chapter 1 opens and the profile stays as it is.
constexpr int32_t kChapterFirstLevel = 1001;
// Time the booted game gets to reach its menu before the first input.
constexpr int kBootSeconds = 30;
constexpr int kSettleFrames = 10;

std::string s_Sandbox;
std::string s_Chapter;  // chapter 1's folder, the one folder the archive may fill
std::string s_Pristine; // its installed files, put back after each input
std::string s_ErrorLog; // the game's record of the errors an input logged, emptied after each input
std::vector<std::string> s_Arguments;
std::vector<char*> s_ArgumentPointers;
Game::ChapterMapController* s_Map = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_ContentArchive: %s\n", what);
    std::abort();
}

// A ZIP of the files, each stored as it is.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files)
{
    auto u16 = [](std::string& out, uint32_t v) { out.append({char(v & 0xff), char((v >> 8) & 0xff)}); };
    auto u32 = [&](std::string& out, uint32_t v)
    {
        u16(out, v & 0xffff);
        u16(out, v >> 16);
    };
    std::string body, directory;
    for (const auto& [name, data] : files)
    {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const uint32_t offset = uint32_t(body.size());
        u32(body, 0x04034b50);
        u16(body, 20);
        u16(body, 0);
        u16(body, 0);
        u16(body, 0);
        u16(body, 0);
        u32(body, crc);
        u32(body, uint32_t(data.size()));
        u32(body, uint32_t(data.size()));
        u16(body, uint16_t(name.size()));
        u16(body, 0);
        body += name + data;
        u32(directory, 0x02014b50);
        u16(directory, 20);
        u16(directory, 20);
        for (int i = 0; i < 4; ++i)
            u16(directory, 0);
        u32(directory, crc);
        u32(directory, uint32_t(data.size()));
        u32(directory, uint32_t(data.size()));
        u16(directory, uint16_t(name.size()));
        for (int i = 0; i < 4; ++i)
            u16(directory, 0);
        u32(directory, 0);
        u32(directory, offset);
        directory += name;
    }
    std::string zip = body + directory;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, uint16_t(files.size()));
    u16(zip, uint16_t(files.size()));
    u32(zip, uint32_t(directory.size()));
    u32(zip, uint32_t(body.size()));
    u16(zip, 0);
    return zip;
}

bool WriteSeeds(const std::string& seeds)
{
    std::vector<std::pair<std::string, std::string>> all, data;
    for (const fs::directory_entry& entry : fs::directory_iterator(s_Pristine))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        all.emplace_back(name, bytes);
        if (entry.path().extension() == Game::ContentNames::kDataExtension)
            data.emplace_back(name, bytes);
    }
    std::error_code failed;
    fs::create_directories(seeds, failed);
    std::ofstream(seeds + "/chapter.zip", std::ios::binary) << StoredZip(all);
    std::ofstream(seeds + "/data.zip", std::ios::binary) << StoredZip(data);
    return !failed && !all.empty();
}

// As ScenePath: the seed folder joins the corpus folders after those given.
void AddCorpusFolder(int* argc, char*** argv, const std::string& folder)
{
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-' && !fs::is_directory((*argv)[i]))
            return;
    for (int i = 0; i < *argc; ++i)
        s_Arguments.emplace_back((*argv)[i]);
    s_Arguments.push_back(folder);
    for (std::string& argument : s_Arguments)
        s_ArgumentPointers.push_back(argument.data());
    s_ArgumentPointers.push_back(nullptr);
    *argc = static_cast<int>(s_Arguments.size());
    *argv = s_ArgumentPointers.data();
}

std::set<std::string> ListSandbox()
{
    std::set<std::string> paths;
    fuzzsandbox::CheckTree(
        s_Sandbox,
        [&](const std::string& path)
        {
            paths.insert(path);
            return true;
        },
        "");
    return paths;
}

void RestoreChapter()
{
    fuzzsandbox::RemoveTree(s_Chapter);
    std::error_code failed;
    fs::copy(s_Pristine, s_Chapter, fs::copy_options::recursive, failed);
    if (failed)
        Fail("chapter 1's folder could not be put back");
    if (fs::exists(s_ErrorLog))
        std::ofstream(s_ErrorLog, std::ios::trunc);
}

// The bundles chapter 1's show reads go, so that the next show reads what its folder holds.
void ForgetChapterBundles()
{
    for (const std::string& name :
         {std::string(Game::ContentNames::kChapterEconomyPrefix), std::string(Game::ContentNames::kChapterExtrasPrefix)})
        Game::BundleAssetCache::Unload(Tarvik::String::New(name + std::to_string(kChapter)));
    Game::BundleAssetCache::Unload(Game::ChapterMapController::MapName(kChapter));
}

int32_t ShownChapter()
{
    Game::ChapterMapView* view = s_Map->get_CurrentMapView();
    return ZorvaEngine::Object::op_Implicit(view) ? view->get_ChapterNumber() : -1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SetConsoleLogCallback(&Quiet);
    s_Sandbox = fuzzsandbox::Make("zorva-content-fuzz");
    if (!fuzzplayerdata::WriteSampleData(s_Sandbox))
        Fail("the sample player data could not be written");
    static const std::string documents = s_Sandbox + "/Documents", library = s_Sandbox + "/Library";
    s_ErrorLog = documents + "/" + Game::FileLogger::kFileName;
    std::error_code made;
    fs::create_directories(documents, made);
    fs::create_directories(library, made);
    // The preferences live in the library folder, as the player keeps them, never in the user's own; the
    // consent a first start asks for is kept there, as a returning player's is.
    const std::string preferences = library + "/Preferences/com.zorva.player.prefs";
    fs::create_directories(library + "/Preferences", made);
    std::ofstream(preferences) << "ni\tconsent.given\t1\n";
    ios::UserDefaults::SetStandardPath(preferences);
    HostFolders folders;
    folders.bundle = s_Sandbox.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    SetHostFolders(folders);
    char program[] = "fuzz_ContentArchive";
    char* arguments[] = {program, nullptr};
    ZorvaPrepareRuntime(1, arguments);
    SetIsBatchmode(true);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    ZorvaStartEngineNoGraphics(s_Sandbox.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    ZorvaLoadFirstScene();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBootSeconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        ZorvaRunPlayerLoopStep();
        ZorvaScene* active = GetSceneManager().GetActiveScene();
        if (active != nullptr && active->GetName() == "Menu")
            break;
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    for (int frame = 0; frame < kSettleFrames; ++frame)
        ZorvaRunPlayerLoopStep();

    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // A first start asks for a name before the map's presentations: the name is given and the window closed.
    Game::PlayerProfile* profile = container->Resolve<Game::PlayerProfile>();
    if (profile->get_PlayerName() == nullptr)
    {
        profile->set_PlayerName(Tarvik::String::New("Fuzz Player"));
        Game::KeyedObjectMap* windows = container->Resolve<Game::PopupService>();
        if (auto* name = Tarvik::As<Game::NameEntryWindow>(windows->Find(Game::MainMenuPresenter::kNameWindowId)))
            name->Hide();
        for (int frame = 0; frame < kSettleFrames; ++frame)
            ZorvaRunPlayerLoopStep();
    }
    s_Map = container->Resolve<Game::ChapterMapController>();
    Tarvik::NewStrongHandle(s_Map);
    if (ShownChapter() != 0)
        Fail("the menu shows no map of chapter 0");
    s_Chapter = Game::ContentPaths::ChapterFolder(kChapter)->ToUtf8();
    if (!fs::is_directory(s_Chapter))
        Fail("chapter 1 is not installed");
    s_Pristine = s_Sandbox + "/chapter1-installed";
    fs::copy(s_Chapter, s_Pristine, fs::copy_options::recursive, made);
    // Chapter 0 finished: chapter 1 opens without changing the profile, on every input alike.
    container->Resolve<Game::LevelProgressStore>()->SetMaxUnlockedLevel(kChapterFirstLevel);
    if (!s_Map->ChangeChapter(0, nullptr) || ShownChapter() != 0)
        Fail("chapter 0 does not show again");
    if (made || !WriteSeeds(s_Sandbox + "/seeds"))
        Fail("the seeds could not be written");
    AddCorpusFolder(argc, argv, s_Sandbox + "/seeds");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* package = Tarvik::New<Game::ContentPackage>();
    package->chapter = kChapter;
    package->name = Tarvik::String::New("chapter1data");
    package->kind = Game::ContentKind::ChapterArchive;
    const std::set<std::string> before = ListSandbox();
    try
    {
        // The downloader's file, then the commit and the question the update run asks.
        std::FILE* file = std::fopen(
            Game::ContentPaths::PackagePath(kChapter, package->name, package->kind, true)->ToUtf8().c_str(), "wb");
        if (file == nullptr)
            Fail("the archive's temporary file could not be written");
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        Game::ContentStorage* storage = Game::ContentCache::GetStorage();
        storage->Commit(package);
        storage->IsInstalled(package);
    }
    catch (const Tarvik::ThrownException&)
    {
        // A file-system error of the commit is the update run's to report.
    }
    fuzzsandbox::CheckTree(
        s_Sandbox,
        [&](const std::string& path)
        { return before.count(path) != 0 || path == s_ErrorLog || fuzzsandbox::Within(path, s_Chapter); },
        "written outside the chapter folder");

    // The chapter as installed now: shown, or the map falls back to chapter 0.
    ForgetChapterBundles();
    if (!s_Map->ChangeChapter(kChapter, nullptr))
        Fail("chapter 1 failed and chapter 0 did not show instead");
    const int32_t shown = ShownChapter();
    if (shown != kChapter && shown != 0)
        Fail("the map shows neither chapter 1 nor chapter 0");
    ZorvaRunPlayerLoopStep();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (ShownChapter() != 0 && (!s_Map->ChangeChapter(0, nullptr) || ShownChapter() != 0))
        Fail("chapter 0 does not show again");

    RestoreChapter();
    ForgetChapterBundles();
    Tarvik::GC::Collect();
    Tarvik::GC::RunPendingFinalizers();
    return 0;
}

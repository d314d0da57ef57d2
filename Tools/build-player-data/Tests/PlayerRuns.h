#pragma once
// The player-run fixtures: whole player runs through the shell's entry functions, on data written by the
// sample-data builder, each in a child process (a death test that ends with its own exit code), because the
// engine starts and stops once per process. The game runs start the sample game as `./zorva run` does.


#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ZorvaViewControllerBase+iOS.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ScreenCapture/CaptureScreenshot.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoopbackContentServer.h"
#include "Tests/Support/PNGFile.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/AnimationClipSource.h"
#include "Tools/build-player-data/AnimationSampleSceneSource.h"
#include "Tools/build-player-data/BattleSceneSource.h"
#include "Tools/build-player-data/BoardSpritesSource.h"
#include "Tools/build-player-data/BoardViewSource.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/EquipmentSampleSceneSource.h"
#include "Tools/build-player-data/GameUiSource.h"
#include "Tools/build-player-data/MapPrefabsSource.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/SkinSampleSceneSource.h"
#include "game/board/config/Economy.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/ui/BoardSignals.h"
#include "game/board/ui/SmallWidgets.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentUrls.h"
#include "game/boot/profile/NameGenerator.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/rewards/HardCodedQuests.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/ui/ChapterAsset.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/util/logviewer/LogViewerImages.h"
#include "game/util/samples/Equipment.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/SlotAttachers.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/ui/Slider.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Tarvik/Domain.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/Task.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/views/dev/BoardViewsShowcase.h"
#include "iOS/ApplicationMain.h"
#include "iOS/Bundle.h"
#include "iOS/HostWindow.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/Screen.h"
#include "iOS/TextInput.h"
#include "iOS/UserDefaults.h"
#include "iOS/UserNotificationCenter.h"
#include "iOS/ViewController.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/core/RGX_TextTools.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/InputField.h"

namespace PlayerRuns
{
// Console lines go to standard error, where the death tests read them.
inline bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}

// Ends the child with a code naming the failed check; the parent expects 0.
inline void Check(bool condition, int code, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::fflush(stderr);
        std::_Exit(code);
    }
}

// The threads of the process, by the player's own rule. The thread checker runs threads of its own that
// carry the program's name; there only the threads named otherwise (the engine names all of its threads)
// count beside the main one.
inline int CountThreadsNow()
{
    const std::vector<std::string> names = ProcessThreadNames();
    int count = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
#if defined(__SANITIZE_THREAD__)
        if (i > 0 && names[i] == names[0])
            continue;
#endif
        if (!Tarvik::IsRuntimeLongLivedThread(names[i]))
            ++count;
    }
    return count;
}

// A joined thread stays listed by the kernel for a moment after the join returns (it is still leaving), which
// a loaded machine stretches; so the count is read again for up to two seconds while it is above one. A thread
// that is really left running keeps the count up.
inline int CountThreads()
{
    int count = CountThreadsNow();
    for (int attempt = 0; attempt < 200 && count > 1; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = CountThreadsNow();
    }
    return count;
}

// An environment variable for as long as it lives.
struct EnvironmentScope
{
    EnvironmentScope(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* before = std::getenv(name))
            m_Before = before, m_Had = true;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (m_Had)
            setenv(m_Name, m_Before.c_str(), 1);
        else
            unsetenv(m_Name);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    const char* m_Name;
    std::string m_Before;
    bool m_Had = false;
};

inline int CountLive(const RuntimeType* type)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(type, objects, false);
    return static_cast<int>(objects.size());
}


inline int s_DisplayLinkDestroyed = 0;
inline int s_QuitApplication = 0;
inline void DestroyDisplayLink()
{
    ++s_DisplayLinkDestroyed;
}
inline void QuitApplication()
{
    ++s_QuitApplication;
}

inline int s_GraphicsInitialized = 0;
inline void GraphicsInitialized()
{
    ++s_GraphicsInitialized;
}

inline int s_PauseCallbacks = 0;
inline void CountPause(bool)
{
    ++s_PauseCallbacks;
}


// The root game object of the scene with this name, or null.
inline GameObject* FindRoot(ZorvaScene& scene, const char* name)
{
    IntrusiveList<Transform>& roots = scene.GetRoots();
    for (IntrusiveListNode<Transform>* node = roots.front(); node != nullptr && node != roots.end();
         node = node->GetNext())
        if (GameObject* gameObject = node->GetData()->GetGameObjectPtr())
            if (std::strcmp(gameObject->GetName(), name) == 0)
                return gameObject;
    return nullptr;
}
} // namespace PlayerRuns
using namespace PlayerRuns;

// The fixture stands outside the file-private helpers' namespace: the test files share it.
class PlayerRunTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Preferences = m_Folder.Path("prefs/player.prefs"); }

    // Writes the sample data into <folder>/Bundle.
    // Runs in the test's own process that look at the first scene from their first step build the sample without its
    // splash screen, which would hold the scene back for two and a half seconds of real time; the player's runs take
    // the data as a user's player has it, splash screen and all (BuildGameData).
    // The sample of the source tree's content is written once for all the runs of this program's build: into a
    // folder beside the program, under a lock that the processes running side by side share, and again when
    // the program (the builder's code) or a content file changed. Each test takes a copy, which it may change.
    void BuildSampleData(bool splashScreen = false)
    {
        if (!m_Content.empty())
        {
            WriteSampleData(m_Content, Bundle(), splashScreen);
            return;
        }
        namespace fs = std::filesystem;
        const std::string content = std::string(ZORVA_SOURCE_DIR) + "/content";
        const std::string shared = BuiltProgram(splashScreen ? "player-run-data/splash" : "player-run-data/plain");
        WithSharedFolder(
            shared, SampleDataSources(content),
            [&]
            {
                fs::remove_all(shared + "/Bundle");
                WriteSampleData(content, shared + "/Bundle", splashScreen);
                return !HasFailure();
            },
            [&] {
                fs::copy(shared + "/Bundle", Bundle(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            });
    }

    // The sample data of the player's own runs (the zorva-player program), as the release data has it: with its
    // splash screen.
    void BuildGameData() { BuildSampleData(true); }

    // Under a lock that the processes running side by side share: writes the folder `shared` with `write` (which
    // answers whether it succeeded) unless it was last written from the same `sources`, then, when it holds what
    // they make, hands it to `use`.
    static void WithSharedFolder(const std::string& shared, const std::string& sources,
                                 const std::function<bool()>& write, const std::function<void()>& use)
    {
        namespace fs = std::filesystem;
        fs::create_directories(shared);
        // Closing the file, however the block is left, lets the next process in.
        struct Lock
        {
            int fd;
            ~Lock()
            {
                if (fd >= 0)
                    close(fd);
            }
        } lock{open((shared + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
        ASSERT_GE(lock.fd, 0) << shared << ".lock: " << std::strerror(errno);
        ASSERT_EQ(0, flock(lock.fd, LOCK_EX)) << std::strerror(errno);
        std::string stamp;
        if (std::ifstream in{shared + "/sources"})
            stamp.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (stamp != sources)
        {
            fs::remove(shared + "/sources");
            if (write())
                std::ofstream(shared + "/sources") << sources;
        }
        if (fs::exists(shared + "/sources"))
            use();
    }

    // Writes the player data of the content into the folder in a child of its own.
    static void WriteSampleData(const std::string& content, const std::string& bundle, bool splashScreen)
    {
        EXPECT_EXIT(
            {
                PlayerInitRuntime();
                InitializeEngine();
                const bool ok = WritePlayerData(content, bundle, splashScreen ? "" : "m_ShowZorvaSplashScreen 0\n");
                CleanupEngine();
                PlayerCleanupRuntime();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }

    // What the shared sample is built from: this program, which holds the builder, and every content file, by
    // path, size and time of change.
    static std::string SampleDataSources(const std::string& content)
    {
        namespace fs = std::filesystem;
        const auto line = [](const fs::path& path)
        {
            return path.string() + " " + std::to_string(fs::file_size(path)) + " " +
                   std::to_string(fs::last_write_time(path).time_since_epoch().count()) + "\n";
        };
        std::vector<std::string> lines;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(content, fs::directory_options::follow_directory_symlink))
            if (entry.is_regular_file())
                lines.push_back(line(entry.path()));
        std::sort(lines.begin(), lines.end());
        std::string sources = line(fs::read_symlink("/proc/self/exe"));
        for (const std::string& entry : lines)
            sources += entry;
        return sources;
    }

    // The host's start: folders, preferences file, the runtime, the engine and the first scene.
    void StartPlayer(const std::string& bundle, bool batchmode = true)
    {
        PrepareHost(bundle);
        SetIsBatchmode(batchmode);
        ZorvaShellHandlers handlers;
        handlers.destroyDisplayLink = &DestroyDisplayLink;
        handlers.quitApplication = &QuitApplication;
        handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
        handlers.graphicsInitialized = &GraphicsInitialized;
        ZorvaSetShellHandlers(handlers);
        ZorvaStartEngineNoGraphics(bundle.c_str());
        ZorvaSelectRenderingAPI();
        ZorvaStartEngineGraphics();
        ZorvaLoadFirstScene();
    }

    std::string Bundle() const { return m_Folder.Path("Bundle"); }

    // Damages a file of the test's data folder as a reviewer would, in a child of its own: `change` gets the file
    // opened by the engine's own reader and its bytes, and changes the bytes; it answers false when it does not
    // find what it is to change, and the child then fails.
    void ChangeDataFile(const std::string& file, const std::function<bool(const SerializedFile&, std::string&)>& change)
    {
        EXPECT_EXIT(
            {
                PlayerInitRuntime();
                InitializeEngine();
                std::string bytes = m_Folder.ReadFile("Bundle/Data/" + file);
                SerializedFile* opened = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
                Check(opened->OpenFromMemory(bytes.data(), bytes.size(), file.c_str(), 0) == 0, 2, "file opens");
                const bool changed = change(*opened, bytes);
                opened->Release();
                Check(changed, 3, "what is to change is found");
                m_Folder.WriteFile("Bundle/Data/" + file, bytes);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    // The host's part of the program entry: folders, preferences file and the runtime.
    void PrepareHost(const std::string& bundle)
    {
        // The player starts the engine from nothing: one that an earlier suite of this program started is stopped
        // first, so that the run's own start-up does not make its class state a second time.
        enginetest::StopEngine();
        // The main screen is the device's own again: the OpenGL ES test fixtures of this program size it to their
        // targets and leave it so.
        DisplayManager::Destroy();
        ios::Screen::ResetScreens();
        SetConsoleLogCallback(&ConsoleToStandardError);
        m_BundlePath = bundle;
        // The game that the first scene boots keeps its files in the test's folders, never the working one.
        m_Folder.MakeFolder("documents");
        m_Folder.MakeFolder("library");
        m_Documents = m_Folder.Path("documents");
        m_Library = m_Folder.Path("library");
        HostFolders folders;
        folders.bundle = m_BundlePath.c_str();
        folders.documents = m_Documents.c_str();
        folders.library = m_Library.c_str();
        SetHostFolders(folders);
        // The player starts at that scene of the build, as "-scene" asks; the first scene when none is named.
        PlayerSetStartSceneName(m_StartScene.c_str());
        ios::UserDefaults::SetStandardPath(m_Preferences);
        // The command line is kept by reference for the life of the run.
        static char program[] = "zorva-player";
        static char* argv[] = {program, nullptr};
        ZorvaPrepareRuntime(1, argv);
    }
    // The profile a first start makes, with kPlayerName as its name, as `documents`/profile.json: without a name
    // the menu asks for one before anything else. Made by a short run in folders of its own, so that only the
    // profile is carried over.
    void NamePlayer(const std::string& documents)
    {
        for (const std::string& folder : {std::string("Seed"), std::string("Seed/Library"),
                                          std::string("Seed/Library/Preferences"), documents})
            m_Folder.MakeFolder(folder);
        m_Folder.WriteFile("Seed/Library/Preferences/com.zorva.player.prefs", "ni\tconsent.given\t1\n");
        int status = -1;
        const std::string output = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames",
                                               "5", "-documents", m_Folder.Path("Seed/Documents"), "-library",
                                               m_Folder.Path("Seed/Library"), "-caches", m_Folder.Path("Seed/Caches")},
                                              status);
        ASSERT_EQ(0, status) << FailureOutput(output);
        std::string profile = m_Folder.ReadFile("Seed/Documents/profile.json");
        const std::string named = std::string("\"PlayerName\":\"") + kPlayerName + "\"";
        const size_t key = profile.find("\"PlayerName\"");
        if (key == std::string::npos)
            profile.insert(profile.find('{') + 1, named + ",");
        else
        {
            const size_t value = profile.find_first_not_of(": ", key + 12);
            ASSERT_EQ(0, profile.compare(value, 4, "null")) << "a first start's profile has no name: " << profile;
            profile.replace(key, value + 4 - key, named);
        }
        m_Folder.WriteFile(documents + "/profile.json", profile);
    }

    static constexpr const char* kPlayerName = "Test Player";
    std::string m_BundlePath;
    // The content folder the sample data is built from; empty: the source tree's.
    std::string m_Content;
    // The build scene the in-process runs start at (a sample scene's name); empty: the first scene.
    std::string m_StartScene;
    std::string m_Documents;
    std::string m_Library;

    TemporaryFolder m_Folder;
    std::string m_Preferences;
};

namespace PlayerRuns
{
// The texts in this order, each after the one before.
inline bool InOrder(const std::string& output, const std::vector<std::string>& texts)
{
    size_t at = 0;
    for (const std::string& text : texts)
    {
        at = output.find(text, at);
        if (at == std::string::npos)
            return false;
        at += text.size();
    }
    return true;
}
} // namespace PlayerRuns

class GameRunTest : public PlayerRunTest
{
protected:
    // A shared run's output and the test folder's files as it left them, kept for the life of the process.
    struct SharedRun
    {
        int status = -1;
        std::string output;
        TemporaryFolder files;
    };

    // The player on the sample data, as `./zorva run` starts it: its files in the test's folders, the consent
    // already in the preferences, frames enough for the start-up's waits.
    std::string PlayGame(const std::vector<std::string>& options, int& status, const char* frames = "300",
                         bool batchmode = true)
    {
        BuildGameData();
        return RunGame(options, status, frames, batchmode);
    }

    // As PlayGame, on the sample data already built.
    std::string RunGame(const std::vector<std::string>& options, int& status, const char* frames = "300",
                        bool batchmode = true)
    {
        return RunProgram(GameCommand(options, frames, batchmode), status);
    }

    // The command line of RunGame, its folders made ready.
    std::vector<std::string> GameCommand(const std::vector<std::string>& options, const char* frames, bool batchmode)
    {
        // A sample scene opened with "-scene" starts no game: no name is asked for.
        const bool sampleScene = std::find(options.begin(), options.end(), "-scene") != options.end();
        if (m_NamePlayer && !sampleScene && !m_Folder.Exists("Documents/profile.json"))
            NamePlayer("Documents");
        m_Folder.MakeFolder("Library");
        m_Folder.MakeFolder("Library/Preferences");
        m_Folder.WriteFile("Library/Preferences/com.zorva.player.prefs",
                           (m_GiveConsent ? "ni\tconsent.given\t1\n" : "") + m_ExtraPrefs);
        std::vector<std::string> args = {BuiltProgram("zorva-player"),
                                         "-bundle",
                                         Bundle(),
                                         "-batchmode",
                                         "-frames",
                                         frames,
                                         "-documents",
                                         m_Folder.Path("Documents"),
                                         "-library",
                                         m_Folder.Path("Library"),
                                         "-caches",
                                         m_Folder.Path("Caches")};
        if (!batchmode)
            args.erase(std::find(args.begin(), args.end(), "-batchmode"));
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    // As PlayGame, for a drawn run whose output and files several tests read: the first test of the process that
    // asks for these options, frames, preferences and input script plays it, and every later one gets its output
    // and the files it left in the test's folder (screenshots, documents) without playing it again. Tests that
    // share a run write the same script and sit in one suite, which the CTest split keeps in one process.
    std::string PlayGameShared(const std::vector<std::string>& options, int& status, const char* frames,
                               bool batchmode = false)
    {
        namespace fs = std::filesystem;
        BuildGameData();
        // Only a first start on the shipped content is shared: the run's key is its command line with the test's
        // folder taken out, and the text of the files it names there.
        EXPECT_TRUE(m_Content.empty() && !m_Folder.Exists("Documents")) << "a shared run starts from the shipped data";
        std::string key = std::string(frames) + (batchmode ? " batch\n" : "\n") + m_ExtraPrefs + "\n" +
                          (m_GiveConsent ? "consent\n" : "") + (m_NamePlayer ? "named\n" : "");
        const std::string root = m_Folder.Path() + "/";
        for (const std::string& option : options)
        {
            if (option.rfind(root, 0) != 0)
            {
                key += option + "\n";
                continue;
            }
            key += "<folder>/" + option.substr(root.size()) + "\n";
            if (fs::is_regular_file(option))
                key += m_Folder.ReadFile(option.substr(root.size())) + "\n";
        }
        static std::map<std::string, SharedRun> runs;
        const auto found = runs.find(key);
        if (found != runs.end())
        {
            fs::copy(found->second.files.Path(), m_Folder.Path(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            status = found->second.status;
            return found->second.output;
        }
        const std::string output = RunGame(options, status, frames, batchmode);
        SharedRun& run = runs[key];
        run.status = status;
        run.output = output;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder.Path()))
            if (entry.path().filename() != "Bundle")
                fs::copy(entry.path(), fs::path(run.files.Path()) / entry.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        return output;
    }

    // More preference lines for the next run, in the store's "<kind><type>\t<key>\t<value>" form.
    std::string m_ExtraPrefs;
    // Whether the runs start with the consent already given.
    bool m_GiveConsent = true;
    // Whether a first start finds a named profile (see NamePlayer).
    bool m_NamePlayer = true;
};

// Helpers of the game runs.
namespace PlayerRuns
{
// The source tree's content with the first scene's lines as `edit` leaves them (each shipped line without its
// line break, changed in place; false leaves it out): every entry links to the tree's own but that scene's file.
// The source tree's content with a file of the test's own: every entry links to the tree's own but the folders
// on the way to `relative` (made afresh) and that file, copied so that the test can change it.
inline std::string ContentWithOwnFile(const TemporaryFolder& folder, const std::string& relative)
{
    namespace fs = std::filesystem;
    fs::path from = fs::path(ZORVA_SOURCE_DIR) / "content", to = folder.Path("content");
    const std::string copy = to.string();
    for (const fs::path& part : fs::path(relative))
    {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            if (entry.path().filename() != part)
                fs::create_symlink(entry.path(), to / entry.path().filename());
        from /= part;
        to /= part;
    }
    fs::copy_file(from, to);
    return copy;
}

inline std::string ContentWithFirstScene(const TemporaryFolder& folder, const std::function<bool(std::string&)>& edit)
{
    const std::string copy = ContentWithOwnFile(folder, "player/level0.txt");
    std::ifstream shipped(std::string(ZORVA_SOURCE_DIR) + "/content/player/level0.txt");
    std::ofstream scene(copy + "/player/level0.txt");
    for (std::string line; std::getline(shipped, line);)
        if (edit(line))
            scene << line << "\n";
    return copy;
}

} // namespace PlayerRuns

// A screenshot's colour (RGB) at a point of the board's plane: the sample camera at (0, 1) shows ten units
// from the bottom of the picture to its top.
typedef std::array<int, 3> Rgb;
inline Rgb ScreenshotAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
{
    const float perUnit = float(height) / 10.0f;
    const uint32_t column = std::min(width - 1, uint32_t(std::max(0.0f, float(width) / 2 + x * perUnit)));
    const uint32_t row = std::min(height - 1, uint32_t(std::max(0.0f, float(height) / 2 - (y - 1) * perUnit)));
    const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
    return {p[0], p[1], p[2]};
}
inline Rgb Blend(Rgb under, const Rgb& over, float alpha)
{
    for (size_t c = 0; c < 3; ++c)
        under[c] = int(std::lround(float(under[c]) * (1 - alpha) + float(over[c]) * alpha));
    return under;
}

namespace PlayerRuns
{
// The sample's splash screen as a player's run goes through it: the engine logo alone for 2 s, then a closing fade
// of 0.5 s under which the first scene already runs and is heard; the frames that take input come after the fade.
// A run's clock (its audio file) starts with the splash screen.
constexpr double kSplashLogoSeconds = 2.0, kSplashFadeSeconds = 0.5;
// The frames the first scene runs under the splash screen's fade at a fixed step: those whose clock has not reached
// the fade's end when the frame takes its input. A script's frame k is the scene's frame k + SplashFadeFrames(step).
inline int SplashFadeFrames(double step)
{
    return int(std::ceil(kSplashFadeSeconds / step - 1e-9));
}

// The frame step of the battle runs that must show the same frames on any machine ("-timestep"), and an input
// frame by which level 1's battle has come up and settled under it; the whole level takes a larger step, which
// its closing bonus and complete window need fewer frames for (many of their waits count frames, not time).
constexpr const char* kFixedStep = "0.1";
constexpr int kFixedStepBattleFrame = 40;
constexpr const char* kLevelStep = "0.5";
constexpr int kLevelStepBattleFrame = 20;
// The frames at kFixedStep in which a move's matches, falls and strikes play out, and the battle's board
// (kFixedStepBattleFrame + 10 shows it at full colour after its fade-in) takes input again.
constexpr int kFixedStepSettleFrames = 60;
} // namespace PlayerRuns

namespace PlayerRuns
{
// A board as printed, row 0 first: one list of cells per row.
using PrintedBoard = std::vector<std::vector<std::string>>;

inline PrintedBoard ReadBoardLines(std::istream& lines, size_t rows)
{
    PrintedBoard board;
    for (std::string line; board.size() < rows && std::getline(lines, line);)
    {
        std::istringstream cells(line);
        board.emplace_back(std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>());
    }
    return board;
}

// The cells of a piece colour whose screenshot pixel is not that colour's own, as "column,row" words. A cell is
// read a quarter cell right of its centre, beside the piece's light spot. The board camera frames level 1 as
// its fit step does: half-height 7.25 (the screen's aspect is below 2) over the camera path's point (3, 5).
inline std::string MismatchedCells(const PrintedBoard& board, const std::vector<uint8_t>& pixels, uint32_t width,
                                   uint32_t height)
{
    if (width == 0 || height == 0 || pixels.size() < size_t(width) * height * 4)
        return "no picture";
    if (height >= 2 * width)
        return "a screen of aspect 2 or more, which the fit step frames at another size";
    const float size = 7.25f, cameraX = 3.0f, cameraY = 5.0f;
    const float perUnit = float(height) / (2.0f * size);
    std::string wrong;
    for (size_t row = 0; row < board.size(); ++row)
        for (size_t column = 0; column < board[row].size(); ++column)
        {
            const std::string& cell = board[row][column];
            if (cell.size() != 1 || cell[0] < '1' || cell[0] > '6')
                continue;
            const uint8_t* rgb = BoardPieceColour(cell[0] - '1');
            const int x = int(float(width) / 2 + (float(column) + 0.25f - cameraX) * perUnit);
            const int y = int(float(height) / 2 - (float(row) - cameraY) * perUnit); // rows top-down
            const uint8_t* at = &pixels[(size_t(y) * width + size_t(x)) * 4];
            if (std::abs(at[0] - rgb[0]) > 2 || std::abs(at[1] - rgb[1]) > 2 || std::abs(at[2] - rgb[2]) > 2)
                wrong += " " + std::to_string(column) + "," + std::to_string(row);
        }
    return wrong;
}
inline std::string MismatchedCells(const PrintedBoard& board, const std::string& png)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPNG(png, width, height, pixels))
        return "no screenshot " + png;
    const std::string wrong = MismatchedCells(board, pixels, width, height);
    return wrong.empty() || wrong[0] == ' ' ? wrong : wrong + ": " + png;
}

// Level 1 as the board-play tool plays it under seed 1, up to the model's own first move.
inline std::string LevelOneSampleFile()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
}

// The model's first move in a board-play trace: the cell swapped and the direction.
inline ::testing::AssertionResult ReadFirstMove(const std::string& played, int& column, int& row, int& dx, int& dy)
{
    const size_t turn = played.find("turn 1 swap (");
    if (turn == std::string::npos ||
        std::sscanf(played.c_str() + turn, "turn 1 swap (%d, %d) by (%d, %d)", &column, &row, &dx, &dy) != 4)
        return ::testing::AssertionFailure() << "no first move in: " << played;
    return ::testing::AssertionSuccess();
}

// The health a board-play trace prints at its end for the element on the cell.
inline ::testing::AssertionResult ReadHealth(const std::string& played, int column, int row, int& health, int& most)
{
    const std::string key = "health (" + std::to_string(column) + ", " + std::to_string(row) + ") ";
    const size_t line = played.find(key);
    if (line == std::string::npos || std::sscanf(played.c_str() + line + key.size(), "%d of %d", &health, &most) != 2)
        return ::testing::AssertionFailure() << "no " << key << "in: " << played;
    return ::testing::AssertionSuccess();
}

// A swipe's three lines from the given frame on: pressed on the piece's centre, dragged half a cell in the
// move's direction, lifted there.
inline std::string SwipeLines(int frame, int column, int row, int dx, int dy)
{
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (float(column) - 3.0f) * perUnit, y = 667.0f + (float(row) - 5.0f) * perUnit;
    char lines[192];
    std::snprintf(lines, sizeof(lines), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", frame, x, y,
                  frame + 1, x + dx * perUnit / 2, y + dy * perUnit / 2, frame + 2, x + dx * perUnit / 2,
                  y + dy * perUnit / 2);
    return lines;
}

// The input script of one swipe on the battle's framed board, played at kFixedStep: "before.png" at `before`
// (a frame by which the battle takes input), pressed on the piece's centre in the next frame, dragged half a
// cell in the move's direction, lifted there; "after.png" `settle` frames later, once the board has settled.
inline std::string SwipeScript(int column, int row, int dx, int dy, int before = kFixedStepBattleFrame + 10,
                               int settle = kFixedStepSettleFrames)
{
    return std::to_string(before) + " screenshot before.png\n" + SwipeLines(before + 1, column, row, dx, dy) +
           std::to_string(before + settle) + " screenshot after.png\n";
}

} // namespace PlayerRuns

namespace PlayerRuns
{
// A battle screenshot's colour (RGB) at a point of the board, framed as MismatchedCells says.
inline Rgb BattlePixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
{
    const float perUnit = float(height) / 14.5f;
    const int column = int(float(width) / 2 + (x - 3.0f) * perUnit);
    const int row = int(float(height) / 2 - (y - 5.0f) * perUnit);
    const uint8_t* p = &pixels[(size_t(row) * width + size_t(column)) * 4];
    return {p[0], p[1], p[2]};
}

inline ::testing::AssertionResult Near(const Rgb& seen, const uint8_t* wanted, int tolerance = 3)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(seen[c] - wanted[c]) > tolerance)
            return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                 << "), not (" << int(wanted[0]) << ", " << int(wanted[1]) << ", "
                                                 << int(wanted[2]) << ")";
    return ::testing::AssertionSuccess();
}

// The battle's board as a player sees it, framed as MismatchedCells says, at any size of the picture: every cell's
// flat tile under its piece (the tile's colour in the corners the round piece leaves, the printed piece's own
// colour on it), the backdrop's background between the tiles, and below the board and left of it the background
// and the frame's inner and outer bands in that order.
inline ::testing::AssertionResult ShowsFramedBoard(const PrintedBoard& board, const std::vector<uint8_t>& pixels,
                                                   uint32_t width, uint32_t height)
{
    using namespace battle_scene;
    if (board.size() != 9)
        return ::testing::AssertionFailure() << "no printed board of 9 rows";
    if (const std::string wrong = MismatchedCells(board, pixels, width, height); !wrong.empty())
        return ::testing::AssertionFailure() << "cells whose piece is not the printed one:" << wrong;
    const auto at = [&](float x, float y) { return BattlePixelAt(pixels, width, height, x, y); };
    std::string tiles, gaps;
    for (size_t row = 0; row < board.size(); ++row)
        for (size_t column = 0; column < board[row].size(); ++column)
        {
            const float x = float(column), y = float(row);
            // A corner of the tile, outside the piece's circle of 26 / 64 cells.
            if (!Near(at(x + 0.42f, y + 0.42f), kCellColour) || !Near(at(x - 0.42f, y - 0.42f), kCellColour))
                tiles += " " + std::to_string(column) + "," + std::to_string(row);
            // Between this tile and the next one to the right, beside the pieces.
            if (column + 1 < board[row].size() && !Near(at(x + 0.5f, y + 0.45f), kBackgroundColour))
                gaps += " " + std::to_string(column) + "," + std::to_string(row);
        }
    if (!tiles.empty())
        return ::testing::AssertionFailure() << "cells whose tile does not show around the piece:" << tiles;
    if (!gaps.empty())
        return ::testing::AssertionFailure() << "cells without the backdrop between them and the next:" << gaps;
    // Down from the bottom row's edge (y -0.47): background (to -0.65), inner band (to -0.85), outer band (to -1.05);
    // and left of the first column the same.
    const struct
    {
        float x, y;
        const uint8_t* colour;
        const char* what;
    } bands[] = {{3.0f, -0.56f, kBackgroundColour, "the backdrop's background below the board"},
                 {3.0f, -0.75f, kInnerFrameColour, "the frame's inner band below the board"},
                 {3.0f, -0.95f, kOuterFrameColour, "the frame's outer band below the board"},
                 {-0.75f, 4.0f, kInnerFrameColour, "the frame's inner band left of the board"},
                 {-0.95f, 4.0f, kOuterFrameColour, "the frame's outer band left of the board"}};
    for (const auto& band : bands)
        if (::testing::AssertionResult near = Near(at(band.x, band.y), band.colour); !near)
            return ::testing::AssertionFailure() << band.what << ": " << near.message();
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult ShowsFramedBoard(const PrintedBoard& board, const std::string& png)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPNG(png, width, height, pixels))
        return ::testing::AssertionFailure() << "no screenshot " << png;
    return ShowsFramedBoard(board, pixels, width, height) << " (" << png << ")";
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// The tutorial level's fixed colours (values 1 to 6) by row and column; the enemy stands at column 6, row 8.
inline int TutorialColour(int column, int row)
{
    if (column == 4 && (row == 5 || row == 6))
        return 6;
    return (2 * row + column) % 6 + 1;
}

// The hand's pixels in the box of the board's plane (x and y from and to): their mean x, or -1 for none.
inline float HandX(const std::string& png, float x0, float x1, float y0, float y1, int& count)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    count = 0;
    if (!ReadPNG(png, width, height, pixels) || width == 0)
        return -1;
    // The hand's flat colour: the white swatch (250) under the skin tint.
    const uint8_t hand[3] = {uint8_t(250 * 236 / 255), uint8_t(250 * 200 / 255), uint8_t(250 * 160 / 255)};
    double sum = 0;
    for (float y = y0; y <= y1; y += 0.02f)
        for (float x = x0; x <= x1; x += 0.02f)
            if (Near(BattlePixelAt(pixels, width, height, x, y), hand, 4))
            {
                sum += x;
                ++count;
            }
    return count > 0 ? float(sum / count) : -1;
}
} // namespace PlayerRuns

// The level's enemy drawn on the board and struck: its skeleton's flat body colour at its cell before the first
// move, and once the move's match has struck it and the board has settled, its health bar above it: the fill
// from the bar's left end over the unit's health fraction (the model's, as the board-play tool reports it after
// the same move), within one pixel column, and the frame right of it.
namespace PlayerRuns
{
// A run of the swipe script ended well and the board played the swap, which made a run; the output's end
// otherwise.
inline ::testing::AssertionResult PlayedTheSwap(int status, const std::string& output)
{
    if (status != 0)
        return ::testing::AssertionFailure() << FailureOutput(output);
    if (!InOrder(output, {"Swap played", "Swap made a run"}))
        return ::testing::AssertionFailure() << FailureOutput(output);
    return ::testing::AssertionSuccess();
}

// The unit's health bar in a frame: along the bar's middle row, across its canvas and a little more on either
// side, the fill's columns are the inner width at the health fraction (within one column), starting at the left
// inset, and the frame shows right of them.
inline ::testing::AssertionResult ShowsHealthBar(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float ux,
                                          float uy, int health, int most)
{
    using namespace battle_scene;
    const float scale = float(height) / 14.5f;
    const float half = kBarSize[0] * kBarScale / 2;
    const int rowY = int(float(height) / 2 - (uy + 0.5f - 5.0f) * scale);
    int filled = 0, frameRight = 0, firstFill = -1;
    const int left = int(float(width) / 2 + (ux - half - 3.0f) * scale) - 3;
    const int right = int(float(width) / 2 + (ux + half - 3.0f) * scale) + 3;
    for (int px = left; px <= right; ++px)
    {
        const uint8_t* p = &pixels[(size_t(rowY) * width + size_t(px)) * 4];
        const Rgb seen = {p[0], p[1], p[2]};
        if (Near(seen, kBarFillColour))
        {
            ++filled;
            if (firstFill < 0)
                firstFill = px;
        }
        else if (Near(seen, kBarFrameColour) && filled > 0)
            ++frameRight;
    }
    const float inner = (kBarSize[0] - 2 * kBarInset) * kBarScale * scale;
    const int barLeft = int(float(width) / 2 + (ux - half - 3.0f) * scale);
    if (std::abs(inner * float(health) / float(most) - float(filled)) > 1.0f)
        return ::testing::AssertionFailure() << filled << " filled columns for " << health << " of " << most
                                             << " over " << inner << " columns";
    if (std::abs(float(barLeft) + kBarInset * kBarScale * scale - float(firstFill)) > 1.5f)
        return ::testing::AssertionFailure() << "the fill starts at column " << firstFill << ", not at the left";
    if (frameRight == 0)
        return ::testing::AssertionFailure() << "no frame right of the fill";
    return ::testing::AssertionSuccess();
}

// A counter (or, given its look, a value unit) on its cell: its look at the square's corners, and its white
// label's glyph inside the square.
inline ::testing::AssertionResult ShowsCounter(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x,
                                        float y, const uint8_t (&look)[3] = battle_scene::kCounterColours[0])
{
    using namespace battle_scene;
    const float corner = kCounterSide / 2 - 0.05f;
    for (float dx : {-corner, corner})
        for (float dy : {-corner, corner})
            if (!Near(BattlePixelAt(pixels, width, height, x + dx, y + dy), look))
                return ::testing::AssertionFailure() << "no look at " << x + dx << ", " << y + dy;
    const uint8_t white[3] = {255, 255, 255};
    int glyph = 0;
    for (float dx = -0.3f; dx <= 0.3f; dx += 0.02f)
        for (float dy = -0.3f; dy <= 0.3f; dy += 0.02f)
            glyph += Near(BattlePixelAt(pixels, width, height, x + dx, y + dy), white, 40) ? 1 : 0;
    if (glyph < 20)
        return ::testing::AssertionFailure() << "only " << glyph << " label pixels over the counter";
    return ::testing::AssertionSuccess();
}
// A counter's label: whether each point of a 31 x 31 grid over the middle 0.6 of its square is white, row by
// row from the top.
constexpr int kLabelGrid = 31;
inline std::vector<bool> CounterLabel(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
{
    const uint8_t white[3] = {255, 255, 255};
    std::vector<bool> mask;
    for (int row = 0; row < kLabelGrid; ++row)
        for (int column = 0; column < kLabelGrid; ++column)
            mask.push_back(Near(BattlePixelAt(pixels, width, height, x - 0.3f + 0.02f * float(column),
                                              y + 0.3f - 0.02f * float(row)),
                                white, 40));
    return mask;
}

// A label shows the digit 6 or 3, told by its strokes within the glyph's bounds: a 6's left stroke runs down
// its middle, where a 3 has nothing on the left; a 3's upper bowl comes down its right side under the top, where
// a 6 has nothing.
inline ::testing::AssertionResult ShowsDigit(const std::vector<bool>& mask, char digit)
{
    int left = kLabelGrid, right = -1, top = kLabelGrid, bottom = -1;
    for (int row = 0; row < kLabelGrid; ++row)
        for (int column = 0; column < kLabelGrid; ++column)
            if (mask[size_t(row * kLabelGrid + column)])
            {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    std::string drawn;
    for (int row = 0; row < kLabelGrid; ++row)
    {
        for (int column = 0; column < kLabelGrid; ++column)
            drawn += mask[size_t(row * kLabelGrid + column)] ? '#' : '.';
        drawn += '\n';
    }
    if (right - left < 4 || bottom - top < 8)
        return ::testing::AssertionFailure() << "no glyph:\n" << drawn;
    // Whether any point lies in the part of the bounds between the fractions (from the left, from the top).
    const auto any = [&](float u0, float u1, float v0, float v1)
    {
        for (int row = 0; row < kLabelGrid; ++row)
            for (int column = 0; column < kLabelGrid; ++column)
            {
                const float u = float(column - left) / float(right - left), v = float(row - top) / float(bottom - top);
                if (u >= u0 && u <= u1 && v >= v0 && v <= v1 && mask[size_t(row * kLabelGrid + column)])
                    return true;
            }
        return false;
    };
    const bool leftMiddle = any(0.0f, 0.2f, 0.4f, 0.6f);
    const bool rightUnderTop = any(0.8f, 1.0f, 0.25f, 0.4f);
    if (digit != '6' && digit != '3')
        return ::testing::AssertionFailure() << "only a 6 or a 3 is told";
    const bool shown = digit == '6' ? leftMiddle && !rightUnderTop : !leftMiddle && rightUnderTop;
    if (!shown)
        return ::testing::AssertionFailure() << "not a " << digit << ":\n" << drawn;
    return ::testing::AssertionSuccess();
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// One move as the board-play tool prints it: the cell swapped and the direction.
struct PrintedMove
{
    int column = 0, row = 0, dx = 0, dy = 0;
};

// The moves of a board-play trace, in order.
inline std::vector<PrintedMove> ReadMoves(const std::string& trace)
{
    std::vector<PrintedMove> moves;
    for (size_t at = trace.find("turn "); at != std::string::npos; at = trace.find("\nturn ", at + 1))
    {
        const size_t line = trace[at] == '\n' ? at + 1 : at;
        int turn = 0;
        PrintedMove move;
        if (std::sscanf(trace.c_str() + line, "turn %d swap (%d, %d) by (%d, %d)", &turn, &move.column, &move.row,
                        &move.dx, &move.dy) == 5)
            moves.push_back(move);
    }
    return moves;
}

// The board a trace ends on: the rows after its last turn line.
inline PrintedBoard LastBoard(const std::string& trace)
{
    const size_t turn = trace.rfind("\nturn ");
    if (turn == std::string::npos)
        return {};
    std::istringstream lines(trace.substr(trace.find('\n', turn + 1) + 1));
    return ReadBoardLines(lines, 9);
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// The cells of a printed board as piece colours ('1' to '6'), 0 where there is no plain piece.
inline int PieceAt(const PrintedBoard& board, int column, int row)
{
    if (row < 0 || row >= int(board.size()) || column < 0 || column >= int(board[size_t(row)].size()))
        return 0;
    const std::string& cell = board[size_t(row)][size_t(column)];
    return cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6' ? cell[0] - '0' : 0;
}

// Whether the piece at the cell stands in a row or column of three or more of its colour.
inline bool InRun(const PrintedBoard& board, int column, int row)
{
    const int colour = PieceAt(board, column, row);
    if (colour == 0)
        return false;
    for (auto [dx, dy] : {std::pair<int, int>{1, 0}, {0, 1}})
    {
        int length = 1;
        for (int k = 1; PieceAt(board, column + k * dx, row + k * dy) == colour; ++k)
            ++length;
        for (int k = 1; PieceAt(board, column - k * dx, row - k * dy) == colour; ++k)
            ++length;
        if (length >= 3)
            return true;
    }
    return false;
}

// The first two side-by-side pieces of different colours whose exchange makes no run, as their left cell.
inline bool FindSwapWithoutRun(PrintedBoard board, int& column, int& row)
{
    for (row = 0; row < int(board.size()); ++row)
        for (column = 0; column + 1 < int(board[size_t(row)].size()); ++column)
        {
            const int a = PieceAt(board, column, row), b = PieceAt(board, column + 1, row);
            if (a == 0 || b == 0 || a == b)
                continue;
            std::swap(board[size_t(row)][size_t(column)], board[size_t(row)][size_t(column) + 1]);
            const bool run = InRun(board, column, row) || InRun(board, column + 1, row);
            std::swap(board[size_t(row)][size_t(column)], board[size_t(row)][size_t(column) + 1]);
            if (!run)
                return true;
        }
    return false;
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// The source tree's content with the content server at `baseUrl`: every entry links to the tree's own but the
// content settings, written afresh.
inline std::string ContentServedFrom(const TemporaryFolder& folder, const std::string& baseUrl)
{
    const std::string copy = ContentWithOwnFile(folder, "game/settings/ContentSettings.json");
    std::ofstream(copy + "/game/settings/ContentSettings.json")
        << "{\"ServerBaseUrl\": \"" << baseUrl << "\", \"AppPackageFolder\": \"/content/\"}\n";
    return copy;
}
} // namespace PlayerRuns

// The chapter map of a player who won chapter 0's levels 1 to 3 (3, 2 and 1 stars): buttons 1 to 3 open, 4
// current, 5 locked, each read by its sprite's colour; the lit stars of every button counted by colour; the
// marker above button 4, drawing the picture of the avatar the profile holds (1). A tap on button 4 shows the
// level popup (window 4), a tap on its play button the battle's HUD.

namespace PlayerRuns
{
// A 750 x 1334 screenshot of the game's canvas, read at canvas points (the reference resolution's units from the
// centre, y up).
struct CanvasShot
{
    explicit CanvasShot(const std::string& path)
    {
        EXPECT_TRUE(ReadPNG(path, width, height, pixels) && width == 750 && height == 1334) << path;
        scale = std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
    }
    // A picture of the screen at another size (a window's), as RGBA rows top-down.
    CanvasShot(std::vector<uint8_t> rgba, uint32_t w, uint32_t h) : width(w), height(h), pixels(std::move(rgba))
    {
        scale = std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
    }
    Rgb At(float x, float y) const
    {
        const size_t row = size_t(std::lround(float(height) / 2 - y * scale));
        const size_t column = size_t(std::lround(float(width) / 2 + x * scale));
        const uint8_t* p = &pixels[(row * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    float scale = 1;
};
inline Rgb CanvasRgb(const float (&colour)[3])
{
    return Rgb{int(std::lround(colour[0] * 255)), int(std::lround(colour[1] * 255)), int(std::lround(colour[2] * 255))};
}
inline bool CanvasNear(const Rgb& seen, const Rgb& wanted)
{
    return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3;
}
// The player's touch ("x y" in the 750 x 1334 window) at a canvas point.
inline std::string CanvasTouch(float x, float y)
{
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale));
}
// The value of the profile's field (a number, null, or a record found by its braces) replaced by `value`.
inline bool ReplaceProfileValue(std::string& profile, const std::string& name, const std::string& value)
{
    const size_t field = profile.find("\"" + name + "\"");
    if (field == std::string::npos)
        return false;
    const size_t open = profile.find_first_not_of(": ", field + name.size() + 2);
    size_t close = open;
    if (profile[open] == '{')
    {
        for (int depth = 0; close < profile.size(); ++close)
            if (profile[close] == '{')
                ++depth;
            else if (profile[close] == '}' && --depth == 0)
                break;
        if (close == profile.size())
            return false;
        ++close;
    }
    else
        close = profile.find_first_of(",}", open);
    profile.replace(open, close - open, value);
    return true;
}

// The number a light label shows over a flat colour, read from a canvas screenshot. Each glyph (a run of columns
// with ink) is told by the nearest of the digits that the label's font (the built-in font's DejaVu Sans, through
// FreeType) draws, both taken at their ink's bounds onto one grid, with their width to height. What is no digit
// reads as '?', and the reading carries the label's ink as text for a failure message.
class DigitReader
{
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 12;
    struct Glyph
    {
        std::array<float, kColumns * kRows> cells{};
        float aspect = 0;
    };
    struct Reading
    {
        std::string digits;
        std::string art;
    };

    DigitReader()
    {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        m_Ready = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kBuiltinFontDataPath, 0, &face) == 0 &&
                  FT_Set_Pixel_Sizes(face, 0, 96) == 0;
        for (int digit = 0; m_Ready && digit < 10; ++digit)
        {
            m_Ready = FT_Load_Char(face, FT_ULong('0' + digit), FT_LOAD_RENDER) == 0;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int width = int(bitmap.width), height = int(bitmap.rows);
            m_Ready = m_Ready && width > 0 && height > 0;
            if (m_Ready)
                m_Digits[digit] = Take(width, height, [&](int x, int y)
                                       { return float(bitmap.buffer[y * bitmap.pitch + x]) / 255.0f; });
        }
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
    bool Ready() const { return m_Ready; }

    // The label's canvas box (centre and size); `ink` and `ground` are the text's and the panel's colours.
    Reading Read(const CanvasShot& shot, float x, float y, float width, float height, const Rgb& ink,
                 const Rgb& ground) const
    {
        const int left = int(std::lround(float(shot.width) / 2 + (x - width / 2) * shot.scale));
        const int top = int(std::lround(float(shot.height) / 2 - (y + height / 2) * shot.scale));
        const int columns = int(std::lround(width * shot.scale)), rows = int(std::lround(height * shot.scale));
        std::vector<float> level(size_t(columns * rows));
        float span = 0;
        for (int c = 0; c < 3; ++c)
            span += float((ink[c] - ground[c]) * (ink[c] - ground[c]));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const uint8_t* p = &shot.pixels[(size_t(top + row) * shot.width + size_t(left + column)) * 4];
                float along = 0;
                for (int c = 0; c < 3; ++c)
                    along += float((int(p[c]) - ground[c]) * (ink[c] - ground[c]));
                level[size_t(row * columns + column)] = std::clamp(along / span, 0.0f, 1.0f);
            }
        const auto at = [&](int column, int row) { return level[size_t(row * columns + column)]; };
        Reading reading;
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
                reading.art += at(column, row) > 0.5f ? '#' : '.';
            reading.art += '\n';
        }
        for (int column = 0; column < columns;)
        {
            const auto inked = [&](int c)
            {
                for (int row = 0; row < rows; ++row)
                    if (at(c, row) > 0.5f)
                        return true;
                return false;
            };
            if (!inked(column))
            {
                ++column;
                continue;
            }
            int end = column;
            while (end < columns && inked(end))
                ++end;
            const int from = column;
            reading.digits += Tell(Take(end - from, rows, [&](int c, int row) { return at(from + c, row); }));
            column = end;
        }
        return reading;
    }

private:
    // The glyph's ink bounds (above one half) sampled onto the grid, four by four points a cell.
    template <class Level> static Glyph Take(int width, int height, Level level)
    {
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (level(x, y) > 0.5f)
                {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        Glyph glyph;
        if (x1 < 0)
            return glyph;
        const float w = float(x1 - x0 + 1), h = float(y1 - y0 + 1);
        glyph.aspect = w / h;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                float sum = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        sum += level(x0 + int((float(column) + (float(sx) + 0.5f) / 4) / kColumns * w),
                                     y0 + int((float(row) + (float(sy) + 0.5f) / 4) / kRows * h)) > 0.5f
                                   ? 1.0f
                                   : 0.0f;
                glyph.cells[size_t(row * kColumns + column)] = sum / 16;
            }
        return glyph;
    }
    // The nearest digit; '?' when even that one differs in more than a quarter of the grid.
    char Tell(const Glyph& glyph) const
    {
        int best = -1;
        float nearest = 0;
        for (int digit = 0; digit < 10; ++digit)
        {
            float distance = 0;
            for (size_t i = 0; i < glyph.cells.size(); ++i)
                distance += std::abs(glyph.cells[i] - m_Digits[digit].cells[i]);
            distance = distance / float(glyph.cells.size()) + std::abs(glyph.aspect - m_Digits[digit].aspect);
            if (best < 0 || distance < nearest)
                best = digit, nearest = distance;
        }
        return nearest <= 0.25f ? char('0' + best) : '?';
    }

    std::array<Glyph, 10> m_Digits{};
    bool m_Ready = false;
};

// The chapter map's path sparkles in a picture of chapter 0's map, after `won` levels were won. A sparkle's pixel
// is the map's ground lit toward the sparkles' tint (at least a quarter of the way, and no farther from that line
// of colours than rounding takes it: the white texts' soft edges over the ground lie well off it). The path is the
// polyline through the levels' places, its node k halfway between levels k and k + 1; lengths are in pixels of the
// 750 x 1334 screen.
struct PathSparkles
{
    static constexpr float kNear = 40.0f;
    // The path's half-steps: level 1 to node 1, node 1 to level 2, ..., node 4 to level 5.
    static constexpr int kHalfSteps = 8;

    PathSparkles(const CanvasShot& shot, int won)
    {
        using namespace game_map;
        float anchors[kHalfSteps + 1][2];
        for (int h = 0; h <= kHalfSteps; ++h)
            for (int c = 0; c < 2; ++c)
                anchors[h][c] = (kLevelPositions[h / 2][c] + kLevelPositions[(h + 1) / 2][c]) / 2;
        const auto distance = [&](float x, float y, int h)
        {
            const float ax = anchors[h][0], ay = anchors[h][1];
            const float dx = anchors[h + 1][0] - ax, dy = anchors[h + 1][1] - ay;
            const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return std::hypot(x - ax - t * dx, y - ay - t * dy);
        };
        const Rgb ground = CanvasRgb(kBackgroundColour), tint = CanvasRgb(kPathParticleColour);
        float span = 0;
        for (int c = 0; c < 3; ++c)
            span += float((tint[c] - ground[c]) * (tint[c] - ground[c]));
        // Canvas units to pixels of the 750-wide screen.
        const float screen = 750.0f / float(shot.width) * shot.scale;
        for (uint32_t row = 0; row < shot.height; ++row)
            for (uint32_t column = 0; column < shot.width; ++column)
            {
                const uint8_t* p = &shot.pixels[(size_t(row) * shot.width + column) * 4];
                float along = 0;
                for (int c = 0; c < 3; ++c)
                    along += float((int(p[c]) - ground[c]) * (tint[c] - ground[c]));
                along /= span;
                float off = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const float d = float(int(p[c]) - ground[c]) - along * float(tint[c] - ground[c]);
                    off += d * d;
                }
                if (along < 0.25f || along > 1.05f || off > 25.0f)
                    continue;
                ++pixels;
                const float x = (float(column) + 0.5f - float(shot.width) / 2) / shot.scale;
                const float y = (float(shot.height) / 2 - float(row) - 0.5f) / shot.scale;
                int nearest = 0;
                float reached = 1e9f;
                for (int h = 0; h < kHalfSteps; ++h)
                {
                    if (distance(x, y, h) < distance(x, y, nearest))
                        nearest = h;
                    if (h < 2 * won - 1)
                        reached = std::min(reached, distance(x, y, h));
                }
                if (distance(x, y, nearest) * screen > kNear)
                    ++stray;
                if (reached * screen <= kNear)
                    ++onReached;
                ++byHalfStep[size_t(nearest)];
            }
    }

    // The picture's sparkle pixels, those farther than kNear from the path, those within kNear of the part reached.
    int pixels = 0, stray = 0, onReached = 0;
    // Sparkle pixels by the half-step of the path nearest them.
    std::array<int, kHalfSteps> byHalfStep{};
};

// The map as a person sees it after `won` levels were won: sparkles along the path ahead, beside it and on the
// part reached none, and they cover at most 5% of the picture; each half-step of the path ahead past the one the
// progress cuts (the half-step after the node of the last level won) sparkles; every level button reads its
// number, in yellow once it can be played, white while locked.
inline ::testing::AssertionResult ShowsPathSparklesAhead(const CanvasShot& shot, int won)
{
    using namespace game_map;
    const PathSparkles sparkles(shot, won);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const auto fail = [&]() -> ::testing::AssertionResult&
    {
        if (result)
            result = ::testing::AssertionFailure() << shot.width << " x " << shot.height << " picture";
        return result;
    };
    if (sparkles.stray > 0)
        fail() << "; " << sparkles.stray << " sparkle pixels beside the path";
    if (sparkles.onReached > 0)
        fail() << "; " << sparkles.onReached << " sparkle pixels on the part reached";
    if (sparkles.pixels > int(shot.width * shot.height / 20))
        fail() << "; sparkles cover " << sparkles.pixels << " pixels, over 5%";
    // The sample's sparkles light 50 to 350 pixels along each in the 750 x 1334 screenshot, a quarter of that in the
    // half-size window.
    const int least = int(10.0f * float(shot.width * shot.height) / (750.0f * 1334.0f)) + 1;
    for (int h = won == 0 ? 0 : 2 * won; h < PathSparkles::kHalfSteps; ++h)
        if (sparkles.byHalfStep[size_t(h)] < least)
            fail() << "; " << sparkles.byHalfStep[size_t(h)] << " sparkle pixels along half-step " << h;
    static const DigitReader digits;
    if (!digits.Ready())
        return fail() << "; no digit reader";
    for (int n = 1; n <= 5; ++n)
    {
        const Rgb face = CanvasRgb(n <= won ? kOpenColour : n == won + 1 ? kCurrentColour : kLockedColour);
        const DigitReader::Reading number =
            digits.Read(shot, kLevelPositions[n - 1][0], kLevelPositions[n - 1][1], 100, 100,
                        n <= won + 1 ? Rgb{255, 255, 0} : Rgb{255, 255, 255}, face);
        if (number.digits != std::to_string(n))
            fail() << "; button " << n << " reads \"" << number.digits << "\":\n" << number.art;
    }
    if (result)
        result << sparkles.pixels << " sparkle pixels, by half-step " << ::testing::PrintToString(sparkles.byHalfStep);
    return result;
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// The source tree's content with a game-data source of the test's own: every entry links to the tree's own
// but the shared economy, copied so that the test can change it.
inline std::string ContentWithOwnEconomy(const TemporaryFolder& folder)
{
    return ContentWithOwnFile(folder, "game/settings/GlobalEconomy.json");
}

// The share of a screenshot's pixels in the loading screen's backdrop colour; -1 without a picture.
inline double LoadingBackdropShare(const std::string& png)
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPNG(png, width, height, pixels) || width == 0 || height == 0)
        return -1;
    size_t backdrop = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        bool same = true;
        for (size_t c = 0; c < 3; ++c)
            same = same && std::abs(int(pixels[i + c]) - int(std::lround(game_ui::kLoadingBackground[c] * 255))) <= 2;
        backdrop += same;
    }
    return double(backdrop) / (double(width) * height);
}
} // namespace PlayerRuns

// The script component of that class on the root of that name in the active scene, or null.
template <class T> T* SkinSampleComponent(const char* root)
{
    GameObject* go = FindRoot(*GetSceneManager().GetActiveScene(), root);
    for (int32_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (T* script = Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&go->GetComponentAtIndex(i)))))
            return script;
    return nullptr;
}

namespace PlayerRuns
{
// The source tree's content whose first scene has no game start: its board and sample objects stay alone on
// screen, with no menu, loading screen or prompt coming over them at a time that depends on the machine's pace.
inline std::string ContentWithoutTheGameStart(const TemporaryFolder& folder)
{
    return ContentWithFirstScene(folder, [](std::string& line) { return line.rfind("GameBootstrap ", 0) != 0; });
}
} // namespace PlayerRuns

namespace PlayerRuns
{
// One row of a screen capture, as the numerator and denominator of its height, and the colour its centre
// column must show.
struct CentreRow
{
    uint32_t numerator, denominator;
    std::array<int, 3> rgb;
};

// Whether the captured screen (PNG) shows each row's colour in its centre column within `tolerance` per channel;
// a row that does not is reported on stderr.
inline bool ShowsAtCentreColumn(const std::string& png, const std::vector<CentreRow>& rows, int tolerance)
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    Check(ReadPNG(png, width, height, pixels) && width > 0 && height > 0, 32, "a PNG of the screen");
    for (const CentreRow& row : rows)
    {
        const uint32_t y = height * row.numerator / row.denominator;
        const uint8_t* p = &pixels[(size_t(y) * width + width / 2) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - row.rgb[size_t(i)]) > tolerance)
            {
                std::fprintf(stderr, "row %u of %u shows (%d, %d, %d)\n", y, height, p[0], p[1], p[2]);
                return false;
            }
    }
    return true;
}
} // namespace PlayerRuns

#include "Runtime/Interfaces/ICaptureScreenshot.h"

namespace PlayerRuns
{
// An application controller that runs its test's next step between frames: after every shown frame from the
// second one on that leaves no screen capture pending, once the step before has returned.
class PresentSteppedController : public ZorvaAppController
{
public:
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        const bool shown = !GetShellFlags().inactive && !GetShellFlags().presentSuppressed;
        // A pending capture is taken as the frame is presented.
        ZorvaAppController::callbackPresent(stats);
        ICaptureScreenshot* capture = GetICaptureScreenshot();
        if (!shown || m_Busy || capture == nullptr || capture->IsCapturePending() || ++m_Presents < 2)
            return;
        m_Busy = true;
        ios::RunLoop::Main().PerformAfterDelay(0.0,
                                               [this]
                                               {
                                                   m_Busy = false;
                                                   Step();
                                               });
    }

protected:
    virtual void Step() = 0;

private:
    int m_Presents = 0;
    bool m_Busy = false;
};
} // namespace PlayerRuns

namespace PlayerRuns
{
// An input script's lines merged by frame, each frame's touches before its screenshots (as the player plays
// them), so that the scripts of several checks make one run.
class MergedScript
{
public:
    // Lines of the script's form ("<frame> ..."), in any order.
    void Add(const std::string& lines)
    {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                (line.find(" screenshot ") != std::string::npos ? m_Shots : m_Input)[std::atoi(line.c_str())] +=
                    line + "\n";
    }
    void Shot(int frame, const std::string& file) { m_Shots[frame] += std::to_string(frame) + " screenshot " + file + "\n"; }
    std::string Text() const
    {
        std::map<int, std::string> frames;
        for (const auto& [frame, lines] : m_Input)
            frames[frame] += lines;
        for (const auto& [frame, lines] : m_Shots)
            frames[frame] += lines;
        std::string text;
        for (const auto& entry : frames)
            text += entry.second;
        return text;
    }

private:
    std::map<int, std::string> m_Input, m_Shots;
};

// Level 1 under seed 3, whose model's first move makes a line of four, played at kFixedStep for the checks of the
// swap's and the line's effects and of the special piece and the damage numbers the line leaves. Under this seed
// the battle's shade is still fading at the usual swipe frame, and the board is dimmed again for a while after
// the line: the swipe comes later, the settled frame once the board is bright again. "before.png" the frame before
// the swipe; "f<frame>.png" every frame while the pieces swap and the line begins, then every fourth while the
// line resolves; "strike<frame>.png" every other frame while the line strikes; "settled.png" at kSettled.
struct LineOfFourRun
{
    static constexpr int kSwipe = kFixedStepBattleFrame + 20, kSettled = kSwipe + 100;
    static constexpr int kFirstStrikeShot = kSwipe + 4, kLastStrikeShot = kSwipe + 60;
    static std::vector<int> EffectShots()
    {
        std::vector<int> shots;
        for (int frame = kSwipe + 1; frame < kSwipe + 15; ++frame)
            shots.push_back(frame);
        for (int frame = kSwipe + 15; frame < kSettled - 15; frame += 4)
            shots.push_back(frame);
        return shots;
    }
    static std::string Script(const PrintedMove& m)
    {
        MergedScript script;
        script.Shot(kSwipe - 1, "before.png");
        script.Add(SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy));
        for (const int frame : EffectShots())
            script.Shot(frame, "f" + std::to_string(frame) + ".png");
        for (int frame = kFirstStrikeShot; frame <= kLastStrikeShot; frame += 2)
            script.Shot(frame, "strike" + std::to_string(frame) + ".png");
        script.Shot(kSettled, "settled.png");
        return script.Text();
    }
    static constexpr int kFrames = kSettled + 8;
};
} // namespace PlayerRuns

// The checks that read one shared run (PlayGameShared), one suite a run.
class LineOfFourRunTest : public GameRunTest
{
};

namespace PlayerRuns
{
// Level 1 under seed 1 at kFixedStep, for the checks of the model's first move and of a swap after it that
// makes no run: "before.png" at kBefore, the battle's board at full colour; the model's first move swiped in
// the next frame; "first<frame>.png" at each of MovingShots() while its pieces swap, clear and fall in;
// "after.png" once the board has settled; "settled.png" long after, the frame before kSecondSwipe, the second
// swipe (the caller's); "swap<k>.png" every frame from the one after its lift on, k from 1 to kSwapShots.
struct FirstMoveRun
{
    static constexpr int kBefore = kFixedStepBattleFrame + 10, kSwipe = kBefore + 1;
    static constexpr int kAfter = kBefore + kFixedStepSettleFrames, kSecondSwipe = kSwipe + 80, kSwapShots = 14;
    static constexpr int kFrames = kSecondSwipe + kSwapShots + 8;
    static std::vector<int> MovingShots()
    {
        return {kSwipe + 3, kSwipe + 10, kSwipe + 12, kSwipe + 14, kSwipe + 16, kSwipe + 18, kSwipe + 29, kSwipe + 31};
    }
    // The whole run's script: the model's first move `m`, then the swap of (column, row) with its right-hand
    // neighbour.
    static std::string Script(const PrintedMove& m, int column, int row)
    {
        MergedScript script;
        script.Shot(kBefore, "before.png");
        script.Add(SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy));
        for (const int frame : MovingShots())
            script.Shot(frame, "first" + std::to_string(frame) + ".png");
        script.Shot(kAfter, "after.png");
        script.Shot(kSecondSwipe - 1, "settled.png");
        script.Add(SwipeLines(kSecondSwipe, column, row, 1, 0));
        for (int k = 1; k <= kSwapShots; ++k)
            script.Shot(kSecondSwipe + 2 + k, "swap" + std::to_string(k) + ".png");
        return script.Text();
    }
    // The script from the board-play tool's first move and the board it leaves.
    static ::testing::AssertionResult MakeScript(std::string& script)
    {
        int status = -1;
        const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
        const std::vector<PrintedMove> moves = ReadMoves(played);
        const PrintedBoard settled = LastBoard(played);
        int column = 0, row = 0;
        if (status != 0 || moves.size() != 1 || settled.size() != 9 || !FindSwapWithoutRun(settled, column, row))
            return ::testing::AssertionFailure() << "no first move and swap without a run in: " << played;
        script = Script(moves.front(), column, row);
        return ::testing::AssertionSuccess();
    }
};
} // namespace PlayerRuns

class FirstMoveRunTest : public GameRunTest
{
protected:
    std::string PlayFirstMoveRun(int& status)
    {
        std::string script;
        status = -1;
        const ::testing::AssertionResult made = FirstMoveRun::MakeScript(script);
        EXPECT_TRUE(made);
        if (!made)
            return "";
        m_Folder.WriteFile("swipes.txt", script);
        return PlayGameShared({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("swipes.txt")},
                              status, std::to_string(FirstMoveRun::kFrames).c_str());
    }
};

namespace PlayerRuns
{
// Level 1 under seed 7 at kFixedStep, untouched, for the checks of the board as it stands before the first move:
// "s<frame>.png" every kEvery frames from kFirstShot (the battle's view has lit up fully a little after its input
// frame) to kLastShot while the pieces idle, and "board.png" at kBoardShot.
struct IdleBoardRun
{
    static constexpr int kFirstShot = kFixedStepBattleFrame + 8, kLastShot = kFirstShot + 160, kEvery = 8;
    static constexpr int kBoardShot = 110, kFrames = kLastShot + 2;
    static std::string Script()
    {
        MergedScript script;
        for (int frame = kFirstShot; frame <= kLastShot; frame += kEvery)
            script.Shot(frame, "s" + std::to_string(frame) + ".png");
        script.Shot(kBoardShot, "board.png");
        return script.Text();
    }
    static std::vector<std::string> Options(const TemporaryFolder& folder)
    {
        return {"-level", "1", "-seed", "7", "-timestep", kFixedStep, "-input", folder.Path("idle.txt")};
    }
};
} // namespace PlayerRuns

class IdleBoardRunTest : public GameRunTest
{
};

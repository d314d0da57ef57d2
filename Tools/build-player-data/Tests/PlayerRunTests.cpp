// Whole player runs through the shell's entry functions, on data written by the sample-data builder.
// Each run is a child process (a death test that ends with its own exit code), because the engine starts
// and stops once per process.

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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <map>
#include <optional>
#include <string>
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
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoopbackContentServer.h"
#include "Tests/Support/ObjectFileWriter.h"
#include "Tests/Support/PNGFile.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/BattleSceneSource.h"
#include "Tools/build-player-data/BoardSpritesSource.h"
#include "Tools/build-player-data/BoardViewSource.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/GameUiSource.h"
#include "game/boot/profile/NameGenerator.h"
#include "Tools/build-player-data/MapPrefabsSource.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/SkinSampleSceneSource.h"
#include "Tools/build-player-data/AnimationSampleSceneSource.h"
#include "Tools/build-player-data/AnimationClipSource.h"
#include "Tools/build-player-data/EquipmentSampleSceneSource.h"
#include "game/board/config/Economy.h"
#include "game/boot/profile/UnitColors.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/ComicsService.h"
#include "game/board/ui/BoardSignals.h"
#include "game/board/ui/SmallWidgets.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/util/logviewer/LogViewerImages.h"
#include "game/util/samples/Equipment.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/SlotAttachers.h"
#include "ScriptAPI/Core/Renderer.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentUrls.h"
#include "game/meta/rewards/HardCodedQuests.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/ui/ChapterAsset.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/battle/LoadingScreens.h"
#include "packages/ui/Slider.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "ScriptAPI/Animation/Animator.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Tarvik/Domain.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/Task.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/profile/SharedConstants.h"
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

namespace
{
// Console lines go to standard error, where the death tests read them.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}

// Ends the child with a code naming the failed check; the parent expects 0.
void Check(bool condition, int code, const char* what)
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
int CountThreads()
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

int CountLive(const RuntimeType* type)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(type, objects, false);
    return static_cast<int>(objects.size());
}

// The root game object of the scene with this name, or null.
GameObject* FindRoot(ZorvaScene& scene, const char* name);

int s_DisplayLinkDestroyed = 0;
int s_QuitApplication = 0;
void DestroyDisplayLink()
{
    ++s_DisplayLinkDestroyed;
}
void QuitApplication()
{
    ++s_QuitApplication;
}

int s_GraphicsInitialized = 0;
void GraphicsInitialized()
{
    ++s_GraphicsInitialized;
}

int s_PauseCallbacks = 0;
void CountPause(bool)
{
    ++s_PauseCallbacks;
}

class PlayerRunTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Preferences = m_Folder.Path("prefs/player.prefs"); }

    // Writes the sample data into <folder>/Bundle in a child of its own.
    // Runs that look at the first scene from their first step build the sample without its splash screen, which
    // would hold the scene back for half a second of real time.
    void BuildSampleData(bool splashScreen = false)
    {
        EXPECT_EXIT(
            {
                PlayerInitRuntime();
                InitializeEngine();
                const bool ok = WritePlayerData(m_Content.empty() ? std::string(ZORVA_SOURCE_DIR) + "/content"
                                                                  : m_Content,
                                                Bundle(), splashScreen ? "" : "m_ShowZorvaSplashScreen 0\n",
                                                m_ChapterMaps);
                CleanupEngine();
                PlayerCleanupRuntime();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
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
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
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
    // Off for the tests that look at the first scene's sample objects, which the chapter map covers.
    bool m_ChapterMaps = true;
    std::string m_Documents;
    std::string m_Library;

    TemporaryFolder m_Folder;
    std::string m_Preferences;
};

TEST_F(PlayerRunTest, WithoutGlobalManagersThePlayerNamesTheDataFolderAndExitsWithOne)
{
    m_Folder.MakeFolder("Empty");
    m_Folder.MakeFolder("Empty/Data");
    const std::string bundle = m_Folder.Path("Empty");
    EXPECT_EXIT(StartPlayer(bundle), ::testing::ExitedWithCode(1),
                "No GlobalGameManagers file was found at " + bundle +
                    "/Data, quitting player!\n   engine initialization failed");
}

TEST_F(PlayerRunTest, TheDataBuilderWritesTheSampleDataWithoutLookupErrors)
{
    // Every line the builder logs reaches standard error, where the test reads it.
    EXPECT_EXIT(
        {
            SetConsoleLogCallback(&ConsoleToStandardError);
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle());
            CleanupEngine();
            PlayerCleanupRuntime();
            std::fprintf(stderr, "data written\n");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("data written"), ::testing::Not(::testing::HasSubstr("Unable to find")),
                         ::testing::Not(::testing::HasSubstr("MissingMethodException")),
                         ::testing::Not(::testing::HasSubstr("must be instantiated using"))));
}

TEST_F(PlayerRunTest, SampleStartupMethodsLogAtTheirFourPointsInOrder)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Sample: after assemblies loaded\n(.|\n)*Sample: before splash screen\n(.|\n)*"
        "Sample: before scene load\n(.|\n)*Sample: after scene load\n");
}

TEST_F(PlayerRunTest, TheSampleSplashScreenPlaysBeforeTheFirstSceneActivates)
{
    BuildSampleData(true);
    EXPECT_EXIT(
        {
            // The splash times itself on the frame clock, so a slow first frame (a loaded machine, a sanitizer)
            // cannot outlast it: three seconds of wall clock pass within the first frame.
            ZorvaUseFixedFrameStep(1.0 / 30);
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            std::fprintf(stderr, "first frame: splash finished %d\n", IsSplashScreenFinished() ? 1 : 0);
            for (int i = 0; i < 300 && !IsSplashScreenFinished(); ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ZorvaRunPlayerLoopStep();
            }
            std::fprintf(stderr, "splash finished %d\n", IsSplashScreenFinished() ? 1 : 0);
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "first frame: splash finished 0\n(.|\n)*Spinner: Awake\n(.|\n)*splash finished 1\n");
}

TEST_F(PlayerRunTest, SampleSpinnerStartsBeforeItsFirstUpdateAndCountsThemAtShutdown)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            for (int i = 0; i < 5; ++i)
                ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Spinner: Awake\n(.|\n)*Spinner: OnEnable\n(.|\n)*Spinner: Start\n(.|\n)*"
        "Spinner: OnDisable after 5 updates\n(.|\n)*Spinner: OnDestroy after 5 updates\n");
}

TEST_F(PlayerRunTest, SamplePulseResumesItsCoroutineOneFrameLater)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            for (int i = 0; i < 3; ++i)
                ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Pulse: started in frame 0\n(.|\n)*Pulse: resumed in frame 1\n(.|\n)*Pulse: OnDestroy after 0 pulses\n");
}

// The scene's objects, the clone and the project context's object, kept across scenes (not a root of the scene).
TEST_F(PlayerRunTest, SampleProbeReachesTheEngineThroughTheScriptApi)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: active scene changed from \"none\" to \"Board\"\n(.|\n)*Probe: scene loaded: \"Board\", mode 2\n(.|\n)*"
        "Probe: found Row1, cloned Row1\\(Clone\\) with a ProbeMark, 111 game objects\n(.|\n)*"
        "Probe: forward turned a quarter about up is \\(1\\.000, -?0\\.000, -?0\\.000\\), seed 42 draws 3 2 5 7 4 2 5 "
        "6\n"
        "(.|\n)*Probe: moved Row1\\(Clone\\) under Row1 to \\([^)]*\\), facing \\([^)]*\\), child [0-9]+ of [0-9]+\n"
        "(.|\n)*Probe: active scene \"Board\", build index 0, 17 roots, 1 scene\\(s\\) of 8 in the build\n"
        "(.|\n)*Probe: raising an event with 1 stored listener\\(s\\)\n"
        "(.|\n)*Probe: persistent listener from level0 called with 42\n");
}

TEST_F(PlayerRunTest, SampleProbeLoadsTheSampleBundleUnloadsItAndSizesTheCrashLog)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            CrashReporter* reporter = CrashReporter::Get();
            Check(reporter != nullptr && reporter->GetLogBuffer().Capacity() == 30, 2, "crash log of 30");
            Check(CountLive(TypeOf<AssetBundle>()) == 0, 3, "no bundle left loaded");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: loaded Hero \\(ZorvaEngine\\.GameObject\\) from the sample bundle\n"
        "(.|\n)*Probe: unloaded the sample bundle: bundle gone, prefab gone\n"
        "(.|\n)*Probe: crash reports keep the last 30 log messages\n"
        "(.|\n)*Probe: the mesh filter of MeshTile holds ProbeQuad with 4 vertices and 6 indices\n"
        "(.|\n)*Probe: laid out \"Zorva\\\\nboard\" with Arial\\.ttf: 2 lines, rectExtents [0-9]+ x [0-9]+\n"
        "(.|\n)*Probe: texture 2x2 reads back 4 of 4 pixels; sprite rect \\(x 0\\.000, y 0\\.000, width 2\\.000, "
        "height 2\\.000\\), pivot \\(1\\.000, 1\\.000\\), outer uv \\(0\\.0+, 0\\.0+, 1\\.0+, 1\\.0+\\)\n"
        "(.|\n)*Probe: main camera Main_Camera puts \\(0\\.000, 1\\.000, 0\\.000\\) at screen point "
        "\\([0-9]+\\.[0-9]+, [0-9]+\\.[0-9]+, 10\\.000\\)\n"
        "(.|\n)*Probe: GUI layer hit at the screen centre: nothing\n"
        "(.|\n)*Probe: sprite renderer with WhiteSquare at \\(-1\\.500, -2\\.000, -1\\.000\\), colour "
        "RGBA\\(1\\.000, 0\\.000, 0\\.000, 1\\.000\\)\n"
        "(.|\n)*Probe: canvas render mode 2, root yes, scale factor 1\\.000, root canvas ProbeCanvas\n");
}

TEST_F(PlayerRunTest, TheLocalisationKitReadsTheTableThePlayerDataShips)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            Zorva::Kits::LocalizationTable* table = Zorva::Kits::LocalizationTable::get_Current();
            std::fprintf(stderr, "table: %s, %d texts\n",
                         table->Get(Tarvik::String::New("popup.button.ok"))->ToUtf8().c_str(), table->Count());
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "table: OK, [1-9][0-9]* texts\n");
}

// The text package's assets that the settings refer to, as the player loads them from the resources: the default
// font asset filling its atlas from the built-in font, the line-breaking rules and the default sprite asset.
void PrintTextPackageAssets()
{
    using namespace Zorva::Text;
    RGX_FontAsset* font = RGX_PackageSettings::GetFontAsset();
    RGX_FontCharacter* added = nullptr;
    const bool gained = font != nullptr && font->TryAddCharacter('A', added);
    ZorvaEngine::Texture2D* atlas = font != nullptr ? font->get_firstAtlasTexture() : nullptr;
    RGX_LineBreakRules* rules =
        RGX_PackageSettings::GetSettings() != nullptr ? RGX_PackageSettings::get_lineBreakRules() : nullptr;
    RGX_SpriteAsset* sprites = RGX_PackageSettings::GetSpriteAsset();
    int32_t index = -1;
    RGX_SpriteAsset* found =
        sprites != nullptr ? RGX_SpriteAsset::FindSpriteByCodePoint(sprites, 0x2605, false, index) : nullptr;
    std::fprintf(stderr,
                 "text assets: font %s gains A %d in a %d x %d atlas, rules %d and %d, sprites %s finds star "
                 "at %d with its sheet %d\n",
                 font != nullptr ? font->get_name()->ToUtf8().c_str() : "none", int(gained),
                 atlas != nullptr ? atlas->get_width() : 0, atlas != nullptr ? atlas->get_height() : 0,
                 rules != nullptr && rules->leadingCharacters != nullptr ? rules->leadingCharacters->Count() : -1,
                 rules != nullptr && rules->followingCharacters != nullptr ? rules->followingCharacters->Count() : -1,
                 sprites != nullptr ? sprites->get_name()->ToUtf8().c_str() : "none", found == sprites ? index : -1,
                 int(sprites != nullptr && ZorvaEngine::Object::op_Implicit(sprites->m_spriteSheet)));
    RGX_StyleSheet* styles = RGX_StyleSheet::get_instance();
    RGX_Style* h1 = RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(Tarvik::String::New("H1")));
    std::fprintf(stderr, "style sheet: %d styles, H1 opens %s\n", styles != nullptr ? styles->m_styleList->Count() : -1,
                 h1 != nullptr ? h1->get_openingDefinition()->ToUtf8().c_str() : "nothing");
    // The price labels' style tags name their style objects, which the sheet must know.
    for (const char* name : {game_ui::kAffordableStyle, game_ui::kUnaffordableStyle})
    {
        RGX_Style* style = RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(Tarvik::String::New(name)));
        std::fprintf(stderr, "price style %s opens '%s'\n", name,
                     style != nullptr ? style->get_openingDefinition()->ToUtf8().c_str() : "missing");
    }
}

TEST_F(PlayerRunTest, TheFirstSceneStartsTheProjectContextWhoseSettingsAssetsLoadFromTheResources)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
            Game::UserCustomizables* customizables = container->Resolve<Game::UserCustomizables>();
            auto* global = Tarvik::Cast<Game::GlobalEconomy>(ZorvaEngine::Resources::Load(
                Tarvik::String::New("Settings/GlobalEconomy"), Tarvik::TypeOf<Game::GlobalEconomy>()));
            auto* chapter = Tarvik::Cast<Game::ChapterEconomy>(ZorvaEngine::Resources::Load(
                Tarvik::String::New("Settings/Chapter0/ChapterEconomy"), Tarvik::TypeOf<Game::ChapterEconomy>()));
            std::fprintf(stderr, "settings: %d customizables, capacity %d, level 1 costs %d and pays %d\n",
                         customizables->Items->Count(), global->EnergyCapacityFor(9), chapter->FindLevel(1)->EnergyCost,
                         chapter->FindLevel(1)->CoinReward);
            // The meta game's data assets: the built-in quests and the quest and reward pictures.
            auto* builtIn = Tarvik::Cast<Game::HardCodedQuests>(ZorvaEngine::Resources::Load(
                Tarvik::String::New(Game::HardCodedQuests::kResourcePath), Tarvik::TypeOf<Game::HardCodedQuests>()));
            Game::QuestSpriteResolver* questSprites = container->Resolve<Game::QuestSpriteProvider>()->m_Resolver;
            Game::RewardSpriteResolver* rewardSprites =
                container->Resolve<Game::RewardSpriteProvider>()->get_Resolver();
            std::fprintf(stderr, "meta: %d built-in quests (first of target %d), %d quest types, %d bonus pictures\n",
                         builtIn->Quests->Count(), (*builtIn->Quests)[0]->Template->Target,
                         questSprites->TypeSprites->Count(), rewardSprites->BonusSprites->Count());
            // The text package's settings, under their fixed resource name.
            Zorva::Text::RGX_PackageSettings* text = Zorva::Text::RGX_PackageSettings::GetSettings();
            std::fprintf(stderr, "text settings: size %g, wrap %d, missing glyph %d\n",
                         text != nullptr ? text->defaultFontSize : -1.0f, text != nullptr && text->wordWrapByDefault,
                         text != nullptr ? Zorva::Text::RGX_PackageSettings::get_missingGlyphCodePoint() : -1);
            PrintTextPackageAssets();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Project context started with 72 registrations\n(.|\n)*"
        "settings: 4 customizables, capacity 45, level 1 costs 5 and pays 40\n"
        "meta: 4 built-in quests \\(first of target 1\\), 14 quest types, 6 bonus pictures\n"
        "text settings: size 36, wrap 1, missing glyph 9633\n"
        "text assets: font Zorva Sans SDF gains A 1 in a 1024 x 1024 atlas, rules 75 and 27, sprites Sample Icons "
        "finds star at 1 with its sheet 1\nstyle sheet: 6 styles, H1 opens <size=2em><b>\n"
        "price style normal opens ''\nprice style expensive opens '<color=#FF5050>'\n");
}

// Installs every package of the shipped manifest through the content storage, as a content update from the
// application package does; the manifest, or null when it cannot be read.
Game::ContentManifest* InstallShippedContent(const std::string& shipped)
{
    auto* manifest = Zorva::Kits::JsonConvert::DeserializeObject<Game::ContentManifest>(
        Tarvik::File::ReadAllText(Tarvik::String::New(shipped + "/manifest.json")));
    Check(manifest != nullptr && manifest->chapters->Count() == 2, 2, "shipped manifest with chapters 0 and 1");
    std::vector<Game::ContentPackage*> packages = {manifest->rootPackage1, manifest->rootPackage2,
                                                   manifest->rootPackage3};
    for (Game::ChapterEntry* chapter : *manifest->chapters)
        for (Game::ContentPackage* package : {chapter->kind0Package, chapter->kind1Package, chapter->kind2Package,
                                              chapter->kind3Package, chapter->kind6Package})
            packages.push_back(package);
    Game::ContentStorage* storage = Game::ContentCache::GetStorage();
    for (Game::ContentPackage* package : packages)
    {
        // The shipped file sits where the content source asks for it, below the shipped folder.
        const std::string path =
            "/" + Game::ContentUrls::RelativePackagePath(package->chapter, package->kind, package->version);
        std::ifstream in(shipped + path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Check(!bytes.empty(), 3, path.c_str());
        auto* buffer = Tarvik::Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
        std::memcpy(&(*buffer)[0], bytes.data(), bytes.size());
        Tarvik::FileStream* stream = storage->OpenWrite(package);
        stream->Write(buffer, 0, buffer->Length());
        stream->Dispose();
        storage->Commit(package);
    }
    return manifest;
}

// The content shipped in the application package, installed package by package through the content storage
// as a content update does, then read through the content cache.
TEST_F(PlayerRunTest, TheShippedContentInstallsIntoTheCacheAndItsAssetsLoad)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            const std::string documents = m_Folder.Path("documents");
            HostFolders folders;
            folders.bundle = m_BundlePath.c_str();
            folders.documents = documents.c_str();
            SetHostFolders(folders);
            Game::ContentManifest* manifest = InstallShippedContent(Bundle() + "/Data/Raw/content");
            Check(Game::ContentCache::SaveManifest(manifest), 4, "manifest saved");
            Game::ContentCache::SetCurrentChapter(0);
            Game::GlobalEconomy* global = Game::ContentCache::LoadSharedKind5();
            Game::ChapterEconomy* economy = Game::ContentCache::LoadChapterKind3(0);
            Game::ChapterAsset* info = Game::ContentCache::LoadChapterInfo(0);
            Check(global != nullptr && economy != nullptr && info != nullptr, 5, "typed assets");
            std::fprintf(
                stderr,
                "content: chapter 0 installed %d, capacity %d, level 1 costs %d, next chapter from level %d, "
                "board %d, extras %d, art %d, chapter 1 flagged %d, level 3 file %s\n",
                Game::ContentCache::IsChapterInstalled(0), global->EnergyCapacityFor(9),
                economy->FindLevel(1)->EnergyCost, info->get_DownloadLevel(),
                Game::ContentCache::LoadChapterKind2(0) != nullptr, Game::ContentCache::LoadChapterKind6(0) != nullptr,
                Game::ContentCache::LoadSharedKind8() != nullptr, Game::ContentCache::GetChapterFlags()->IsSet(1),
                Game::ContentCache::FindLevelFileNumber(3)->ToUtf8().c_str());
            // The chapters' comics come with their downloaded content: chapter 0's pages of levels 2 and 3, with
            // their three panels each, and chapter 1's none.
            Tarvik::List<Game::ComicPage*>* pages = Game::ChapterComicsData::Load(0)->get_Pages();
            std::string comic = std::to_string(pages->Count()) + " pages:";
            for (Game::ComicPage* page : *pages)
                comic += " level " + std::to_string(page->get_Id()) + " with " +
                         std::to_string(page->panels->Count()) + " panels";
            std::fprintf(stderr, "comics: chapter 0 %s; chapter 1 %d pages\n", comic.c_str(),
                         Game::ChapterComicsData::Load(1)->get_Pages()->Count());
            Game::UnitStatsTable* stats = Game::UnitStatsTable::get_Instance();
            std::fprintf(stderr, "stats: unit 2 tier 3 has %d, an unlisted unit %d, colour 4 at level 2 hits %d\n",
                         stats->GetHealth(2, 3, false), stats->GetHealth(40, 3, false), stats->GetFriendlyDamage(4, 2));
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "content: chapter 0 installed 1, capacity 45, level 1 costs 5, next chapter from level 4, board 1, extras 1, "
        "art 1, chapter 1 flagged 1, level 3 file 1\n"
        "comics: chapter 0 2 pages: level 2 with 3 panels level 3 with 3 panels; chapter 1 0 pages\n"
        "stats: unit 2 tier 3 has 150, an unlisted unit 24, colour 4 at level 2 hits 5\n");
}

TEST_F(PlayerRunTest, SampleProbesRunCountPersistsInThePreferencesFromOneRunToTheNext)
{
    BuildSampleData();
    for (const char* expected :
         {"Probe: screen [0-9]+x[0-9]+, device model [^,\n]+, run 1, linear curve at half 5\\.0+\n",
          "Probe: screen [0-9]+x[0-9]+, device model [^,\n]+, run 2, linear curve at half 5\\.0+\n"})
        EXPECT_EXIT(
            {
                StartPlayer(Bundle());
                ZorvaRunPlayerLoopStep();
                ZorvaShutdownEngine();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), expected);
}

TEST_F(PlayerRunTest, SampleDataPlaysItsFirstSceneAndShutsDownToTheMainThread)
{
    BuildSampleData();
    ASSERT_TRUE(m_Folder.Exists("Bundle/Data/globalgamemanagers"));
    ASSERT_TRUE(m_Folder.Exists("Bundle/Data/sharedassets0.assets"));
    ASSERT_TRUE(m_Folder.Exists("Bundle/Data/boot.config"));
    EXPECT_EXIT(
        {
            // The first scene's listeners run once, with the empty start-up scene already active.
            static int s_BeforeFirstScene = 0;
            GetModuleCallbackRecord().beforeFirstSceneLoad.Register(
                []
                {
                    const ZorvaScene* active = GetSceneManager().GetActiveScene();
                    if (active != nullptr && active->GetPath().empty())
                        ++s_BeforeFirstScene;
                });
            StartPlayer(Bundle());
            Check(s_BeforeFirstScene == 1, 8, "before-first-scene listeners");
            RuntimeSceneManager& scenes = GetSceneManager();
            Check(scenes.GetSceneCount() == 1, 2, "one scene");
            Check(scenes.GetActiveScene() != nullptr && scenes.GetActiveScene()->GetName() == "Board", 3,
                  "the first build scene active");
            // The sample scene's thirty-three game objects (the scene context, the splash, the bootstrap and the 3D
            // text among the last), each with its transform; four of them lay out a UI; the sample UI screen's thirty-one (its
            // canvas, the panel, the panel's five images, its button and the button's character, the event system's
            // object, and the toggle's two, the slider's five and the scroll view's fourteen) and its five texts (the
            // button's label, the rich-text line, the input field with its text and placeholder), its canvas
            // text title and the text package's digits field (its text area, text and placeholder, and the caret
            // object it makes); the game UI's two hundred and seventy (its canvas; the loading screen's six, the
            // download popup's eight, the battle HUD's twenty-nine, the message box's twelve, the confirm
            // window's eight, the level complete window's twenty-one, the four popups' seventy-one, the home
            // screen's thirty-six, the settings window's twenty, the consent window's seven, the tutorial overlay's twenty-nine and the comics,
            // quests and debug windows' hundred and twenty-five and the reward window's twenty-three); the 3D text; the log viewer's; and the project
            // context's object.
            // Two more than the scene holds: the renderers' identity transform, and the game audio's host, made
            // when the download popup, enabled with the scene, plays its open sound. And the avatar catalogue's
            // three characters, loaded from the resources with the catalogue that the scene binds.
            Check(CountLive(TypeOf<GameObject>()) == 766, 4, "game objects");
            // The spinner's script asset, listed by the scripting manager in the other file, resolved; the
            // scripting manager lists the component and settings-asset classes of the sample, the kits (the
            // skeleton components, data and atlas assets and reference assets and the press gesture among them),
            // the game (the twenty-seven skeleton sample components, the unit pictures,
            // the built-in quests, the quest and reward pictures, the board's piece views, its element views, the
            // skeletal views, the sixteen battle unit views, the eighteen windows and widgets, the level
            // rewards window, a unit's experience bar and its character, the audio host, the audio database, the
            // battle HUD, its booster charge ring and button, the pause window, the text
            // bubble, the reward slots, the item slot view, list and name label, the hit-count view, the special
            // piece's view, the active switch, the character-set validator, the shop and reward screens' twenty-four windows, cards, rows,
            // counters and sprite catalogue, the press highlight, the flash, the three canvas pops, popup 12, the
            // number and keyed views, the bar marker, the toggle's animator flag, the delayed enable, the log viewer with its GUI host,
            // message receiver and rotator, the log viewer's self-test and the debug watch's three among them) and
            // the UI and text packages (the canvas and 3D texts, the text container, the texts' two kinds of sub-mesh
            // object, and both packages' dropdowns with their row components among them), and the menu's eleven (the
            // home screen, its tab and card, the settings window, the consent window, the two profile windows and the avatar option, the
            // back key's handler, the safe-area fitter and the scroll reset), the tutorial overlay's seven (the
            // window, its shade, hand, frame, scale pulse, mentor panel and caption), the comics' nine (page,
            // panel, window and data asset; the three quest cards, the quests window and the debug panel), and the
            // skin samples' nine (the equipment's asset, button, system and visuals, both mix-and-match skins, the
            // skin combiner, the sprite and atlas-region attachers), and the skeleton samples and the kit's run-time
            // assets.
            const MonoScript* spinner = FindScriptByClassName("Sample.Spinner");
            Check(spinner != nullptr && spinner->GetScriptStatus() == kScriptClassMonoBehaviour &&
                      GetMonoManager()->GetScripts().size() == 331,
                  12, "the listed spinner script");
            // With the scene context, the bootstrap, the project kernel, the game's three installers and the
            // attribution settings asset its services were given; the sample UI screen's canvas scaler, atlas
            // registrar, graphic raycaster, eight images, button, event system, input module, four texts and input
            // field, the controls' seventeen images, toggle, slider, rect mask, scrollbar and scroll rect; the
            // sample skeleton's component and its data asset; the button's character graphic, its
            // data asset and the animated button; the board pieces' five element views and the main camera's 2D
            // raycaster; the game UI's canvas scaler and graphic raycaster, its three windows, twelve images, eight
            // texts, five buttons, the message box's background button and its button row's layout group; the
            // battle HUD's twenty-seven (the HUD, its goal view and goal row's layout, ten images, five buttons with
            // their labels and four texts) and the level complete window's twenty-four (the window, nine images, five
            // star toggles, two buttons with their labels, three texts, the cost's canvas text and label); the
            // title's canvas text and the 3D text, with the text settings, font asset, sprite asset and style sheet
            // they load; the digits field with its background, rect mask, two canvas texts, caret graphic and the
            // caret's layout element; the screen handover; the log viewer and its message receiver; and the
            // sixty-seven that the home screen, the settings window and the back key's handler add; the consent
            // window's seven (the window, three images, the canvas text, the accept button and its label); and the tutorial
            // overlay's seventeen (the window, its shade, hand, frame, panel switcher and caption, six images, the
            // caption's canvas text, the continue button with its label and the lift container's raycaster); and the
            // booster panel's sixty-nine and the booster information window's twenty-seven; and the reward window's
            // twenty-three with the booster and reward skeletons' data assets; and the download popup's ten; and the
            // shop windows' hundred and twenty-eight (windows 9, 23, 25 and 29 with the shops' card templates); and
            // the profile and name editors' sixty-three (windows 15 and 16 with the avatar options); and the avatar
            // catalogue's three character graphics with their skeleton's data asset, loaded from the resources.
            Check(CountLive(TypeOf<MonoBehaviour>()) == 803, 13,
                  "the spinner's, the pulse's, the probe's, the particle listener's and the tile watcher's "
                  "components, the title's canvas text, the 3D text and the text settings and assets they load");
            // With the avatar catalogue's three characters.
            Check(CountLive(TypeOf<UI::RectTransform>()) == 733, 9, "rect transforms");
            // The text package's sample assets come back with their stored glyph records: the default font
            // asset's face (sampled at 90 points) and the icons' 32-unit metrics.
            const Zorva::Text::RGX_PackageSettings* text = Zorva::Text::RGX_PackageSettings::GetSettings();
            Check(text != nullptr && text->defaultFontAsset != nullptr &&
                      text->defaultFontAsset->get_faceInfo().get_pointSize() == 90 &&
                      text->defaultFontAsset->get_faceInfo().get_lineHeight() > 0 &&
                      text->defaultSpriteAsset != nullptr && text->defaultSpriteAsset->m_spriteImages->Count() == 4 &&
                      (*text->defaultSpriteAsset->m_spriteImages)[0]->m_Metrics.m_Width == 32,
                  17, "the text assets' stored face and glyph metrics");
            GameObject* hud = FindRoot(*scenes.GetActiveScene(), "HUD");
            Transform* score = hud != nullptr ? hud->GetTransformPtr()->FindDescendantByName("Score") : nullptr;
            Check(score != nullptr && score->Is<UI::RectTransform>() &&
                      static_cast<UI::RectTransform*>(score)->GetRect() == Rectf(-260, -50, 520, 100),
                  10, "the score box laid out in the top bar");
            Check(GetInputManagerPtr() != nullptr && GetInputManager().GetAxes().size() == 18, 11, "input axes");
            // The looping particle system and the one-shot play on awake, each with its renderer; the one-shot's
            // sparks wait for its particles to die, listed as its death sub-emitter.
            GameObject* sparkles = FindRoot(*scenes.GetActiveScene(), "Sparkles");
            GameObject* confetti = FindRoot(*scenes.GetActiveScene(), "Confetti");
            ParticleSystem* looping = sparkles != nullptr ? sparkles->QueryComponent<ParticleSystem>() : nullptr;
            ParticleSystem* oneShot = confetti != nullptr ? confetti->QueryComponent<ParticleSystem>() : nullptr;
            Transform* sparksTransform =
                confetti != nullptr ? confetti->GetTransformPtr()->FindDescendantByName("ConfettiSparks") : nullptr;
            ParticleSystem* sparks = sparksTransform != nullptr
                                         ? sparksTransform->GetGameObject().QueryComponent<ParticleSystem>()
                                         : nullptr;
            Check(looping != nullptr && looping->IsPlaying() && oneShot != nullptr && oneShot->IsPlaying() &&
                      oneShot->GetReadOnlyState().stopAction == 3 && sparks != nullptr && !sparks->IsPlaying() &&
                      oneShot->GetModules().sub.enabled && oneShot->GetModules().sub.subEmitters.size() == 1 &&
                      oneShot->GetModules().sub.subEmitters[0].emitter.Dereference() == sparks &&
                      oneShot->GetModules().sub.subEmitters[0].type == kSubEmitterDeath &&
                      sparkles->QueryComponent<ParticleSystemRenderer>() != nullptr &&
                      confetti->QueryComponent<ParticleSystemRenderer>() != nullptr,
                  15, "the particle systems playing on awake, the one-shot with its death sub-emitter");
            // The global managers' resource manager, and the built-in table of the graphics start-up.
            Check(GetResourceManagerPtr() != nullptr, 6, "resource manager");
            // The tutorial overlay's hand finds both of its layers by name in the project's layer table.
            Check(GetTagManager().NameToLayer(Game::TutorialOverlayWindow::kOverlayLayer) == 10 &&
                      GetTagManager().NameToLayer(Game::TutorialOverlayWindow::kMapLayer) == 11,
                  18, "the tutorial overlay's two layers");
            // The graphics settings: forward with HDR cameras in every tier, the built-in blit copy always included.
            GraphicsSettings* graphics = GetGraphicsSettingsPtr();
            bool forward = graphics != nullptr;
            for (int32_t tier = 0; forward && tier < GraphicsSettings::kTierCount; ++tier)
                forward = graphics->GetTierSettings(tier).renderingPath == 1 && graphics->GetTierSettings(tier).useHDR;
            const Shader* included = forward && graphics->GetAlwaysIncludedShaders().size() == 1
                                         ? object_cast<Shader>(LoadObjectByInstanceID(
                                               graphics->GetAlwaysIncludedShaders()[0].GetInstanceID()))
                                         : nullptr;
            Check(included != nullptr && included->GetName() == std::string("Hidden/BlitCopy"), 16,
                  "the graphics settings");
            Check(GetBuiltinResourceStore().IsInitialized(), 7, "built-in resources");
            // The device was made for the interface the build settings list first.
            Check(s_GraphicsInitialized == 1 && ZorvaSelectedRenderingAPI() == 3 &&
                      ZorvaGetMainDisplaySurfaceGLES()->context != nullptr,
                  14, "an OpenGL ES 3 device on the display's surface");
            for (int i = 0; i < 5; ++i)
                ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            Check(CountThreads() == 1, 5, "only the main thread");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The one-shot system's listener line, how often it came and how many particles the one-shot held then.
struct StopNoticeWatch
{
    ParticleSystem* oneShot = nullptr;
    int lines = 0;
    size_t particlesAtLine = 0;
};
StopNoticeWatch s_StopNotice;

bool WatchStopNotice(LogType type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    if (std::strstr(line, "ParticleStopNotice: the one-shot particles are gone") != nullptr)
    {
        ++s_StopNotice.lines;
        s_StopNotice.particlesAtLine = s_StopNotice.oneShot != nullptr ? s_StopNotice.oneShot->GetParticleCount() : 0;
    }
    return ConsoleToStandardError(type, format, args);
}

TEST_F(PlayerRunTest, TheOneShotParticleListenerLogsOnceAfterItsParticlesAreGone)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            SetConsoleLogCallback(&WatchStopNotice);
            GameObject* confetti = FindRoot(*GetSceneManager().GetActiveScene(), "Confetti");
            s_StopNotice.oneShot = confetti != nullptr ? confetti->QueryComponent<ParticleSystem>() : nullptr;
            Check(s_StopNotice.oneShot != nullptr && s_StopNotice.oneShot->IsPlaying(), 2, "the one-shot playing");
            int lastLiveFrame = -1;
            int lineFrame = -1;
            // Frames follow the clock: two seconds of play are well past the one-shot's cycle and its particles'
            // lives, and later frames must not repeat the line.
            const double end = GetTimeManager().GetCurTime() + 2.0;
            for (int frame = 0; frame < 100000 && GetTimeManager().GetCurTime() < end; ++frame)
            {
                ZorvaRunPlayerLoopStep();
                if (s_StopNotice.oneShot->GetParticleCount() > 0)
                    lastLiveFrame = frame;
                if (s_StopNotice.lines > 0 && lineFrame < 0)
                    lineFrame = frame;
            }
            Check(lastLiveFrame >= 0, 3, "the one-shot emitted");
            Check(s_StopNotice.lines == 1, 4, "one listener line");
            Check(s_StopNotice.particlesAtLine == 0 && lineFrame > lastLiveFrame, 5,
                  "the line after the last particle died");
            Check(!s_StopNotice.oneShot->IsAlive(), 6, "the one-shot retired");
            s_StopNotice.oneShot = nullptr;
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "ParticleStopNotice: the one-shot particles are gone, stopped in frame");
}

// The tile watcher's lines, counted by kind.
struct VisibilityWatch
{
    int seen = 0;
    int unseen = 0;
};
VisibilityWatch s_Visibility;

bool WatchVisibility(LogType type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    if (std::strstr(line, "VisibilityNotice: Tile01 is seen (OnBecameVisible)") != nullptr)
        ++s_Visibility.seen;
    if (std::strstr(line, "VisibilityNotice: Tile01 is no longer seen (OnBecameInvisible)") != nullptr)
        ++s_Visibility.unseen;
    return ConsoleToStandardError(type, format, args);
}

TEST_F(PlayerRunTest, TheWatchedTileBecomesVisibleOnceAndInvisibleOnceTheCameraMovesAway)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            // Not in batch mode: the frames render their cameras.
            StartPlayer(Bundle(), false);
            SetConsoleLogCallback(&WatchVisibility);
            // The cameras render once the splash is over: frames follow the clock for up to four seconds, then a
            // few more must not repeat the line.
            const double end = GetTimeManager().GetCurTime() + 4.0;
            for (int frame = 0; frame < 100000 && GetTimeManager().GetCurTime() < end && s_Visibility.seen == 0;
                 ++frame)
                ZorvaRunPlayerLoopStep();
            for (int frame = 0; frame < 5; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(s_Visibility.seen == 1 && s_Visibility.unseen == 0, 2, "one line when the camera first saw it");
            Camera* camera = nullptr;
            for (Camera* each : GetAllCamerasList())
                if (std::strcmp(each->GetName(), "Main_Camera") == 0)
                    camera = each;
            Check(camera != nullptr, 3, "the sample camera");
            camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(100, 1, -10));
            // The board view's camera sees the tile too: it looks away as well.
            for (Camera* each : GetAllCamerasList())
                if (std::strcmp(each->GetName(), "Board_Camera") == 0)
                    each->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(-100, 1, -10));
            // That frame's culling no longer sees the tile; the renderer scene's frame ends in the early update
            // of the next loop step, which sends the message.
            ZorvaRunPlayerLoopStep();
            Check(s_Visibility.unseen == 0, 4, "no invisible line while the frame is culled");
            ZorvaRunPlayerLoopStep();
            Check(s_Visibility.unseen == 1, 5, "the invisible line at the end of the renderer scene's frame");
            ZorvaRunPlayerLoopStep();
            Check(s_Visibility.seen == 1 && s_Visibility.unseen == 1, 6, "no further lines");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "VisibilityNotice: Tile01 is seen \\(OnBecameVisible\\)");
}

// The board's sprites, each bound late to the atlas tagged "Board" once the probe's script handed it over on
// the engine's request, and drawn from the atlas texture.
TEST_F(PlayerRunTest, TheBoardsSpritesBindLateToTheAtlasTheProbeHandsOverForTheirTag)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            GameObject* board = FindRoot(*GetSceneManager().GetActiveScene(), "Board");
            Check(board != nullptr, 2, "the board");
            std::vector<Sprite*> pieces;
            for (const char* name : {"Tile00", "Tile01", "Tile02", "Tile10", "Tile11", "Tile12"})
            {
                Transform* tile = board->GetTransformPtr()->FindDescendantByName(name);
                SpriteRenderer* renderer =
                    tile != nullptr ? tile->GetGameObject().QueryComponent<SpriteRenderer>() : nullptr;
                pieces.push_back(renderer != nullptr ? renderer->GetSprite() : nullptr);
                Check(pieces.back() != nullptr, 3, "a sprite on each tile, loaded with the scene");
                Check(pieces.back()->GetSpriteAtlasID() == kInstanceIDNone, 4, "no atlas before the first frame");
            }
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            for (Sprite* piece : pieces)
            {
                Texture2D* texture = piece->GetRenderData().GetTexture();
                Check(piece->GetSpriteAtlasID() != kInstanceIDNone && texture != nullptr &&
                          std::strcmp(texture->GetName(), "BoardAtlas.png") == 0 &&
                          (piece->GetRenderData().settingsRaw & SpriteRenderData::kSettingPacked) != 0,
                      5, "every piece bound to the atlas and drawn from its texture");
            }
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Probe: answered the atlas request for \"Board\" with BoardAtlas");
}

// Whether every pixel of row y is the colour.
bool RowIs(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t y, const std::array<uint8_t, 4>& color)
{
    for (uint32_t x = 0; x < width; ++x)
        if (!std::equal(color.begin(), color.end(), pixels.begin() + (size_t(y) * width + x) * 4))
            return false;
    return true;
}

TEST_F(PlayerRunTest, RenderedFramesArePresentedBatchFramesAreNotAndTheBackBufferBecomesAPNG)
{
    BuildSampleData();
    const std::string screenshot = m_Folder.Path("frame.png");
    for (const bool batchmode : {false, true})
    {
        EXPECT_EXIT(
            {
                StartPlayer(Bundle(), batchmode);
                for (int i = 0; i < 3; ++i)
                    ZorvaRunPlayerLoopStep();
                Check(GetLastPresentedFrameGLES().frame == (batchmode ? 0u : 3u), 2, "presented");
                if (!batchmode)
                {
                    // The back buffer cleared through the device: red above, blue below (written with alpha
                    // 0.25, which the opaque screen does not show).
                    GfxDevice& device = GetGfxDevice();
                    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
                    RenderTargetSetup setup;
                    std::memset(&setup, 0, sizeof(setup));
                    setup.color[0] = back;
                    setup.colorCount = 1;
                    setup.depth = device.GetBackBufferDepthSurface();
                    setup.cubemapFace = -1;
                    setup.flags = 0x10;
                    device.SetRenderTargets(setup);
                    const int32_t half = back->height / 2;
                    device.SetScissorRect(RectInt(0, half, back->width, back->height - half));
                    device.Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
                    device.SetScissorRect(RectInt(0, 0, back->width, half));
                    device.Clear(1, ColorRGBAf(0, 0, 1, 0.25f), 1.0f, 0);
                    device.DisableScissor();
                    Check(CaptureScreenshotToFile(screenshot.c_str(), 1), 4, "screenshot written");
                    // The back buffer is the display's surface.
                    const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
                    uint32_t width = 0;
                    uint32_t height = 0;
                    std::vector<uint8_t> pixels;
                    Check(ReadPNG(screenshot, width, height, pixels) && width == display.targetW &&
                              height == display.targetH && height >= 2,
                          5, "a PNG of the back buffer's size");
                    Check(RowIs(pixels, width, 0, {255, 0, 0, 255}), 7, "the top row red");
                    Check(RowIs(pixels, width, height - 1, {0, 0, 255, 255}), 8, "the bottom row blue");
                }
                ZorvaShutdownEngine();
                ZorvaReleaseRenderingAPI();
                Check(CountThreads() == 1, 6, "only the main thread");
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(PlayerRunTest, WithoutAGraphicsDeviceTheStartEndsWithOne)
{
    BuildSampleData();
    // No driver for the EGL stand-in: no rendering interface, so no device.
    EXPECT_EXIT(
        {
            setenv("LIBGL_DRIVERS_PATH", m_Folder.Path("no-drivers").c_str(), 1);
            StartPlayer(Bundle());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "   gfx device intialization failed\n");
}

TEST_F(PlayerRunTest, AManagerMissingFromItsSlotOrMissingPreloadDataStopsTheStartWithItsMessage)
{
    BuildSampleData();
    const std::string data = Bundle() + "/Data/";
    const std::string managers = m_Folder.ReadFile("Bundle/Data/globalgamemanagers");
    const std::string preload = m_Folder.ReadFile("Bundle/Data/globalgamemanagers.assets");
    struct Case
    {
        const std::string* managers;
        bool withPreload;
        const char* message;
    };
    // The preload file holds its preload data under local identifier 1, where the player settings belong.
    const Case cases[] = {
        {&preload, true, "PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings \\(internal index #0\\)"},
        {&managers, false, "PlayerInitEngineGraphics: PreloadData is missing. It should always be there."},
    };
    for (const Case& c : cases)
    {
        m_Folder.WriteFile("Bundle/Data/globalgamemanagers", *c.managers);
        std::remove((data + "globalgamemanagers.assets").c_str());
        if (c.withPreload)
            m_Folder.WriteFile("Bundle/Data/globalgamemanagers.assets", preload);
        EXPECT_EXIT(StartPlayer(Bundle()), ::testing::ExitedWithCode(1), c.message) << c.message;
    }
}

TEST_F(PlayerRunTest, SampleDataPlayerSettingsReachThePlayer)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            // The values of content/player/settings.txt.
            const PlayerSettings* settings = GetPlayerSettingsPtr();
            Check(settings != nullptr, 2, "settings loaded");
            Check(settings->productName == "Zorva Match" && settings->companyName == "Zorva Games", 3, "names");
            Check(settings->bundleVersion == "0.3.0", 4, "bundle version");
            Check(settings->defaultScreenOrientation == 0 && settings->accelerometerFrequency == 30, 5, "numbers");
            Check(settings->GetAutoRotationAllowed(0) && !settings->GetAutoRotationAllowed(2) &&
                      !settings->GetAutoRotationAllowed(3),
                  6, "portrait only");
            // Awakening the loaded settings set the log's stack-trace modes.
            Check(GetStackTraceLogType(kLogTypeLog) == kStackTraceLogScriptOnly &&
                      GetStackTraceLogType(kLogTypeError) == kStackTraceLogScriptOnly,
                  7, "stack-trace modes");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Loads a build scene and waits for it; the scene it made.
ZorvaScene& LoadBuildScene(int mode)
{
    LoadSceneParameters parameters;
    parameters.loadSceneMode = mode;
    LoadSceneOperation* load = GetSceneManager().LoadSceneAsync("", 0, parameters, false);
    Check(load != nullptr, 20, "load queued");
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ZorvaScene& scene = load->GetScene();
    load->Release();
    return scene;
}

GameObject* FindRoot(ZorvaScene& scene, const char* name)
{
    IntrusiveList<Transform>& roots = scene.GetRoots();
    for (IntrusiveListNode<Transform>* node = roots.front(); node != nullptr && node != roots.end();
         node = node->GetNext())
        if (GameObject* gameObject = node->GetData()->GetGameObjectPtr())
            if (std::strcmp(gameObject->GetName(), name) == 0)
                return gameObject;
    return nullptr;
}

TEST_F(PlayerRunTest, AdditiveLoadMergeActiveSceneAndKeptObjectsAcrossASingleLoad)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            RuntimeSceneManager& scenes = GetSceneManager();
            ZorvaScene& first = *scenes.GetActiveScene();
            ZorvaScene& second = LoadBuildScene(RuntimeSceneManager::kLoadAdditive);
            Check(scenes.GetSceneCount() == 2 && scenes.GetActiveScene() == &first, 2, "additive keeps active");
            Check(CountLive(TypeOf<GameObject>()) == 1525, 3,
                  "both scenes' objects (the second one's log viewer gone), the project context's, the identity, the "
                  "avatar characters of the resources");
            Check(second.GetRootCount() == 17, 4, "seventeen roots");
            Check(scenes.SetActiveScene(second) && !scenes.SetActiveScene(second), 5, "active once");
            Check(scenes.GetSceneByName("BOARD") == &first, 6, "by name, case ignored");
            Check(scenes.GetSceneByName("Scenes/Board") == nullptr, 7, "whole name with a slash");
            LoadSceneParameters additive;
            additive.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
            Check(scenes.LoadSceneAsync("", 8, additive, false) == nullptr &&
                      scenes.LoadSceneAsync("", -2, additive, false) == nullptr,
                  16, "build indices outside the list are refused");
            // The game's scenes are in the build, by name, empty so far.
            LoadSceneOperation* menu = scenes.LoadSceneAsync("Menu", -1, additive, false);
            Check(menu != nullptr, 17, "the menu scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            ZorvaScene& menuScene = menu->GetScene();
            menu->Release();
            Check(menuScene.GetBuildIndex() == 1 && menuScene.GetRootCount() == 0 &&
                      scenes.UnloadSceneSync(menuScene, 0),
                  18, "the menu scene is empty");
            // The game's loader: its callback once the load is done, the scene found by its id's name.
            static int s_Loaded = 0;
            Game::SceneLoader::Load(Game::SceneId::Battle, Tarvik::Action<>::FromLambda([] { ++s_Loaded; }),
                                    Game::SceneLoader::Mode::Additive);
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            Check(s_Loaded == 1 && Game::SceneLoader::IsLoaded(Game::SceneId::Battle), 19,
                  "the loader's callback after its load");
            Check(scenes.UnloadSceneSync(*scenes.GetSceneByName("Battle"), 0), 20, "the battle scene unloaded");
            // The developer scene: the debug watch and the log viewer's self-test, each an inactive root that
            // has started nothing (no canvas built, no worker thread).
            LoadSceneOperation* developer = scenes.LoadSceneAsync("Developer", -1, additive, false);
            Check(developer != nullptr, 21, "the developer scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            ZorvaScene& developerScene = developer->GetScene();
            developer->Release();
            GameObject* watch = FindRoot(developerScene, "DebugWatch");
            GameObject* selfTest = FindRoot(developerScene, "LogViewerSelfTest");
            Check(developerScene.GetRootCount() == 2 && watch != nullptr && selfTest != nullptr &&
                      !watch->IsSelfActive() && !selfTest->IsSelfActive() &&
                      watch->GetComponentCount() == 2 && selfTest->GetComponentCount() == 2,
                  22, "two inactive overlays, each a transform and its script");
            Check(scenes.UnloadSceneSync(developerScene, 0), 23, "the developer scene unloaded");

            // The kept root survives the next single load; everything else of the old scenes goes.
            GameObject* light = FindRoot(first, "Light");
            Check(light != nullptr && scenes.DontDestroyOnLoad(*light), 8, "kept");
            Check(scenes.DontDestroyOnLoad(*light), 9, "kept twice");
            const InstanceID lightID = light->GetInstanceID();
            scenes.MergeScenes(second, first);
            Check(scenes.GetSceneCount() == 1 && first.GetRootCount() == 33, 10, "merged roots");
            Check(scenes.GetActiveScene() == &first, 11, "merged into the active scene");
            Check(!scenes.UnloadSceneSync(first, 0), 12, "the last scene stays");

            LoadBuildScene(RuntimeSceneManager::kLoadSingle);
            Check(scenes.GetSceneCount() == 1, 13, "single load replaces");
            Check(Object::IDToPointer(lightID) != nullptr, 14, "kept object survives");
            Check(CountLive(TypeOf<GameObject>()) == 767, 15,
                  "new scene, the kept roots and log viewer, the identity, the avatar characters");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Unloading the last loaded scene Assets/Scenes/Board.zorva");
}

// One byte of a sample data file, found in the file's own object table: the object with the local
// identifier, then an offset into its data that the case computes from the object's stored bytes.
struct ByteCorruption
{
    const char* name;
    const char* file;
    int64_t localIdentifier;
    size_t (*offset)(const std::string& objectBytes);
    uint8_t expectedOld; // the byte's value in the sample data: the offset is checked before it is changed
    uint8_t value;
    int exitCode;
    const char* expectedLog;
    const char* expectedAlso;
};

void PrintTo(const ByteCorruption& c, std::ostream* out)
{
    *out << c.name;
}

uint32_t ReadUInt32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Stored layouts of the fast pass: a game object is its component pairs (count, then file ID and path ID
// each), layer, name (length, characters, padding), tag and active flag; a transform is its game object
// reference, ten floats, its child references (count, then the pairs) and its father.
const size_t kReference = 12;
// The fourth byte of the path ID: set, the reference names an object the file cannot hold, however many the
// sample scene gains.
size_t FirstComponentPathID(const std::string&)
{
    return 4 + 4 + 3;
}
size_t GameObjectActiveFlag(const std::string& bytes)
{
    const size_t nameAt = 4 + kReference * ReadUInt32(bytes, 0) + 4;
    return nameAt + ((4 + ReadUInt32(bytes, nameAt) + 3) & ~size_t(3)) + 2;
}
size_t FirstChildPathID(const std::string&)
{
    return kReference + 40 + 4 + 4 + 3;
}
size_t FatherPathID(const std::string& bytes)
{
    return kReference + 40 + 4 + kReference * ReadUInt32(bytes, kReference + 40) + 4;
}
// The length of the stored version text: shortened to 1, the version reads "2".
size_t BuildSettingsVersionLength(const std::string& bytes)
{
    const size_t text = bytes.find(SerializedFile::GetEngineVersionString());
    return text != std::string::npos && text >= 4 ? text - 4 : std::string::npos;
}

class CorruptDataTest : public PlayerRunTest, public ::testing::WithParamInterface<ByteCorruption>
{
};

// Sample scene: local identifiers 1, 2, 3 the camera's game object, transform and camera, 4, 5 the board's, 6,
// 7 its first row's. Global managers: each under its manager slot + 1.
const ByteCorruption kCorruptions[] = {
    // Objects 5 and 6: the board's game object and transform, after the main camera's four; 8 is the first
    // row's transform.
    {"UnresolvedComponent", "level0", 5, &FirstComponentPathID, 0, 0xF0, 0,
     "Component could not be loaded when loading game object. Cleaning up!", ""},
    {"UnresolvedChild", "level0", 6, &FirstChildPathID, 0, 0xF0, 0, "CheckConsistency: Transform child can't be loaded",
     "Scene roots: 17"},
    {"FatherIsOwnChild", "level0", 6, &FatherPathID, 0, 8, 0,
     "CheckConsistency: Transform parent is the transform itself or one of its children; the transform becomes a "
     "root",
     "Scene roots: 17"},
    {"ActiveFlagByte108", "level0", 1, &GameObjectActiveFlag, 1, 108, 0, "Scene objects: 766", "Scene roots: 17"},
    {"OldBuildSettingsVersion", "globalgamemanagers", ManagerContext::kBuildSettings + 1, &BuildSettingsVersionLength,
     10, 1, 1, "Incompatible build settings.", ""},
};

TEST_P(CorruptDataTest, OneChangedByteIsLoggedRepairedOrRefusedWithoutASanitizerReport)
{
    const ByteCorruption& c = GetParam();
    BuildSampleData();
    const std::string path = Bundle() + "/Data/" + c.file;
    EXPECT_EXIT(
        {
            // The object table is read by the engine's own file reader, in a child of its own.
            PlayerInitRuntime();
            InitializeEngine();
            std::string bytes = m_Folder.ReadFile("Bundle/Data/" + std::string(c.file));
            SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
            Check(file->OpenFromMemory(bytes.data(), bytes.size(), c.file, 0) == 0, 2, "file opens");
            size_t at = std::string::npos;
            for (const SerializedObjectRecord& record : file->GetObjects())
                if (record.localIdentifier == c.localIdentifier)
                {
                    const size_t offset = c.offset(bytes.substr(record.byteStart, record.byteSize));
                    if (offset < record.byteSize)
                        at = record.byteStart + offset;
                }
            file->Release();
            Check(at != std::string::npos, 3, "object and offset found");
            Check(static_cast<uint8_t>(bytes[at]) == c.expectedOld, 4, "the sample's byte");
            bytes[at] = static_cast<char>(c.value);
            m_Folder.WriteFile("Bundle/Data/" + std::string(c.file), bytes);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            PrintConsole("Scene objects: %d\n", CountLive(TypeOf<GameObject>()));
            PrintConsole("Scene roots: %d\n", static_cast<int>(GetSceneManager().GetActiveScene()->GetRootCount()));
            for (int i = 0; i < 3; ++i)
                ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.exitCode),
        ::testing::AllOf(::testing::HasSubstr(c.expectedLog), ::testing::HasSubstr(c.expectedAlso),
                         ::testing::Not(::testing::HasSubstr("Sanitizer")),
                         ::testing::Not(::testing::HasSubstr("runtime error"))));
}

INSTANTIATE_TEST_SUITE_P(SampleData, CorruptDataTest, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<ByteCorruption>& info) { return info.param.name; });

// A script component of the sample's UI class on `form`, stored under `localID`; its script asset stays in the
// player-data file it was loaded from, which `files` names.
ZorvaEngine::UI::Selectable* NewScriptComponent(GameObject& form, const char* className, int64_t localID,
                                                std::vector<std::pair<int64_t, Object*>>& numbered,
                                                std::vector<ObjectFileReference>& files, ScriptingObjectPtr& instance)
{
    MonoScript* script = nullptr;
    dynamic_array<Object*> scripts(kMemTempAlloc);
    FindObjectsOfType(TypeOf<MonoScript>(), scripts, false);
    for (Object* object : scripts)
        if (static_cast<MonoScript*>(object)->GetFullClassName() == className)
            script = static_cast<MonoScript*>(object);
    SerializedObjectIdentifier stored;
    Check(script != nullptr &&
              GetPersistentManager().InstanceIDToSerializedObjectIdentifier(script->GetInstanceID(), stored),
          30, "the sample's UI scripts are loaded from the player data");
    const std::string path = GetPersistentManager().FileIndexToPath(stored.serializedFileIndex).c_str();
    auto file = std::find_if(files.begin(), files.end(), [&](const ObjectFileReference& f) { return f.path == path; });
    if (file == files.end())
        file = files.insert(files.end(), ObjectFileReference{path, {}});
    file->objects.push_back({stored.localIdentifierInFile, script});
    auto& host = *static_cast<MonoBehaviour*>(AddComponent(form, TypeOf<MonoBehaviour>(), nullptr, nullptr));
    host.GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
    instance = NewObjectConstructedLogged(script->GetScriptClass());
    Check(instance != nullptr, 31, "a script instance");
    host.GetManagedMonoReference().RebuildInstanceBase(host, script->GetScriptClass(), instance);
    numbered.push_back({localID, &host});
    return Tarvik::As<ZorvaEngine::UI::Selectable>(reinterpret_cast<Tarvik::Object*>(instance));
}

// A script component a script field names is found wherever the scene file stores it: after the field's own
// component (the input field's text), before it (a button) or the field's component itself.
TEST_F(PlayerRunTest, ScriptFieldsFindScriptComponentsStoredBeforeAfterAndAtThemselves)
{
    using namespace ZorvaEngine::UI;
    BuildSampleData();
    // A lambda: the braced lists' commas would split the death test's macro arguments.
    const auto run = [this]
    {
        StartPlayer(Bundle());
        const std::string path = Bundle() + "/Data/references.level";
        {
            GameObject& form = CreateGameObject("Form", "RectTransform", nullptr);
            std::vector<std::pair<int64_t, Object*>> numbered = {
                {20, &form},
                {21, form.QueryComponent<Transform>()},
                {22, AddComponent(form, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr)}};
            // Stored in this order: the button, the field, the field's text.
            std::vector<ObjectFileReference> files;
            ScriptingObjectPtr button, field, text;
            Selectable* before = NewScriptComponent(form, "ZorvaEngine.UI.Button", 23, numbered, files, button);
            auto* input = static_cast<InputField*>(
                NewScriptComponent(form, "ZorvaEngine.UI.InputField", 24, numbered, files, field));
            NewScriptComponent(form, "ZorvaEngine.UI.Text", 25, numbered, files, text);
            input->m_TextComponent = Tarvik::As<Text>(reinterpret_cast<Tarvik::Object*>(text));
            input->m_Navigation.m_SelectOnUp = input;
            input->m_Navigation.m_SelectOnDown = before;
            before->m_Navigation.m_SelectOnDown = input;
            const std::vector<uint8_t> data = ObjectFileWriter(numbered, files).Write();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            DestroyObjectHighLevel(&form);
        }
        SceneLoadSource source;
        source.scenePath = source.levelFileName = path.c_str();
        LoadSceneOperation* load =
            GetSceneManager().StartSceneLoad(source, RuntimeSceneManager::kLoadAdditive, 0, false);
        Check(load != nullptr, 32, "load started");
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ZorvaScene& scene = load->GetScene();
        load->Release();
        GameObject* form = FindRoot(scene, "Form");
        Check(form != nullptr, 33, "the form is loaded");
        Button* button = nullptr;
        InputField* input = nullptr;
        Text* text = nullptr;
        for (int i = 0; i < form->GetComponentCount(); ++i)
        {
            auto* script =
                reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&form->GetComponentAtIndex(i)));
            button = button != nullptr ? button : Tarvik::As<Button>(script);
            input = input != nullptr ? input : Tarvik::As<InputField>(script);
            text = text != nullptr ? text : Tarvik::As<Text>(script);
        }
        Check(button != nullptr && input != nullptr && text != nullptr, 34, "the three script components");
        Check(input->m_TextComponent == text, 35, "a reference to a component stored later");
        Check(input->m_Navigation.m_SelectOnDown == button, 36, "a reference to a component stored earlier");
        Check(input->m_Navigation.m_SelectOnUp == input, 37, "a reference to the component itself");
        Check(button->m_Navigation.m_SelectOnDown == input, 38, "the earlier one's reference to a later one");
        Check(GetSceneManager().UnloadSceneSync(scene, 0), 39, "unloaded");
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerRunTest, ShutdownRequestKeepsTheProcessAndALaterTerminateDoesNotQuitAgain)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            GetInputManager().SetShouldShutdown(true);
            ZorvaRunPlayerLoopStep();
            Check(ZorvaIsEngineShutDown(), 2, "shut down after the step");
            Check(s_DisplayLinkDestroyed == 1 && s_QuitApplication == 0, 3, "display link only");
            // Quitting pauses the player; a second quit would pause it again.
            SetPlayerPauseState(kPlayerRunning);
            ZorvaShutdownEngine();
            Check(GetPlayerPause() == kPlayerRunning, 4, "no second quit");
            ZorvaRunPlayerLoopStep(); // a stray step after shutdown does nothing
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerRunTest, PauseFromAnotherThreadWarnsAndASecondPauseChangesNothing)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            GetModuleCallbackRecord().playerPaused.Register(&CountPause);
            std::thread other([] { ZorvaPause(1); });
            other.join();
            Check(ZorvaIsPausedState() && s_PauseCallbacks == 1, 2, "paused once");
            ZorvaPause(1);
            Check(ZorvaIsPausedState() && s_PauseCallbacks == 1, 3, "second pause ignored");
            ZorvaPause(0);
            Check(!ZorvaIsPausedState() && s_PauseCallbacks == 2, 4, "resumed");
            GetModuleCallbackRecord().playerPaused.Unregister(&CountPause);
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Warning: Calling ZorvaPause functions should be done on the main thread!");
}

TEST_F(PlayerRunTest, PreferencesSavedByOneRunAreReadByTheNext)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            PlayerPrefs::SetInt("best@score", 4200);
            PlayerPrefs::SetString("name", "Ada");
            ZorvaShutdownEngine(); // quitting saves
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            Check(PlayerPrefs::GetInt("best_score", 0) == 4200, 2, "mangled key kept");
            Check(PlayerPrefs::GetString("name", "") == "Ada", 3, "string kept");
            Check(PlayerPrefs::GetFloat("best@score", -1.0f) == -1.0f, 4, "integer read as float");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
TEST_F(PlayerRunTest, SampleSpinnerLoadsTheFieldsOfItsSceneLine)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Spinner: speed 90, label spinning, steps 1,2,3, settings 4 x 0.5, target linked, first shared, second is "
        "the same object\n");
}

const char* const kBuiltinShaderNames[] = {
    "Hidden/InternalErrorShader", "Hidden/InternalClear", "Hidden/Internal-Colored",
    "Hidden/Internal-GUITexture", "Hidden/BlitCopy",      "Hidden/Internal-StencilWrite",
    "UI/Default",                 "UI/DefaultETC1",      "Sprites/Default"};

// The variant of pass 0 of a shader's active sub-shader, applied with the global context; null when none.
SubProgram* AppliedVertexVariant(Shader& shader)
{
    SubProgram* chosen[kShaderProgramSlots] = {};
    ShaderPass& pass = *shader.GetShaderImpl()->GetActiveSubShader().GetPass(0);
    ShaderPass::ApplyPass(pass, 0, nullptr, GetGlobalPassContext(), nullptr, chosen);
    return chosen[1];
}

TEST_F(PlayerRunTest, TheBuiltinShadersLoadFromTheDataAndTheirProgramsRunOnTheDevice)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            Shader* error = Shader::GetCachedErrorShader();
            Check(error != nullptr && Shader::GetErrorShaderImpl() == error->GetShaderImpl() &&
                      Shader::GetErrorShaderImpl() != nullptr,
                  2, "the error shader is loaded and parsed");
            Check(Shader::GetClearShader() != nullptr &&
                      Shader::GetClearShader()->GetShaderImpl()->GetActiveSubShader().GetPassCount() == 8,
                  3, "the clear shader has eight passes");
            for (const char* name : kBuiltinShaderNames)
            {
                Shader* shader = GetScriptMapperPtr()->FindShader(name);
                Check(shader != nullptr, 4, name);
                // Every built-in program compiles and links on the device.
                SubProgram* variant = AppliedVertexVariant(*shader);
                Check(variant != nullptr && variant->GetGpuProgram() != nullptr, 5, name);
            }
            Check(GetScriptMapperPtr()->FindShader("Hidden/InternalErrorShader") == error, 6, "the same error shader");
            // Sprite renderers' default material, from the built-in resources, over the sprite shader.
            const InstanceID spriteMaterial = GetGraphicsSettings().GetDefaultSpriteMaterial(false);
            Check(spriteMaterial != kInstanceIDNone, 7, "graphics settings name a default sprite material");
            Material* sprites = PPtr<Material>::FromInstanceID(spriteMaterial);
            Check(sprites != nullptr, 8, "the default sprite material loads");
            Check(sprites->GetShader() != nullptr && std::strcmp(sprites->GetShader()->GetName(), "Sprites/Default") == 0,
                  9, "the default sprite material draws with the sprite shader");
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Without the built-in resources file the error shader is reported missing and the player goes on.
    std::remove((Bundle() + "/Data/zorva default resources").c_str());
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            Check(Shader::GetCachedErrorShader() == nullptr, 2, "no error shader");
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "The resource Internal-ErrorShader.shader could not be loaded from the resource file!");
}
} // namespace

namespace
{
// The run loop's clock, stepped instead of slept on.
double s_AppClock = 100.0;
double AppClock()
{
    return s_AppClock;
}
void AppSleep(double seconds)
{
    s_AppClock += seconds;
}
std::vector<double> s_PresentTimes;

// Ends the run as the host does on SIGTERM after ten shown frames.
class SignalledController : public ZorvaAppController
{
public:
    // The sample bundle's launch picture shows from launch until the game's first frame.
    bool applicationDidFinishLaunching(const ios::LaunchOptions& options) override
    {
        const bool launched = ZorvaAppController::applicationDidFinishLaunching(options);
        Check(SplashScreen::Instance() != nullptr && SplashScreen::Instance()->imageView() != nullptr, 8,
              "the launch picture shows");
        return launched;
    }
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        // The sample asks for portrait: the game shows through the portrait controller.
        Check(SplashScreen::Instance() == nullptr && ios::GetInterfaceOrientation() == 1 &&
                  dynamic_cast<ZorvaPortraitOnlyViewController*>(rootViewController()) != nullptr,
              9, "the splash gone, portrait applied");
        const bool shown = !GetShellFlags().inactive;
        ZorvaAppController::callbackPresent(stats);
        if (shown)
            s_PresentTimes.push_back(ios::RunLoop::Main().Now());
        if (s_PresentTimes.size() == 10)
            std::raise(SIGTERM);
    }
};
} // namespace

// The whole application on the sample data, under the run loop's stepped clock; ends the child.
void RunSignalledApplication(const std::function<void()>& prepareHost)
{
    // The delegate's lines go to standard output: here to standard error, where the test reads them.
    dup2(2, 1);
    prepareHost();
    ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
    std::signal(SIGTERM, [](int) { ios::RequestTerminateApplication(); });
    ios::RegisterApplicationDelegateClass("SignalledController",
                                          []() -> ios::ApplicationDelegate* { return new SignalledController(); });
    char program[] = "zorva-player";
    char* argv[] = {program, nullptr};
    Check(ios::ApplicationMain(1, argv, "SignalledController") == 0, 2, "the application ends normally");
    Check(s_PresentTimes.size() == 10, 3, "ten frames shown, none after the signal");
    // The first frame comes with the start, the others with the display link at the target rate: the engine's 30
    // a second until the game's start message asks for 60 in the first frame.
    for (size_t i = 2; i < s_PresentTimes.size(); ++i)
        Check(std::fabs(s_PresentTimes[i] - s_PresentTimes[i - 1] - 1.0 / 60.0) < 1e-6, 4, "paced at 60");
    Check(ZorvaIsEngineShutDown(), 5, "the engine shut down at termination");
    ZorvaReleaseRenderingAPI();
    // The notification centre's worker ends once it has answered the activation's refreshes.
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    Check(CountThreads() == 1, 6, "only the main thread");
    std::_Exit(0);
}

TEST_F(PlayerRunTest, TheApplicationDelegateRunsFramesAtThirtyASecondUntilSIGTERMTerminatesIt)
{
    BuildSampleData();
    EXPECT_EXIT(RunSignalledApplication([this] { PrepareHost(Bundle()); }), ::testing::ExitedWithCode(0),
                "-> applicationDidFinishLaunching\\(\\)\n(.|\n)*-> applicationDidBecomeActive\\(\\)\n(.|\n)*"
                "-> applicationWillTerminate\\(\\)\n");
}

TEST_F(PlayerRunTest, TheSampleInformationListAsksForNotificationsAtLaunchAndTheRefusalIsLogged)
{
    BuildSampleData();
    ASSERT_TRUE(m_Folder.Exists("Bundle/Info.plist"));
    EXPECT_EXIT(
        {
            PrepareHost(Bundle());
            ios::Bundle::Main().forgetInfoDictionary();
            ios::Notification launched;
            launched.name = ios::kApplicationDidFinishLaunchingNotification;
            ios::NotificationCenter::Default().Post(launched);
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Requesting notification authorization failed with: Notifications are unavailable on this device.\n");
}

namespace
{
int s_WindowPresents = 0;
int s_SurfaceRebuilds = 0;

struct RebuildCounter : RenderPluginDelegate
{
    unsigned RenderRespondsTo() const override { return kOnAfterMainDisplaySurfaceRecreate; }
    void OnAfterMainDisplaySurfaceRecreate() override { ++s_SurfaceRebuilds; }
};

void PushWindowEvent(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = ios::HostWindow::WindowID();
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

void PushMouse(uint32_t type, int32_t x, int32_t y)
{
    SDL_Event event = {};
    event.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        event.motion.windowID = ios::HostWindow::WindowID();
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    }
    else
    {
        event.button.windowID = ios::HostWindow::WindowID();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// Shows its frames in the host window and drives the window as a user would: a resize, leaving the
// window and coming back, then closing it.
class WindowedController : public ZorvaAppController
{
public:
    WindowedController() { setRenderDelegate(std::make_shared<RebuildCounter>()); }
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        const bool shown = !GetShellFlags().inactive && !GetShellFlags().presentSuppressed;
        ZorvaAppController::callbackPresent(stats);
        if (!shown)
            return;
        ++s_WindowPresents;
        if (s_WindowPresents == 2)
        {
            // The window keeps no alpha. The drawable's contents after presenting are not kept, so the frame is
            // checked by its colours: the sample camera's background (0.1, 0.2, 0.3) left of and above the board,
            // and the board's yellow piece (240, 200, 40) below and right of its centre, away from its light spot.
            const struct
            {
                int x, y;
                std::array<int, 3> colour;
                const char* what;
            } spots[] = {{60, 100, {26, 51, 77}, "the window shows the presented frame's background"},
                         {200, 342, {240, 200, 40}, "the window shows the board's pieces"}};
            for (const auto& spot : spots)
            {
                std::array<uint8_t, 4> shownPixel = {};
                Check(ios::HostWindow::ReadPixel(spot.x, spot.y, shownPixel.data()), 10, "the window shows pixels");
                bool matches = true;
                for (size_t i = 0; i < spot.colour.size(); ++i)
                    matches = matches && std::abs(int(shownPixel[i]) - spot.colour[i]) <= 1;
                Check(matches, 11, spot.what);
            }
            s_SurfaceRebuilds = 0;
            SDL_SetWindowSize(SDL_GetWindowFromID(ios::HostWindow::WindowID()), 400, 300);
            PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 400, 300);
        }
        if (s_WindowPresents == 3)
        {
            // A drag with the left button over three frames: one finger on the main view.
            PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
        }
        if (s_WindowPresents == 4)
        {
            TouchRecord touch = {};
            Check(GetTouchCount() == 1 && GetTouch(0, touch) && touch.phase == 0 && touch.fingerId == 0, 16,
                  "a click is a touch");
            PushMouse(SDL_MOUSEMOTION, 110, 100);
        }
        if (s_WindowPresents == 5)
        {
            TouchRecord touch = {};
            Check(GetTouchCount() == 1 && GetTouch(0, touch) && touch.phase == 1, 18, "the drag moves the touch");
            PushMouse(SDL_MOUSEBUTTONUP, 110, 100);
        }
        if (s_WindowPresents == 6)
        {
            TouchRecord touch = {};
            Check(GetTouchCount() == 1 && GetTouch(0, touch) && touch.phase == 3, 17, "the touch ends with the click");
            const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
            Check(display.systemW == 800 && display.systemH == 600, 12, "the surface follows the window");
            Check(s_SurfaceRebuilds == 1, 13, "one rebuild");
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            ios::RunLoop::Main().PerformAfterDelay(
                0.5,
                [this]
                {
                    Check(ZorvaIsPausedState() && snapshotView() != nullptr, 14, "paused behind the snapshot");
                    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                    ios::RunLoop::Main().PerformAfterDelay(0.5,
                                                           []
                                                           {
                                                               Check(!ZorvaIsPausedState(), 15, "running again");
                                                               PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
                                                           });
                });
        }
    }
};
} // namespace

// The application framework's main with the controller as its delegate, as the player starts it.
template <class Controller> int RunApplicationWith(const char* name)
{
    ios::RegisterApplicationDelegateClass(name, []() -> ios::ApplicationDelegate* { return new Controller(); });
    char program[] = "zorva-player";
    char* argv[] = {program, nullptr};
    return ios::ApplicationMain(1, argv, name);
}

// The whole application in a window on SDL's offscreen driver, under the stepped clock; ends the child.
void RunWindowedApplication(const std::function<void()>& prepareHost)
{
    dup2(2, 1);
    prepareHost();
    ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
    int width = 0;
    int height = 0;
    ios::HostWindow::GetSize(width, height);
    Check(width == 375 && height == 667, 3, "the main screen's size in points");
    Check(RunApplicationWith<WindowedController>("WindowedController") == 0, 4, "the application ends normally");
    Check(s_WindowPresents >= 5, 5, "frames shown in the window");
    Check(ios::HostWindow::PresentedCount() >= 5, 6, "frames copied into the window");
    ios::HostWindow::Close();
    ZorvaReleaseRenderingAPI();
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    Check(CountThreads() == 1, 7, "only the main thread");
    std::_Exit(0);
}

TEST_F(PlayerRunTest, AWindowShowsTheFramesAndItsResizeFocusAndCloseReachTheApplication)
{
    BuildSampleData();
    // The scripts read the drag through Input as the probe logs it, frame by frame.
    EXPECT_EXIT(RunWindowedApplication([this] { PrepareHost(Bundle()); }), ::testing::ExitedWithCode(0),
                "-> applicationDidFinishLaunching\\(\\)\n(.|\n)*"
                "Probe: touch count 1; touch 0 Began at \\([0-9.]+, [0-9.]+\\)\n(.|\n)*"
                "Probe: touch count 1; touch 0 Moved at \\([0-9.]+, [0-9.]+\\)\n(.|\n)*"
                "Probe: touch count 1; touch 0 Ended at \\([0-9.]+, [0-9.]+\\)\n(.|\n)*"
                "-> applicationWillResignActive\\(\\)\n(.|\n)*"
                "-> applicationDidBecomeActive\\(\\)\n(.|\n)*-> applicationWillTerminate\\(\\)\n");
}

namespace
{
int s_SwipePresents = 0;

// A press over the board's top left piece (an element view at (0, 1), the main camera's centre) and a drag to
// the right, through the window's mouse; every swipe the board's bus carries is printed.
class SwipeController : public ZorvaAppController
{
public:
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        const bool shown = !GetShellFlags().inactive && !GetShellFlags().presentSuppressed;
        ZorvaAppController::callbackPresent(stats);
        if (!shown)
            return;
        ++s_SwipePresents;
        if (s_SwipePresents == 3)
        {
            Zorva::Kits::ProjectContext::Get()
                ->get_Container()
                ->Resolve<Zorva::Kits::SignalBus>()
                ->Subscribe<Game::UnitSwipedSignal>(Tarvik::Action<Game::UnitSwipedSignal*>::FromLambda(
                    [](Game::UnitSwipedSignal* swipe)
                    { std::fprintf(stderr, "swipe %d %d\n", swipe->Direction.m_X, swipe->Direction.m_Y); }));
            PushMouse(SDL_MOUSEBUTTONDOWN, 187, 333);
        }
        if (s_SwipePresents == 4)
            PushMouse(SDL_MOUSEMOTION, 197, 334);
        if (s_SwipePresents == 5)
            PushMouse(SDL_MOUSEMOTION, 217, 334);
        if (s_SwipePresents == 6)
            PushMouse(SDL_MOUSEBUTTONUP, 217, 334);
        if (s_SwipePresents == 8)
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    }
};

void RunSwipedApplication(const std::function<void()>& prepareHost)
{
    dup2(2, 1);
    prepareHost();
    ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
    Check(RunApplicationWith<SwipeController>("SwipeController") == 0, 3, "the application ends normally");
    Check(s_SwipePresents >= 8, 4, "frames shown in the window");
    ios::HostWindow::Close();
    ZorvaReleaseRenderingAPI();
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    std::_Exit(0);
}
} // namespace

TEST_F(PlayerRunTest, AMouseDragOverABoardPieceRaisesItsSwipeOnTheBoardsBus)
{
    BuildSampleData();
    // The window's mouse becomes a touch, the event system's 2D raycaster finds the piece's collider, and the
    // piece's element view measures the drag: one swipe to the right while the drag stays beyond the threshold.
    EXPECT_EXIT(RunSwipedApplication([this] { PrepareHost(Bundle()); }), ::testing::ExitedWithCode(0),
                "-> applicationDidFinishLaunching\\(\\)\n(.|\n)*swipe 1 0\n(.|\n)*-> applicationWillTerminate\\(\\)\n");
}

namespace
{
int s_ButtonClickLines = 0;
bool CountButtonClicks(LogType type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    if (std::strstr(line, "Probe: the sample button was clicked") != nullptr)
        ++s_ButtonClickLines;
    return ConsoleToStandardError(type, format, args);
}

void PushFinger(uint32_t type, float x, float y)
{
    SDL_Event event = {};
    event.tfinger = SDL_TouchFingerEvent{type, 0, 1, 7, x, y, 0.0f, 0.0f, 1.0f, ios::HostWindow::WindowID()};
    SDL_PushEvent(&event);
}

// Taps the sample screen's button with a finger in the window once its screen shows and the game's loading
// screen, which covers it while the start-up runs, has come and gone: down, held past the button's fade, up, then
// closes the window.
class TapController : public ZorvaAppController
{
public:
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        ZorvaAppController::callbackPresent(stats);
        if (GetShellFlags().inactive || GetShellFlags().presentSuppressed)
            return;
        ++m_Presents;
        Check(m_Presents < 600, 19, "the sample screen shows within 600 frames");
        if (m_DownAt == 0)
        {
            // The splash screen's frames come first. The start-up makes its own scenes active: the screens stay in
            // the first one.
            ZorvaScene* scene = GetSceneManager().GetSceneByName("Board");
            GameObject* screen = scene != nullptr ? FindRoot(*scene, "SampleUI") : nullptr;
            Transform* button = screen != nullptr ? screen->GetTransformPtr()->FindDescendantByName("Button") : nullptr;
            GameObject* ui = scene != nullptr ? FindRoot(*scene, "GameUI") : nullptr;
            Transform* loading = ui != nullptr ? ui->GetTransformPtr()->FindDescendantByName("LoadingScreen") : nullptr;
            Transform* cover = loading != nullptr ? loading->FindDescendantByName("Root") : nullptr;
            if (button == nullptr || cover == nullptr)
                return;
            m_LoadingShown = m_LoadingShown || cover->GetGameObject().IsSelfActive();
            if (!m_LoadingShown || cover->GetGameObject().IsSelfActive())
                return;
            m_DownAt = m_Presents;
            // The overlay canvas's world space is the surface's pixels, bottom-up; the window's are points, top-down.
            const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
            const Vector3f centre = button->GetPosition();
            m_X = centre.x / float(display.systemW);
            m_Y = 1.0f - centre.y / float(display.systemH);
            PushFinger(SDL_FINGERDOWN, m_X, m_Y);
        }
        // Held for six frames, past the button's 0.1 s fade, then lifted.
        if (m_Presents == m_DownAt + 6)
        {
            Check(s_ButtonClickLines == 0, 23, "no click while the finger is down");
            PushFinger(SDL_FINGERUP, m_X, m_Y);
        }
        if (m_Presents == m_DownAt + 11)
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    }

private:
    int m_Presents = 0;
    int m_DownAt = 0;
    bool m_LoadingShown = false;
    float m_X = 0;
    float m_Y = 0;
};
} // namespace

// The application in a window with the tap controller; ends the child.
void RunTapApplication(const std::function<void()>& prepareHost)
{
    dup2(2, 1);
    prepareHost();
    SetConsoleLogCallback(&CountButtonClicks);
    ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
    Check(RunApplicationWith<TapController>("TapController") == 0, 4, "the application ends normally");
    Check(s_ButtonClickLines == 1, 5, "one click line");
    ios::HostWindow::Close();
    ZorvaReleaseRenderingAPI();
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    std::_Exit(0);
}

TEST_F(PlayerRunTest, AFingerInTheWindowOverTheSampleButtonClicksItOnce)
{
    BuildSampleData();
    // The consent given, so that the start-up goes on into the menu and its loading screen goes.
    m_Folder.MakeFolder("prefs");
    m_Folder.WriteFile("prefs/player.prefs", "ni\tconsent.given\t1\n");
    // Named, so that no name window covers the sample screen.
    NamePlayer("documents");
    EXPECT_EXIT(RunTapApplication([this] { PrepareHost(Bundle()); }), ::testing::ExitedWithCode(0),
                "Probe: listens to the clicks of the sample button\n(.|\n)*"
                "Probe: the sample button was clicked \\(1\\)\n");
}

namespace
{
// Which field a typing run taps, what it types in two frames, and the probe's line that ends the edit.
struct TypingPlan
{
    const char* field;
    const char* first;
    const char* second;
    const char* endLine;
};
const TypingPlan kSampleFieldTyping{"InputField", "Zor", "va", "Probe: the sample input field's edit ended with \"Zorva\""};
const TypingPlan kDigitsFieldTyping{"DigitsField", "12", "a3", "Probe: the digits field's edit ended with \"123\""};
const TypingPlan* s_Typing = &kSampleFieldTyping;

int s_EditEndedLines = 0;
bool CountEditEnds(LogType type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    if (std::strstr(line, s_Typing->endLine) != nullptr)
        ++s_EditEndedLines;
    return ConsoleToStandardError(type, format, args);
}

void PushKey(SDL_Keycode key)
{
    SDL_Event event = {};
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = ios::HostWindow::WindowID();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void PushText(const char* utf8)
{
    SDL_Event event = {};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = ios::HostWindow::WindowID();
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", utf8);
    SDL_PushEvent(&event);
}

// Taps the sample screen's input field once its screen shows, which opens the on-screen keyboard; types
// "Zorva" into the keyboard as the window's text input, presses Return, which closes the keyboard, then closes
// the window.
class TypeController : public ZorvaAppController
{
public:
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        ZorvaAppController::callbackPresent(stats);
        if (GetShellFlags().inactive || GetShellFlags().presentSuppressed)
            return;
        ++m_Presents;
        Check(m_Presents < 600, 19, "the sample screen shows within 600 frames");
        if (m_DownAt == 0)
        {
            ZorvaScene* scene = GetSceneManager().GetActiveScene();
            GameObject* screen = scene != nullptr ? FindRoot(*scene, "SampleUI") : nullptr;
            Transform* field =
                screen != nullptr ? screen->GetTransformPtr()->FindDescendantByName(s_Typing->field) : nullptr;
            if (field == nullptr)
                return;
            m_DownAt = m_Presents;
            const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
            const Vector3f centre = field->GetPosition();
            m_X = centre.x / float(display.systemW);
            m_Y = 1.0f - centre.y / float(display.systemH);
            PushFinger(SDL_FINGERDOWN, m_X, m_Y);
        }
        if (m_Presents == m_DownAt + 2)
            PushFinger(SDL_FINGERUP, m_X, m_Y);
        // The tap activates the field, whose next late update opens the keyboard.
        if (m_TypedAt == 0 && m_Presents > m_DownAt + 2 && ios::TextInput::FirstResponder() != nullptr)
        {
            m_TypedAt = m_Presents;
            PushText(s_Typing->first);
        }
        Check(m_TypedAt != 0 || m_Presents < m_DownAt + 30, 24, "the tap opened the keyboard");
        if (m_TypedAt == 0)
            return;
        if (m_Presents == m_TypedAt + 1)
            PushText(s_Typing->second);
        if (m_Presents == m_TypedAt + 4)
        {
            Check(s_EditEndedLines == 0, 25, "no end of edit while typing");
            PushKey(SDLK_RETURN);
        }
        if (m_Presents == m_TypedAt + 8)
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    }

private:
    int m_Presents = 0;
    int m_DownAt = 0;
    int m_TypedAt = 0;
    float m_X = 0;
    float m_Y = 0;
};
} // namespace

TEST_F(PlayerRunTest, TextTypedIntoTheKeyboardOfTheTappedInputFieldEndsItsEditWithThatText)
{
    BuildSampleData();
    s_Typing = &kSampleFieldTyping;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PrepareHost(Bundle());
            SetConsoleLogCallback(&CountEditEnds);
            ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
            Check(RunApplicationWith<TypeController>("TypeController") == 0, 4, "the application ends normally");
            Check(s_EditEndedLines == 1, 5, "one end of edit with the typed text");
            ios::HostWindow::Close();
            ZorvaReleaseRenderingAPI();
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: listens to the end of edits of the sample input field\n(.|\n)*"
        "Probe: the sample input field's edit ended with \"Zorva\"\n");
}

// The text package's integer field: the digits typed into its keyboard stay, the letter between them does not.
TEST_F(PlayerRunTest, DigitsTypedIntoTheTappedIntegerFieldEndItsEditWithoutTheLetterBetweenThem)
{
    BuildSampleData();
    s_Typing = &kDigitsFieldTyping;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PrepareHost(Bundle());
            SetConsoleLogCallback(&CountEditEnds);
            ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
            Check(RunApplicationWith<TypeController>("TypeController") == 0, 4, "the application ends normally");
            Check(s_EditEndedLines == 1, 5, "one end of edit with the digits");
            ios::HostWindow::Close();
            ZorvaReleaseRenderingAPI();
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: listens to the end of edits of the digits field\n(.|\n)*"
        "Probe: the digits field's edit ended with \"123\"\n");
}

namespace
{
int s_DropdownLines = 0;
bool CountDropdownLines(LogType type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    if (std::strstr(line, "Probe: the sample dropdown chose") != nullptr)
        ++s_DropdownLines;
    return ConsoleToStandardError(type, format, args);
}

// Taps the probe's dropdown on the sample screen, then its third item once the list shows; taps the dropdown
// again and then the screen's top-right corner, away from the list, and closes the window once that list went.
class DropdownTapController : public ZorvaAppController
{
public:
    void callbackPresent(const ZorvaFrameStats* stats) override
    {
        ZorvaAppController::callbackPresent(stats);
        if (GetShellFlags().inactive || GetShellFlags().presentSuppressed)
            return;
        ++m_Presents;
        Check(m_Presents < 900, 19, "the taps are done within 900 frames");
        // The screens stay in the first scene; the game's loading screen covers them for a while at the start.
        ZorvaScene* scene = GetSceneManager().GetSceneByName("Board");
        GameObject* screen = scene != nullptr ? FindRoot(*scene, "SampleUI") : nullptr;
        Transform* dropdown = screen != nullptr ? screen->GetTransformPtr()->FindDescendantByName("Dropdown") : nullptr;
        GameObject* ui = scene != nullptr ? FindRoot(*scene, "GameUI") : nullptr;
        Transform* loading = ui != nullptr ? ui->GetTransformPtr()->FindDescendantByName("LoadingScreen") : nullptr;
        Transform* cover = loading != nullptr ? loading->FindDescendantByName("Root") : nullptr;
        if (dropdown == nullptr || cover == nullptr)
            return;
        m_LoadingShown = m_LoadingShown || cover->GetGameObject().IsSelfActive();
        if (!m_LoadingShown || cover->GetGameObject().IsSelfActive())
            return;
        Transform* list = dropdown->FindDescendantByName("Dropdown List");
        if (m_Step == 0 || (m_Step == 3 && list == nullptr))
        {
            Tap(dropdown->GetPosition());
            ++m_Step;
            return;
        }
        if (m_Presents == m_DownAt + 2)
            PushFinger(SDL_FINGERUP, m_X, m_Y);
        if (m_Presents < m_DownAt + 12)
            return;
        if (m_Step == 1)
        {
            Transform* item = list != nullptr ? list->FindDescendantByName("Item 2: Three") : nullptr;
            Check(item != nullptr, 20, "the tap on the dropdown opened its list");
            Tap(item->GetPosition());
            m_Step = 2;
        }
        else if (m_Step == 2)
        {
            Check(s_DropdownLines == 1, 21, "one line for the third option");
            m_Step = 3;
        }
        else if (m_Step == 4)
        {
            Check(list != nullptr, 22, "the second tap opened the list again");
            const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
            Tap(Vector3f(float(display.systemW) * 0.95f, float(display.systemH) * 0.97f, 0));
            m_Step = 5;
        }
        else if (m_Step == 5 && list == nullptr)
        {
            Check(s_DropdownLines == 1, 23, "no line for the tap outside the list");
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            m_Step = 6;
        }
    }

private:
    void Tap(const Vector3f& at)
    {
        const ZorvaDisplaySurfaceGLES& display = *ZorvaGetMainDisplaySurfaceGLES();
        m_DownAt = m_Presents;
        m_X = at.x / float(display.systemW);
        m_Y = 1.0f - at.y / float(display.systemH);
        PushFinger(SDL_FINGERDOWN, m_X, m_Y);
    }

    int m_Presents = 0;
    int m_DownAt = 0;
    int m_Step = 0;
    bool m_LoadingShown = false;
    float m_X = 0;
    float m_Y = 0;
};
} // namespace

TEST_F(PlayerRunTest, TappingTheSampleDropdownOpensItsListWhoseThirdItemIsChosenAndATapOutsideClosesIt)
{
    BuildSampleData();
    // The consent given, so that the start-up goes on into the menu and its loading screen goes.
    m_Folder.MakeFolder("prefs");
    m_Folder.WriteFile("prefs/player.prefs", "ni\tconsent.given\t1\n");
    // Named, so that no name window covers the sample screen.
    NamePlayer("documents");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PrepareHost(Bundle());
            SetConsoleLogCallback(&CountDropdownLines);
            ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            Check(ios::HostWindow::Open("Zorva"), 2, "a window on SDL's offscreen driver");
            Check(RunApplicationWith<DropdownTapController>("DropdownTapController") == 0, 4,
                  "the application ends normally");
            Check(s_DropdownLines == 1, 5, "one value change");
            ios::HostWindow::Close();
            ZorvaReleaseRenderingAPI();
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: built a dropdown of 3 options on the sample screen\n(.|\n)*"
        "Probe: the sample dropdown chose 2 \\(\"Three\"\\)\n");
}

namespace
{
// The texts in this order, each after the one before.
bool InOrder(const std::string& output, const std::vector<std::string>& texts)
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
} // namespace

class GameRunTest : public PlayerRunTest
{
protected:
    // The player on the sample data, as `./zorva run` starts it: its files in the test's folders, the consent
    // already in the preferences, frames enough for the start-up's waits.
    std::string PlayGame(const std::vector<std::string>& options, int& status, const char* frames = "300",
                         bool batchmode = true)
    {
        BuildSampleData();
        return RunGame(options, status, frames, batchmode);
    }

    // As PlayGame, on the sample data already built.
    std::string RunGame(const std::vector<std::string>& options, int& status, const char* frames = "300",
                        bool batchmode = true)
    {
        if (m_NamePlayer && !m_Folder.Exists("Documents/profile.json"))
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
        return RunProgram(args, status);
    }

    // More preference lines for the next run, in the store's "<kind><type>\t<key>\t<value>" form.
    std::string m_ExtraPrefs;
    // Whether the runs start with the consent already given.
    bool m_GiveConsent = true;
    // Whether a first start finds a named profile (see NamePlayer).
    bool m_NamePlayer = true;
};

TEST_F(GameRunTest, AnInputScriptSwipesAFingerThatScriptsReadAndTakesItsScreenshot)
{
    m_Folder.WriteFile("swipe.txt", "3 down 100 200\n4 move 150 220\n5 up 160 230\n5 screenshot swipe.png\n");
    int status = -1;
    // The script's frames are those that take input; the splash screen's frames, as many as its time lasts,
    // come before them.
    const std::string output = PlayGame({"-input", m_Folder.Path("swipe.txt")}, status, "40", false);
    EXPECT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"Probe: touch count 1; touch 0 Began at (100.0, 200.0)\n",
                                 "Probe: touch count 1; touch 0 Moved at (150.0, 220.0)\n",
                                 "Probe: touch count 1; touch 0 Ended at (160.0, 230.0)\n", "Ran 40 frames\n"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    size_t lines = 0;
    for (size_t at = output.find("Probe: touch count"); at != std::string::npos;
         at = output.find("Probe: touch count", at + 1))
        ++lines;
    EXPECT_EQ(3u, lines) << "the touch lasts three frames and is gone after";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("swipe.png"), width, height, pixels) && width > 0 && height > 0);
    // The frame, not an empty buffer: the sample camera's background (0.1, 0.2, 0.3) covers a good part of it,
    // and the board's sprites show: the light frame of its panel and marker, and the own colour of each piece
    // but the purple one, which the marker covers.
    const auto share = [&](std::array<int, 3> colour)
    {
        size_t matching = 0;
        for (size_t at = 0; at + 3 < pixels.size(); at += 4)
            if (std::abs(pixels[at] - colour[0]) <= 1 && std::abs(pixels[at + 1] - colour[1]) <= 1 &&
                std::abs(pixels[at + 2] - colour[2]) <= 1)
                ++matching;
        return double(matching) / (double(width) * height);
    };
    EXPECT_GT(share({26, 51, 77}), 0.5) << "the background";
    EXPECT_GT(share({230, 230, 240}), 0.015) << "the panel's and the marker's frames";
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        if (colour != 4)
        {
            EXPECT_GT(share({rgb[0], rgb[1], rgb[2]}), 0.002) << "piece " << colour;
        }
    }
    EXPECT_GT(share({120, 150, 210}), 0.005) << "the sample UI screen's frame panel";

    // Frames that go backwards stop the run before its first frame and name the line.
    m_Folder.WriteFile("back.txt", "3 down 1 1\n2 up 1 1\n");
    const std::string refused = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames",
                                            "8", "-input", m_Folder.Path("back.txt")},
                                           status);
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, refused.find("back.txt, line 2: frame 2 comes after frame 3")) << refused;
    EXPECT_EQ(std::string::npos, refused.find("Ran ")) << refused;

    // A run that ends before the script's last frames says so and fails.
    m_Folder.WriteFile("late.txt", "1 key 32 down\n1000000 key 32 up\n");
    const std::string cut = PlayGame({"-input", m_Folder.Path("late.txt")}, status, "5");
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, cut.find("The input script's last 1 event(s) come after frame ")) << cut;
}

namespace
{
// The source tree's content with the immediate-mode GUI sample back on the confetti's sparks in the first scene,
// where it was before the shipped scene left it out: every entry links to the tree's own but that scene's file.
std::string ContentWithTheGUISample(const TemporaryFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(ZORVA_SOURCE_DIR) / "content";
    const fs::path copy = folder.Path("content");
    fs::create_directories(copy / "player");
    fs::create_directory_symlink(source / "game", copy / "game");
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "player"))
        if (entry.path().filename() != "level0.txt")
            fs::create_symlink(entry.path(), copy / "player" / entry.path().filename());
    std::ifstream shipped(source / "player" / "level0.txt");
    std::ofstream scene(copy / "player" / "level0.txt");
    for (std::string line; std::getline(shipped, line);)
        scene << line << (line.rfind("ConfettiSparks ", 0) == 0 ? " script Sample.IMGUISample\n" : "\n");
    return copy.string();
}
} // namespace

TEST_F(GameRunTest, TheSampleGUIDrawsItsStyleBoxAndButtonAndAScriptedTouchClicksTheButton)
{
    m_Content = ContentWithTheGUISample(m_Folder);
    // The sample's button lies at (40, 1200, 160, 60) in GUI coordinates, from the top; touches count from the
    // bottom of the 1334 pixel high screen.
    m_Folder.WriteFile("click.txt", "3 down 120 104\n4 up 120 104\n6 screenshot gui.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("click.txt")}, status, "30", false);
    EXPECT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    size_t clicks = 0;
    for (size_t at = output.find("clicked\n"); at != std::string::npos; at = output.find("clicked\n", at + 1))
        ++clicks;
    EXPECT_EQ(1u, clicks) << "one press and release over the button";
    EXPECT_EQ(std::string::npos, output.find("Unable to find")) << "the GUI's entry points are all there";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("gui.png"), width, height, pixels));
    ASSERT_EQ(1334u, height);
    const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
    const auto isBackground = [&](uint32_t x, uint32_t y)
    { return std::abs(at(x, y)[0] - 26) <= 1 && std::abs(at(x, y)[1] - 51) <= 1 && std::abs(at(x, y)[2] - 77) <= 1; };
    // The red style fills exactly (10, 10, 100, 40): red inside, no red in a 3-pixel band around it.
    int wrong = 0;
    for (uint32_t y = 7; y < 53; ++y)
        for (uint32_t x = 7; x < 113; ++x)
        {
            const bool inside = x >= 10 && x < 110 && y >= 10 && y < 50;
            const bool red = at(x, y)[0] == 255 && at(x, y)[1] == 0 && at(x, y)[2] == 0;
            wrong += inside != red ? 1 : 0;
        }
    EXPECT_EQ(0, wrong) << "pixels off the red rectangle";
    // The box's and the button's skin backgrounds cover their rectangles and stop at their edges.
    EXPECT_FALSE(isBackground(12, 1152)) << "the box's rim";
    EXPECT_FALSE(isBackground(20, 1280)) << "the box's fill";
    EXPECT_TRUE(isBackground(232, 1220)) << "right of the box";
    EXPECT_TRUE(isBackground(120, 1292)) << "below the box";
    EXPECT_TRUE(isBackground(120, 1147)) << "above the box";
    EXPECT_FALSE(isBackground(45, 1255)) << "the button";
    EXPECT_NE(0, std::memcmp(at(45, 1255), at(20, 1280), 3)) << "the button differs from the box behind it";
}

// The sample's laid-out row spans the bottom of the fixed area (0, 0, 400, 60): the flexible spacer between its
// two buttons puts the first at x 0 and makes the second end at x 400, where the background starts again.
TEST_F(GameRunTest, TheSampleLaidOutRowsButtonsStandAtTheFixedAreasEdges)
{
    m_Content = ContentWithTheGUISample(m_Folder);
    m_Folder.WriteFile("row.txt", "3 screenshot row.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("row.txt")}, status, "10", false);
    EXPECT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Layout replay")) << "every event replays what the layout recorded";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("row.png"), width, height, pixels));
    ASSERT_GE(width, 420u);
    const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
    const auto isBackground = [&](uint32_t x, uint32_t y)
    { return std::abs(at(x, y)[0] - 26) <= 1 && std::abs(at(x, y)[1] - 51) <= 1 && std::abs(at(x, y)[2] - 77) <= 1; };
    // Read at y 55, under the red style and above the area's bottom edge; the area's top stays background.
    EXPECT_FALSE(isBackground(0, 55)) << "the first button starts at 0";
    EXPECT_FALSE(isBackground(399, 55)) << "the second button's last column";
    EXPECT_TRUE(isBackground(400, 55)) << "right of the fixed area";
    EXPECT_TRUE(isBackground(200, 55)) << "the spacer between the buttons";
    EXPECT_TRUE(isBackground(3, 3)) << "above the row";
}

// The sample's text field lies at (238, 1148, 132, 44) in GUI coordinates: a tap at (304, 164) from the bottom
// opens the on-screen keyboard holding the field's text, the word typed after it shows in the field at the next
// repaint, and return closes the keyboard, which the field reports through `changed` and the sample logs.
TEST_F(GameRunTest, TheSampleTextFieldShowsTheKeyboardsTextAndLogsItWhenTheKeyboardCloses)
{
    m_Content = ContentWithTheGUISample(m_Folder);
    m_Folder.WriteFile("type.txt", "2 screenshot before.png\n3 down 304 164\n4 up 304 164\n6 text hello\n"
                                   "8 screenshot typed.png\n9 return\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("type.txt")}, status, "30", false);
    EXPECT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    size_t logged = 0;
    for (size_t at = output.find("text field: "); at != std::string::npos; at = output.find("text field: ", at + 1))
        ++logged;
    EXPECT_EQ(1u, logged) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const size_t line = output.find("text field: ");
    EXPECT_NE(std::string::npos, output.find("text field: tap to typehello\n"))
        << (line == std::string::npos ? std::string() : output.substr(line, 80));
    EXPECT_EQ(std::string::npos, output.find("no text editor is open")) << "the tap opened the keyboard";

    // Inside the field, the columns whose pixels differ from the field's own plate (read below the text, which
    // sits at the top): with the word typed after the sample's text the text ends further right.
    const auto lastTextColumn = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels)) << file;
        if (height != 1334)
            return -1;
        const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
        const uint8_t* plate = at(300, 1186);
        int last = -1;
        for (uint32_t y = 1151; y < 1180; ++y)
            for (uint32_t x = 242; x < 366; ++x)
            {
                const uint8_t* p = at(x, y);
                const int distance = std::abs(p[0] - plate[0]) + std::abs(p[1] - plate[1]) + std::abs(p[2] - plate[2]);
                if (distance > 60)
                    last = std::max(last, int(x));
            }
        return last;
    };
    const int before = lastTextColumn("before.png");
    const int typed = lastTextColumn("typed.png");
    EXPECT_GT(before, 280) << "\"tap to type\" is drawn";
    EXPECT_GT(typed, before + 30) << "the field shows the keyboard's text";
}

TEST_F(GameRunTest, AFingerHeldOnTheSampleButtonShowsThePressedTintAndItsReleaseTheSelectedOne)
{
    m_ChapterMaps = false;
    // The white button covers pixels (375..664, 1201..1287) from the top; touches count from the bottom. The
    // finger stays for more than the 0.1 s fade.
    m_Folder.WriteFile("hold.txt", "3 down 520 90\n30 screenshot held.png\n31 up 520 90\n50 screenshot after.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("hold.txt")}, status, "60", false);
    EXPECT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const auto pixelAt = [&](const char* file, uint32_t x, uint32_t y)
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width == 750 && height == 1334) << file;
        return width == 750 && height == 1334
                   ? std::array<int, 3>{pixels[(size_t(y) * width + x) * 4], pixels[(size_t(y) * width + x) * 4 + 1],
                                        pixels[(size_t(y) * width + x) * 4 + 2]}
                   : std::array<int, 3>{-1, -1, -1};
    };
    const auto grey = [](std::array<int, 3> c, int level)
    { return std::abs(c[0] - level) <= 2 && std::abs(c[1] - level) <= 2 && std::abs(c[2] - level) <= 2; };
    const std::array<int, 3> held = pixelAt("held.png", 520, 1244);
    EXPECT_TRUE(grey(held, 200)) << held[0] << " " << held[1] << " " << held[2] << ": the pressed tint";
    const std::array<int, 3> after = pixelAt("after.png", 520, 1244);
    EXPECT_TRUE(grey(after, 245)) << after[0] << " " << after[1] << " " << after[2] << ": selected after the tap";
    EXPECT_NE(std::string::npos, output.find("Probe: the sample button was clicked (1)")) << "the tap clicked it";
}

// A screenshot's colour (RGB) at a point of the board's plane: the sample camera at (0, 1) shows ten units
// from the bottom of the picture to its top.
typedef std::array<int, 3> Rgb;
Rgb ScreenshotAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
{
    const float perUnit = float(height) / 10.0f;
    const uint32_t column = std::min(width - 1, uint32_t(std::max(0.0f, float(width) / 2 + x * perUnit)));
    const uint32_t row = std::min(height - 1, uint32_t(std::max(0.0f, float(height) / 2 - (y - 1) * perUnit)));
    const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
    return {p[0], p[1], p[2]};
}
Rgb Blend(Rgb under, const Rgb& over, float alpha)
{
    for (size_t c = 0; c < 3; ++c)
        under[c] = int(std::lround(float(under[c]) * (1 - alpha) + float(over[c]) * alpha));
    return under;
}

// The board drawn as sprites, read from the player's screenshot: each piece in its colour; the marker's ring
// and dot over the purple piece although their orders (-5, -4) are below the pieces' (0), as their sorting
// group (order 1) draws after the pieces, the dot over the ring; the sliced panel's light border at its natural
// width and its dim centre over the background.
TEST_F(GameRunTest, TheScreenshotShowsTheBoardsSpritesInTheirColoursAndSortingOrder)
{
    m_ChapterMaps = false;
    int status = -1;
    // A hundred frames: the one-shot particles that fall on the board's first cell in the first second are gone.
    const std::string output = PlayGame({"-screenshot", m_Folder.Path("board.png")}, status, "100", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_NE(std::string::npos, output.find("Probe: answered the atlas request for \"Board\" with BoardAtlas"));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("board.png"), width, height, pixels) && width > 0 && height > 0);
    const auto at = [&](float x, float y) { return ScreenshotAt(pixels, width, height, x, y); };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure()
                       << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << "), not (" << wanted[0] << ", "
                       << wanted[1] << ", " << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    // The cell frame's light colour, and its centre's alpha.
    const Rgb frame = {230, 230, 240};
    const float dim = 64.0f / 255.0f;
    // Each piece where its light spot does not reach (12 texels right of its centre, 8 down); the purple one
    // under the marker ring's dim centre.
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        const Rgb own = {rgb[0], rgb[1], rgb[2]};
        EXPECT_TRUE(near(at(float(colour % 3) + 0.1875f, float(colour / 3) - 0.125f),
                         colour == 4 ? Blend(own, frame, dim) : own))
            << "piece " << colour;
    }
    EXPECT_TRUE(near(at(1, 1), {90, 80, 70})) << "the marker's dot";
    EXPECT_TRUE(near(at(0.56f, 1), frame)) << "the marker's ring";
    EXPECT_TRUE(near(at(-0.59f, 0.5f), frame)) << "the panel's border";
    EXPECT_TRUE(near(at(0.5f, 0), Blend(at(-2.5f, 5.5f), frame, dim))) << "the panel's centre between the pieces";
    EXPECT_TRUE(near(at(-0.7f, 0.5f), at(-2.5f, 5.5f))) << "the background beside the panel";
    // The looping particles, white, around their emitter and not beside it.
    EXPECT_TRUE(near(at(-2, 3.5f), {255, 255, 255})) << "the looping particles";
    EXPECT_TRUE(near(at(-2.5f, 3.5f), at(-2.5f, 5.5f))) << "the background beside the particles";
}

// The sample unit skeleton left of the board, read from the player's screenshot: its body, head and arm regions
// in their flat page colours where its bones put them while it plays its looping "base" animation, which only
// breathes the body by a few hundredths; the effect slot's glow shows in the attack only.
TEST_F(GameRunTest, TheScreenshotShowsTheSampleSkeletonsRegionsWhereItsBonesPutThem)
{
    m_ChapterMaps = false;
    int status = -1;
    const std::string output = PlayGame({"-screenshot", m_Folder.Path("skeleton.png")}, status, "60", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Skeleton data asset")) << "no refusal";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("skeleton.png"), width, height, pixels) && width > 0 && height > 0);
    const float x = sample_skeleton::kX, y = sample_skeleton::kY;
    const auto at = [&](float dx, float dy) { return ScreenshotAt(pixels, width, height, x + dx, y + dy); };
    EXPECT_EQ((Rgb{240, 140, 20}), at(0, 0.4f)) << "the body, 0.8 square above the root";
    EXPECT_EQ((Rgb{240, 140, 20}), at(-0.3f, 0.1f));
    EXPECT_EQ((Rgb{250, 220, 40}), at(0, 1.0f)) << "the head on its bone 0.6 above the body's";
    EXPECT_EQ((Rgb{60, 200, 250}), at(0.47f, 0.5f)) << "the arm right of its joint";
    EXPECT_EQ(at(-2.5f, 5.5f), at(-0.6f, 0.4f)) << "the background beside the body";
    EXPECT_EQ(at(-2.5f, 5.5f), at(0.5f, 0.2f)) << "no glow on the effect bone";
}

// The sample button's animated character on the UI canvas (800 x 600 reference, width and height matched
// halfway): its body and head where the bones put them at the button's left end, and its arm beside the body,
// wherever an idle flourish may have turned it.
TEST_F(GameRunTest, TheScreenshotShowsTheButtonsCharacterAtTheButtonsLeftEnd)
{
    m_ChapterMaps = false;
    int status = -1;
    const std::string output = PlayGame({"-screenshot", m_Folder.Path("button.png")}, status, "60", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Skeleton data asset")) << "no refusal";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("button.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / 800 * float(height) / 600);
    // A canvas point, from the canvas's centre with y up.
    const auto at = [&](float x, float y)
    {
        const uint32_t column = std::min(width - 1, uint32_t(std::max(0.0f, float(width) / 2 + x * scale)));
        const uint32_t row = std::min(height - 1, uint32_t(std::max(0.0f, float(height) / 2 - y * scale)));
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The button spans (0, -430) to (200, -370); the character's root stands at (30, -406).
    EXPECT_EQ((Rgb{255, 200, 0}), at(30, -412)) << "the body, 30 square about the root";
    EXPECT_EQ((Rgb{255, 200, 0}), at(20, -396));
    EXPECT_EQ((Rgb{120, 40, 200}), at(30, -384)) << "the head on its bone 22 above";
    EXPECT_EQ(at(185, -425), at(8, -384)) << "the button's own colour beside the head";
    bool arm = false;
    for (float x = 46; x <= 62 && !arm; x += 1)
        for (float y = -410; y <= -380 && !arm; y += 1)
            arm = at(x, y) == Rgb{255, 80, 160};
    EXPECT_TRUE(arm) << "the arm right of the body";
}

TEST_F(PlayerRunTest, ASeedThatIsNoWholeNumberOf32BitsOrAnOptionWithoutItsValueIsAUsageError)
{
    const struct
    {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"-seed", "abc"}, "-seed takes a whole number of 32 bits, not \"abc\""},
        {{"-seed", "4294967296"}, "-seed takes a whole number of 32 bits, not \"4294967296\""},
        {{"-seed", "1.5"}, "-seed takes a whole number of 32 bits"},
        {{"-seed"}, "-seed takes a whole number of 32 bits"},
        {{"-input"}, "-input takes a script file"},
        {{"-timestep", "0"}, "-timestep takes a number of seconds above 0, not \"0\""},
        {{"-timestep", "-0.1"}, "-timestep takes a number of seconds above 0, not \"-0.1\""},
        {{"-timestep", "1e-2"}, "-timestep takes a number of seconds above 0, not \"1e-2\""},
        {{"-timestep", "inf"}, "-timestep takes a number of seconds above 0, not \"inf\""},
        {{"-timestep", "0.1.2"}, "-timestep takes a number of seconds above 0"},
        {{"-timestep"}, "-timestep takes a number of seconds above 0"},
        {{"-frames", "1e3"}, "-frames takes a non-negative whole number, not \"1e3\""},
        {{"-screenshot-supersize", "17"}, "-screenshot-supersize takes a whole number from 1 to 16, not \"17\""},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {BuiltProgram("zorva-player")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        int status = -1;
        const std::string output = RunProgram(args, status);
        EXPECT_EQ(2, status) << output;
        EXPECT_NE(std::string::npos, output.find("usage: zorva-player")) << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << output;
    }
}

// One frame of the scene as the player shows it: the main camera's background in the corners, every piece in its
// colour, and inside the quad the board again, as the board camera rendered it into its texture earlier in the
// same frame.
TEST_F(GameRunTest, TheFrameShowsTheBackgroundEveryPieceAndTheBoardAgainInsideTheRenderTextureQuad)
{
    m_Folder.WriteFile("look.txt", "5 screenshot look.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("look.txt")}, status, "40", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("look.png"), width, height, pixels) && width > 8 && height > 8);
    // The main camera: orthographic, half-height 5, centred on (0, 1); rows from the top.
    const double perUnit = height / 10.0;
    const auto at = [&](double x, double y)
    {
        const int px = int(std::lround(width / 2.0 + x * perUnit));
        const int py = int(std::lround(height / 2.0 - (y - 1.0) * perUnit));
        const uint8_t* p = &pixels[(size_t(py) * width + size_t(px)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto near = [](std::array<int, 3> shown, std::array<int, 3> expected)
    {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(shown[i] - expected[i]) > 2)
                return ::testing::AssertionFailure()
                       << "(" << shown[0] << ", " << shown[1] << ", " << shown[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const std::array<int, 3> background = {26, 51, 77};
    const double halfWidth = 0.5 * width / perUnit - 0.05;
    for (const double x : {-halfWidth, halfWidth})
        for (const double y : {-3.95, 5.95})
            EXPECT_TRUE(near(at(x, y), background)) << "corner " << x << ", " << y;

    using namespace board_view;
    const std::array<int, 3> boardBackground = {int(std::lround(kBackground[0] * 255)),
                                                int(std::lround(kBackground[1] * 255)),
                                                int(std::lround(kBackground[2] * 255))};
    // A point of the board camera's view, where the quad shows it.
    const auto inQuad = [&](double x, double y)
    {
        const double u = (x - (kCameraX - kCameraSize)) / (2.0 * kCameraSize);
        const double v = (y - (kCameraY - kCameraSize)) / (2.0 * kCameraSize);
        return at(kQuadX + (u - 0.5) * kQuadSide, kQuadY + (v - 0.5) * kQuadSide);
    };
    // Each piece where its light spot does not reach; the purple one (4) under the marker ring's dim centre.
    const std::array<int, 3> frame = {230, 230, 240};
    const double dim = 64.0 / 255.0;
    const auto blend = [](std::array<int, 3> under, const std::array<int, 3>& over, double alpha)
    {
        for (size_t c = 0; c < 3; ++c)
            under[c] = int(std::lround(under[c] * (1 - alpha) + over[c] * alpha));
        return under;
    };
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        const std::array<int, 3> own = {rgb[0], rgb[1], rgb[2]};
        const std::array<int, 3> piece = colour == 4 ? blend(own, frame, dim) : own;
        const double x = colour % 3 + 0.1875;
        const double y = colour / 3 - 0.125;
        EXPECT_TRUE(near(at(x, y), piece)) << "piece " << colour;
        EXPECT_TRUE(near(inQuad(x, y), piece)) << "the quad's piece " << colour;
    }
    // Between the pieces (away from the first, which a script enlarges) the panel's dim centre over the board
    // camera's own background, and that background above and below the panel.
    EXPECT_TRUE(near(inQuad(1.5, 0.0), blend(boardBackground, frame, dim)));
    EXPECT_TRUE(near(inQuad(-0.3, 1.8), boardBackground));
    EXPECT_TRUE(near(inQuad(2.3, -0.8), boardBackground));
}

TEST_F(GameRunTest, TheFirstSceneBootsTheGameThroughTheStartUpIntoTheMenu)
{
    int status = -1;
    const std::string output = PlayGame({}, status);
    EXPECT_EQ(0, status);
    // The start-up scene is active while the menu scene loads beside it; chapter 0 and the next one come from
    // the application package (the server cannot be reached here), which answers Succeeded, so the start-up
    // finishes at once: only then does the menu scene become active and the flow enter the menu.
    EXPECT_TRUE(
        InOrder(output, {"Probe: active scene changed from \"Board\" to \"Startup\"", "Probe: scene loaded: \"Menu\"",
                         "Content update pass (application package) ended: manifest installed.",
                         "Content update finished", "Probe: active scene changed from \"Startup\" to \"Menu\"",
                         "GameFlow.StateChanged: Menu", "Level buttons refreshed: ", "Ran 300 frames"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Start-up: content check")) << "no second check";
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Battle")) << "without -level the menu stays";
    // The scene changes' sweeps of unused assets keep the clips of the audio database the game registered.
    EXPECT_EQ(std::string::npos, output.find("PlayOneShot was called with a null audio clip."));
    EXPECT_EQ(std::string::npos, output.find("runtime error"));
    EXPECT_EQ(std::string::npos, output.find("Sanitizer"));
    // The player's own count after its shutdown: the main thread alone.
    EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n"))
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    // The consent came from the preferences, and the run's own files stayed in its folders.
    EXPECT_TRUE(m_Folder.Exists("Documents/profile.json"));
}

TEST_F(GameRunTest, AShortRunCountsTheFramesScriptsSawAndPrintsNoLookupErrors)
{
    int status = -1;
    const std::string output = PlayGame({}, status, "5");
    EXPECT_EQ(0, status);
    // The start's unpresented step is a frame the scripts saw: the count the player reports includes it.
    EXPECT_TRUE(InOrder(output, {"Ran 5 frames\n", "Spinner: OnDisable after 5 updates\n"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    // A user reads only real messages: no class table or script constructor lookups that fail.
    EXPECT_EQ(std::string::npos, output.find("Unable to find")) << output.substr(output.find("Unable to find"), 300);
    EXPECT_EQ(std::string::npos, output.find("MissingMethodException"));
    EXPECT_EQ(std::string::npos, output.find("runtime error"));
}

TEST_F(GameRunTest, AProgressFileCutByAKilledRunIsKeptAsideAndTheStartReachesTheMenu)
{
    m_Folder.MakeFolder("Documents");
    const std::string cut = "[\n  {\n    \"Level\": 1,\n    \"Stars\": 2,\n    \"Be";
    m_Folder.WriteFile("Documents/progressData.json", cut);
    int status = -1;
    const std::string output = PlayGame({}, status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(InOrder(output, {"The level progress could not be read and was kept as ", "GameFlow.StateChanged: Menu",
                                 "Level buttons refreshed: "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    size_t errors = 0;
    for (size_t at = output.find("The level progress could not be read"); at != std::string::npos;
         at = output.find("The level progress could not be read", at + 1))
        ++errors;
    EXPECT_EQ(1u, errors);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(cut, m_Folder.ReadFile("Documents/progressData.json.unreadable"));
    EXPECT_EQ('[', m_Folder.ReadFile("Documents/progressData.json").front()) << "a new list was written";
}

TEST_F(GameRunTest, TheLevelOptionPlaysThatLevelFromTheMenuAndTheBattlePrintsItsBoard)
{
    int status = -1;
    const std::string output = PlayGame({"-level", "1"}, status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(
        InOrder(output, {"GameFlow.StateChanged: Menu", "Menu: level popup plays level 1 of chapter 0 at cost 5",
                         "Board:\n", "GameFlow.StateChanged: Battle"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    // The level's placeholders were drawn: 9 rows of 7 colours, the enemy in its cell, and no ready line.
    const size_t at = output.find("Board:\n");
    ASSERT_NE(std::string::npos, at);
    std::vector<std::vector<std::string>> board;
    std::istringstream lines(output.substr(at + 7));
    for (std::string line; board.size() < 9 && std::getline(lines, line);)
    {
        std::istringstream cells(line);
        board.emplace_back(std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>());
    }
    ASSERT_EQ(9u, board.size());
    for (size_t row = 0; row < board.size(); ++row)
    {
        ASSERT_EQ(7u, board[row].size()) << row;
        for (size_t column = 0; column < 7; ++column)
        {
            const std::string& cell = board[row][column];
            if (row == 4 && column == 3)
            {
                EXPECT_EQ('u', cell[0]) << "the enemy keeps its cell";
            }
            else
            {
                EXPECT_TRUE(cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6')
                    << row << "," << column << ": " << cell;
            }
            const bool rowRun = column >= 2 && cell == board[row][column - 1] && cell == board[row][column - 2];
            const bool columnRun = row >= 2 && cell == board[row - 1][column] && cell == board[row - 2][column];
            EXPECT_FALSE(rowRun || columnRun) << row << "," << column;
        }
    }
    EXPECT_EQ(std::string::npos, output.find("runtime error"));
    EXPECT_EQ(std::string::npos, output.find("Sanitizer"));

    // A level the chapter does not have leaves the run in the menu.
    const std::string missing = PlayGame({"-level", "9"}, status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(InOrder(missing, {"GameFlow.StateChanged: Menu", "Level 9 is not in chapter 0"}));
    EXPECT_EQ(std::string::npos, missing.find("GameFlow.StateChanged: Battle"));
}

// The battle HUD over level 1's board, read from the screenshot: the top bar, the moves box with the level's
// 20 moves in its ink, one goal icon for its one mission, the bottom bar, and the board between them undimmed.
TEST_F(GameRunTest, TheLevelOptionShowsTheBattleHudWithTheLevelsMovesAndGoalsOverTheBoard)
{
    using namespace game_ui;
    int status = -1;
    const std::string output = PlayGame({"-level", "1", "-screenshot", m_Folder.Path("hud.png")}, status, "300", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    ASSERT_TRUE(InOrder(output, {"Menu: level popup plays level 1", "GameFlow.StateChanged: Battle"}));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("hud.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto pixel = [&](int32_t column, int32_t row)
    {
        const uint8_t* p = &pixels[(size_t(row) * width + size_t(column)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // Canvas points from the centre, y up.
    const auto at = [&](float x, float y)
    { return pixel(int32_t(float(width) / 2 + x * scale), int32_t(float(height) / 2 - y * scale)); };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted, int tolerance = 2)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > tolerance)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const Rgb bar = colour(kHudBarColour);
    EXPECT_TRUE(near(at(kHudTopBar.x + 180, kHudTopBar.y + 80), bar)) << "the top bar";
    EXPECT_TRUE(near(at(kHudBottomBar.x + 480, kHudBottomBar.y), bar)) << "the bottom bar";
    EXPECT_TRUE(near(at(kMovesBox.x + 90, kMovesBox.y - 70), colour(kMovesBoxColour))) << "the moves box's corner";
    EXPECT_TRUE(near(at(kPauseButton.x - 50, kPauseButton.y + 50), colour(kPauseColour))) << "the pause button";

    // The moves' ink: the text colour across the box's middle, on both sides of its centre (two digits, 20).
    const Rgb ink = colour(kMovesTextColour);
    int left = 0;
    int right = 0;
    for (float x = kMovesBox.x - kMovesBox.width / 2; x < kMovesBox.x + kMovesBox.width / 2; x += 1 / scale)
        for (float y = kMovesBox.y - 40; y <= kMovesBox.y + 40; y += 1 / scale)
            if (near(at(x, y), ink, 40))
                ++(x < kMovesBox.x ? left : right);
    EXPECT_GT(left, 100) << "the first digit";
    EXPECT_GT(right, 100) << "the second digit";

    // The goals' row: one icon of the goal colour, at the row's left.
    const Rgb icon = colour(kGoalIconColour);
    int runs = 0;
    bool inside = false;
    const float iconY = kGoalRow.y + 25;
    for (float x = kGoalRow.x - kGoalRow.width / 2; x < kGoalRow.x + kGoalRow.width / 2; x += 1 / scale)
    {
        const bool here = near(at(x, iconY), icon);
        runs += here && !inside ? 1 : 0;
        inside = here;
    }
    EXPECT_EQ(1, runs) << "one mission, one goal icon";
    EXPECT_TRUE(near(at(kGoalRow.x - kGoalRow.width / 2 + kGoalWidth / 2, iconY), icon)) << "the first goal's place";

    // Under the icon, the goal's count in white: the copied view writes its own label, not the prefab's hidden
    // one (whose build-time text is empty). Level 1's one mission counts 1: one narrow digit.
    const Rgb white{255, 255, 255};
    const float countX = kGoalRow.x - kGoalRow.width / 2 + kGoalWidth / 2;
    const float countY = kGoalRow.y - 40;
    int lit = 0;
    for (float x = countX - kGoalWidth / 2; x < countX + kGoalWidth / 2; x += 1 / scale)
        for (float y = countY - 40; y <= countY + 40; y += 1 / scale)
            if (near(at(x, y), white, 60))
                ++lit;
    EXPECT_GT(lit, 15) << "the goal's count";
    EXPECT_LT(lit, 0.25f * kGoalWidth * 80 * scale * scale) << "one digit, not a filled box";
}

namespace
{
// A board as printed, row 0 first: one list of cells per row.
using PrintedBoard = std::vector<std::vector<std::string>>;

PrintedBoard ReadBoardLines(std::istream& lines, size_t rows)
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
std::string MismatchedCells(const PrintedBoard& board, const std::string& png)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPNG(png, width, height, pixels) || width == 0 || height == 0)
        return "no screenshot " + png;
    if (height >= 2 * width)
        return "a screen of aspect 2 or more, which the fit step frames at another size: " + png;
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

// Level 1 as the board-play tool plays it under seed 1, up to the model's own first move.
std::string LevelOneSampleFile()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
}

// The model's first move in a board-play trace: the cell swapped and the direction.
::testing::AssertionResult ReadFirstMove(const std::string& played, int& column, int& row, int& dx, int& dy)
{
    const size_t turn = played.find("turn 1 swap (");
    if (turn == std::string::npos ||
        std::sscanf(played.c_str() + turn, "turn 1 swap (%d, %d) by (%d, %d)", &column, &row, &dx, &dy) != 4)
        return ::testing::AssertionFailure() << "no first move in: " << played;
    return ::testing::AssertionSuccess();
}

// The health a board-play trace prints at its end for the element on the cell.
::testing::AssertionResult ReadHealth(const std::string& played, int column, int row, int& health, int& most)
{
    const std::string key = "health (" + std::to_string(column) + ", " + std::to_string(row) + ") ";
    const size_t line = played.find(key);
    if (line == std::string::npos || std::sscanf(played.c_str() + line + key.size(), "%d of %d", &health, &most) != 2)
        return ::testing::AssertionFailure() << "no " << key << "in: " << played;
    return ::testing::AssertionSuccess();
}

// A swipe's three lines from the given frame on: pressed on the piece's centre, dragged half a cell in the
// move's direction, lifted there.
std::string SwipeLines(int frame, int column, int row, int dx, int dy)
{
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (float(column) - 3.0f) * perUnit, y = 667.0f + (float(row) - 5.0f) * perUnit;
    char lines[192];
    std::snprintf(lines, sizeof(lines), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", frame, x, y,
                  frame + 1, x + dx * perUnit / 2, y + dy * perUnit / 2, frame + 2, x + dx * perUnit / 2,
                  y + dy * perUnit / 2);
    return lines;
}

// The input script of one swipe on the battle's framed level 1: pressed on the piece's centre at frame 101,
// dragged half a cell in the move's direction, lifted there; "before.png" at frame 100 and "after.png" at 260,
// once the board has settled. The battle's camera has framed the board long before the press.
std::string SwipeScript(int column, int row, int dx, int dy)
{
    return "100 screenshot before.png\n" + SwipeLines(101, column, row, dx, dy) + "260 screenshot after.png\n";
}

} // namespace

TEST_F(GameRunTest, ASwipeOverAPieceOfTheDrawnBoardPlaysTheModelsMoveAndTheSettledBoardIsDrawn)
{
    // The model's own first move of level 1 with seed 1 and the board it settles to, from the board-play tool.
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    std::istringstream after(played.substr(played.find('\n', played.find("turn 1 swap (")) + 1));
    const PrintedBoard settled = ReadBoardLines(after, 9);
    ASSERT_EQ(9u, settled.size()) << played;

    m_Folder.WriteFile("move.txt", SwipeScript(column, row, dx, dy));
    // The run ends a few frames after the script's last: the splash screen's frames take no input, and every
    // frame more costs seconds under the sanitizers.
    const std::string output =
        PlayGame({"-level", "1", "-seed", "1", "-input", m_Folder.Path("move.txt")}, status, "275", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard initial = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, initial.size());
    ASSERT_NE(initial, settled) << "the move changes the board";
    EXPECT_TRUE(InOrder(output, {"ScreenHandover: ", " off in Battle", "Swap played", "Swap made a run"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    // Each piece of the model's board in its colour at its cell, before the move and once it has settled.
    EXPECT_EQ("", MismatchedCells(initial, m_Folder.Path("before.png")));
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("after.png")));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

namespace
{
// A battle screenshot's colour (RGB) at a point of the board, framed as MismatchedCells says.
Rgb BattlePixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
{
    const float perUnit = float(height) / 14.5f;
    const int column = int(float(width) / 2 + (x - 3.0f) * perUnit);
    const int row = int(float(height) / 2 - (y - 5.0f) * perUnit);
    const uint8_t* p = &pixels[(size_t(row) * width + size_t(column)) * 4];
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const Rgb& seen, const uint8_t* wanted, int tolerance = 3)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(seen[c] - wanted[c]) > tolerance)
            return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                 << "), not (" << int(wanted[0]) << ", " << int(wanted[1]) << ", "
                                                 << int(wanted[2]) << ")";
    return ::testing::AssertionSuccess();
}
} // namespace

namespace
{
// The tutorial level's fixed colours (values 1 to 6) by row and column; the enemy stands at column 6, row 8.
int TutorialColour(int column, int row)
{
    if (column == 4 && (row == 5 || row == 6))
        return 6;
    return (2 * row + column) % 6 + 1;
}

// The hand's pixels in the box of the board's plane (x and y from and to): their mean x, or -1 for none.
float HandX(const std::string& png, float x0, float x1, float y0, float y1, int& count)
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
} // namespace

// The tutorial level under a fixed time step: at its first turn every cell is shaded but the two of step 0, whose
// pieces show at full colour while the others are dimmed, and the hand swipes to the right from the first of them
// between three frames; the scripted swipe of that piece to the right makes step 1 show its own two cells in full
// colour, and the cell that step 0 named is shaded again.
TEST_F(GameRunTest, TheTutorialLevelShadesAllButItsStepsCellsAndItsHandSwipesUntilTheStepIsPlayed)
{
    // The board's own tutorial alone: the level's quest (106) counts as done, so its messages stay away; the
    // level itself is not, so the board still guides it.
    {
        int first = -1;
        const std::string boot = PlayGame({}, first, "5");
        ASSERT_EQ(0, first) << boot.substr(boot.size() > 4000 ? boot.size() - 4000 : 0);
        std::string profile = m_Folder.ReadFile("Documents/profile.json");
        const size_t ids = profile.find("\"QuestIds\"");
        ASSERT_NE(std::string::npos, ids) << profile;
        const size_t open = profile.find('[', ids);
        profile.insert(open + 1, profile[open + 1] == ']' ? "106" : "106,");
        m_Folder.WriteFile("Documents/profile.json", profile);
    }
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (3.0f - 3.0f) * perUnit, y = 667.0f + (4.0f - 5.0f) * perUnit;
    char script[320];
    std::snprintf(script, sizeof(script),
                  "100 screenshot first.png\n104 screenshot second.png\n108 screenshot third.png\n"
                  "109 down %.0f %.0f\n110 move %.0f %.0f\n111 up %.0f %.0f\n240 screenshot after.png\n",
                  x, y, x + perUnit / 2, y, x + perUnit / 2, y);
    m_Folder.WriteFile("tutorial.txt", script);
    int status = -1;
    const std::string output =
        PlayGame({"-level", "6", "-seed", "1", "-timestep", "0.05", "-input", m_Folder.Path("tutorial.txt")}, status,
                 "250", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    // The shade, frame and hand are among the built prefabs.
    for (size_t at = output.find(" has no view prefab"); at != std::string::npos;
         at = output.find(" has no view prefab", at + 1))
    {
        const std::string line = output.substr(output.rfind('\n', at) + 1, at - output.rfind('\n', at) - 1);
        EXPECT_EQ(std::string::npos, line.find("Tutorial/")) << line;
    }

    // Full colour on the cells of the step, the colour under the shade elsewhere.
    // After the swipe the two pieces of step 0 have traded cells; only column 4 falls.
    bool swapped = false;
    const auto colourAt = [&](int column, int row)
    { return swapped && column == 3 && row == 4 ? TutorialColour(4, 4) : TutorialColour(column, row); };
    const auto expectCells = [&](const std::string& png, const std::vector<std::pair<int, int>>& lit,
                                 const std::vector<std::pair<int, int>>& shaded)
    {
        SCOPED_TRACE(png);
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(png), width, height, pixels) && width > 0);
        for (const auto& [column, row] : lit)
        {
            const uint8_t* full = BoardPieceColour(colourAt(column, row) - 1);
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, float(column) + 0.25f, float(row) + 0.1f), full))
                << "lit " << column << "," << row;
        }
        for (const auto& [column, row] : shaded)
        {
            const uint8_t* full = BoardPieceColour(colourAt(column, row) - 1);
            const Rgb dim = Blend({full[0], full[1], full[2]}, {0, 0, 0}, 0.7f);
            const uint8_t wanted[3] = {uint8_t(dim[0]), uint8_t(dim[1]), uint8_t(dim[2])};
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, float(column) + 0.25f, float(row) + 0.1f), wanted))
                << "shaded " << column << "," << row;
        }
    };
    expectCells("first.png", {{3, 4}, {4, 4}},
                {{0, 0}, {2, 0}, {2, 4}, {5, 4}, {3, 3}, {3, 5}, {0, 2}, {1, 2}, {5, 8}});

    // The hand stands right of and below the first cell's centre and swipes along x, never along y.
    int counts[3] = {};
    const float hands[3] = {HandX(m_Folder.Path("first.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[0]),
                            HandX(m_Folder.Path("second.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[1]),
                            HandX(m_Folder.Path("third.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[2])};
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(counts[i], 50) << "frame " << i;
    EXPECT_GT(std::max({std::abs(hands[1] - hands[0]), std::abs(hands[2] - hands[1])}), 0.05f)
        << hands[0] << " " << hands[1] << " " << hands[2];

    // Step 1: the pieces of column 0 and 1, row 2, and the cell of step 0 that kept its piece is shaded.
    swapped = true;
    expectCells("after.png", {{0, 2}, {1, 2}}, {{3, 4}, {0, 0}, {2, 0}, {0, 3}, {1, 1}});
    int afterCount = 0;
    HandX(m_Folder.Path("after.png"), 2.6f, 4.6f, 3.5f, 4.0f, afterCount);
    EXPECT_EQ(0, afterCount) << "step 0's hand is gone";
    // Step 1's pulsing hand stands where a hand rests on the first of its cells, wherever step 0's hand was left.
    int pulseCount = 0;
    const float pulse = HandX(m_Folder.Path("after.png"), -0.5f, 1.5f, 1.5f, 2.0f, pulseCount);
    EXPECT_GT(pulseCount, 20);
    EXPECT_NEAR(0.2f, pulse, 0.05f);
}

// Level 3 under a fixed time step, its quest not yet played: the quest arms when the level starts and, at the
// board's first guidance, the tutorial overlay shows the mentor's panel with the first opening message and the
// message box's highlight at the board's anchor (3, below the board's middle); a tap on the continue button
// shows the second message in the same places, a second tap closes the sequence, which completes the quest and
// takes the overlay away, and the profile lists quest 103 and level 3 as done.
TEST_F(GameRunTest, Level3sQuestShowsItsOpeningMessagesInTheOverlayOneTapAtATimeAndRecordsItself)
{
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](const game_ui::Box& box)
    {
        return std::to_string(std::lround(375.0f + box.x * scale)) + " " +
               std::to_string(std::lround(667.0f + box.y * scale));
    };
    const std::string next = touch(game_ui::kTutorialContinue);
    m_Folder.WriteFile("quest.txt", "130 screenshot first.png\n140 down " + next + "\n141 up " + next +
                                        "\n170 screenshot second.png\n180 down " + next + "\n181 up " + next +
                                        "\n220 screenshot closed.png\n");
    // A first run writes the profile. A profile whose quests never ran sends the player to the first level's
    // teaching instead: the last quest id says the player has been there, and no quest is completed.
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const std::string fresh = "\"QuestProgress\":{\"Counter\":0,\"QuestIds\":[],\"LevelIds\":[]";
    const size_t quests = profile.find(fresh);
    ASSERT_NE(std::string::npos, quests) << profile;
    profile.replace(quests, fresh.size(), "\"QuestProgress\":{\"Counter\":100,\"QuestIds\":[],\"LevelIds\":[]");
    m_Folder.WriteFile("Documents/profile.json", profile);
    const std::string output = RunGame(
        {"-level", "3", "-seed", "1", "-timestep", "0.05", "-input", m_Folder.Path("quest.txt")}, status, "240", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));

    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(int x, int y) const
        {
            const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    std::map<std::string, Shot> shots;
    for (const char* png : {"first.png", "second.png", "closed.png"})
    {
        Shot& shot = shots[png];
        ASSERT_TRUE(ReadPNG(m_Folder.Path(png), shot.width, shot.height, shot.pixels) && shot.width == 750 &&
                    shot.height == 1334)
            << png;
    }
    // Screen pixels from the top left of a canvas point.
    const auto screen = [&](float x, float y)
    { return std::make_pair(int(std::lround(375.0f + x * scale)), int(std::lround(667.0f - y * scale))); };
    const game_ui::Box& panel = game_ui::kTutorialPanelLayouts[0];
    const uint8_t cream[3] = {uint8_t(std::lround(game_ui::kTutorialPanelColour[0] * 255)),
                              uint8_t(std::lround(game_ui::kTutorialPanelColour[1] * 255)),
                              uint8_t(std::lround(game_ui::kTutorialPanelColour[2] * 255))};
    const auto [cornerX, cornerY] = screen(panel.x - panel.width / 2 + 30, panel.y + panel.height / 2 - 20);
    // The caption's line: its dark text pixels, and where they stand.
    const auto captionInk = [&](const Shot& shot)
    {
        std::vector<int> ink;
        const auto [x0, y0] = screen(panel.x - panel.width / 2 + 10, game_ui::kTutorialCaption.y + 30);
        const auto [x1, y1] = screen(panel.x + panel.width / 2 - 10, game_ui::kTutorialCaption.y - 30);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const Rgb p = shot.At(x, y);
                if (p[0] + p[1] + p[2] < 200)
                    ink.push_back(y * 750 + x);
            }
        return ink;
    };
    for (const char* png : {"first.png", "second.png"})
    {
        SCOPED_TRACE(png);
        EXPECT_TRUE(Near(shots[png].At(cornerX, cornerY), cream)) << "the mentor's panel";
        EXPECT_GT(captionInk(shots[png]).size(), 200u) << "the message's text on the panel";
    }
    EXPECT_FALSE(Near(shots["closed.png"].At(cornerX, cornerY), cream)) << "the panel is gone";
    EXPECT_NE(captionInk(shots["first.png"]), captionInk(shots["second.png"])) << "another text";

    // The highlight of anchor 3 lightens the board under it, and only there: the same board shows in the second
    // picture and once the overlay is gone.
    const game_ui::Box& anchor = game_ui::kTutorialMentorTargets[3];
    const auto lighter = [&](float x, float y)
    {
        const auto [px, py] = screen(x, y);
        const Rgb with = shots["second.png"].At(px, py), without = shots["closed.png"].At(px, py);
        return (with[0] + with[1] + with[2]) - (without[0] + without[1] + without[2]);
    };
    EXPECT_GT(lighter(anchor.x - anchor.width / 2 + 10, anchor.y), 30) << "inside the anchor's box";
    EXPECT_GT(lighter(anchor.x + anchor.width / 2 - 10, anchor.y - anchor.height / 2 + 10), 30);
    EXPECT_NEAR(0, lighter(anchor.x - anchor.width / 2 - 40, anchor.y), 6) << "beside it";
    EXPECT_NEAR(0, lighter(anchor.x, anchor.y + anchor.height / 2 + 40), 6) << "above it";

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"QuestIds\":[103],\"LevelIds\":[3]")) << saved;
}

// The whole board as a player sees it before the first move: every cell's flat tile under its piece (the tile's
// colour in the corners the round piece leaves, the piece's own colour on it), the backdrop's background between
// the tiles, below the board the background and the frame's inner and outer bands in that order, and the battle
// camera's clear colour above the frame. The first scene's immediate-mode GUI is off while the battle is active:
// where its box and its scroll area would be, the battle shows.
TEST_F(GameRunTest, EveryCellsTileDrawsUnderItsPieceAndTheFramedBackdropAroundTheBoard)
{
    int status = -1;
    const std::string output =
        PlayGame({"-level", "1", "-seed", "7", "-screenshot", m_Folder.Path("board.png")}, status, "110", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"ScreenHandover: Main_Camera,SampleUI,HUD,Confetti off in Battle", "Board:\n"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard board = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, board.size());
    EXPECT_EQ("", MismatchedCells(board, m_Folder.Path("board.png")));

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("board.png"), width, height, pixels) && width > 0 && height > 0);
    ASSERT_LT(height, 2 * width);
    const auto at = [&](float x, float y) { return BattlePixelAt(pixels, width, height, x, y); };
    using namespace battle_scene;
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
    EXPECT_EQ("", tiles) << "cells whose tile does not show around the piece";
    EXPECT_EQ("", gaps) << "cells without the backdrop between them and the next";
    const uint8_t clear[3] = {uint8_t(std::lround(kBackground[0] * 255)), uint8_t(std::lround(kBackground[1] * 255)),
                              uint8_t(std::lround(kBackground[2] * 255))};
    // Down from the bottom row's edge (y -0.47): background (to -0.65), inner band (to -0.85), outer band (to
    // -1.05), then the clear colour.
    EXPECT_TRUE(Near(at(3.0f, -0.56f), kBackgroundColour)) << "the backdrop's background below the board";
    EXPECT_TRUE(Near(at(3.0f, -0.75f), kInnerFrameColour)) << "the frame's inner band";
    EXPECT_TRUE(Near(at(3.0f, -0.95f), kOuterFrameColour)) << "the frame's outer band";
    EXPECT_TRUE(Near(at(3.0f, 10.0f), clear)) << "the clear colour above the frame";
    EXPECT_TRUE(Near(at(-0.75f, 4.0f), kInnerFrameColour)) << "the frame's inner band left of the board";
    // The GUI's box (10, 1150, 220, 140) and its scroll area of labels (160, 110, 130, 90), in screen pixels from
    // the top left, where the battle shows the backdrop's background under the board and the clear colour between
    // the HUD's top bar and the frame.
    const auto screen = [&](uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(Near(screen(120, 1180), kBackgroundColour)) << "the GUI's box is gone";
    EXPECT_TRUE(Near(screen(225, 180), clear)) << "the GUI's scroll area is gone";
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(std::string::npos, output.find("has no view prefab"));
}

// The level's enemy drawn on the board and struck: its skeleton's flat body colour at its cell before the first
// move, and once the move's match has struck it and the board has settled, its health bar above it: the fill
// from the bar's left end over the unit's health fraction (the model's, as the board-play tool reports it after
// the same move), within one pixel column, and the frame right of it.
namespace
{
// A run of the swipe script ended well and the board played the swap, which made a run; the output's end
// otherwise.
::testing::AssertionResult PlayedTheSwap(int status, const std::string& output)
{
    if (status != 0)
        return ::testing::AssertionFailure() << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    if (!InOrder(output, {"Swap played", "Swap made a run"}))
        return ::testing::AssertionFailure() << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    return ::testing::AssertionSuccess();
}

// The unit's health bar in a frame: along the bar's middle row, across its canvas and a little more on either
// side, the fill's columns are the inner width at the health fraction (within one column), starting at the left
// inset, and the frame shows right of them.
::testing::AssertionResult ShowsHealthBar(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float ux,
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
::testing::AssertionResult ShowsCounter(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x,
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
std::vector<bool> CounterLabel(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, float x, float y)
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
::testing::AssertionResult ShowsDigit(const std::vector<bool>& mask, char digit)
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
} // namespace

TEST_F(GameRunTest, TheEnemyStandsOnItsCellAndAfterTheStrikeItsBarIsFilledToItsHealthFraction)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    int enemyColumn = 0, enemyRow = 0, health = 0, most = 0;
    const size_t line = played.find("health (");
    ASSERT_NE(std::string::npos, line) << played;
    ASSERT_EQ(4, std::sscanf(played.c_str() + line, "health (%d, %d) %d of %d", &enemyColumn, &enemyRow, &health,
                             &most));
    ASSERT_TRUE(health > 0 && health < most) << "the first move strikes the enemy and leaves it standing: " << played;

    m_Folder.WriteFile("move.txt", SwipeScript(column, row, dx, dy));
    const std::string output =
        PlayGame({"-level", "1", "-seed", "1", "-input", m_Folder.Path("move.txt")}, status, "275", false);
    ASSERT_TRUE(PlayedTheSwap(status, output));

    using namespace battle_scene;
    const uint8_t body[3] = {240, 140, 20};
    const auto read = [&](const char* name, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0 && height < 2 * width; };
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(read("before.png", pixels, width, height));
    const float ux = float(enemyColumn), uy = float(enemyRow);
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux - 0.25f, uy - 0.25f), body)) << "the enemy's body";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux + 0.42f, uy + 0.42f), kCellColour))
        << "its cell's tile around it";
    EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, ux, uy + 0.5f), kBarFrameColour, 6))
        << "no bar before the first hit";

    ASSERT_TRUE(read("after.png", pixels, width, height));
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux - 0.25f, uy - 0.25f), body)) << "the enemy stands";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, ux, uy, health, most));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

TEST_F(GameRunTest, TheBarrierDrawsOverItsRowUntilAMatchBreaksItAndTheStruckEnemyAndCounterShowWhatTheyHaveLeft)
{
    // Level 7: the barrier along row 8 from column 1 to 3, the enemy at column 6, a counter of six hits at
    // column 0. The board's best move strikes the barrier until it falls and the enemy once; its next one makes a
    // line of three in row 3, each of whose pieces strikes the counter, the unit nearest to it.
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000007_1.json";
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    ASSERT_EQ(std::string::npos, played.find("health (1, 8)")) << "the move breaks the barrier: " << played;
    ASSERT_NE(std::string::npos, played.find("health (0, 8) 6 of 6")) << "and leaves the counter: " << played;
    int health = 0, most = 0;
    ASSERT_TRUE(ReadHealth(played, 6, 8, health, most));
    ASSERT_TRUE(health > 0 && health < most) << "the move strikes the enemy and leaves it standing: " << played;

    const std::string next = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "2"}, status);
    ASSERT_EQ(0, status) << next;
    int column2 = 0, row2 = 0, dx2 = 0, dy2 = 0;
    const size_t turn = next.find("turn 2 swap (");
    ASSERT_NE(std::string::npos, turn) << next;
    ASSERT_EQ(4, std::sscanf(next.c_str() + turn, "turn 2 swap (%d, %d) by (%d, %d)", &column2, &row2, &dx2, &dy2));
    ASSERT_NE(std::string::npos, next.find("health (0, 8) 3 of 6")) << "the second move's three hits: " << next;
    ASSERT_NE(std::string::npos, next.find("health (6, 8) " + std::to_string(health) + " ")) << next;

    // Level 7's start takes a few frames more before the battle takes input.
    m_Folder.WriteFile("moves.txt", SwipeScript(column, row, dx, dy) + SwipeLines(261, column2, row2, dx2, dy2) +
                                        "420 screenshot struck.png\n");
    const std::string output =
        PlayGame({"-level", "7", "-seed", "1", "-input", m_Folder.Path("moves.txt")}, status, "440", false);
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ(std::string::npos, output.find("Exception"));

    using namespace battle_scene;
    const uint8_t body[3] = {240, 140, 20};
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("before.png"), width, height, pixels) && width > 0 && height < 2 * width);
    // The body over columns 1 and 2 (and the gap between their tiles), the cap 0.2 in from column 3's centre.
    for (float x : {0.7f, 1.0f, 1.5f, 2.0f, 2.3f})
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, x, 8.0f), kBarrierBodyColour)) << "body at " << x;
    for (float x : {2.6f, 2.8f, 3.0f})
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, x, 8.2f), kBarrierCapColour)) << "cap at " << x;
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.3f, 8.0f), kCellColour)) << "column 3's tile past the cap";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 2.8f, 8.42f), kCellColour)) << "the cap is 0.6 high";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 5.75f, 7.75f), body)) << "the enemy's body";
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f));
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '6')) << "its six hits";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("after.png"), width, height, pixels));
    for (float x : {0.7f, 1.0f, 1.5f, 2.0f, 2.3f, 2.6f, 2.8f, 3.0f})
        for (float y : {7.6f, 8.0f, 8.2f, 8.4f})
        {
            const Rgb seen = BattlePixelAt(pixels, width, height, x, y);
            EXPECT_FALSE(Near(seen, kBarrierBodyColour, 12) || Near(seen, kBarrierCapColour, 12))
                << "barrier pixels at " << x << ", " << y;
        }
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 5.75f, 7.75f), body)) << "the enemy stands";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 6.0f, 8.0f, health, most));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f)) << "the counter, not struck yet, stays";
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '6')) << "with its six hits";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("struck.png"), width, height, pixels));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f)) << "the struck counter stays";
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '3')) << "with the hits it has left";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 0.0f, 8.0f, 3, 6)) << "and its bar at half";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 6.0f, 8.0f, health, most)) << "the enemy, not struck again";
}

TEST_F(GameRunTest, TheBossStandsOverItsFourCellsAndTheLineThatStrikesItsPartsShowsOnItsOwnBar)
{
    // Level 8: the 2 x 2 boss on columns 3 and 4, rows 7 and 8, its own cell the upper right and its parts the
    // other three, and a value unit at column 0, row 8; the board's best move makes a line in row 6, whose every
    // piece strikes one of the two parts above it.
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000008_1.json";
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    ASSERT_TRUE(column == 4 && row == 5 && dx == 0 && dy == 1) << "the line in row 6 under the parts: " << played;
    int health = 0, most = 0;
    ASSERT_TRUE(ReadHealth(played, 4, 8, health, most));
    ASSERT_TRUE(health > 0 && health < most) << "the move strikes the boss and leaves it standing: " << played;

    m_Folder.WriteFile("move.txt", SwipeScript(column, row, dx, dy));
    const std::string output =
        PlayGame({"-level", "8", "-seed", "1", "-input", m_Folder.Path("move.txt")}, status, "300", false);
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ(std::string::npos, output.find("Exception"));

    using namespace battle_scene;
    // The four cells' centres around the middle (3.5, 7.5).
    const float cells[4][2] = {{3.0f, 7.0f}, {4.0f, 7.0f}, {3.0f, 8.0f}, {4.0f, 8.0f}};
    const auto standsOverItsCells = [&](const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
    {
        for (const auto& at : cells)
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, at[0], at[1]), kBossBodyColour))
                << "the boss's body over cell " << at[0] << ", " << at[1];
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.5f, 7.95f), kBossHeadColour)) << "its head";
        // Its cells' tiles past the body's edges, and no body beyond the four cells.
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 2.58f, 7.0f), kCellColour)) << "left of the body";
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.0f, 6.6f), kCellColour)) << "below the body";
        for (const auto& at : {std::array<float, 2>{2.0f, 7.5f}, {5.0f, 8.0f}, {3.5f, 6.0f}})
            EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, at[0], at[1]), kBossBodyColour, 12))
                << "boss pixels at " << at[0] << ", " << at[1];
    };
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("before.png"), width, height, pixels) && width > 0 && height < 2 * width);
    standsOverItsCells(pixels, width, height);
    EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, 3.5f, 8.5f), kBarFrameColour, 6))
        << "no bar before the first hit";
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f, kValueUnitColour)) << "the value unit and its label";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("after.png"), width, height, pixels));
    standsOverItsCells(pixels, width, height);
    // The bar the prefab carries, over the middle of the four cells at their top edge.
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 3.5f, 8.0f, health, most));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f, kValueUnitColour)) << "the value unit, not struck";
}

namespace
{
// One move as the board-play tool prints it: the cell swapped and the direction.
struct PrintedMove
{
    int column = 0, row = 0, dx = 0, dy = 0;
};

// The moves of a board-play trace, in order.
std::vector<PrintedMove> ReadMoves(const std::string& trace)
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
PrintedBoard LastBoard(const std::string& trace)
{
    const size_t turn = trace.rfind("\nturn ");
    if (turn == std::string::npos)
        return {};
    std::istringstream lines(trace.substr(trace.find('\n', turn + 1) + 1));
    return ReadBoardLines(lines, 9);
}
} // namespace

namespace
{
// The frame step of the battle runs that must show the same frames on any machine ("-timestep"), and an input
// frame by which level 1's battle has come up and settled under it; the whole level takes a larger step, which
// its closing bonus and complete window need fewer frames for (many of their waits count frames, not time).
constexpr const char* kFixedStep = "0.1";
constexpr int kFixedStepBattleFrame = 40;
constexpr const char* kLevelStep = "0.5";
constexpr int kLevelStepBattleFrame = 20;
} // namespace

// Level 1 played in the headless player with the moves the model makes under seed 7, each a swipe from the
// piece's centre half a cell on: before each move the board is drawn as the model holds it after the moves
// before; the last move wins the level, whose complete window then lights as many stars as the model reached.
// The run takes a fixed frame step, so the cascade's waits and the closing bonus end on the same frames on a busy
// machine as on an idle one, and a larger step than the display's needs fewer frames for them. The seed wins in
// one move, so only the first board and the window are compared.
TEST_F(GameRunTest, LevelOnePlayedWithTheModelsMovesIsDrawnAsTheModelHoldsItAfterEveryMove)
{
    const std::string level = LevelOneSampleFile();
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "7"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_FALSE(moves.empty()) << played;
    ASSERT_NE(std::string::npos, played.find("\nwon: ")) << "the model wins level 1 under the seed: " << played;
    // The model's board after each number of moves.
    std::vector<PrintedBoard> boards;
    for (size_t k = 1; k <= moves.size(); ++k)
    {
        const std::string upTo =
            RunProgram({BuiltProgram("zorva-board-play"), level, "7", std::to_string(k)}, status);
        ASSERT_EQ(0, status) << upTo;
        boards.push_back(LastBoard(upTo));
        ASSERT_EQ(9u, boards.back().size()) << upTo;
    }

    // Cell centres as the battle's camera frames level 1 (see MismatchedCells); a screenshot before each move
    // and after the last.
    constexpr int kFirst = kLevelStepBattleFrame, kMoveFrames = 100;
    const float perUnit = 1334.0f / 14.5f;
    std::string script;
    char line[160];
    // The complete window shows once the closing bonus has played after the last move.
    constexpr int kResultFrames = 200;
    const int resultFrame = kFirst + int(moves.size()) * kMoveFrames + kResultFrames;
    for (size_t k = 0; k <= moves.size(); ++k)
    {
        const int frame = kFirst + int(k) * kMoveFrames;
        if (k == moves.size())
        {
            std::snprintf(line, sizeof(line), "%d screenshot result.png\n", resultFrame);
            script += line;
            break;
        }
        std::snprintf(line, sizeof(line), "%d screenshot board%zu.png\n", frame, k);
        script += line;
        const PrintedMove& m = moves[k];
        const float x = 375.0f + (float(m.column) - 3.0f) * perUnit, y = 667.0f + (float(m.row) - 5.0f) * perUnit;
        const float toX = x + float(m.dx) * perUnit / 2, toY = y + float(m.dy) * perUnit / 2;
        std::snprintf(line, sizeof(line), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", frame + 1, x, y,
                      frame + 2, toX, toY, frame + 3, toX, toY);
        script += line;
    }
    m_Folder.WriteFile("moves.txt", script);
    const std::string frames = std::to_string(resultFrame + 15);
    const std::string output =
        PlayGame({"-level", "1", "-seed", "7", "-timestep", kLevelStep, "-input", m_Folder.Path("moves.txt")}, status,
                 frames.c_str(), false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    boards.insert(boards.begin(), ReadBoardLines(lines, 9));
    ASSERT_EQ(9u, boards.front().size());
    std::vector<std::string> swaps;
    for (size_t k = 0; k < moves.size(); ++k)
        swaps.push_back("Swap played");
    EXPECT_TRUE(InOrder(output, swaps)) << "every scripted swipe makes the model's swap";
    for (size_t k = 0; k < moves.size(); ++k)
        EXPECT_EQ("", MismatchedCells(boards[k], m_Folder.Path("board" + std::to_string(k) + ".png")))
            << "after " << k << " move(s)";
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));

    // The complete window's five stars, lit (their own yellow) as far as the model's stars, unlit after.
    int score = 0, stars = -1;
    ASSERT_EQ(2, std::sscanf(played.c_str() + played.find("\nwon: "), "\nwon: score %d, stars %d", &score, &stars));
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("result.png"), width, height, pixels) && width > 0 && height > 0);
    using namespace game_ui;
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto colour = [](const float (&rgb)[3])
    {
        return std::array<uint8_t, 3>{uint8_t(std::lround(rgb[0] * 255)), uint8_t(std::lround(rgb[1] * 255)),
                                      uint8_t(std::lround(rgb[2] * 255))};
    };
    const std::array<uint8_t, 3> lit = colour(kStarOnColour), unlit = colour(kStarOffColour);
    std::string seen;
    for (int i = 0; i < kStarCount; ++i)
    {
        const float x = kResultPanel.x + (float(i) - float(kStarCount - 1) / 2.0f) * kStarStep;
        const float y = kResultPanel.y + kStarY;
        const int column = int(float(width) / 2 + x * scale), row = int(float(height) / 2 - y * scale);
        const uint8_t* at = &pixels[(size_t(row) * width + size_t(column)) * 4];
        const auto near = [at](const std::array<uint8_t, 3>& wanted)
        { return std::abs(at[0] - wanted[0]) <= 3 && std::abs(at[1] - wanted[1]) <= 3 && std::abs(at[2] - wanted[2]) <= 3; };
        seen += near(lit) ? "*" : near(unlit) ? "." : "?";
    }
    EXPECT_EQ(std::string(size_t(stars), '*') + std::string(size_t(kStarCount - stars), '.'), seen)
        << "stars of the model: " << stars;
}

// With a fixed frame step the board's waits and animations follow the frames, not the wall clock: two runs of
// level 1 with the same step, seed and swipe show pixel-equal frames while the swapped pieces move, the run
// clears and the pieces above fall in, and those frames differ from one another (the board is moving in them).
// Each run starts from empty folders, as the first does.
TEST_F(GameRunTest, TwoRunsWithAFixedStepTheSameSeedAndTheSameSwipeShowTheSameFrames)
{
    // The model's first move of level 1 under seed 1, as the board-play tool makes it.
    int status = -1;
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_FALSE(moves.empty()) << played;
    const PrintedMove& m = moves.front();
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (float(m.column) - 3.0f) * perUnit, y = 667.0f + (float(m.row) - 5.0f) * perUnit;
    const float toX = x + float(m.dx) * perUnit / 2, toY = y + float(m.dy) * perUnit / 2;
    constexpr int kSwipe = kFixedStepBattleFrame;
    // The swap's pieces on their way, the cleared run's pieces falling in, the board's later refill.
    const std::vector<int> shots = {kSwipe + 3,  kSwipe + 10, kSwipe + 12, kSwipe + 14,
                                    kSwipe + 16, kSwipe + 18, kSwipe + 29, kSwipe + 31};
    const auto script = [&](const std::string& run)
    {
        std::string text;
        char line[160];
        std::snprintf(line, sizeof(line), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", kSwipe, x, y,
                      kSwipe + 1, toX, toY, kSwipe + 2, toX, toY);
        text += line;
        for (const int frame : shots)
            text += std::to_string(frame) + " screenshot " + run + std::to_string(frame) + ".png\n";
        m_Folder.WriteFile(run + ".txt", text);
    };
    const std::string frames = std::to_string(shots.back() + 15);
    std::string outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::string name = run == 0 ? "first" : "second";
        for (const char* folder : {"Documents", "Library", "Caches"})
            std::filesystem::remove_all(m_Folder.Path(folder));
        script(name);
        outputs[run] = PlayGame({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input",
                                 m_Folder.Path(name + ".txt")},
                                status, frames.c_str(), false);
        ASSERT_EQ(0, status) << outputs[run].substr(outputs[run].size() > 4000 ? outputs[run].size() - 4000 : 0);
        EXPECT_TRUE(InOrder(outputs[run], {"Swap played", "Swap made a run"}))
            << outputs[run].substr(outputs[run].size() > 20000 ? outputs[run].size() - 20000 : 0);
    }
    std::vector<uint8_t> previous;
    std::string unequal, still;
    for (const int frame : shots)
    {
        uint32_t width[2] = {}, height[2] = {};
        std::vector<uint8_t> pixels[2];
        for (int run = 0; run < 2; ++run)
            ASSERT_TRUE(ReadPNG(m_Folder.Path((run == 0 ? "first" : "second") + std::to_string(frame) + ".png"),
                                width[run], height[run], pixels[run]))
                << frame;
        ASSERT_EQ(width[0], width[1]);
        ASSERT_EQ(height[0], height[1]);
        if (pixels[0] != pixels[1])
            unequal += " " + std::to_string(frame);
        if (pixels[0] == previous)
            still += " " + std::to_string(frame);
        previous = pixels[0];
    }
    EXPECT_EQ("", unequal) << "frames that differ between the two runs";
    EXPECT_EQ("", still) << "frames that show what the one before showed: the board did not move";
}

namespace
{
// The cells of a printed board as piece colours ('1' to '6'), 0 where there is no plain piece.
int PieceAt(const PrintedBoard& board, int column, int row)
{
    if (row < 0 || row >= int(board.size()) || column < 0 || column >= int(board[size_t(row)].size()))
        return 0;
    const std::string& cell = board[size_t(row)][size_t(column)];
    return cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6' ? cell[0] - '0' : 0;
}

// Whether the piece at the cell stands in a row or column of three or more of its colour.
bool InRun(const PrintedBoard& board, int column, int row)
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
bool FindSwapWithoutRun(PrintedBoard board, int& column, int& row)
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
} // namespace

// A swipe whose swap makes no run: level 1 under seed 1 after the model's first move (the board-play tool's
// board after it), then a swipe that exchanges two side-by-side pieces of different colours making no run. At
// a fixed step, some frame while they stand exchanged shows each cell in the other's colour, and once they
// have swapped back both show their own colours again, as the whole board does.
TEST_F(GameRunTest, ASwipeWhoseSwapMakesNoRunShowsTheTwoColoursExchangedWhileSwappedAndBackAfterwards)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_EQ(std::string::npos, played.find("\nwon: ")) << "the level goes on after the first move: " << played;
    const PrintedBoard settled = LastBoard(played);
    ASSERT_EQ(9u, settled.size()) << played;
    int column = 0, row = 0;
    ASSERT_TRUE(FindSwapWithoutRun(settled, column, row)) << played;
    const int left = PieceAt(settled, column, row), right = PieceAt(settled, column + 1, row);

    const float perUnit = 1334.0f / 14.5f;
    const auto point = [perUnit](float c, float r)
    { return std::pair<float, float>{375.0f + (c - 3.0f) * perUnit, 667.0f + (r - 5.0f) * perUnit}; };
    // The model's move, the board settled long after it, then the swipe to the right and a shot every frame.
    constexpr int kFirst = kFixedStepBattleFrame, kSecond = kFixedStepBattleFrame + 80, kShots = 14;
    std::string script;
    char line[200];
    const PrintedMove& m = moves.front();
    for (auto [frame, c, r, dx, dy] : {std::tuple<int, int, int, int, int>{kFirst, m.column, m.row, m.dx, m.dy},
                                       {kSecond, column, row, 1, 0}})
    {
        const auto [x, y] = point(float(c), float(r));
        const float toX = x + float(dx) * perUnit / 2, toY = y + float(dy) * perUnit / 2;
        if (frame == kSecond)
            script += std::to_string(kSecond - 1) + " screenshot settled.png\n";
        std::snprintf(line, sizeof(line), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", frame, x, y,
                      frame + 1, toX, toY, frame + 2, toX, toY);
        script += line;
    }
    // From the frame after the lift on.
    for (int k = 1; k <= kShots; ++k)
        script += std::to_string(kSecond + 2 + k) + " screenshot swap" + std::to_string(k) + ".png\n";
    m_Folder.WriteFile("swipes.txt", script);
    const std::string output =
        PlayGame({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("swipes.txt")},
                 status, std::to_string(kSecond + kShots + 8).c_str(), false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"Swap played", "Swap made a run", "Swap played", "Swap made no run; swapping back"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("settled.png"))) << "the model's board before the swipe";

    // The frames that show the whole board with the two exchanged.
    PrintedBoard exchanged = settled;
    std::swap(exchanged[size_t(row)][size_t(column)], exchanged[size_t(row)][size_t(column) + 1]);
    std::string swappedFrames;
    for (int k = 1; k <= kShots; ++k)
        if (MismatchedCells(exchanged, m_Folder.Path("swap" + std::to_string(k) + ".png")).empty())
            swappedFrames += " " + std::to_string(k);
    EXPECT_NE("", swappedFrames) << "no frame shows colour " << left << " at (" << column + 1 << ", " << row
                                 << ") and " << right << " at (" << column << ", " << row << ")";
    const std::string last = m_Folder.Path("swap" + std::to_string(kShots) + ".png");
    EXPECT_EQ("", MismatchedCells(settled, last)) << "swapped back: the board as before the swipe";
    EXPECT_NE("", MismatchedCells(exchanged, last));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

namespace
{
// The source tree's content with the content server at `baseUrl`: every entry links to the tree's own but the
// content settings, written afresh.
std::string ContentServedFrom(const TemporaryFolder& folder, const std::string& baseUrl)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(ZORVA_SOURCE_DIR) / "content";
    const fs::path copy = folder.Path("content");
    fs::create_directories(copy / "game" / "settings");
    fs::create_directory_symlink(source / "player", copy / "player");
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "game"))
        if (entry.path().filename() != "settings")
            fs::create_symlink(entry.path(), copy / "game" / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "game" / "settings"))
        if (entry.path().filename() != "ContentSettings.json")
            fs::create_symlink(entry.path(), copy / "game" / "settings" / entry.path().filename());
    std::ofstream(copy / "game" / "settings" / "ContentSettings.json")
        << "{\"ServerBaseUrl\": \"" << baseUrl << "\", \"AppPackageFolder\": \"/content/\"}\n";
    return copy.string();
}
} // namespace

// The game's windows while the start-up brings chapter 0 up to date from a content server: the message box asks
// for the download's consent over the dimmed loading screen, a tap on its button gives it, and the loading
// screen's bar then stands at the fraction the download published once the first of the chapter's two changed
// packages landed (the server holds the second back), with the count in its label. The canvas scales its 1080 x
// 1920 reference to the screen, width and height matched halfway.
TEST_F(GameRunTest, TheConsentBoxShowsOverTheLoadingScreenAndAfterItsTapTheBarStandsAtThePublishedFraction)
{
    using namespace game_ui;
    // The sample data, which names the server's port, is built in a forked child: the server serves only after it,
    // as a child forked while another thread holds a lock can hang.
    LoopbackContentServer server(false);
    m_Content = ContentServedFrom(m_Folder, server.BaseUrl());
    BuildSampleData();
    server.StartAccepting();
    // The shipped manifest with chapter 0's board and extras packages one version on.
    std::string manifest = m_Folder.ReadFile("Bundle/Data/Raw/content/manifest.json");
    for (const char* package : {"\"chapterboard0\", \"kind\": 2", "\"chapterextras0\", \"kind\": 6"})
    {
        const std::string shipped = std::string(package) + ", \"version\": 1";
        const size_t at = manifest.find(shipped);
        ASSERT_NE(std::string::npos, at) << package;
        manifest.replace(at, shipped.size(), std::string(package) + ", \"version\": 2");
    }
    server.Put("manifest.json", manifest);
    using Game::ContentKind;
    using Game::ContentUrls;
    for (ContentKind kind : {ContentKind::ChapterBoard, ContentKind::ChapterExtras})
    {
        const std::string bytes =
            m_Folder.ReadFile("Bundle/Data/Raw/content/" + ContentUrls::RelativePackagePath(0, kind, 1));
        ASSERT_FALSE(bytes.empty());
        LoopbackContentServer::Switches held;
        held.delayMilliseconds = kind == ContentKind::ChapterExtras ? 60000 : 0;
        server.Put(ContentUrls::RelativePackagePath(0, kind, 2), bytes, held);
    }
    const float fraction = Game::ContentDownloader::kRootShare + Game::ContentDownloader::kChapterShare / 2;

    // The confirm button's centre, in touch coordinates (from the bottom of the 750 x 1334 screen).
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const int tapX = int(std::lround(375.0f + (kPanel.x + kButtonRow.x) * touchScale));
    const int tapY = int(std::lround(667.0f + (kPanel.y + kButtonRow.y) * touchScale));
    m_Folder.WriteFile("consent.txt", "150 screenshot consent.png\n151 down " + std::to_string(tapX) + " " +
                                          std::to_string(tapY) + "\n152 up " + std::to_string(tapX) + " " +
                                          std::to_string(tapY) + "\n240 screenshot bar.png\n");
    int status = -1;
    const std::string output = RunGame({"-input", m_Folder.Path("consent.txt")}, status, "250", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"Content update of chapters 0 to 1 from the server",
                                 "Content of kind 2 installed from ", "Downloading ChapterExtras from "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    const size_t fromServer = output.find("Content update of chapters 0 to 1 from the server");
    EXPECT_EQ(std::string::npos, output.find("Content of kind 6 installed", fromServer)) << "the server holds it back";
    // The held download is cancelled at shut-down and its time-out watch joined: the main thread alone is left.
    EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n"))
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);

    const auto colour = [](const float (&rgb)[3], float alpha = 1.0f)
    { return Rgb{int(std::lround(rgb[0] * alpha * 255)), int(std::lround(rgb[1] * alpha * 255)),
                 int(std::lround(rgb[2] * alpha * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted) {
        return std::abs(seen[0] - wanted[0]) <= 2 && std::abs(seen[1] - wanted[1]) <= 2 &&
               std::abs(seen[2] - wanted[2]) <= 2;
    };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    for (const char* file : {"consent.png", "bar.png"})
    {
        SCOPED_TRACE(file);
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0);
        const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
        // Canvas points from the centre, y up; columns of a canvas x.
        const auto column = [&](float x) { return float(width) / 2 + x * scale; };
        const auto pixel = [&](int32_t c, float y)
        {
            const int32_t row = int32_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(size_t(row) * width + size_t(c)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const auto at = [&](float x, float y) { return pixel(int32_t(column(x)), y); };
        // The first and last columns of a run of the colour along a canvas row, searched from a column inside it.
        const auto run = [&](float y, float inside, const Rgb& wanted)
        {
            int32_t first = int32_t(column(inside)), last = first;
            while (first > 0 && near(pixel(first - 1, y), wanted))
                --first;
            while (last + 1 < int32_t(width) && near(pixel(last + 1, y), wanted))
                ++last;
            return std::make_pair(first, last);
        };
        const Rgb backdrop = colour(kLoadingBackground);
        if (std::string(file) == "consent.png")
        {
            // The panel over the loading screen, which the background dims.
            const Rgb panel = colour(kPanelColour);
            const float left = kPanel.x - kPanel.width / 2, top = kPanel.y + kPanel.height / 2;
            EXPECT_TRUE(near(at(left + 40, top - 30), panel)) << show(at(left + 40, top - 30));
            EXPECT_TRUE(near(at(left - 40, top - 30), Blend(backdrop, {0, 0, 0}, kDimAlpha)))
                << show(at(left - 40, top - 30)) << ": the dimmed loading screen";
            // Its edges along a row below the buttons, clear of the close button and the letters.
            const float below = kPanel.y - kPanel.height / 2 + 20;
            const auto [first, last] = run(below, left + 40, panel);
            EXPECT_NEAR(column(left), first, 1.0);
            EXPECT_NEAR(column(-left), last + 1, 1.0);
            // One button: the confirm button centred in its row, the cancel button's place the panel's.
            const float rowY = kPanel.y + kButtonRow.y, bottom = rowY - kButtonHeight / 2 + 8;
            const auto [from, to] = run(bottom, 0, colour(kConfirmColour));
            EXPECT_NEAR(column(-kButtonWidth / 2), from, 1.0);
            EXPECT_NEAR(column(kButtonWidth / 2), to + 1, 1.0);
            EXPECT_TRUE(near(at(-kButtonWidth / 2 - kButtonSpacing - 20, rowY), panel));
            // The consent message's dark letters in the message's place, none in the panel below it.
            size_t ink = 0, stray = 0;
            for (float y = kMessage.y - kMessage.height / 2; y < kMessage.y + kMessage.height / 2; y += 1)
                for (float x = -kMessage.width / 2; x < kMessage.width / 2; x += 1)
                    ink += at(x, y)[0] < 128;
            for (float x = left + 10; x < -kButtonWidth / 2 - 10; x += 1)
                stray += at(x, rowY)[0] < 128;
            EXPECT_GT(ink, 200u);
            EXPECT_EQ(0u, stray);
        }
        else
        {
            // The box is gone; the bar's fill from its left end to the published fraction of its width.
            EXPECT_TRUE(near(at(kPanel.x, kPanel.y + kPanel.height / 2 - 30), backdrop));
            const float inner = kBar.width - 2 * kBarInset, start = kBar.x - inner / 2;
            const auto [first, last] = run(kBar.y, start + 4, colour(kFillColour));
            EXPECT_NEAR(column(start), first, 1.0);
            EXPECT_NEAR(column(start + inner * fraction), last + 1, 1.0) << "fraction " << fraction;
            EXPECT_TRUE(near(at(start + inner * fraction + 6, kBar.y), colour(kBarFrameColour)));
            EXPECT_TRUE(near(at(kPreparing.x, kPreparing.y), backdrop)) << "the preparing indicator is hidden";
            // The count "1/2" in white letters within the label's place.
            size_t ink = 0;
            for (float y = kLabel.y - kLabel.height / 2; y < kLabel.y + kLabel.height / 2; y += 1)
                for (float x = -kLabel.width / 2; x < kLabel.width / 2; x += 1)
                    ink += at(x, y)[0] > 200;
            EXPECT_GT(ink, 50u);
        }
    }
}

// The chapter map of a player who won chapter 0's levels 1 to 3 (3, 2 and 1 stars): buttons 1 to 3 open, 4
// current, 5 locked, each read by its sprite's colour; the lit stars of every button counted by colour; the
// marker above button 4, drawing the picture of the avatar the profile holds (1). A tap on button 4 shows the
// level popup (window 4), a tap on its play button the battle's HUD.
TEST_F(GameRunTest, TheChapterMapShowsTheWonLevelsAndTheMarkerAndItsLevelPopupStartsTheBattle)
{
    using namespace game_map;
    // A first run writes the profile; the player then stands at level 4 with three levels won.
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("0123456789", field);
    profile.replace(value, profile.find_first_not_of("0123456789", value) - value, "4");
    // The avatar chosen is the marker's picture.
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(profile.find_first_of("0123456789", avatar), 1, "1");
    m_Folder.WriteFile("Documents/profile.json", profile);
    m_Folder.WriteFile("Documents/progressData.json",
                       "[{\"Level\": 1, \"Stars\": 3, \"Best\": 900}, {\"Level\": 2, \"Stars\": 2, \"Best\": 700}, "
                       "{\"Level\": 3, \"Stars\": 1, \"Best\": 500}, {\"Level\": 4, \"Stars\": 0, \"Best\": 0}]");

    // Touches count from the bottom of the 750 x 1334 screen; canvas points from its centre.
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale)); };
    const std::string level4 = touch(kLevelPositions[3][0], kLevelPositions[3][1]);
    const std::string play = touch(game_ui::kNextX, game_ui::kResultButtonY);
    const std::string homePlay = touch(game_ui::kHomePlay.x, game_ui::kHomePlay.y);
    // The home screen's play button opens the same popup; the back key closes it before the map's tap.
    m_Folder.WriteFile("map.txt", "200 screenshot map.png\n201 down " + homePlay + "\n202 up " + homePlay +
                                      "\n240 screenshot launched.png\n241 key 27 down\n242 key 27 up\n"
                                      "270 screenshot closed.png\n271 down " + level4 + "\n272 up " + level4 +
                                      "\n310 screenshot popup.png\n311 down " + play + "\n312 up " + play +
                                      "\n400 screenshot battle.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("map.txt")}, status, "410", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_NE(std::string::npos, output.find("Showing the map of chapter 0"));
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto read = [&](const char* name, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0; };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(read("map.png", pixels, width, height));
    const float shot = std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
    const auto at = [&](float x, float y)
    {
        const uint32_t column = uint32_t(float(width) / 2 + x * shot), row = uint32_t(float(height) / 2 - y * shot);
        const uint8_t* p = &pixels[(size_t(std::min(row, height - 1)) * width + std::min(column, width - 1)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The button's face left of its centre (the lock mark sits in its lower right corner).
    const Rgb states[5] = {colour(kOpenColour), colour(kOpenColour), colour(kOpenColour), colour(kCurrentColour),
                           colour(kLockedColour)};
    const int stars[5] = {3, 2, 1, 0, 0};
    for (int n = 0; n < 5; ++n)
    {
        const float x = kLevelPositions[n][0], y = kLevelPositions[n][1];
        EXPECT_TRUE(near(at(x - 40, y + 20), states[n])) << "button " << n + 1;
        int lit = 0;
        for (float starX : kStarXs)
            lit += near(at(x + starX, kStarY + y), colour(kStarColour)) ? 1 : 0;
        EXPECT_EQ(stars[n], lit) << "stars of button " << n + 1;
    }
    EXPECT_TRUE(near(at(kLevelPositions[3][0], kLevelPositions[3][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "the marker above button 4, with the saved avatar's picture";
    EXPECT_FALSE(near(at(kLevelPositions[2][0], kLevelPositions[2][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "and not above button 3";
    EXPECT_TRUE(near(at(-480, 0), colour(kBackgroundColour))) << "the map's background";
    // The path up to level 4 is reached: the nodes after levels 1 to 3 are lit, the one after level 4 is not.
    for (int k = 1; k < 5; ++k)
        EXPECT_TRUE(near(at((kLevelPositions[k - 1][0] + kLevelPositions[k][0]) / 2,
                            (kLevelPositions[k - 1][1] + kLevelPositions[k][1]) / 2),
                         colour(k <= 3 ? kNodeReachedColour : kNodeUnreachedColour)))
            << "the path node after level " << k;

    EXPECT_TRUE(near(at(game_ui::kHomePlay.x - game_ui::kHomePlay.width / 2 + 15, game_ui::kHomePlay.y), colour(game_ui::kHomePlayColour)))
        << "the home screen's play button: level 4 can be played";
    EXPECT_FALSE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)));

    ASSERT_TRUE(read("launched.png", pixels, width, height));
    EXPECT_TRUE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "the play button shows window 4";
    ASSERT_TRUE(read("closed.png", pixels, width, height));
    EXPECT_FALSE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "the back key closed it";
    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "Playing level 4 from the home screen"}));

    ASSERT_TRUE(read("popup.png", pixels, width, height));
    EXPECT_TRUE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "window 4's panel";
    EXPECT_TRUE(near(at(game_ui::kNextX, game_ui::kResultButtonY + 40), colour(game_ui::kConfirmColour)))
        << "its play button";

    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "GameFlow.StateChanged: Battle"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    ASSERT_TRUE(read("battle.png", pixels, width, height));
    EXPECT_TRUE(near(at(game_ui::kHudTopBar.x + 180, game_ui::kHudTopBar.y + 80), colour(game_ui::kHudBarColour)))
        << "the battle HUD's top bar";
    EXPECT_FALSE(near(at(-480, 0), colour(kBackgroundColour))) << "the map is gone in the battle";
}

// A player who finished chapter 0 taps its second anchor: chapter 1's content is on the device, so the switch
// downloads nothing, and window 21 still comes and goes; chapter 1's map shows its one level current with the
// marker above it, the map aiming at its first level. Its home anchor leads back, aiming at chapter 0's last
// level: its five levels are open, none current, and the marker stands on the home anchor.
TEST_F(GameRunTest, AnAnchorTapSwitchesToTheInstalledNextChapterBehindTheDownloadPopupAndTheHomeAnchorLeadsBack)
{
    using namespace game_map;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("0123456789", field);
    profile.replace(value, profile.find_first_not_of("0123456789", value) - value, "1001");
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(profile.find_first_of("0123456789", avatar), 1, "1");
    m_Folder.WriteFile("Documents/profile.json", profile);
    std::string results = "[";
    for (int level = 1; level <= 5; ++level)
        results += "{\"Level\": " + std::to_string(level) + ", \"Stars\": 3, \"Best\": 900}, ";
    m_Folder.WriteFile("Documents/progressData.json", results + "{\"Level\": 1001, \"Stars\": 0, \"Best\": 0}]");

    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale)); };
    const std::string second = touch(kSecondAnchor[0], kSecondAnchor[1]);
    const std::string home = touch(kHomeAnchor[0], kHomeAnchor[1]);
    m_Folder.WriteFile("switch.txt", "200 screenshot chapter0.png\n201 down " + second + "\n202 up " + second +
                                         "\n204 screenshot switching.png\n270 screenshot chapter1.png\n271 down " +
                                         home + "\n272 up " + home + "\n340 screenshot back.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("switch.txt")}, status, "345", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "Opening chapter 1", "Changing to chapter 1",
                                 "Unloading the map of chapter 0", "Showing the map of chapter 1",
                                 "Chapter 1 shown, focus on level 1001", "Opening chapter 0", "Changing to chapter 0",
                                 "Showing the map of chapter 0", "Chapter 0 shown, focus on level 5"}))
        << [&]
    {
        // The map's lines of the run.
        std::string lines;
        for (size_t at = 0, end; at < output.size(); at = end + 1)
        {
            end = std::min(output.find('\n', at), output.size());
            const std::string line = output.substr(at, end - at);
            if (line.find("hapter") != std::string::npos || line.find("ownload") != std::string::npos)
                lines += line + "\n";
        }
        return lines;
    }();

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    const auto read = [&](const char* name)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0; };
    const auto at = [&](float x, float y)
    {
        const float shot =
            std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
        const uint32_t column = uint32_t(float(width) / 2 + x * shot), row = uint32_t(float(height) / 2 - y * shot);
        const uint8_t* p = &pixels[(size_t(std::min(row, height - 1)) * width + std::min(column, width - 1)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb panel = colour(game_ui::kDownloadPanelColour);
    const float panelEdge = -game_ui::kDownloadPanel.width / 2 + 20;

    ASSERT_TRUE(read("chapter0.png"));
    EXPECT_TRUE(near(at(kLevelPositions[4][0] - 40, kLevelPositions[4][1] + 20), colour(kOpenColour)))
        << "chapter 0's last level is won";
    ASSERT_TRUE(read("switching.png"));
    EXPECT_TRUE(near(at(panelEdge, 0), panel)) << "window 21 covers the switch";

    ASSERT_TRUE(read("chapter1.png"));
    EXPECT_FALSE(near(at(panelEdge, 0), panel)) << "and is gone after it";
    EXPECT_TRUE(near(at(kLevelPositions[0][0] - 40, kLevelPositions[0][1] + 20), colour(kCurrentColour)))
        << "chapter 1's first level is the current one";
    for (int n = 1; n < 5; ++n)
        EXPECT_TRUE(near(at(kLevelPositions[n][0] - 40, kLevelPositions[n][1] + 20), colour(kBackgroundColour)))
            << "chapter 1 has no level " << n + 1;
    EXPECT_TRUE(near(at(kLevelPositions[0][0], kLevelPositions[0][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "the marker above chapter 1's level";

    ASSERT_TRUE(read("back.png"));
    EXPECT_FALSE(near(at(panelEdge, 0), panel));
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(near(at(kLevelPositions[n][0] - 40, kLevelPositions[n][1] + 20), colour(kOpenColour)))
            << "button " << n + 1 << " open, none current";
    // On a finished chapter the marker stands on the home anchor, at the anchor's scale.
    int marker = 0;
    for (float y = kHomeAnchor[1] - 200; y <= kHomeAnchor[1] + 200; y += 4)
        for (float x = -200; x <= 200; x += 4)
            marker += near(at(x, y), colour(kAvatarColours[1])) ? 1 : 0;
    EXPECT_GT(marker, 20) << "the marker's picture by the home anchor";
    EXPECT_FALSE(near(at(kLevelPositions[4][0], kLevelPositions[4][1] + kMarkerLift), colour(kAvatarColours[1])));
}

// A first start without the consent: the consent window stands over the loading screen; a tap on its last link
// opens the app's settings page, a tap on the panel beside the text does nothing, and the accept button stores
// the consent, after which the start-up goes on into the menu. The first run finds the text's lines in pixels.
TEST_F(GameRunTest, TheConsentWindowGatesTheFirstStartItsSettingsLinkOpensThePageAndAcceptGoesOnToTheMenu)
{
    using namespace game_ui;
    m_GiveConsent = false;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    {
        return std::to_string(std::lround(375.0f + x * touchScale)) + " " +
               std::to_string(std::lround(667.0f + y * touchScale));
    };
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0) << file;
        return [=](float x, float y)
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const Rgb panel = colour(kConsentPanelColour);
    const float panelX = kConsentPanel.x - kConsentPanel.width / 2 + 20;

    m_Folder.WriteFile("look.txt", "150 screenshot shown.png\n");
    int status = -1;
    std::string output = PlayGame({"-input", m_Folder.Path("look.txt")}, status, "160", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Menu")) << "the start-up waits";
    // The text's lines: runs of rows with dark letters inside the text's box; the last is the settings link.
    const auto shown = read("shown.png");
    ASSERT_TRUE(near(shown(panelX, kConsentPanel.y), panel)) << "the window's panel";
    EXPECT_TRUE(near(shown(kConsentAccept.x - kConsentAccept.width / 2 + 10, kConsentAccept.y),
                     colour(kConsentAcceptColour)))
        << "its accept button";
    // The leftmost dark letter of a row of the text's box, or none.
    const auto leftInk = [&](float y)
    {
        for (float x = -kConsentText.width / 2; x < kConsentText.width / 2; x += 1)
            if (shown(x, y)[0] < 100)
                return std::optional<float>(x);
        return std::optional<float>();
    };
    std::vector<std::pair<float, float>> lines;
    bool inLine = false;
    for (float y = kConsentText.y + kConsentText.height / 2; y > kConsentText.y - kConsentText.height / 2; y -= 1)
    {
        const bool ink = leftInk(y).has_value();
        if (ink && !inLine)
            lines.emplace_back(y, y);
        if (ink)
            lines.back().second = y;
        inLine = ink;
    }
    ASSERT_EQ(5u, lines.size()) << "the notice and its four links, one line each";
    const float linkY = (lines[4].first + lines[4].second) / 2;
    float lastLeft = kConsentText.width;
    for (float y = lines[4].first; y >= lines[4].second; y -= 1)
        if (std::optional<float> left = leftInk(y))
            lastLeft = std::min(lastLeft, *left);
    const std::string link = touch(lastLeft + 12, linkY);
    const std::string beside = touch(panelX, linkY);
    const std::string accept = touch(kConsentAccept.x, kConsentAccept.y);
    m_Folder.WriteFile("consent.txt", "150 down " + link + "\n151 up " + link + "\n155 down " + beside + "\n156 up " +
                                          beside + "\n160 screenshot still.png\n161 down " + accept + "\n162 up " +
                                          accept + "\n380 screenshot menu.png\n");
    output = RunGame({"-input", m_Folder.Path("consent.txt")}, status, "390", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    size_t opened = 0;
    for (size_t at = output.find("Opening the app settings at app-settings:"); at != std::string::npos;
         at = output.find("Opening the app settings at app-settings:", at + 1))
        ++opened;
    EXPECT_EQ(1u, opened) << "the link, once; the tap beside the text opens nothing";
    EXPECT_TRUE(InOrder(output, {"Opening the app settings at app-settings:", "GameFlow.StateChanged: Menu"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_TRUE(near(read("still.png")(panelX, kConsentPanel.y), panel)) << "the window stays until accepted";
    {
        auto at = read("menu.png");
        EXPECT_FALSE(near(at(panelX, kConsentPanel.y), panel)) << "accepted: the window is gone";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), colour(kTabSelectedColour))) << "the home screen";
    }
    const std::string prefs = m_Folder.ReadFile("Library/Preferences/com.zorva.player.prefs");
    EXPECT_NE(std::string::npos, prefs.find("consent.given\t1")) << prefs;
}

// The home screen over the menu with the map tab's selected look; a tap on its settings button shows the
// settings window, a tap on the music switch turns the switch's mark off and mutes the music (stored in the
// preferences), and the back key (Escape) closes the window again.
TEST_F(GameRunTest, TheHomeScreenOpensTheSettingsWhoseMusicSwitchIsStoredAndTheBackKeyClosesThem)
{
    using namespace game_ui;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    {
        return std::to_string(std::lround(375.0f + x * touchScale)) + " " +
               std::to_string(std::lround(667.0f + y * touchScale));
    };
    const std::string settingsAt = touch(kHomeSettings.x, kHomeSettings.y);
    const std::string musicAt = touch(kSettingsPanel.x + kMusicSwitch.x, kSettingsPanel.y + kMusicSwitch.y);
    m_Folder.WriteFile("home.txt", "260 screenshot home.png\n261 down " + settingsAt + "\n262 up " + settingsAt +
                                       "\n266 screenshot settings.png\n267 down " + musicAt + "\n268 up " + musicAt +
                                       "\n272 screenshot music.png\n273 key 27 down\n274 key 27 up\n"
                                       "278 screenshot closed.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("home.txt")}, status, "290", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    ASSERT_TRUE(InOrder(output, {"GameFlow.StateChanged: Menu", "Level buttons refreshed: "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException")) << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);

    const auto colour = [](const float (&rgb)[3], float alpha = 1.0f)
    { return Rgb{int(std::lround(rgb[0] * alpha * 255)), int(std::lround(rgb[1] * alpha * 255)),
                 int(std::lround(rgb[2] * alpha * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    // The colour at a canvas point of each screenshot.
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0) << file;
        return [=](float x, float y)
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const Rgb selected = colour(kTabSelectedColour), unselected = colour(kTabUnselectedColour);
    const Rgb lock = colour(kTabLockColour), panel = colour(kSettingsPanelColour);
    const Rgb mark = colour(kSwitchMarkColour), frame = colour(kSwitchFrameColour);
    const float musicX = kSettingsPanel.x + kMusicSwitch.x, musicY = kSettingsPanel.y + kMusicSwitch.y;
    const float soundX = kSettingsPanel.x + kSoundSwitch.x;
    const float panelX = kSettingsPanel.x - kSettingsPanel.width / 2 + 30, panelY = kSettingsPanel.y;
    {
        auto at = read("home.png");
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), selected)) << show(at(kTabXs[1], kTabY)) << ": tab 1 is selected";
        EXPECT_TRUE(near(at(kTabXs[0], kTabY), unselected)) << show(at(kTabXs[0], kTabY));
        EXPECT_TRUE(near(at(kTabXs[2], kTabY), lock)) << show(at(kTabXs[2], kTabY)) << ": tab 2 locked below level 8";
        EXPECT_FALSE(near(at(panelX, panelY), panel)) << "no settings yet";
    }
    {
        // Where the immediate-mode GUI sample drew over the home screen (its red style, scroll area, box, button
        // and text field), the home screen's own background shows: the shipped first scene holds no sample.
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path("home.png"), width, height, pixels) && width == 750 && height == 1334);
        const auto screen = [&](uint32_t x, uint32_t y)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const Rgb background = screen(60, 500);
        const struct
        {
            uint32_t x, y;
            const char* what;
        } spots[] = {{60, 30, "red style"},    {190, 150, "scroll area"}, {20, 1160, "box"},
                     {120, 1230, "button"},    {300, 1170, "text field"}};
        for (const auto& spot : spots)
            EXPECT_EQ(background, screen(spot.x, spot.y)) << spot.what;
    }
    {
        auto at = read("settings.png");
        EXPECT_TRUE(near(at(panelX, panelY), panel)) << show(at(panelX, panelY)) << ": window 22 is shown";
        EXPECT_TRUE(near(at(musicX, musicY), mark)) << show(at(musicX, musicY)) << ": music on";
        EXPECT_TRUE(near(at(soundX, musicY), mark)) << show(at(soundX, musicY)) << ": sound on";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), Blend(selected, {0, 0, 0}, kDimAlpha)))
            << show(at(kTabXs[1], kTabY)) << ": the home screen dimmed under it";
    }
    {
        auto at = read("music.png");
        // The frame, tinted a little while the tapped switch stays selected.
        const Rgb seen = at(musicX, musicY);
        EXPECT_TRUE(std::abs(seen[0] - frame[0]) <= 8 && std::abs(seen[2] - frame[2]) <= 8 && !near(seen, mark))
            << show(seen) << ": the music mark is off";
        EXPECT_TRUE(near(at(soundX, musicY), mark)) << show(at(soundX, musicY)) << ": sound stays on";
    }
    {
        auto at = read("closed.png");
        EXPECT_FALSE(near(at(panelX, panelY), panel)) << show(at(panelX, panelY)) << ": Escape closed it";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), selected)) << show(at(kTabXs[1], kTabY));
    }
    const std::string prefs = m_Folder.ReadFile("Library/Preferences/com.zorva.player.prefs");
    EXPECT_NE(std::string::npos, prefs.find("audio.muted.1\t1")) << prefs;
}

// The booster panel (window 17) of a player past level 8 with cards collected: a tap on the home screen's third
// tab shows it, and each slot's charge fill, in the colour of its unit, ends at the pixel column its charge puts
// it at: colour 1 half full (5 of 10 cards), colour 2 full and ready (10 of 10), colour 3 at level 2 a quarter
// (5 of 20), colour 6 empty.
TEST_F(GameRunTest, TheThirdTabShowsTheBoosterPanelWithEachChargeFilledToItsColumn)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("-0123456789", field);
    profile.replace(value, profile.find_first_not_of("-0123456789", value) - value, "1001");
    // The whole upgrade record, found by its braces.
    const size_t upgrades = profile.find("\"UnitUpgrades\"");
    ASSERT_NE(std::string::npos, upgrades) << profile;
    const size_t open = profile.find('{', upgrades);
    size_t close = open;
    for (int depth = 0; close < profile.size(); ++close)
        if (profile[close] == '{')
            ++depth;
        else if (profile[close] == '}' && --depth == 0)
            break;
    ASSERT_LT(close, profile.size()) << profile;
    profile.replace(open, close + 1 - open,
                    "{\"Units\": {\"1\": {\"Level\": 1, \"Cards\": 5}, \"2\": {\"Level\": 1, \"Cards\": 10}, "
                    "\"3\": {\"Level\": 2, \"Cards\": 5}, \"6\": {\"Level\": 1, \"Cards\": 0}}}");
    m_Folder.WriteFile("Documents/profile.json", profile);

    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const std::string tab = std::to_string(std::lround(375.0f + kTabXs[2] * touchScale)) + " " +
                            std::to_string(std::lround(667.0f + kTabY * touchScale));
    m_Folder.WriteFile("tab.txt", "260 down " + tab + "\n261 up " + tab + "\n266 screenshot boosters.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("tab.txt")}, status, "275", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("boosters.png"), width, height, pixels) && width == 750 && height == 1334);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto screen = [&](int column, float y)
    {
        const size_t row = size_t(float(height) / 2 - y * scale);
        const uint8_t* p = &pixels[(row * width + size_t(column)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const Rgb bar{int(std::lround(kBoosterBarColour[0] * 255)), int(std::lround(kBoosterBarColour[1] * 255)),
                  int(std::lround(kBoosterBarColour[2] * 255))};
    // The bar's left edge and width on the screen.
    const float barLeft = kBoosterPanel.x + kBoosterBar.x - kBoosterBar.width / 2;
    const int left = int(std::lround(float(width) / 2 + barLeft * scale));
    const float barWidth = kBoosterBar.width * scale;
    const struct
    {
        int32_t kind;
        float charge;
    } slots[] = {{1, 0.5f}, {2, 1.0f}, {3, 0.25f}, {6, 0.0f}};
    for (const auto& slot : slots)
    {
        SCOPED_TRACE(slot.kind);
        const float y = kBoosterPanel.y + kBoosterSlotTop - kBoosterSlotStep * float(slot.kind - 1);
        const ZorvaEngine::Color32 unit = Game::UnitColors::ColorOf(slot.kind);
        const Rgb fill{unit.r, unit.g, unit.b};
        // The last column of the unit's colour from the bar's left edge on; -1 for none.
        int last = -1;
        for (int column = left; column < left + int(barWidth); ++column)
            if (near(screen(column, y), fill))
                last = column;
            else if (!near(screen(column, y), bar))
                ADD_FAILURE() << "column " << column << " is neither fill nor bar";
        const int expected = slot.charge == 0.0f ? -1 : left + int(std::lround(barWidth * slot.charge)) - 1;
        EXPECT_NEAR(expected, last, 2) << "charge " << slot.charge;
    }
}

// A named player past level 8 with avatar 1: on the booster panel (third tab) the rename button shows the name
// editor (window 16) with an empty field; its suggest button puts a generated name in, the confirm button stores
// it in place of the old one, keeps the avatar and closes the editor.
TEST_F(GameRunTest, TheBoosterPanelsRenameButtonShowsTheNameEditorWhichStoresASuggestedName)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const auto setNumber = [&](const char* key, const char* number)
    {
        const size_t field = profile.find(std::string("\"") + key + "\"");
        ASSERT_NE(std::string::npos, field) << key << " in " << profile;
        const size_t value = profile.find_first_of("-0123456789", field);
        profile.replace(value, profile.find_first_not_of("-0123456789", value) - value, number);
    };
    setNumber("LastLevelUnlocked", "1001");
    setNumber("AvatarId", "1");
    // The stored name: the text after the key, or "" for none (null or missing).
    const auto storedName = [](const std::string& json)
    {
        const size_t key = json.find("\"PlayerName\"");
        const size_t value = key == std::string::npos ? key : json.find_first_not_of(": ", key + 12);
        if (value == std::string::npos || json[value] != '"')
            return std::string();
        return json.substr(value + 1, json.find('"', value + 1) - value - 1);
    };
    ASSERT_EQ(kPlayerName, storedName(profile)) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * touchScale)) + " " + std::to_string(std::lround(667.0f + y * touchScale)); };
    const std::string tab = touch(kTabXs[2], kTabY);
    const std::string rename = touch(kBoosterPanel.x + kBoosterRename.x, kBoosterPanel.y + kBoosterRename.y);
    const std::string suggest = touch(kProfilePanel.x + kProfileSuggest.x, kProfilePanel.y + kProfileSuggest.y);
    const std::string confirm = touch(kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y);
    m_Folder.WriteFile("rename.txt", "260 down " + tab + "\n261 up " + tab +
                                         "\n266 down " + rename + "\n267 up " + rename +
                                         "\n272 screenshot editor.png\n273 down " + suggest + "\n274 up " + suggest +
                                         "\n279 screenshot suggested.png\n280 down " + confirm + "\n281 up " + confirm +
                                         "\n286 screenshot renamed.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("rename.txt")}, status, "292", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(float x, float y) const
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        }
        // Pixels of the colour in the canvas box.
        size_t Count(const Box& box, const std::function<bool(const Rgb&)>& match) const
        {
            size_t count = 0;
            for (float y = box.y - box.height / 2; y < box.y + box.height / 2; y += 1)
                for (float x = box.x - box.width / 2; x < box.x + box.width / 2; x += 1)
                    count += match(At(x, y)) ? 1 : 0;
            return count;
        }
    };
    const auto read = [&](const char* file)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), shot.width, shot.height, shot.pixels) && shot.width == 750) << file;
        return shot;
    };
    const Rgb panel = colour(kProfilePanelColour), field = colour(kProfileFieldColour);
    const float edgeX = kProfilePanel.x - kProfilePanel.width / 2 + 20, edgeY = kProfilePanel.y;
    const Box text = {kProfileNameField.x, kProfileNameField.y, kProfileNameField.width - 40,
                      kProfileNameField.height - 30};
    const auto ink = [&](const Rgb& c) { return c[0] < 120 && c[1] < 120 && c[2] < 120; };
    {
        const Shot editor = read("editor.png");
        EXPECT_TRUE(near(editor.At(edgeX, edgeY), panel)) << show(editor.At(edgeX, edgeY)) << ": window 16 is shown";
        EXPECT_TRUE(near(editor.At(text.x - text.width / 2 + 4, text.y), field)) << "the white name field";
        EXPECT_EQ(0u, editor.Count(text, ink)) << "the field is empty";
    }
    {
        const Shot suggested = read("suggested.png");
        EXPECT_GT(suggested.Count(text, ink), 100u) << "the suggested name is written in the field";
    }
    {
        const Shot renamed = read("renamed.png");
        EXPECT_FALSE(near(renamed.At(edgeX, edgeY), panel)) << show(renamed.At(edgeX, edgeY)) << ": confirmed, it closed";
    }
    // The name is one word of each of the generator's lists.
    profile = m_Folder.ReadFile("Documents/profile.json");
    const std::string stored = storedName(profile);
    const size_t space = stored.find(' ');
    ASSERT_NE(std::string::npos, space) << stored;
    const auto listed = [](const char* const* words, int count, const std::string& word)
    { return std::find_if(words, words + count, [&](const char* w) { return word == w; }) != words + count; };
    EXPECT_TRUE(listed(Game::NameGenerator::kFirstWords, Game::NameGenerator::kFirstCount, stored.substr(0, space)))
        << stored;
    EXPECT_TRUE(listed(Game::NameGenerator::kSecondWords, Game::NameGenerator::kSecondCount, stored.substr(space + 1)))
        << stored;
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar);
    EXPECT_EQ('1', profile[profile.find_first_of("-0123456789", avatar)]) << "the name editor keeps the avatar";
}

// A first start without a name: over the home screen the profile editor (window 15) shows a suggested name with
// avatar 0 marked; a tap on the third avatar moves the mark, confirm stores the name and that avatar, closes the
// window, the map's marker takes that avatar's picture, and the menu goes on to the map's level buttons.
TEST_F(GameRunTest, AFirstStartWithoutANameAsksForNameAndAvatarBeforeTheMenuGoesOn)
{
    using namespace game_ui;
    m_NamePlayer = false;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * touchScale)) + " " + std::to_string(std::lround(667.0f + y * touchScale)); };
    const std::string third = touch(kProfilePanel.x + kAvatarOptionXs[2], kProfilePanel.y + kAvatarOptionY);
    const std::string confirm = touch(kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y);
    m_Folder.WriteFile("name.txt", "260 screenshot asked.png\n261 down " + third + "\n262 up " + third +
                                       "\n266 screenshot chosen.png\n267 down " + confirm + "\n268 up " + confirm +
                                       "\n274 screenshot named.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("name.txt")}, status, "290", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"GameFlow.StateChanged: Menu", "Level buttons refreshed: "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    // The colour at a canvas point of a screenshot.
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width == 750) << file;
        return [=](float x, float y)
        {
            if (pixels.empty())
                return Rgb{-1, -1, -1};
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const Rgb panel = colour(kProfilePanelColour), mark = colour(kAvatarMarkColour);
    const float edgeX = kProfilePanel.x - kProfilePanel.width / 2 + 20, edgeY = kProfilePanel.y;
    // The middle of option i's check mark, in its top right corner.
    const auto markAt = [](int i)
    {
        const float offset = kAvatarOptionSide / 2 - kAvatarMarkSide / 2;
        return std::pair<float, float>{kProfilePanel.x + kAvatarOptionXs[i] + offset,
                                       kProfilePanel.y + kAvatarOptionY + offset};
    };
    const auto marked = [&](const auto& at, int i) { return near(at(markAt(i).first, markAt(i).second), mark); };
    {
        auto at = read("asked.png");
        EXPECT_TRUE(near(at(edgeX, edgeY), panel)) << show(at(edgeX, edgeY)) << ": window 15 is shown";
        EXPECT_TRUE(marked(at, 0)) << "avatar 0 is chosen at first";
        EXPECT_FALSE(marked(at, 2));
    }
    {
        auto at = read("chosen.png");
        EXPECT_FALSE(marked(at, 0));
        EXPECT_TRUE(marked(at, 2)) << "the tapped avatar is chosen";
    }
    // The marker above button 1, drawing the avatar's picture.
    const float markerX = game_map::kLevelPositions[0][0],
                markerY = game_map::kLevelPositions[0][1] + game_map::kMarkerLift;
    {
        auto at = read("named.png");
        EXPECT_FALSE(near(at(edgeX, edgeY), panel)) << show(at(edgeX, edgeY)) << ": confirmed, it closed";
        EXPECT_TRUE(near(at(markerX, markerY), colour(game_map::kAvatarColours[2])))
            << show(at(markerX, markerY)) << ": the marker takes the chosen avatar";
    }
    const std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t key = profile.find("\"PlayerName\"");
    ASSERT_NE(std::string::npos, key) << profile;
    const size_t value = profile.find_first_not_of(": ", key + 12);
    ASSERT_EQ('"', profile[value]) << profile;
    const std::string stored = profile.substr(value + 1, profile.find('"', value + 1) - value - 1);
    const size_t space = stored.find(' ');
    ASSERT_NE(std::string::npos, space) << stored;
    const auto listed = [](const char* const* words, int count, const std::string& word)
    { return std::find_if(words, words + count, [&](const char* w) { return word == w; }) != words + count; };
    EXPECT_TRUE(listed(Game::NameGenerator::kFirstWords, Game::NameGenerator::kFirstCount, stored.substr(0, space)))
        << "the suggested name is stored: " << stored;
    EXPECT_TRUE(listed(Game::NameGenerator::kSecondWords, Game::NameGenerator::kSecondCount, stored.substr(space + 1)))
        << stored;
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar);
    EXPECT_EQ('2', profile[profile.find_first_of("-0123456789", avatar)]) << "the chosen avatar is stored";
}

namespace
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
Rgb CanvasRgb(const float (&colour)[3])
{
    return Rgb{int(std::lround(colour[0] * 255)), int(std::lround(colour[1] * 255)), int(std::lround(colour[2] * 255))};
}
bool CanvasNear(const Rgb& seen, const Rgb& wanted)
{
    return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3;
}
// The player's touch ("x y" in the 750 x 1334 window) at a canvas point.
std::string CanvasTouch(float x, float y)
{
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale));
}
// The value of the profile's field (a number, null, or a record found by its braces) replaced by `value`.
bool ReplaceProfileValue(std::string& profile, const std::string& name, const std::string& value)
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
} // namespace

// The first tab opens the shop: the content's two offers and two coin items stand in one column, ordered by
// their sort orders from the top, each card's artwork (its picture from the shop's sprites) in its own colour.
// At the fourth player level the shop's gift timer is ready at once, and its claim shows the day's reward in the
// reward window (20): the frame in the daily colour, a row for the reward's one item, then the claim button; the
// window's claim hides it and adds the reward's energy.
TEST_F(GameRunTest, TheFirstTabShowsTheShopsCardsInSortOrderAndItsGiftOpensTheRewardWindow)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    // The points of the fourth level (the content's fourth threshold), already presented.
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "RewardCycleData", "{\"Previous\": 1000, \"Current\": 1000, \"Next\": 1000}"))
        << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);
    const std::string tab = CanvasTouch(kTabXs[0], kTabY);
    const std::string gift = CanvasTouch(kShopPanel.x + kShopTimer.x + kShopTimerClaim.x, kShopPanel.y + kShopTimer.y + kShopTimerClaim.y);
    const std::string claim = CanvasTouch(0, -400);
    // Frames of 50 ms: the reward's opening (0.5 s) and the claim button's growth (20 frames) end by frame 310.
    m_Folder.WriteFile("taps.txt", "260 down " + tab + "\n261 up " + tab + "\n266 screenshot shop.png\n" +
                                       "270 down " + gift + "\n271 up " + gift + "\n273 screenshot opening.png\n" +
                                       "315 screenshot reward.png\n320 down " + claim + "\n321 up " + claim +
                                       "\n326 screenshot claimed.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", "0.05"}, status, "330", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto read = [&](const char* name) { return CanvasShot(m_Folder.Path(name)); };

    const CanvasShot shop = read("shop.png");
    ASSERT_FALSE(shop.pixels.empty());
    // Sort orders 0 to 3: the unlimited hour (an offer of two contents, so the small background), the small
    // energy item, the refill offer (one content) and the large energy item.
    const Rgb backgrounds[4] = {CanvasRgb(kShopSmallCardColour), CanvasRgb(kShopCoinCardColour), CanvasRgb(kShopSmallCardColour),
                                CanvasRgb(kShopCoinCardColour)};
    const float top = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kShopArtworks[i].name);
        const float y = top - float(i) * (kShopCardHeight + kShopCardSpacing);
        const float x = kShopPanel.x + kShopArtworkX;
        const Rgb art = CanvasRgb(kShopArtworks[i].colour);
        EXPECT_TRUE(CanvasNear(shop.At(x, y), art)) << "the artwork in the middle of its card";
        // The artwork is its sprite's 96 texels at 100 per unit: 96 canvas units square.
        EXPECT_TRUE(CanvasNear(shop.At(x - 44, y + 44), art));
        EXPECT_FALSE(CanvasNear(shop.At(x - 54, y), art)) << "the artwork ends at its native size";
        EXPECT_TRUE(CanvasNear(shop.At(x + 400, y - 90), backgrounds[i])) << "the card's background";
    }
    // Between two cards the column shows the panel.
    EXPECT_TRUE(CanvasNear(shop.At(kShopPanel.x + kShopArtworkX, top - kShopCardHeight / 2 - kShopCardSpacing / 2),
                     CanvasRgb(kShopPanelColour)));
    // The gift is ready: the timer's ready mark shows.
    EXPECT_TRUE(CanvasNear(shop.At(kShopPanel.x + kShopTimer.x + 330, kShopPanel.y + kShopTimer.y + 50), CanvasRgb(kBoosterMarkColour)));

    // Window 20 over the shop: its frame in the daily reward's colour, row 0 for the day's energy.
    const Rgb daily{51, 115, 89};
    const CanvasShot opening = read("opening.png");
    const CanvasShot reward = read("reward.png");
    ASSERT_FALSE(opening.pixels.empty() || reward.pixels.empty());
    EXPECT_TRUE(CanvasNear(opening.At(350, -300), daily)) << "the frame at once";
    EXPECT_FALSE(CanvasNear(opening.At(0, -400), CanvasRgb(kHomePlayColour))) << "the claim button waits for the opening";
    EXPECT_TRUE(CanvasNear(reward.At(350, -300), daily));
    EXPECT_FALSE(CanvasNear(reward.At(-280, 40), daily)) << "row 0's icon";
    EXPECT_TRUE(CanvasNear(reward.At(-280, -50), daily)) << "row 1 stays hidden with one item";
    EXPECT_TRUE(CanvasNear(reward.At(-150, -400), CanvasRgb(kHomePlayColour))) << "the claim button after the opening";

    const CanvasShot claimed = read("claimed.png");
    ASSERT_FALSE(claimed.pixels.empty());
    EXPECT_FALSE(CanvasNear(claimed.At(350, -300), daily)) << "the claim hid the window";
    EXPECT_TRUE(CanvasNear(claimed.At(kShopPanel.x + kShopTimer.x + 330, kShopPanel.y + kShopTimer.y - 50), CanvasRgb(kBoosterLockColour)))
        << "the claimed gift counts down to the next one";
    EXPECT_TRUE(CanvasNear(claimed.At(kShopPanel.x + kShopArtworkX, top), CanvasRgb(kShopArtworks[0].colour))) << "over the shop";
}

// A coin item tapped in the shop is bought at once (coins enough, energy neither full nor unlimited): window 29
// opens over the shop with the item's energy in its first slot, the icon flies off by 3.5 s and the window hides
// after 4 s; the coins are spent once and the energy granted, as the saved profile shows.
TEST_F(GameRunTest, ACoinItemBoughtInTheShopShowsTheCollectWindowUntilItsTimelineEnds)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Coins", "1000") && ReplaceProfileValue(profile, "Energy", "10")) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    const std::string tab = CanvasTouch(kTabXs[0], kTabY);
    // The second card (sort order 1): the small energy item, 300 coins for 10 energy; tapped below its texts.
    const float top = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    const float second = top - (kShopCardHeight + kShopCardSpacing);
    const std::string card = CanvasTouch(kShopPanel.x + 100, second - 80);
    m_Folder.WriteFile("taps.txt", "260 down " + tab + "\n261 up " + tab + "\n266 down " + card + "\n267 up " + card +
                                       "\n287 screenshot open.png\n337 screenshot flown.png\n" +
                                       "357 screenshot closed.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", "0.05"}, status, "362", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    // Window 29's panel covers the first card's background; slot 0's icon stands at its slot until it flies.
    const Rgb panel = CanvasRgb(kShopPanelColour);
    const Rgb cardBackground = CanvasRgb(kShopSmallCardColour);
    const CanvasShot open = CanvasShot(m_Folder.Path("open.png"));
    const CanvasShot flown = CanvasShot(m_Folder.Path("flown.png"));
    const CanvasShot closed = CanvasShot(m_Folder.Path("closed.png"));
    ASSERT_FALSE(open.pixels.empty() || flown.pixels.empty() || closed.pixels.empty());
    EXPECT_TRUE(CanvasNear(open.At(400, top - 90), panel)) << "the window over the shop at 1 s";
    EXPECT_FALSE(CanvasNear(open.At(-300, -130), panel)) << "slot 0's icon at its slot";
    EXPECT_TRUE(CanvasNear(flown.At(400, top - 90), panel)) << "still open at 3.5 s";
    EXPECT_TRUE(CanvasNear(flown.At(-300, -130), panel)) << "the icon has left its slot";
    EXPECT_TRUE(CanvasNear(closed.At(400, top - 90), cardBackground)) << "hidden after 4 s: the shop again";

    // The counters' numbers (white, 44 units high, in boxes of 200 x 90 whose centres stand 320 above the panel's,
    // the coins' 300 right of it and the energy's 200 left): the coins show the balance after the spend all along;
    // the energy shows its count before the grant until the icon lands at 3 s, then the new total.
    const DigitReader digits;
    ASSERT_TRUE(digits.Ready()) << kBuiltinFontDataPath;
    const auto number = [&](const CanvasShot& shot, float x)
    { return digits.Read(shot, x, 320, 200, 90, Rgb{255, 255, 255}, panel); };
    for (const CanvasShot* shot : {&open, &flown})
    {
        const DigitReader::Reading coins = number(*shot, 300);
        EXPECT_EQ("700", coins.digits) << coins.art;
    }
    const DigitReader::Reading before = number(open, -200), after = number(flown, -200);
    EXPECT_TRUE(before.digits == "10" || before.digits == "11" || before.digits == "12") << before.digits << "\n"
                                                                                         << before.art;
    EXPECT_EQ(std::to_string(std::atoi(before.digits.c_str()) + 10), after.digits) << after.art;

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"Coins\":700")) << saved;
    // 10 granted on the 10 left; the meter's regeneration, timed from the first run, may add a unit or two.
    const size_t energy = saved.find("\"Energy\":");
    ASSERT_NE(std::string::npos, energy) << saved;
    const int left = std::atoi(saved.c_str() + energy + 9);
    EXPECT_GE(left, 20) << saved;
    EXPECT_LE(left, 22) << saved;
}

namespace
{
// The source tree's content with a game-data source of the test's own: every entry links to the tree's own
// but the shared economy, copied so that the test can change it.
std::string ContentWithOwnEconomy(const TemporaryFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(ZORVA_SOURCE_DIR) / "content";
    const fs::path copy = folder.Path("content");
    fs::create_directories(copy / "game" / "settings");
    fs::create_directory_symlink(source / "player", copy / "player");
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "game"))
        if (entry.path().filename() != "settings")
            fs::create_symlink(entry.path(), copy / "game" / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "game" / "settings"))
        if (entry.path().filename() == "GlobalEconomy.json")
            fs::copy_file(entry.path(), copy / "game" / "settings" / entry.path().filename());
        else
            fs::create_symlink(entry.path(), copy / "game" / "settings" / entry.path().filename());
    return copy.string();
}

// The share of a screenshot's pixels in the loading screen's backdrop colour; -1 without a picture.
double LoadingBackdropShare(const std::string& png)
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
} // namespace

// The player files of an earlier build hold the shared game data under the version the application still ships,
// built from other data: the start-up installs the application's copy in its place and reaches the menu, whose
// screen no loading backdrop covers.
TEST_F(GameRunTest, GameDataInstalledByAnEarlierBuildOfTheSameVersionIsReplacedByTheShippedCopy)
{
    m_Content = ContentWithOwnEconomy(m_Folder);
    BuildSampleData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    ASSERT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));

    // One economy value changes; the package keeps its version.
    std::string economy = m_Folder.ReadFile("content/game/settings/GlobalEconomy.json");
    const std::string capacity = "\"EnergyCapacity\": [30,";
    const size_t at = economy.find(capacity);
    ASSERT_NE(std::string::npos, at);
    economy.replace(at, capacity.size(), "\"EnergyCapacity\": [31,");
    m_Folder.WriteFile("content/game/settings/GlobalEconomy.json", economy);
    BuildSampleData();
    const std::string shipped = m_Folder.ReadFile(
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2));
    ASSERT_FALSE(shipped.empty());
    ASSERT_NE(shipped, m_Folder.ReadFile("Documents/gamedata.bundle")) << "the change reaches the package";

    // The menu closes the loading screen well inside these frames.
    output = RunGame({"-screenshot", m_Folder.Path("menu.png")}, status, "120", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"the installed gamedata is not the application package's copy of its version",
                                 "Content of kind 5 installed from ",
                                 "Content update pass (application package) ended: manifest installed.",
                                 "GameFlow.StateChanged: Menu", "Level buttons refreshed: "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ(std::string::npos, output.find("not the shipped copy")) << "the chapters' packages did not change";
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(std::string::npos, output.find("does not load"));
    EXPECT_EQ(shipped, m_Folder.ReadFile("Documents/gamedata.bundle"));
    const double backdrop = LoadingBackdropShare(m_Folder.Path("menu.png"));
    EXPECT_GE(backdrop, 0.0);
    EXPECT_LT(backdrop, 0.01) << "the loading screen is gone";
}

// An installed package whose bytes do not load (the record's hash matching all the same) is installed again
// from the application package, with one error line, and the start reaches the menu.
TEST_F(GameRunTest, InstalledContentThatDoesNotLoadIsInstalledAgainFromTheApplicationPackage)
{
    BuildSampleData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const std::string shippedPath =
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2);
    const std::string shipped = m_Folder.ReadFile(shippedPath);
    // A bundle of another asset in the game data's place.
    const std::string other = m_Folder.ReadFile("Documents/chapters/0/chapterinfo0.bundle");
    ASSERT_FALSE(other.empty());
    m_Folder.WriteFile("Documents/gamedata.bundle", other);
    output = RunGame({}, status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(
        output, {"Content update finished", "Installed content does not load: gamedata (kind 5, version 2)",
                 "Content of kind 5 installed from ", "Installed content repaired", "GameFlow.StateChanged: Menu"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    size_t lines = 0;
    for (size_t at = output.find("does not load"); at != std::string::npos; at = output.find("does not load", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(shipped, m_Folder.ReadFile("Documents/gamedata.bundle"));
}

// When the application's own copy of the game data does not load either, the start-up stops at the error popup
// over the loading screen instead of entering a menu without its data.
TEST_F(GameRunTest, ContentThatTheApplicationPackageCannotLoadEitherStopsTheStartAtTheErrorPopup)
{
    BuildSampleData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    const std::string shippedPath =
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2);
    const std::string other = m_Folder.ReadFile("Documents/chapters/0/chapterinfo0.bundle");
    ASSERT_FALSE(other.empty());
    m_Folder.WriteFile(shippedPath, other);
    m_Folder.WriteFile("Documents/gamedata.bundle", other);
    output = RunGame({"-screenshot", m_Folder.Path("error.png")}, status, "120", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"Installed content does not load: gamedata (kind 5, version 2)",
                                 "Content does not load from the application package either: gamedata"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    // The message box's panel in its layout's place, over the dimmed loading screen.
    using namespace game_ui;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("error.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto at = [&](float x, float y)
    {
        const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
        const uint8_t* p = &pixels[(row * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const auto near = [](const Rgb& seen, const float(&rgb)[3], float alpha)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - int(std::lround(rgb[c] * alpha * 255))) > 2)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const float left = kPanel.x - kPanel.width / 2, top = kPanel.y + kPanel.height / 2;
    EXPECT_TRUE(near(at(left + 40, top - 30), kPanelColour, 1.0f)) << "the panel";
    EXPECT_TRUE(near(at(left - 40, top - 30), kLoadingBackground, 1.0f - kDimAlpha)) << "the dimmed loading screen";
}

// A circle drawn with one finger opens the log viewer over the game: its 64-pixel toolbar along the top and,
// below it, rows 32 pixels high in alternating backgrounds over an empty lower pane; a tap on the tenth row
// selects it and fills the lower pane with its details, while the list goes on following the lines that arrive
// (the tap's own among them); a tap on the close button at the toolbar's right end hides the viewer again. The
// preferences turn the toolbar's optional buttons off, so that the close button stands on the 750-pixel screen.
TEST_F(GameRunTest, ACircleOpensTheLogViewerWhoseRowsDrawAndItsCloseButtonHidesIt)
{
    for (const char* button :
         {"showClearOnNewSceneLoadedButton", "showTimeButton", "showSceneButton", "showMemButton", "showFpsButton",
          "showSearchText"})
        m_ExtraPrefs += std::string("ni\tLogViewer.") + button + "\t0\n";
    // Touches count from the bottom of the 1334-pixel screen; the circle (radius 150, 36 samples 26 pixels apart)
    // is longer than (750 + 1334) / 4 and ends where it began.
    std::string script = "3 down 525 667\n";
    for (int i = 1; i <= 36; ++i)
    {
        const double angle = 2 * M_PI * i / 36;
        script += std::to_string(3 + i) + " move " + std::to_string(int(375 + 150 * std::cos(angle))) + " " +
                  std::to_string(int(667 + 150 * std::sin(angle))) + "\n";
    }
    script += "40 up 525 667\n46 screenshot open.png\n"
              "50 down 300 966\n51 up 300 966\n52 screenshot tapped.png\n"
              "58 down 718 1302\n59 up 718 1302\n62 screenshot closed.png\n";
    m_Folder.WriteFile("circle.txt", script);
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("circle.txt")}, status, "150", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("OnLogViewer")) << "every message of the viewer finds its receiver";

    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
        bool Is(uint32_t x, uint32_t y, const unsigned char (&rgb)[3]) const
        {
            const uint8_t* p = At(x, y);
            return std::abs(p[0] - rgb[0]) <= 3 && std::abs(p[1] - rgb[1]) <= 3 && std::abs(p[2] - rgb[2]) <= 3;
        }
    };
    const auto read = [&](const char* file)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), shot.width, shot.height, shot.pixels)) << file;
        EXPECT_EQ(750u, shot.width);
        EXPECT_EQ(1334u, shot.height);
        return shot;
    };
    const Shot open = read("open.png");
    const Shot tapped = read("tapped.png");
    const Shot closed = read("closed.png");
    ASSERT_FALSE(open.pixels.empty() || tapped.pixels.empty() || closed.pixels.empty());
    using Pictures = Game::LogViewerImages;

    // The toolbar's bar background between its buttons, 64 pixels high.
    size_t bar = 0;
    for (uint32_t y = 4; y < 60; ++y)
        bar += open.Is(250, y, Pictures::kBarColour);
    EXPECT_GT(bar, 50u) << "the toolbar's bar background";
    EXPECT_FALSE(open.Is(250, 70, Pictures::kBarColour)) << "the list starts below the toolbar";

    // Down one column of the list, clear of the texts and of the scroll bar: runs of the even and the odd row
    // background in turn, each a row high.
    std::vector<std::pair<int, int>> runs; // (0 even, 1 odd), length
    for (uint32_t y = 66; y < 990; ++y)
    {
        const int kind = open.Is(640, y, Pictures::kEvenColour) ? 0 : open.Is(640, y, Pictures::kOddColour) ? 1 : -1;
        if (kind < 0)
            continue;
        if (!runs.empty() && runs.back().first == kind)
            ++runs.back().second;
        else
            runs.emplace_back(kind, 1);
    }
    int rows = 0;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        if (std::abs(runs[i].second - 32) <= 2)
            ++rows;
    EXPECT_GE(rows, 8) << "alternating rows 32 pixels high";

    // Nothing selected: the lower pane is its plain background, no letters in it. (The sample GUI's box and text
    // field, drawn after the viewer, stand from y 1148 on.)
    size_t ink = 0;
    for (uint32_t y = 1004; y < 1140; ++y)
        for (uint32_t x = 0; x < 750; ++x)
            ink += open.At(x, y)[0] < 100 && open.At(x, y)[1] < 100 && open.At(x, y)[2] < 100;
    EXPECT_EQ(0u, ink) << "no details before a row is selected";
    EXPECT_TRUE(open.Is(375, 1100, Pictures::kEvenColour)) << "the lower pane's background";

    // A tap on the tenth row selects it: one row in the selected background (the list goes on following the
    // lines that arrive, so the row moves up), and the lower pane shows the entry's message and stack trace.
    size_t selected = 0;
    for (uint32_t y = 66; y < 990; ++y)
        selected += tapped.Is(640, y, Pictures::kSelectedColour);
    EXPECT_NEAR(32.0, double(selected), 2.0) << "one selected row";
    size_t details = 0;
    for (uint32_t y = 1004; y < 1140; ++y)
        for (uint32_t x = 0; x < 750; ++x)
            details += tapped.At(x, y)[0] < 100 && tapped.At(x, y)[1] < 100 && tapped.At(x, y)[2] < 100;
    EXPECT_GT(details, 200u) << "the selected entry's texts in the lower pane";

    // Closed: no toolbar any more.
    size_t left = 0;
    for (uint32_t y = 4; y < 60; ++y)
        left += closed.Is(250, y, Pictures::kBarColour);
    EXPECT_EQ(0u, left) << "the close button hid the viewer";
}

// The script component of that class on the root of that name in the active scene, or null.
template <class T> T* SkinSampleComponent(const char* root)
{
    GameObject* go = FindRoot(*GetSceneManager().GetActiveScene(), root);
    for (int32_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (T* script = Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&go->GetComponentAtIndex(i)))))
            return script;
    return nullptr;
}

// The skin samples' scene loaded by name once the player runs, on fixed 1/30 s frames: a second and a half in,
// the left character wears the repacked skin of its mix-and-match clones, drawn with the one repack material,
// and the right one the combined skins (its gun "alt"'s blue region). The drawing itself is proven on Mesa in
// the samples' own tests.
TEST_F(PlayerRunTest, TheSkinSamplesSceneDressesItsCharactersOnceItRuns)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            LoadSceneParameters single;
            LoadSceneOperation* load = GetSceneManager().LoadSceneAsync(skin_sample_scene::kSceneName, -1, single, false);
            Check(load != nullptr, 2, "the skin samples' scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            using namespace Zorva::Kits::Skeletons;
            auto* mix = SkinSampleComponent<Game::MixAndMatchSkin>("MixAndMatch");
            auto* mixed = SkinSampleComponent<SkeletonAnimation>("MixAndMatch");
            auto* combiner = SkinSampleComponent<Game::SkinCombiner>("SkinCombiner");
            auto* combined = SkinSampleComponent<SkeletonAnimation>("SkinCombiner");
            Check(mix != nullptr && mixed != nullptr && combiner != nullptr && combined != nullptr, 3, "the samples");
            for (int frame = 0; frame < 20; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(mix->customSkin == nullptr, 4, "two thirds of a second in, nothing mixed yet");
            Check(combined->get_Skeleton()->get_Skin() == combiner->combinedSkin, 5, "combined at its start");
            const Slot* gun = combined->get_Skeleton()->FindSlot("hand");
            Check(gun->attachment != nullptr && std::string(gun->attachment->region->name.c_str()) == "blue", 6,
                  "the combined gun is alt's");
            for (int frame = 0; frame < 25; ++frame)
                ZorvaRunPlayerLoopStep();
            Skin* worn = mixed->get_Skeleton()->get_Skin();
            Check(worn != nullptr && std::string(worn->name.c_str()) == "repacked" && mix->runtimeAtlas != nullptr, 7,
                  "the repacked skin worn");
            Tarvik::Array<ZorvaEngine::Material*>* materials =
                mixed->get_gameObject()->GetComponent<ZorvaEngine::MeshRenderer>()->get_sharedMaterials();
            Check(materials->Length() == 1 && (*materials)[0] == mix->runtimeMaterial &&
                      mix->runtimeMaterial->get_mainTexture() == mix->runtimeAtlas,
                  8, "one material over the repacked texture");
            for (const char* slot : {"body", "hand", "visor"})
                Check(mixed->get_Skeleton()->FindSlot(slot)->attachment->region->page->material == mix->runtimeMaterial,
                      9, "every part on the repacked page");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The reload key on the developer scene once the player runs: frames without the key leave the scene, and the
// frame key 114 goes down in loads the active scene again in its place, the reload key's own object with it.
TEST_F(PlayerRunTest, TheReloadKeyLoadsTheActiveSceneAgain)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            RuntimeSceneManager& scenes = GetSceneManager();
            LoadSceneParameters single;
            LoadSceneOperation* load = scenes.LoadSceneAsync("Developer", -1, single, false);
            Check(load != nullptr, 2, "the developer scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            ZorvaRunPlayerLoopStep();
            ZorvaScene* developer = scenes.GetActiveScene();
            Check(developer != nullptr && FindRoot(*developer, "DebugWatch") != nullptr, 3, "the developer scene active");
            const int32_t handle = developer->GetHandle();
            const int32_t buildIndex = developer->GetBuildIndex();
            auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Reloader"));
            host->AddComponent<Game::SceneReloadKey>();
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            Check(scenes.GetActiveScene()->GetHandle() == handle &&
                      FindRoot(*scenes.GetActiveScene(), "Reloader") != nullptr,
                  4, "no reload without the key");
            GetInputManager().SetKeyState(114, true);
            ZorvaRunPlayerLoopStep();
            GetInputManager().SetKeyState(114, false);
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            ZorvaRunPlayerLoopStep();
            ZorvaScene* again = scenes.GetActiveScene();
            Check(again != nullptr && again->GetHandle() != handle && again->GetBuildIndex() == buildIndex, 5,
                  "the same scene loaded again");
            Check(FindRoot(*again, "Reloader") == nullptr && FindRoot(*again, "DebugWatch") != nullptr &&
                      scenes.GetSceneByName("Developer") == again,
                  6, "in place of the old one, as it was built");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The equipment scene loaded by name once the player runs: the item buttons' clicks equip one clone each, and
// the "Done" button's stored listener repacks the character into one material over the repacked texture.
TEST_F(PlayerRunTest, TheEquipmentScenesButtonsEquipItsItemsAndDoneRepacksThemIntoOneMaterial)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            LoadSceneParameters single;
            LoadSceneOperation* load =
                GetSceneManager().LoadSceneAsync(equipment_sample_scene::kSceneName, -1, single, false);
            Check(load != nullptr, 2, "the equipment scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            auto* system = SkinSampleComponent<Game::EquipSystem>("Character");
            auto* visuals = SkinSampleComponent<Game::EquipVisuals>("Character");
            auto* character = SkinSampleComponent<Zorva::Kits::Skeletons::SkeletonAnimation>("Character");
            Check(system != nullptr && visuals != nullptr && character != nullptr, 3, "the equipment sample");
            Check(system->equippables->Count() == 2 && visuals->equipsSkin != nullptr, 4, "hooks read, visuals started");
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "EquipmentUI");
            Check(canvas != nullptr, 5, "the canvas");
            const auto button = [&](const char* name)
            {
                Transform* child = nullptr;
                Transform& root = *canvas->QueryComponent<Transform>();
                for (int32_t i = 0; i < root.GetChildrenCount(); ++i)
                    if (std::string(root.GetChild(i)->GetGameObject().GetName()) == name)
                        child = root.GetChild(i);
                GameObject* go = child != nullptr ? &child->GetGameObject() : nullptr;
                for (int32_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
                    if (auto* found = Tarvik::As<ZorvaEngine::UI::Button>(
                            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&go->GetComponentAtIndex(i)))))
                        return found;
                return static_cast<ZorvaEngine::UI::Button*>(nullptr);
            };
            for (const char* name : {"Weapon", "Visor", "Done"})
                Check(button(name) != nullptr, 6, name);
            button("Weapon")->get_onClick()->Invoke();
            button("Visor")->get_onClick()->Invoke();
            Check(system->cachedAttachments->Count() == 2, 7, "one clone per item");
            Check(character->get_Skeleton()->get_Skin() == visuals->equipsSkin, 8, "the equipment skin worn");
            button("Done")->get_onClick()->Invoke();
            ZorvaRunPlayerLoopStep();
            Tarvik::Array<ZorvaEngine::Material*>* materials =
                character->get_gameObject()->GetComponent<ZorvaEngine::MeshRenderer>()->get_sharedMaterials();
            Check(visuals->runtimeMaterial != nullptr && materials->Length() == 1 &&
                      (*materials)[0] == visuals->runtimeMaterial &&
                      visuals->runtimeMaterial->get_mainTexture() == visuals->runtimeAtlas,
                  9, "one material over the repacked texture");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The animation samples' scene opened with "-scene" on fixed 1/30 s frames, read from the player's screenshot two
// seconds in: a left-arrow tap has turned the input character left, the A key held a third of a second has
// walked the keyboard hero left and turned it; the fixed-step hero lies in its death pose (gun above), the
// tinted one shows a blue body, the overridden one a yellow gun, the mirrored one its gun on the left and its
// eyes below, the scrubbed one its gun raised, the flashing one's green gun is black under the magenta tint,
// and the hero loaded from the raw files at run time wears the yellow gun of its "base" skin.
TEST_F(GameRunTest, TheAnimationSamplesSceneShowsEachSamplesPoseAndColoursInTheScreenshot)
{
    // Key codes of the legacy input: left arrow 276, A 97.
    m_Folder.WriteFile("keys.txt", "3 key 276 down\n3 key 97 down\n5 key 276 up\n13 key 97 up\n"
                                   "60 screenshot animation.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", animation_sample_scene::kSceneName, "-timestep", "0.0333333333",
                                         "-input", m_Folder.Path("keys.txt")},
                                        status, "62", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
    EXPECT_EQ(std::string::npos, output.find("is not in the build"));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("animation.png"), width, height, pixels) && width > 0 && height > 0);
    using namespace animation_sample_scene;
    const float perUnit = float(height) / (2 * kCameraSize);
    const auto at = [&](float x, float y)
    {
        const uint32_t column = uint32_t(float(width) / 2 + x * perUnit), row = uint32_t(float(height) / 2 - y * perUnit);
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};
    const Rgb background{int(kBackground[0] * 255), int(kBackground[1] * 255), int(kBackground[2] * 255)};
    const struct
    {
        const char* what;
        float x, y;
        Rgb colour;
    } expected[] = {
        {"the turned character's body", kLeftX, kRowY[0] - 0.1f, red},
        {"the turned character's gun, left", kLeftX - 0.55f, kRowY[0], green},
        {"nothing right of the turned character", kLeftX + 0.55f, kRowY[0], background},
        {"the fixed-step hero's gun above its body", kRightX, kRowY[0] + 0.55f, green},
        {"nothing where the fixed-step hero's gun stood", kRightX + 0.55f, kRowY[0], background},
        {"the tinted body", kLeftX, kRowY[1] - 0.1f, blue},
        {"the tinted hero's gun", kLeftX + 0.55f, kRowY[1], green},
        {"the overridden hero's gun", kRightX + 0.55f, kRowY[1], yellow},
        {"the overridden hero's body", kRightX, kRowY[1] - 0.1f, red},
        {"the mirrored gun, left", kLeftX - 0.55f, kRowY[2], green},
        {"the mirrored eyes, below", kLeftX, kRowY[2] - 0.3f, blue},
        {"nothing right of the mirrored hero", kLeftX + 0.55f, kRowY[2], background},
        {"the scrubbed gun, raised", kRightX + 0.4f, kRowY[2] + 0.2f, green},
        {"nothing where the scrubbed gun lay", kRightX + 0.65f, kRowY[2], background},
        {"the flashing hero's gun under the magenta tint", kLeftX + 0.55f, kRowY[3], black},
        {"the flashing hero's body", kLeftX, kRowY[3] - 0.1f, red},
        {"the walker's gun, left of its body", kRightX - 1.0f / 6 - 0.55f, kRowY[3], green},
        {"nothing where the walker's gun stood", kRightX + 0.55f, kRowY[3], background},
        {"the run-time loaded hero's base gun", kLoadedX + 0.55f, kLoadedY, yellow},
        {"the run-time loaded hero's body", kLoadedX, kLoadedY - 0.1f, red},
    };
    for (const auto& e : expected)
    {
        const Rgb seen = at(e.x, e.y);
        EXPECT_TRUE(std::abs(seen[0] - e.colour[0]) <= 3 && std::abs(seen[1] - e.colour[1]) <= 3 &&
                    std::abs(seen[2] - e.colour[2]) <= 3)
            << e.what << ": (" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
    }

    // A name the build does not list starts the first scene after one error; a missing name is a usage error.
    const std::string unknown = RunGame({"-scene", "Nowhere"}, status, "2");
    EXPECT_EQ(0, status) << unknown;
    EXPECT_NE(std::string::npos, unknown.find("The start scene 'Nowhere' is not in the build: the first scene is loaded"))
        << unknown.substr(unknown.size() > 4000 ? unknown.size() - 4000 : 0);
    EXPECT_NE(std::string::npos, unknown.find("Probe: active scene \"Board\""));
    const std::string missing = RunGame({"-scene"}, status, "2");
    EXPECT_EQ(2, status);
    EXPECT_NE(std::string::npos, missing.find("-scene takes a scene name")) << missing;
}

// The equipment sample's scene opened with "-scene" and dressed by taps on its buttons, read from the player's
// screenshots: the template gun before; after the weapon and visor buttons the yellow item on the hand in its
// own half-unit size and the cyan visor; after "Done" the character's part of the picture exactly as it was
// (the repacked skin draws what the character wore).
TEST_F(GameRunTest, TheEquipmentSceneDressesItsCharacterOnTapsAndDoneKeepsWhatItShows)
{
    using namespace equipment_sample_scene;
    // Canvas units to screen pixels (bottom-left origin) on the 750 x 1334 screen.
    const float scale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto tap = [&](int frame, float x)
    {
        const std::string at = std::to_string(int(std::lround(375 + x * scale))) + " " +
                               std::to_string(int(std::lround(667 + kButtonY * scale)));
        return std::to_string(frame) + " down " + at + "\n" + std::to_string(frame + 1) + " up " + at + "\n";
    };
    m_Folder.WriteFile("taps.txt", "2 screenshot plain.png\n" + tap(3, kWeaponButtonX) + tap(6, kVisorButtonX) +
                                       "10 screenshot dressed.png\n" + tap(12, kDoneButtonX) +
                                       "16 screenshot repacked.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input",
                                         m_Folder.Path("taps.txt")},
                                        status, "18", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(float x, float y) const
        {
            const float perUnit = float(height) / (2 * kCameraSize);
            const size_t column = size_t(float(width) / 2 + x * perUnit), row = size_t(float(height) / 2 - y * perUnit);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    Shot shots[3];
    const char* files[3] = {"plain.png", "dressed.png", "repacked.png"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadPNG(m_Folder.Path(files[i]), shots[i].width, shots[i].height, shots[i].pixels) &&
                    shots[i].width == 750 && shots[i].height == 1334)
            << files[i];
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, cyan{0, 255, 255};
    const Rgb background{int(kBackground[0] * 255), int(kBackground[1] * 255), int(kBackground[2] * 255)};
    const auto near = [](const Rgb& seen, const Rgb& colour)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - colour[c]) > 2)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(near(shots[0].At(kX - 0.5f, kY), red));
    EXPECT_TRUE(near(shots[0].At(kX + 0.5f, kY), green)) << "the template gun";
    EXPECT_TRUE(near(shots[0].At(kX + 0.5f, kY + 0.2f), background)) << "a quarter unit high";
    EXPECT_TRUE(near(shots[0].At(kX, kY + 0.625f), blue));
    EXPECT_TRUE(near(shots[1].At(kX - 0.5f, kY), red));
    EXPECT_TRUE(near(shots[1].At(kX + 0.5f, kY), yellow)) << "the weapon item on the hand";
    EXPECT_TRUE(near(shots[1].At(kX + 0.5f, kY + 0.2f), yellow)) << "in the item's own half-unit size";
    EXPECT_TRUE(near(shots[1].At(kX, kY + 0.8f), cyan)) << "the visor item";
    // Above the buttons, the whole width: the repacked character shows exactly what it wore.
    const size_t rowBytes = size_t(shots[1].width) * 4;
    const size_t rows = size_t(float(shots[1].height) / 2 - (kY - 1.0f) * float(shots[1].height) / (2 * kCameraSize));
    EXPECT_TRUE(std::equal(shots[1].pixels.begin(), shots[1].pixels.begin() + rows * rowBytes, shots[2].pixels.begin()))
        << "the repack changed the picture";
    EXPECT_TRUE(near(shots[2].At(kX + 0.5f, kY + 0.2f), yellow));
}

// The download popup (window 21) of the game UI's canvas on the player's data, as the chapter map drives it:
// hidden at start; shown, its root is on and its slider waits for a fraction; its character's appear and
// disappear animations on the sample skeleton end, completing the tasks the map awaits; hidden, its root is off.
TEST_F(PlayerRunTest, TheDownloadPopupsCharacterComesOnAndLeavesAsTheMapAwaitsIt)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "GameUI");
            Check(canvas != nullptr, 2, "the game UI's canvas");
            Game::DownloadPopup* popup = nullptr;
            Transform& canvasTransform = *canvas->QueryComponent<Transform>();
            for (int i = 0; i < canvasTransform.GetChildrenCount(); ++i)
            {
                GameObject& window = canvasTransform.GetChild(i)->GetGameObject();
                for (int c = 0; popup == nullptr && c < window.GetComponentCount(); ++c)
                    popup = Tarvik::As<Game::DownloadPopup>(
                        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&window.GetComponentAtIndex(c))));
            }
            Check(popup != nullptr && popup->root != nullptr && popup->character != nullptr &&
                      popup->slider != nullptr && popup->countText != nullptr,
                  3, "the popup and its parts");
            Check(!popup->root->get_activeSelf(), 4, "hidden once it woke");

            popup->Show();
            for (int frame = 0; frame < 2; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(popup->root->get_activeSelf(), 6, "shown");
            Check(!popup->slider->get_gameObject()->get_activeSelf(), 7, "no slider before a fraction arrives");

            Tarvik::Task* appear = popup->PlayCharacterAsync(true, false);
            for (int frame = 0; frame < 150 && !appear->get_IsCompleted(); ++frame)
                ZorvaRunPlayerLoopStep();
            Check(appear->get_IsCompleted() && popup->shown, 8, "the appear animation ends and the task completes");
            Tarvik::Task* leave = popup->PlayCharacterAsync(false, false);
            for (int frame = 0; frame < 150 && !leave->get_IsCompleted(); ++frame)
                ZorvaRunPlayerLoopStep();
            Check(leave->get_IsCompleted() && !popup->shown, 9, "the disappear animation ends and the task completes");

            popup->Hide();
            for (int frame = 0; frame < 2; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(!popup->root->get_activeSelf(), 10, "hidden");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A level started with less energy than it costs shows the offer window (23) over the menu, its first coin-item
// card with the small energy item's artwork. With fewer coins than that item's price, a tap on the card opens the
// coin shop (25) over it: the shop's panel, wider than the offer window's, with the cards in sort order. The coin
// shop's close button leaves the offer window shown, and the offer window's close button hides it; no level
// starts and nothing is bought.
TEST_F(GameRunTest, AShortLevelStartShowsTheOfferWindowWhoseCardOpensTheCoinShopWhenTheCoinsAreShort)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << first.substr(first.size() > 4000 ? first.size() - 4000 : 0);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Coins", "100") && ReplaceProfileValue(profile, "Energy", "0")) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    // The offer window's layout: a 900 x 1100 panel at the centre, card 0 of the coin items 200 high at 20 above
    // the centre with its icon 330 left of the card's centre, the close button at (360, 470).
    const std::string card = CanvasTouch(100, -50);
    const std::string closeShop = CanvasTouch(kShopPanel.x + 430, kShopPanel.y + 700);
    const std::string closeOffer = CanvasTouch(360, 470);
    m_Folder.WriteFile("taps.txt", "260 screenshot offer.png\n261 down " + card + "\n262 up " + card +
                                       "\n270 screenshot coinshop.png\n271 down " + closeShop + "\n272 up " + closeShop +
                                       "\n280 screenshot back.png\n281 down " + closeOffer + "\n282 up " + closeOffer +
                                       "\n290 screenshot closed.png\n");
    const std::string output =
        RunGame({"-level", "1", "-input", m_Folder.Path("taps.txt"), "-timestep", "0.05"}, status, "295", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    EXPECT_NE(std::string::npos, output.find("Menu: level popup plays level 1 of chapter 0 at cost 5"));
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Battle")) << "the short start starts nothing";

    const Rgb panel = CanvasRgb(kShopPanelColour);
    // Inside both panels; inside the coin shop's only (its panel is 1000 wide); the coin shop's first card.
    const float offerCorner[2] = {-430, -530}, shopEdge[2] = {480, 0};
    const float cardTop = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    const auto read = [&](const char* name) { return CanvasShot(m_Folder.Path(name)); };
    const CanvasShot offer = read("offer.png"), coinShop = read("coinshop.png"), back = read("back.png"),
                     closed = read("closed.png");
    ASSERT_FALSE(offer.pixels.empty() || coinShop.pixels.empty() || back.pixels.empty() || closed.pixels.empty());
    EXPECT_TRUE(CanvasNear(offer.At(offerCorner[0], offerCorner[1]), panel)) << "window 23's panel";
    EXPECT_FALSE(CanvasNear(offer.At(shopEdge[0], shopEdge[1]), panel)) << "no coin shop yet";
    EXPECT_TRUE(CanvasNear(offer.At(-330, 20), CanvasRgb(kShopArtworks[1].colour))) << "card 0: the small energy item";
    EXPECT_TRUE(CanvasNear(offer.At(-330, 250), CanvasRgb(kShopArtworks[0].colour))) << "the featured offer";

    EXPECT_TRUE(CanvasNear(coinShop.At(shopEdge[0], shopEdge[1]), panel)) << "window 25's panel";
    EXPECT_TRUE(CanvasNear(coinShop.At(kShopPanel.x + kShopArtworkX, cardTop), CanvasRgb(kShopArtworks[0].colour)))
        << "the coin shop's first card (sort order 0)";
    EXPECT_TRUE(CanvasNear(coinShop.At(kShopPanel.x + 390, kShopPanel.y + 660), CanvasRgb(kBoosterLockColour)))
        << "its close button, left of and under its label";

    EXPECT_FALSE(CanvasNear(back.At(shopEdge[0], shopEdge[1]), panel)) << "the coin shop closed";
    EXPECT_TRUE(CanvasNear(back.At(-330, 20), CanvasRgb(kShopArtworks[1].colour))) << "over the offer window";
    EXPECT_FALSE(CanvasNear(closed.At(offerCorner[0], offerCorner[1]), panel)) << "the offer window closed";
    EXPECT_FALSE(CanvasNear(closed.At(-330, 20), CanvasRgb(kShopArtworks[1].colour)));

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"Coins\":100")) << saved;
}

// The message box (window 11) of the game UI's canvas on the player's data: its Animation's default clip is the
// builder's show clip, and the window's animation length, taken when it woke, is that clip's length.
TEST_F(PlayerRunTest, TheMessageBoxsAnimationLengthIsTheLengthOfItsShowClip)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "GameUI");
            Check(canvas != nullptr, 2, "the game UI's canvas");
            Game::MessageBoxWindow* box = nullptr;
            Transform& canvasTransform = *canvas->QueryComponent<Transform>();
            for (int i = 0; box == nullptr && i < canvasTransform.GetChildrenCount(); ++i)
            {
                GameObject& window = canvasTransform.GetChild(i)->GetGameObject();
                for (int c = 0; box == nullptr && c < window.GetComponentCount(); ++c)
                    box = Tarvik::As<Game::MessageBoxWindow>(
                        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&window.GetComponentAtIndex(c))));
            }
            Check(box != nullptr && box->ready, 3, "the message box, awake");
            auto* animation = box->GetComponent<ZorvaEngine::Animation>();
            ZorvaEngine::AnimationClip* clip = animation != nullptr ? animation->get_clip() : nullptr;
            Check(clip != nullptr && clip->get_name()->ToUtf8() == window_clip::kClipName, 4, "its show clip");
            Check(clip->get_length() == window_clip::kShowLength, 5, "the clip's length is its last key's time");
            Check(box->animationLength == window_clip::kShowLength, 6, "the length the window took at wake-up");
            Check(box->get_AnimationLength() == window_clip::kShowLength, 7, "the length the window answers");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Under a fixed step, level 1's HUD shows the character of the profile's avatar (avatar 2) on the bottom bar: its
// body in the avatar's colour, its face in the colour of the animation it plays. Once the level's opening
// reactions are over it rests; the model's first move strikes the enemy, and the character cheers for its two
// seconds, rests, and is happy when the board comes back to state 3 before the next move.
TEST_F(GameRunTest, TheHudsAvatarCharacterRestsCheersAtTheStruckEnemyAndIsHappyWhenTheBoardAwaitsTheNextMove)
{
    using namespace game_ui;
    int status = -1;
    const std::string played =
        RunProgram({BuiltProgram("zorva-board-play"),
                    std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", "1", "1"},
                   status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_FALSE(moves.empty()) << played;
    const PrintedMove& m = moves.front();

    BuildSampleData();
    NamePlayer("Documents");
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t avatar = profile.find("\"AvatarId\":0");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(avatar, 12, "\"AvatarId\":2");
    m_Folder.WriteFile("Documents/profile.json", profile);

    constexpr int kSwipe = kFixedStepBattleFrame + 40;
    std::vector<int> shots = {kSwipe - 1};
    for (int frame = kSwipe + 2; frame <= kSwipe + 50; frame += 2)
        shots.push_back(frame);
    std::string script;
    for (const int frame : shots)
        script += (frame == kSwipe + 2 ? SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy) : "") + std::to_string(frame) +
                  " screenshot face" + std::to_string(frame) + ".png\n";
    m_Folder.WriteFile("react.txt", script);
    const std::string frames = std::to_string(shots.back() + 5);
    const std::string output =
        RunGame({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("react.txt")}, status,
                frames.c_str(), false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"Swap played", "Swap made a run"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);

    // The animation whose face colour a shot shows, "body?" when the body is not avatar 2's colour.
    const auto read = [&](int frame)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        if (!ReadPNG(m_Folder.Path("face" + std::to_string(frame) + ".png"), width, height, pixels) || width == 0)
            return std::string("no shot");
        const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
        const auto at = [&](float x, float y)
        {
            const uint8_t* p =
                &pixels[(size_t(float(height) / 2 - y * scale) * width + size_t(float(width) / 2 + x * scale)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const auto near = [](const Rgb& seen, const uint8_t(&wanted)[3])
        {
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(seen[c] - wanted[c]) > 3)
                    return false;
            return true;
        };
        const float x = kHudCharacter.x, y = kHudCharacter.y;
        const float corner = (game_map::kCharacterBody + game_map::kCharacterFace) / 4;
        if (!near(at(x + corner, y - corner), game_map::kCharacterBodyColours[2]))
        {
            const Rgb seen = at(x + corner, y - corner);
            return "body(" + std::to_string(seen[0]) + "," + std::to_string(seen[1]) + "," + std::to_string(seen[2]) +
                   ")";
        }
        const Rgb face = at(x, y + game_map::kCharacterFaceY);
        for (size_t i = 0; i < std::size(Game::BattleHud::kCharacterAnimations); ++i)
            if (near(face, game_map::kCharacterFaceColours[i]))
                return std::string(Game::BattleHud::kCharacterAnimations[i]);
        return "face(" + std::to_string(face[0]) + "," + std::to_string(face[1]) + "," + std::to_string(face[2]) + ")";
    };
    // The animations in the order they show, each with the frames of its first and last shot.
    std::vector<std::string> order;
    std::map<std::string, std::pair<int, int>> spans;
    std::string seen;
    for (const int frame : shots)
    {
        const std::string shown = read(frame);
        seen += " " + std::to_string(frame) + ":" + shown;
        if (order.empty() || order.back() != shown)
        {
            order.push_back(shown);
            spans[shown].first = frame;
        }
        spans[shown].second = frame;
    }
    EXPECT_EQ((std::vector<std::string>{"rest", "cheer", "rest", "happy"}), order) << seen;
    const auto [from, to] = spans["cheer"];
    EXPECT_GT(from, kSwipe) << seen;
    EXPECT_NEAR(2.0, (to - from + 2) * std::stod(kFixedStep), 0.25)
        << "the reaction plays once, for its length:" << seen;
}

// A line of four on level 1 under seed 3, the model's first move: the special piece it leaves shows its mark over
// the round piece of its colour, the colour the model holds there, and no other cell shows a mark, before or
// after. The pieces of the line strike the enemy, and the bar's damage numbers show over it in their own colour
// and are gone again once the board has settled.
TEST_F(GameRunTest, ALineOfFourLeavesTheSpecialPieceInItsColourAndTheStruckEnemysNumbersShowOverItsBar)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "3", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_NE(std::string::npos, played.find(" groups [4] ")) << "the move makes one line of four: " << played;
    const PrintedBoard settled = LastBoard(played);
    ASSERT_EQ(9u, settled.size()) << played;
    int enemyColumn = 0, enemyRow = 0, health = 0, most = 0;
    const size_t line = played.find("health (");
    ASSERT_NE(std::string::npos, line) << played;
    ASSERT_EQ(4, std::sscanf(played.c_str() + line, "health (%d, %d) %d of %d", &enemyColumn, &enemyRow, &health,
                             &most));
    ASSERT_LT(health, most) << "the line strikes the enemy";

    // Before the swipe; every other frame while the line strikes; once the board has settled. Under this seed the
    // battle's shade is still fading at the usual swipe frame, and the board is dimmed again for a while after
    // the line: the swipe comes later, the settled frame once the board is bright again.
    constexpr int kSwipe = kFixedStepBattleFrame + 20, kFirstShot = kSwipe + 4, kLastShot = kSwipe + 60;
    constexpr int kSettled = kSwipe + 100;
    const PrintedMove& m = moves.front();
    std::string script = std::to_string(kSwipe - 1) + " screenshot before.png\n" +
                         SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy);
    for (int frame = kFirstShot; frame <= kLastShot; frame += 2)
        script += std::to_string(frame) + " screenshot strike" + std::to_string(frame) + ".png\n";
    script += std::to_string(kSettled) + " screenshot settled.png\n";
    m_Folder.WriteFile("line.txt", script);
    const std::string output =
        PlayGame({"-level", "1", "-seed", "3", "-timestep", kFixedStep, "-input", m_Folder.Path("line.txt")}, status,
                 std::to_string(kSettled + 8).c_str(), false);
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("settled.png")))
        << "each cell, the special piece's included, in the colour the model holds there";

    using namespace battle_scene;
    struct Shot
    {
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
    };
    const auto read = [&](const std::string& name)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(name), shot.width, shot.height, shot.pixels) && shot.width > 0 &&
                    shot.height > 0 && shot.height < 2 * shot.width)
            << name;
        return shot;
    };
    // The cells of plain pieces whose middle shows the special's mark.
    const auto marked = [&](const Shot& shot, const PrintedBoard& board)
    {
        std::string cells;
        for (size_t row = 0; row < board.size(); ++row)
            for (size_t column = 0; column < board[row].size(); ++column)
                if (PieceAt(board, int(column), int(row)) != 0 &&
                    Near(BattlePixelAt(shot.pixels, shot.width, shot.height, float(column), float(row)),
                         kBonusCarrierColour, 6))
                    cells += " " + std::to_string(column) + "," + std::to_string(row);
        return cells;
    };
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard initial = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, initial.size());
    const Shot before = read("before.png"), after = read("settled.png");
    if (before.pixels.empty() || after.pixels.empty())
        return;
    EXPECT_EQ("", marked(before, initial)) << "no special piece before the line";
    const std::string special = marked(after, settled);
    EXPECT_EQ(1, std::count(special.begin(), special.end(), ' ')) << "one special piece, not:" << special;

    // Damage numbers: pixels of either style's colour over the enemy's bar, around its centre's column. While
    // the line plays the battle's view is dimmed as a whole: each frame's pixels are read back to full light by
    // the camera's background, as seen above the board in that frame.
    const auto numberInk = [&](const Shot& shot)
    {
        const uint8_t* sky = &shot.pixels[(size_t(shot.height) * 3 / 20 * shot.width + shot.width / 2) * 4];
        const float light = float(sky[2]) / (kBackground[2] * 255.0f);
        if (light < 0.1f)
            return 0;
        int ink = 0;
        const float perUnit = float(shot.height) / 14.5f;
        for (float x = float(enemyColumn) - 0.6f; x <= float(enemyColumn) + 0.6f; x += 1 / perUnit)
            for (float y = float(enemyRow) + 0.5f; y <= float(enemyRow) + 1.2f; y += 1 / perUnit)
            {
                Rgb seen = BattlePixelAt(shot.pixels, shot.width, shot.height, x, y);
                for (int& channel : seen)
                    channel = std::min(255, int(std::lround(float(channel) / light)));
                ink += Near(seen, kDamageNumberColours[0], 30) || Near(seen, kDamageNumberColours[1], 30) ? 1 : 0;
            }
        return ink;
    };
    EXPECT_EQ(0, numberInk(before)) << "no number before the strike";
    std::string shown;
    for (int frame = kFirstShot; frame <= kLastShot; frame += 2)
        if (numberInk(read("strike" + std::to_string(frame) + ".png")) > 40)
            shown += " " + std::to_string(frame);
    EXPECT_NE("", shown) << "no frame shows a damage number over the bar";
    EXPECT_EQ(0, numberInk(after)) << "the numbers are gone once the board has settled; shown in frames" << shown;
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

// A won level's stars gain waits for the map to play it: a chapter map shown from the installed content meanwhile
// gives that level's button no stars, while the other levels show what they hold; the gain then fills it.
TEST_F(PlayerRunTest, AChapterShownWhileALevelsStarsGainIsPendingShowsThatLevelWithoutStarsUntilTheGainPlays)
{
    BuildSampleData();
    m_Folder.MakeFolder("prefs");
    m_Folder.WriteFile("prefs/player.prefs", "ni\tconsent.given\t1\n");
    EXPECT_EXIT(
        {
            ZorvaUseFixedFrameStep(1.0 / 30);
            StartPlayer(Bundle());
            // The start-up's content check ends on the refused server connection, in wall-clock time.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto inMenu = []
            {
                ZorvaScene* active = GetSceneManager().GetActiveScene();
                return active != nullptr && active->GetName() == "Menu";
            };
            while (!inMenu() && std::chrono::steady_clock::now() < deadline)
                ZorvaRunPlayerLoopStep();
            Check(inMenu(), 2, "the start-up reaches the menu");
            for (int frame = 0; frame < 10; ++frame)
                ZorvaRunPlayerLoopStep();
            Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
            auto* controller = container->Resolve<Game::ChapterMapController>();
            auto* store = container->Resolve<Game::LevelProgressStore>();
            auto* selection = container->Resolve<Game::LevelSelectionController>();
            Check(controller->get_CurrentMapView() != nullptr, 3, "the menu shows a map");
            // As on the way back from a battle: the map goes, level 2 is won again with more stars.
            controller->UnloadMapView(controller->get_CurrentMapView());
            store->SaveResult(1, 2, 500);
            store->SaveResult(2, 1, 300);
            store->SaveResult(2, 3, 900);
            store->SetMaxUnlockedLevel(3);
            Game::StarsChange* pending = nullptr;
            Check(selection->TryGetPendingStarsChange(pending) && pending->levelId == 2 && pending->oldStars == 1 &&
                      pending->newStars == 3,
                  4, "level 2's gain from 1 to 3 is pending");
            Check(controller->ShowChapter(0), 5, "chapter 0 shows");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const auto lit = [](Game::LevelButton* button)
            {
                int count = 0;
                for (int i = 0; i < button->starObjects->Length(); ++i)
                    count += (*button->starObjects)[i]->get_activeSelf() ? 1 : 0;
                return count;
            };
            Game::LevelButton* first = selection->FindButton(1);
            Game::LevelButton* second = selection->FindButton(2);
            Check(first != nullptr && second != nullptr, 6, "the buttons of levels 1 and 2");
            std::fprintf(stderr, "shown: level 1 %d stars (%d lit), level 2 %d stars (%d lit)\n", first->get_Stars(),
                         lit(first), second->get_Stars(), lit(second));
            controller->AnimateStarsGain(pending);
            for (int frame = 0; frame < 60; ++frame)
                ZorvaRunPlayerLoopStep();
            std::fprintf(stderr, "after the gain: level 2 %d stars (%d lit)\n", second->get_Stars(), lit(second));
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "shown: level 1 2 stars \\(2 lit\\), level 2 0 stars \\(0 lit\\)\n(.|\n)*"
        "after the gain: level 2 3 stars \\(3 lit\\)\n");
}

// The energy bar's two countdown labels get the same time from the view, so the home screen shows it once: below
// the bar, one band of the timer's white text rows, inside the timer's box, and none where a second copy stood.
TEST_F(GameRunTest, TheHomeScreensEnergyCountdownShowsOnceUnderTheBar)
{
    using namespace game_ui;
    m_Folder.WriteFile("home.txt", "200 screenshot home.png\n");
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("home.txt")}, status, "210", false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    ASSERT_TRUE(InOrder(output, {"GameFlow.StateChanged: Menu", "Level buttons refreshed: "}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("home.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto row = [&](float y) { return int(std::lround(float(height) / 2 - y * scale)); };
    const int left = int(std::lround(float(width) / 2 - kHomeEnergyTimer.width / 2 * scale));
    const int right = int(std::lround(float(width) / 2 + kHomeEnergyTimer.width / 2 * scale));
    // The rows from the bar's lower edge to well below where a second label stood, each with or without text.
    const float barBottom = kHomeEnergy.y - kHomeEnergy.height / 2;
    const float timerY = kHomeEnergy.y + kHomeEnergyTimer.y;
    std::vector<std::pair<int, int>> bands; // first and last row of each run of rows holding text
    int whitePixels = 0;
    for (int r = row(barBottom) + 1; r <= row(timerY - 3 * kHomeEnergyTimer.height); ++r)
    {
        int white = 0;
        for (int c = left; c < right; ++c)
        {
            const uint8_t* p = &pixels[(size_t(r) * width + size_t(c)) * 4];
            white += p[0] >= 230 && p[1] >= 230 && p[2] >= 230 ? 1 : 0;
        }
        whitePixels += white;
        if (white == 0)
            continue;
        if (!bands.empty() && bands.back().second == r - 1)
            bands.back().second = r;
        else
            bands.emplace_back(r, r);
    }
    EXPECT_GT(whitePixels, 20) << "the countdown shows";
    ASSERT_EQ(1u, bands.size()) << "one line of text under the bar, not " << bands.size();
    EXPECT_GE(bands[0].first, row(timerY + kHomeEnergyTimer.height / 2));
    EXPECT_LE(bands[0].second, row(timerY - kHomeEnergyTimer.height / 2)) << "inside the timer's box";
}

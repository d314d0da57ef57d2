// Player runs of the engine's sample scenes: start-up, shut-down, scenes, data, input and drawing.

#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"

#include "Runtime/Camera/Flare.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Tools/build-player-data/FlareSamplesSource.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"

#include <limits>

namespace
{
// What a failed run prints of a long output: its head and its tail, and between them a sanitizer's report from its
// first line to its summary and the error lines, whole; the lines between that are neither are left out.
TEST(FailureOutputTest, ALongOutputShowsItsHeadItsTailAndEveryReportAndErrorLineBetweenWhole)
{
    std::string filler;
    for (int i = 0; i < 400; ++i)
        filler += "Frame " + std::to_string(i) + " drawn\n";
    const std::string report = "==================\nWARNING: ThreadSanitizer: data race (pid=7)\n  Write of size 8\n"
                               "    #0 Grow List.h:210\n\n  Previous atomic read\n"
                               "SUMMARY: ThreadSanitizer: data race List.h:210 in Grow\n";
    const std::string error = "Error: Unable to read frame 2 of Assets/Video/Colours64.webm\n";
    const std::string output = "Player started\n" + filler + report + filler + error + filler + "Ran 30 frames\n";
    const std::string shown = FailureOutput(output);
    EXPECT_EQ(0u, shown.find("Player started\nFrame 0 drawn\n"));
    EXPECT_NE(std::string::npos, shown.find(report));
    EXPECT_NE(std::string::npos, shown.find(error));
    EXPECT_EQ(shown.size() - 14, shown.rfind("Ran 30 frames\n"));
    EXPECT_LT(shown.size(), 8000u + report.size() + error.size() + 200u) << "the plain lines between are left out";
    EXPECT_EQ("Player started\nRan 30 frames\n", FailureOutput("Player started\nRan 30 frames\n"));
}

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
    // The showcase's spinner tells when the scene the player starts at activates.
    m_StartScene = showcase_scene::kSceneName;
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
    m_StartScene = showcase_scene::kSceneName;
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

// Its lines name the frames the shell counts as they take input, as "-frames" does.
TEST_F(PlayerRunTest, SamplePulseResumesItsCoroutineOneFrameLater)
{
    BuildSampleData();
    m_StartScene = showcase_scene::kSceneName;
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            for (int i = 0; i < 3; ++i)
            {
                ZorvaUpdateInputForFrame();
                ZorvaRunPlayerLoopStep();
            }
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Pulse: started in frame 1\n(.|\n)*Pulse: resumed in frame 2\n(.|\n)*Pulse: OnDestroy after 0 pulses\n");
}

// The scene's objects, the clone and the project context's object, kept across scenes (not a root of the scene).
TEST_F(PlayerRunTest, SampleProbeReachesTheEngineThroughTheScriptApi)
{
    BuildSampleData();
    m_StartScene = showcase_scene::kSceneName;
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Probe: active scene changed from \"none\" to \"Showcase\"\n(.|\n)*Probe: scene loaded: \"Showcase\", mode "
        "2\n(.|\n)*"
        "Probe: found Row1, cloned Row1\\(Clone\\) with a ProbeMark, 84 game objects\n(.|\n)*"
        "Probe: forward turned a quarter about up is \\(1\\.000, -?0\\.000, -?0\\.000\\), seed 42 draws 3 2 5 7 4 2 5 "
        "6\n"
        "(.|\n)*Probe: moved Row1\\(Clone\\) under Row1 to \\([^)]*\\), facing \\([^)]*\\), child [0-9]+ of [0-9]+\n"
        "(.|\n)*Probe: active scene \"Showcase\", build index 12, 20 roots, 1 scene\\(s\\) of 36 in the build\n"
        "(.|\n)*Probe: raising an event with 1 stored listener\\(s\\)\n"
        "(.|\n)*Probe: persistent listener from level0 called with 42\n");
}

TEST_F(PlayerRunTest, SampleProbeLoadsTheSampleBundleUnloadsItAndSizesTheCrashLog)
{
    BuildSampleData();
    m_StartScene = showcase_scene::kSceneName;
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
        "(.|\n)*Probe: canvas render mode 2, root yes, scale factor 1\\.000, root canvas ProbeCanvas\n"
        // At least the burst of 20 is alive in the frame it was emitted.
        "(.|\n)*Probe: emitted 20 particles from Sparkles, which holds ([2-9][0-9]|[1-9][0-9][0-9]+) live particles\n");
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
        "Project context started with 73 registrations\n(.|\n)*"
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
                comic += " level " + std::to_string(page->get_Id()) + " with " + std::to_string(page->panels->Count()) +
                         " panels";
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
    m_StartScene = showcase_scene::kSceneName;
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
            // The game's scene's nine game objects (the world's camera, the screen handover, the probe, the board's
            // atlas, the scene context, the splash, the bootstrap, the event system and the log viewer), each with its
            // transform; the game UI's (its canvas; the loading screen's six, the download popup's eight, the battle
            // HUD's forty (with its booster charge bar's eleven), the message box's twelve, the confirm window's eight,
            // the level complete window's twenty-one, the five popups' hundred and nine (with the level start popup's
            // two portraits and two item slots, and the pause window's twenty-three), the home screen's thirty-six, the
            // settings window's twenty, the consent window's seven, the tutorial overlay's thirty and the comics,
            // quests and debug windows' hundred and twenty-five and the reward window's twenty-three); the log
            // viewer's; and the project context's object. Two more than the scene holds: the renderers' identity
            // transform, and the game audio's host, made when the download popup, enabled with the scene, plays its
            // open sound. And the avatar catalogue's three characters, loaded from the resources with the catalogue
            // that the scene binds.
            Check(CountLive(TypeOf<GameObject>()) == 750, 4, "game objects");
            // The spinner's script asset, listed by the scripting manager in the other file, resolved; the
            // scripting manager lists the component and settings-asset classes of the sample, the kits (the
            // skeleton components, data and atlas assets and reference assets and the press gesture among them),
            // the game (the twenty-seven skeleton sample components, the unit pictures,
            // the built-in quests, the quest and reward pictures, the board's piece views, its element views, the
            // skeletal views, the sixteen battle unit views, the eighteen windows and widgets, the level
            // rewards window, a unit's experience bar and its character, the audio host, the audio database, the
            // battle HUD, its booster charge ring and button, the pause window, the text
            // bubble, the reward slots, the item slot view, list and name label, the hit-count view, the special
            // piece's view, the active switch, the character-set validator, the shop and reward screens' twenty-five
            // windows, cards, rows, counters and sprite catalogue, the value table, the press highlight, the flash, the
            // three canvas pops, popup 12, the number and keyed views, the bar marker, the toggle's animator flag, the
            // delayed enable, the log viewer with its GUI host, message receiver and rotator, the log viewer's
            // self-test, the board-views showcase and the debug watch's three among them) and the UI and text packages
            // (the canvas and 3D texts, the text container, the texts' two kinds of sub-mesh object, and both packages'
            // dropdowns with their row components among them), and the menu's eleven (the home screen, its tab and
            // card, the settings window, the consent window, the two profile windows and the avatar option, the back
            // key's handler, the safe-area fitter and the scroll reset), the tutorial overlay's seven (the window, its
            // shade, hand, frame, scale pulse, mentor panel and caption), the comics' nine (page, panel, window and
            // data asset; the three quest cards, the quests window and the debug panel), and the skin samples' nine
            // (the equipment's asset, button, system and visuals, both mix-and-match skins, the skin combiner, the
            // sprite and atlas-region attachers), the 2D physics sample's probe, the 3D physics sample's two probes,
            // the tilemap sample's tile and probe, the navigation sample's agent probe, the terrain sample's probe,
            // the ragdoll sample's probe, the character controller sample's walker, the audio sample's script, the
            // vehicles sample's probe, the Animators sample's slider and follower, the skeleton character samples'
            // seventeen (state handles, platformer, animator dummy, foot planting, ragdoll and pointer helpers, the kit's
            // 2D ragdoll),
            // the effect prefabs' ten scripts, the curve path and its points, the effects showcase and the canvas
            // particle renderer, the social sample's sign-in, the real-time GI sample's wall painter, and the skeleton
            // samples and the kit's run-time assets.
            const MonoScript* spinner = FindScriptByClassName("Sample.Spinner");
            Check(spinner != nullptr && spinner->GetScriptStatus() == kScriptClassMonoBehaviour &&
                      GetMonoManager()->GetScripts().size() == 383,
                  12, "the listed spinner script");
            // With the scene context, the bootstrap, the project kernel, the game's three installers and the
            // attribution settings asset its services were given; the main camera's 2D raycaster, the screen
            // handover, the probe, the atlas registrar, the event system and its input module; the game UI's canvas
            // scaler and graphic raycaster, its three windows, twelve images, eight texts, five buttons, the message
            // box's background button and its button row's layout group; the battle HUD's twenty-seven (the HUD, its
            // goal view and goal row's layout, ten images, five buttons with their labels and four texts) and the level
            // complete window's twenty-four (the window, nine images, five star toggles, two buttons with their labels,
            // three texts, the cost's canvas text and label), with the text settings, font asset, sprite asset and
            // style sheet the texts load; the log viewer and its message receiver; and the sixty-seven that the home
            // screen, the settings window and the back key's handler add; the consent window's seven (the window, three
            // images, the canvas text, the accept button and its label); and the tutorial overlay's seventeen (the
            // window, its shade, hand, frame, panel switcher and caption, six images, the caption's canvas text, the
            // continue button with its label and the lift container's raycaster); and the booster panel's
            // sixty-nine and the booster information window's twenty-seven; and the reward window's twenty-three
            // with the booster and reward skeletons' data assets; and the download popup's ten; and the shop
            // windows' hundred and twenty-eight (windows 9, 23, 25 and 29 with the shops' card templates); and the
            // profile and name editors' sixty-three (windows 15 and 16 with the avatar options); and the avatar
            // catalogue's three character graphics with their skeleton's data asset, loaded from the resources; and
            // the level start popup's nineteen (two portraits, each with two images, and the item slot list with two
            // slots of three images, a button, a canvas text and the slot view), with the value table it binds.
            Check(CountLive(TypeOf<MonoBehaviour>()) == 795, 13,
                  "the game's components, the game UI's and the text settings and assets they load");
            // With the avatar catalogue's three characters.
            Check(CountLive(TypeOf<UI::RectTransform>()) == 738, 9, "rect transforms");
            // The text package's sample assets come back with their stored glyph records: the default font
            // asset's face (sampled at 90 points) and the icons' 32-unit metrics.
            const Zorva::Text::RGX_PackageSettings* text = Zorva::Text::RGX_PackageSettings::GetSettings();
            Check(text != nullptr && text->defaultFontAsset != nullptr &&
                      text->defaultFontAsset->get_faceInfo().get_pointSize() == 90 &&
                      text->defaultFontAsset->get_faceInfo().get_lineHeight() > 0 &&
                      text->defaultSpriteAsset != nullptr && text->defaultSpriteAsset->m_spriteImages->Count() == 4 &&
                      (*text->defaultSpriteAsset->m_spriteImages)[0]->m_Metrics.m_Width == 32,
                  17, "the text assets' stored face and glyph metrics");
            Check(GetInputManagerPtr() != nullptr && GetInputManager().GetAxes().size() == 18, 11, "input axes");
            // The global managers' resource manager, and the built-in table of the graphics start-up.
            Check(GetResourceManagerPtr() != nullptr, 6, "resource manager");
            // The cloud services are off and have no addresses.
            const ZorvaConnectSettings* connect = GetZorvaConnectSettings();
            Check(connect != nullptr && !connect->m_Enabled && connect->m_ConfigUrl.empty() &&
                      connect->m_EventUrl.empty() && !GetZorvaAnalyticsSettings().m_Enabled &&
                      !GetCrashReportingSettings().m_Enabled,
                  19, "the cloud-service settings");
            // The tutorial overlay's hand finds both of its layers by name in the project's layer table.
            Check(GetTagManager().NameToLayer(Game::TutorialOverlayWindow::kOverlayLayer) == 10 &&
                      GetTagManager().NameToLayer(Game::TutorialOverlayWindow::kMapLayer) == 11,
                  18, "the tutorial overlay's two layers");
            // The graphics settings: forward with HDR cameras in every tier, the built-in blit copy and the
            // texture conversion always included.
            GraphicsSettings* graphics = GetGraphicsSettingsPtr();
            bool forward = graphics != nullptr;
            for (int32_t tier = 0; forward && tier < GraphicsSettings::kTierCount; ++tier)
                forward = graphics->GetTierSettings(tier).renderingPath == 1 && graphics->GetTierSettings(tier).useHDR;
            std::vector<std::string> included;
            if (forward)
                for (const PPtr<Shader>& shader : graphics->GetAlwaysIncludedShaders())
                    if (const Shader* loaded = object_cast<Shader>(LoadObjectByInstanceID(shader.GetInstanceID())))
                        included.push_back(loaded->GetName());
            Check(included == std::vector<std::string>{"Hidden/BlitCopy", "Hidden/BlitCopyWithDepth",
                                                       "Hidden/VR/BlitTexArraySlice", "Hidden/BlitToDepth",
                                                       "Hidden/VR/BlitTexArraySliceToDepth",
                                                       "Hidden/BlitToDepth_MSAA",
                                                       "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
                                                       "Hidden/ConvertTexture"},
                  16, "the graphics settings");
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

// The showcase's sample objects as the player loads them: the score box laid out in the HUD's top bar, the looping
// particle system and the one-shot playing on awake, each with its renderer, the one-shot's sparks waiting for its
// particles to die, listed as its death sub-emitter.
TEST_F(PlayerRunTest, TheShowcaseLaysOutItsHudAndPlaysItsParticleSystemsOnAwake)
{
    BuildSampleData();
    m_StartScene = showcase_scene::kSceneName;
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            RuntimeSceneManager& scenes = GetSceneManager();
            Check(scenes.GetActiveScene() != nullptr && scenes.GetActiveScene()->GetName() == "Showcase", 2,
                  "the showcase active");
            GameObject* hud = FindRoot(*scenes.GetActiveScene(), "HUD");
            Transform* score = hud != nullptr ? hud->GetTransformPtr()->FindDescendantByName("Score") : nullptr;
            Check(score != nullptr && score->Is<UI::RectTransform>() &&
                      static_cast<UI::RectTransform*>(score)->GetRect() == Rectf(-260, -50, 520, 100),
                  10, "the score box laid out in the top bar");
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
            ZorvaShutdownEngine();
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
    m_StartScene = showcase_scene::kSceneName;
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
    m_StartScene = showcase_scene::kSceneName;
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
    m_StartScene = showcase_scene::kSceneName;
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
            // Awakening the loaded settings set the log's stack-trace modes: plain messages print alone, warnings
            // and errors keep their script stacks.
            Check(GetStackTraceLogType(kLogTypeLog) == kStackTraceLogNone &&
                      GetStackTraceLogType(kLogTypeWarning) == kStackTraceLogScriptOnly &&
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
            Check(CountLive(TypeOf<GameObject>()) == 1493, 3,
                  "both scenes' objects (the second one's log viewer gone), the project context's, the identity, the "
                  "avatar characters of the resources");
            Check(second.GetRootCount() == 9, 4, "nine roots");
            Check(scenes.SetActiveScene(second) && !scenes.SetActiveScene(second), 5, "active once");
            Check(scenes.GetSceneByName("BOARD") == &first, 6, "by name, case ignored");
            Check(scenes.GetSceneByName("Scenes/Board") == nullptr, 7, "whole name with a slash");
            LoadSceneParameters additive;
            additive.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
            Check(scenes.LoadSceneAsync("", 36, additive, false) == nullptr &&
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
                      !watch->IsSelfActive() && !selfTest->IsSelfActive() && watch->GetComponentCount() == 2 &&
                      selfTest->GetComponentCount() == 2,
                  22, "two inactive overlays, each a transform and its script");
            Check(scenes.UnloadSceneSync(developerScene, 0), 23, "the developer scene unloaded");

            // The kept root survives the next single load; everything else of the old scenes goes.
            GameObject* kept = FindRoot(first, "Splash");
            Check(kept != nullptr && scenes.DontDestroyOnLoad(*kept), 8, "kept");
            Check(scenes.DontDestroyOnLoad(*kept), 9, "kept twice");
            const InstanceID keptID = kept->GetInstanceID();
            scenes.MergeScenes(second, first);
            Check(scenes.GetSceneCount() == 1 && first.GetRootCount() == 17, 10, "merged roots");
            Check(scenes.GetActiveScene() == &first, 11, "merged into the active scene");
            Check(!scenes.UnloadSceneSync(first, 0), 12, "the last scene stays");

            LoadBuildScene(RuntimeSceneManager::kLoadSingle);
            Check(scenes.GetSceneCount() == 1, 13, "single load replaces");
            Check(Object::IDToPointer(keptID) != nullptr, 14, "kept object survives");
            Check(CountLive(TypeOf<GameObject>()) == 751, 15,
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
    // A file of the data folder; null for the showcase's scene file, which the player then starts at.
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

// The showcase scene: local identifiers 1, 2, 3 the camera's game object, transform and camera, 4, 5 the board's,
// 6, 7 its first row's. Global managers: each under its manager slot + 1.
const ByteCorruption kCorruptions[] = {
    // Objects 5 and 6: the board's game object and transform, after the main camera's four; 8 is the first
    // row's transform.
    {"UnresolvedComponent", nullptr, 5, &FirstComponentPathID, 0, 0xF0, 0,
     "Component could not be loaded when loading game object. Cleaning up!", ""},
    {"UnresolvedChild", nullptr, 6, &FirstChildPathID, 0, 0xF0, 0, "CheckConsistency: Transform child can't be loaded",
     "Scene roots: 20"},
    {"FatherIsOwnChild", nullptr, 6, &FatherPathID, 0, 8, 0,
     "CheckConsistency: Transform parent is the transform itself or one of its children; the transform becomes a "
     "root",
     "Scene roots: 20"},
    {"ActiveFlagByte108", nullptr, 1, &GameObjectActiveFlag, 1, 108, 0, "Scene objects: 82", "Scene roots: 20"},
    {"OldBuildSettingsVersion", "globalgamemanagers", ManagerContext::kBuildSettings + 1, &BuildSettingsVersionLength,
     10, 1, 1, "Incompatible build settings.", ""},
};

TEST_P(CorruptDataTest, OneChangedByteIsLoggedRepairedOrRefusedWithoutASanitizerReport)
{
    const ByteCorruption& c = GetParam();
    BuildSampleData();
    if (c.file == nullptr)
        m_StartScene = showcase_scene::kSceneName;
    const std::string file =
        c.file != nullptr ? std::string(c.file)
                          : "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                          showcase_scene::kSceneName));
    ChangeDataFile(file,
                   [&](const SerializedFile& opened, std::string& bytes)
                   {
                       size_t at = std::string::npos;
                       for (const SerializedObjectRecord& record : opened.GetObjects())
                           if (record.localIdentifier == c.localIdentifier)
                           {
                               const size_t offset = c.offset(bytes.substr(record.byteStart, record.byteSize));
                               if (offset < record.byteSize)
                                   at = record.byteStart + offset;
                           }
                       // The offset holds the sample's byte before it is changed.
                       if (at == std::string::npos || static_cast<uint8_t>(bytes[at]) != c.expectedOld)
                           return false;
                       bytes[at] = static_cast<char>(c.value);
                       return true;
                   });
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
    m_StartScene = showcase_scene::kSceneName;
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
    "Hidden/InternalErrorShader",
    "Hidden/InternalClear",
    "Hidden/Internal-Colored",
    "Hidden/Internal-GUITexture",
    "Hidden/BlitCopy",
    "Hidden/Internal-StencilWrite",
    "UI/Default",
    "UI/DefaultETC1",
    "Sprites/Default",
    "Hidden/Internal-ScreenSpaceShadows",
    "Hidden/Internal-DepthNormalsTexture",
    "Hidden/ConvertTexture",
    "Hidden/BlitCopyWithDepth",
    "Zorva/Unlit Time Color",
    "Hidden/TerrainEngine/Details/Billboard",
    "Hidden/TerrainEngine/Details/MeshLit",
    "Hidden/TerrainEngine/Details/MeshGrass",
    "Hidden/GIDebug/UV1sAsPositions",
    "Hidden/VR/Internal-VRDistortion",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth",
};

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
            Check(sprites->GetShader() != nullptr &&
                      std::strcmp(sprites->GetShader()->GetName(), "Sprites/Default") == 0,
                  9, "the default sprite material draws with the sprite shader");
            // The scriptable pipelines' contexts blit with the built-in copy that keeps depth.
            {
                const ScriptableRenderContext context;
                Material* blit = ScriptableRenderContext::GetBlitMaterial();
                Check(blit != nullptr &&
                          blit->GetShader() == GetScriptMapperPtr()->FindShader("Hidden/BlitCopyWithDepth"),
                      10, "the scriptable pipelines' blit material");
            }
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
    m_StartScene = showcase_scene::kSceneName;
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
    m_StartScene = showcase_scene::kSceneName;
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

// Taps the sample screen's button with a finger in the window once its screen shows: down, held past the
// button's fade, up, then closes the window.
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
            // The splash screen's frames come first.
            ZorvaScene* scene = GetSceneManager().GetSceneByName(showcase_scene::kSceneName);
            GameObject* screen = scene != nullptr ? FindRoot(*scene, "SampleUI") : nullptr;
            Transform* button = screen != nullptr ? screen->GetTransformPtr()->FindDescendantByName("Button") : nullptr;
            if (button == nullptr)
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
    m_StartScene = showcase_scene::kSceneName;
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
const TypingPlan kSampleFieldTyping{"InputField", "Zor", "va",
                                    "Probe: the sample input field's edit ended with \"Zorva\""};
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
    m_StartScene = showcase_scene::kSceneName;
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
    m_StartScene = showcase_scene::kSceneName;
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
        ZorvaScene* scene = GetSceneManager().GetSceneByName(showcase_scene::kSceneName);
        GameObject* screen = scene != nullptr ? FindRoot(*scene, "SampleUI") : nullptr;
        Transform* dropdown = screen != nullptr ? screen->GetTransformPtr()->FindDescendantByName("Dropdown") : nullptr;
        if (dropdown == nullptr)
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
    float m_X = 0;
    float m_Y = 0;
};
} // namespace

TEST_F(PlayerRunTest, TappingTheSampleDropdownOpensItsListWhoseThirdItemIsChosenAndATapOutsideClosesIt)
{
    BuildSampleData();
    m_StartScene = showcase_scene::kSceneName;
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

// The sample lens flares load from the player's resources with their textures, and each one seen by a camera
// with a flare layer draws in one call of its own texture.
TEST_F(PlayerRunTest, TheSampleLensFlaresOfTheFourLayoutsLoadFromTheResourcesAndDraw)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ResourceManager* resources = GetResourceManagerPtr();
            Check(resources != nullptr, 2, "resource manager");
            GameObject& viewer = CreateGameObject("FlareViewer", "Transform", "Camera", "FlareLayer", nullptr);
            // Away from the scene's colliders, which would hide the flares from the camera.
            viewer.GetTransformPtr()->SetPosition(Vector3f(1000, 1000, -100));
            Camera* camera = viewer.QueryComponent<Camera>();
            // A batch-mode player has no screen size: the camera sees through a target of its own.
            RenderTexture* target = CreateObjectFromCode<RenderTexture>();
            target->SetWidth(64);
            target->SetHeight(64);
            if (camera != nullptr)
                camera->SetTargetTexture(target);
            Check(camera != nullptr && GetFlareManager().GetFades(*camera) != nullptr, 3,
                  "a camera with a flare layer");
            std::vector<GameObject*> sources;
            for (int32_t layout = 0; layout < flare_samples::kLayoutCount; ++layout)
            {
                const auto load = [&](const std::string& path) -> Object*
                {
                    const ResourceManager::Range range = resources->GetPathRange(path.c_str());
                    return range.first != range.second ? LoadObjectByInstanceID(range.first->second.GetInstanceID())
                                                       : nullptr;
                };
                Flare* flare = dynamic_cast<Flare*>(load(flare_samples::FlarePath(layout)));
                // The flare's reference names the texture listed beside it.
                Texture* texture = load(flare_samples::TexturePath(layout)) != nullptr && flare != nullptr
                                       ? flare->GetTexture()
                                       : nullptr;
                std::fprintf(stderr, "flare sample %d: layout %d, %zu elements, texture %dx%d\n", layout,
                             flare != nullptr ? flare->GetTextureLayout() : -1,
                             flare != nullptr ? flare->GetElements().size() : size_t(0),
                             texture != nullptr ? texture->GetDataWidth() : 0,
                             texture != nullptr ? texture->GetDataHeight() : 0);
                Check(flare != nullptr && texture != nullptr, 4, "the flare and its texture");
                GameObject& source = CreateGameObject("FlareSource", "Transform", "LensFlare", nullptr);
                source.GetTransformPtr()->SetPosition(Vector3f(1000, 1000, 0));
                sources.push_back(&source);
                LensFlare* lens = source.QueryComponent<LensFlare>();
                lens->SetFlare(flare);
                // Fully faded in by the first pass, whatever the frame's delta time.
                lens->SetFadeSpeed(1e9f);
            }
            // Four flares of four textures: four calls, none without its texture.
            const int32_t draws = GetFlareManager().RenderFlares(*camera, camera->GetWorldToCameraMatrix());
            std::fprintf(stderr, "flare samples drawn in %d calls\n", draws);
            for (GameObject* source : sources)
                DestroyObjectHighLevel(source);
            DestroyObjectHighLevel(&viewer);
            DestroyObjectHighLevel(target);
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "flare sample 0: layout 0, 5 elements, texture 128x128\n(.|\n)*"
        "flare sample 1: layout 1, 11 elements, texture 128x128\n(.|\n)*"
        "flare sample 2: layout 2, 1 elements, texture 128x128\n(.|\n)*"
        "flare sample 3: layout 3, 4 elements, texture 128x128\n(.|\n)*"
        "flare samples drawn in 4 calls\n");
}

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Tools/build-player-data/AnimationClipSource.h"

// The sample controller loads from the player's resources with its block, its names and the binding of Slide.
TEST_F(PlayerRunTest, TheSampleControllerLoadsFromTheResourcesWithItsBlockAndBinding)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            ResourceManager* resources = GetResourceManagerPtr();
            Check(resources != nullptr, 2, "resource manager");
            const ResourceManager::Range range = resources->GetPathRange(sample_clips::kControllerResource);
            Check(range.first != range.second, 3, "the sample controller's path");
            // As a script's load by path takes it: its dependencies first.
            const InstanceID id = range.first->second.GetInstanceID();
            resources->PreloadDependencies(id);
            AnimatorController* controller = dynamic_cast<AnimatorController*>(LoadObjectByInstanceID(id));
            Check(controller != nullptr, 4, "the sample controller");
            const kestrane::ControllerConstant* constant = controller->GetControllerConstant();
            Check(constant != nullptr && constant->m_LayerCount == 1, 5, "the controller's block");
            const kestrane::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
            const RuntimeAnimatorController::AnimationClipVector clips = controller->GetAnimationClips();
            const AnimationClip* clip = clips.size() == 1 ? static_cast<AnimationClip*>(clips[0]) : nullptr;
            const AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
            std::fprintf(stderr, "sample controller '%s': states %s and %s, clip %s, %d animated transforms\n",
                         controller->GetName(),
                         controller->StringFromID(machine.m_StateConstantArray[0]->m_NameID).c_str(),
                         controller->StringFromID(machine.m_StateConstantArray[1]->m_NameID).c_str(),
                         clip != nullptr ? clip->GetName() : "none",
                         bindings != nullptr ? bindings->animatedTransformCount : -1);
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "sample controller 'SampleController': states Slide and Back, clip Slide, 1 animated transforms\n");
}

#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Interfaces/ICaptureScreenshot.h"
#include "Tools/build-player-data/LightmapSampleSceneSource.h"

namespace
{
// The baked-lighting sample's scene, loaded additively and waited for; its handle.
int32_t LoadLightmapSample()
{
    LoadSceneParameters additive;
    additive.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
    LoadSceneOperation* load = GetSceneManager().LoadSceneAsync(lightmap_sample_scene::kSceneName, -1, additive, false);
    Check(load != nullptr, 30, "the lightmap sample is listed");
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const int32_t handle = load->GetScene().GetHandle();
    load->Release();
    return handle;
}

// The baked index of the named quad of the scene.
int LightmapIndexOf(int32_t sceneHandle, const char* quad)
{
    ZorvaScene* scene = GetSceneManager().GetSceneByHandle(sceneHandle);
    GameObject* root = scene != nullptr ? FindRoot(*scene, quad) : nullptr;
    MeshRenderer* renderer = root != nullptr ? root->QueryComponent<MeshRenderer>() : nullptr;
    return renderer != nullptr ? renderer->GetRendererData().lightmapIndex : -1;
}

int ActiveLightmapCount()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? int(settings->GetLightmaps().size()) : -1;
}

// Whether the captured screen shows, across the middle of its upper and lower half, the upper quad's texel of
// lightmap 0's left half and the lower quad's of lightmap 1's right half, each times the material's colour.
bool ShowsBothLightmaps(const std::string& png)
{
    using namespace lightmap_sample_scene;
    const auto lit = [](const uint8_t(&texel)[3])
    {
        std::array<int, 3> rgb = {};
        for (int i = 0; i < 3; ++i)
            rgb[size_t(i)] = int(std::lround(texel[i] * kAlbedo[i]));
        return rgb;
    };
    // Rows clear of the first scene's screen-space interface, which draws over every camera.
    return ShowsAtCentreColumn(png, {{3, 20, lit(kLightmapHalves[0][0])}, {3, 5, lit(kLightmapHalves[1][1])}}, 3);
}

std::string s_LightmapScreenshot;

// Between frames of the application: loads the sample additively and has the next presented frame captured,
// reads that capture, loads a second copy, unloads the first and has the next frame captured, reads it, unloads
// the second copy and ends the application.
class LightmapSampleController : public PresentSteppedController
{
private:
    void Step() override
    {
        if (m_Step == 0)
        {
            Check(ActiveLightmapCount() == 0, 2, "the first scene bakes no lightmap");
            m_First = LoadLightmapSample();
            Check(ActiveLightmapCount() == 2, 3, "the sample's lightmaps appended to the first scene's settings");
            Check(LightmapIndexOf(m_First, "LightmappedUpper") == 0 &&
                      LightmapIndexOf(m_First, "LightmappedLower") == 1,
                  4, "nothing before them: the indices stay");
            RequestScreenshotCapture(s_LightmapScreenshot.c_str(), 1);
        }
        else if (m_Step == 1)
        {
            Check(WaitForScreenshotStore(), 5, "the frame with the sample captured");
            Check(ShowsBothLightmaps(s_LightmapScreenshot), 6, "the quads show their lightmaps' halves");
            m_Second = LoadLightmapSample();
            Check(ActiveLightmapCount() == 4 && LightmapIndexOf(m_Second, "LightmappedUpper") == 2 &&
                      LightmapIndexOf(m_Second, "LightmappedLower") == 3,
                  7, "the second copy's lightmaps and indices behind the first's");
            Check(GetSceneManager().UnloadSceneSync(*GetSceneManager().GetSceneByHandle(m_First), 0), 8,
                  "the first copy unloaded");
            Check(ActiveLightmapCount() == 2 && LightmapIndexOf(m_Second, "LightmappedUpper") == 0 &&
                      LightmapIndexOf(m_Second, "LightmappedLower") == 1,
                  9, "the second copy's lightmaps and indices moved down");
            std::remove(s_LightmapScreenshot.c_str());
            RequestScreenshotCapture(s_LightmapScreenshot.c_str(), 1);
        }
        else if (m_Step == 2)
        {
            Check(WaitForScreenshotStore(), 10, "the frame with the second copy captured");
            Check(ShowsBothLightmaps(s_LightmapScreenshot), 11, "the second copy's quads show the same texels");
            Check(GetSceneManager().UnloadSceneSync(*GetSceneManager().GetSceneByHandle(m_Second), 0) &&
                      ActiveLightmapCount() == 0,
                  12, "the first scene's settings empty again");
            ios::RequestTerminateApplication();
        }
        ++m_Step;
    }

    int m_Step = 0;
    int32_t m_First = 0;
    int32_t m_Second = 0;
};
} // namespace

// Loaded additively over the first scene in the running application, the sample's two lightmaps join the active
// settings and its quads show their halves; a second copy's lightmaps go behind them and its quads' indices with
// them, and once the first copy unloads, the second copy's quads point at the lightmaps that moved down and show
// the same texels. The first scene's default settings are directional, the sample's not: the load warns. The game
// does not start, so that nothing of its own comes over the frames.
TEST_F(PlayerRunTest, TheLightmapSampleLoadedAdditivelyShowsItsTwoLightmapsAlsoAfterAnEarlierCopyUnloads)
{
    m_Content = ContentWithoutTheGameStart(m_Folder);
    BuildSampleData();
    s_LightmapScreenshot = m_Folder.Path("lightmaps.png");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PrepareHost(Bundle());
            ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
            Check(RunApplicationWith<LightmapSampleController>("LightmapSampleController") == 0, 13,
                  "the application ends normally");
            ZorvaReleaseRenderingAPI();
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "The loaded level has a different lightmaps mode than the current one. Current: Directional. Loaded: "
        "Non-Directional. Will use: Directional.");
}

#include "Tools/build-player-data/StreamingSampleSceneSource.h"

// The mip-streaming sample opened with "-scene": after a few frames its quad shows the colour of the level that its
// camera's streaming controller keeps (the first upload's level is coarser, the device alone would pick a finer
// one), read from the player's screenshot; the texture's levels came from the scene's stream file.
TEST_F(PlayerRunTest, TheStreamingSampleQuadShowsTheLevelItsControllerKeeps)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output = RunProgram(
        {BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "30", "-timestep", "0.0333333333", "-scene",
         streaming_sample_scene::kSceneName, "-screenshot", m_Folder.Path("streaming.png"), "-documents",
         m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("async texture load")) << output;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("streaming.png"), width, height, pixels) && width > 0 && height > 0);
    // Whether the pixel is within a few steps of the colour.
    const auto shows = [&](uint32_t column, uint32_t row, const uint8_t(&colour)[3])
    {
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(colour[c])) > 3)
                return false;
        return true;
    };
    using namespace streaming_sample_scene;
    for (int32_t level = 0; level < kLevelCount; ++level)
    {
        EXPECT_EQ(level == kStreamedLevel, shows(width / 2, height / 2, kLevelColours[level])) << "level " << level;
        EXPECT_FALSE(shows(width / 2, height / 10, kLevelColours[level])) << "the background above the quad";
    }
}

#include "Tools/build-player-data/Physics2DSampleSceneSource.h"

// The 2D physics sample opened with "-scene" on fixed 0.02 s frames: the probe logs the falling body's y once per
// fixed step, each drop 9.81 x 0.02² longer than the one before; the screenshot shows the red body below its
// start near the last logged y, the sleeping green body still at its start and the static ground in place.
TEST_F(PlayerRunTest, ThePhysics2DSampleBodyFallsStepByStepBesideASleepingOne)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "20", "-timestep", "0.02",
                    "-scene", physics2d_sample_scene::kSceneName, "-screenshot", m_Folder.Path("physics2d.png"),
                    "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches",
                    m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace physics2d_sample_scene;
    std::vector<double> ys;
    for (size_t at = output.find(kProbeLine); at != std::string::npos; at = output.find(kProbeLine, at + 1))
        ys.push_back(std::strtod(output.c_str() + at + std::strlen(kProbeLine), nullptr));
    ASSERT_GE(ys.size(), 10u) << output;
    EXPECT_NEAR(kStartY, ys.front(), 1e-4);
    for (size_t i = 2; i < ys.size(); ++i)
        EXPECT_NEAR(9.81 * 0.02 * 0.02, (ys[i - 1] - ys[i]) - (ys[i - 2] - ys[i - 1]), 1e-4) << "step " << i;
    // The ray the falling body casts down at its start meets the ground's top edge.
    const size_t ray = output.find(kRayLine);
    ASSERT_NE(std::string::npos, ray) << output;
    EXPECT_NEAR(kStartY - (kGroundY + kSpriteSize / 2), std::strtod(output.c_str() + ray + std::strlen(kRayLine), nullptr),
                1e-4);
    // No error line (the device's extension list names "GL_KHR_no_error").
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("physics2d.png"), width, height, pixels) && width > 0 && height > 0);
    const double unit = height / (2.0 * kCameraSize);
    const auto column = [&](float x) { return uint32_t(width / 2.0 + x * unit); };
    const auto row = [&](double y) { return uint32_t(height / 2.0 - y * unit); };
    const auto shows = [&](uint32_t c, uint32_t r, const uint8_t(&colour)[3])
    {
        const uint8_t* p = &pixels[(size_t(r) * width + c) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int(colour[i])) > 8)
                return false;
        return true;
    };
    EXPECT_TRUE(shows(column(kSleepingX), row(kStartY), kSleepingColour)) << "the sleeping body at its start";
    EXPECT_TRUE(shows(column(0.0f), row(kGroundY), kGroundColour)) << "the ground";
    EXPECT_FALSE(shows(column(kFallingX), row(kStartY), kFallingColour)) << "the falling body left its start";
    // The picture may be a step behind or ahead of the last logged line; a step is at most 0.1 units here.
    EXPECT_TRUE(shows(column(kFallingX), row(ys.back() - 0.1), kFallingColour)) << "the falling body near y "
                                                                                  << ys.back();
}

// The sample's box falls onto the ground box and stays there: just above the ground's top edge, in the box's
// column, the box is drawn; below the ground the background shows. Its probe hears the landing and the rest.
// Beside it the hinged chain hangs where it started.
TEST_F(PlayerRunTest, ThePhysics2DSampleBoxComesToRestOnTheGroundBox)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "200", "-timestep", "0.02",
                    "-scene", physics2d_sample_scene::kSceneName, "-screenshot", m_Folder.Path("resting.png"),
                    "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches",
                    m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace physics2d_sample_scene;
    // The box's probe: one enter when it lands, then a stay in every fixed step (one falling-body line
    // between two stays) until the box falls asleep, each naming the ground; it never leaves.
    std::istringstream lines(output);
    int enters = 0, stays = 0, others = 0, stepsSinceStay = -1;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(kProbeLine, 0) == 0 && stepsSinceStay >= 0)
            ++stepsSinceStay;
        if (line.rfind(kBoxCollisionLine, 0) != 0)
            continue;
        if (line.rfind(kBoxEnterLine, 0) == 0)
        {
            ++enters;
            stepsSinceStay = 0;
        }
        else if (line.rfind(kBoxStayLine, 0) == 0)
        {
            ++stays;
            EXPECT_EQ(1, stepsSinceStay) << "stay " << stays;
            stepsSinceStay = 0;
        }
        else
            ++others;
        EXPECT_NE(std::string::npos, line.find("contacts")) << line;
    }
    EXPECT_EQ(1, enters) << output;
    EXPECT_EQ(0, others) << output;
    EXPECT_GE(stays, 20) << "the box rests at least 0.4 s before it sleeps";
    EXPECT_LT(stays, 150) << "a sleeping box hears no stays";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("resting.png"), width, height, pixels) && width > 0 && height > 0);
    const double unit = height / (2.0 * kCameraSize);
    const auto shows = [&](double x, double y, const uint8_t(&colour)[3])
    {
        const uint32_t c = uint32_t(width / 2.0 + x * unit);
        const uint32_t r = uint32_t(height / 2.0 - y * unit);
        if (c >= width || r >= height)
            return false;
        const uint8_t* p = &pixels[(size_t(r) * width + c) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int(colour[i])) > 8)
                return false;
        return true;
    };
    const double groundTop = kGroundY + kSpriteSize * 0.5;
    // Both colliders carry the contact offset as a skin: the box rests that far above the edge.
    const double skin = 0.025;
    EXPECT_TRUE(shows(kBoxX, groundTop + skin + 1.5 / unit, kBoxColour)) << "the box on the ground";
    EXPECT_TRUE(shows(kBoxX, groundTop + kSpriteSize - 1.5 / unit, kBoxColour)) << "the box's top";
    // The hinged chain still hangs below its anchor; without its joints it would have fallen out of the picture.
    for (int i = 0; i < kChainLinks; ++i)
        EXPECT_TRUE(shows(kChainX, kChainAnchorY - (i + 0.5) * kSpriteSize, kChainColours[i])) << "chain link " << i;
    EXPECT_FALSE(shows(kBoxX, groundTop + kSpriteSize + skin + 2.0 / unit, kBoxColour)) << "nothing above the box";
    EXPECT_FALSE(shows(kBoxX, kBoxStartY, kBoxColour)) << "the box left its start";
    EXPECT_TRUE(shows(kBoxX, kGroundY, kGroundColour)) << "the ground";
    const uint8_t background[3] = {uint8_t(kBackground[0] * 255 + 0.5f), uint8_t(kBackground[1] * 255 + 0.5f),
                                   uint8_t(kBackground[2] * 255 + 0.5f)};
    EXPECT_TRUE(shows(kBoxX, kGroundY - kSpriteSize * 0.75, background)) << "the background below the ground";
}

#include "Tools/build-player-data/PhysicsSampleSceneSource.h"

// The 3D physics sample on 0.1 s frames: the kit starts and stops without an error line, and the probe counts
// one fixed update of 0.02 s for each fixed step the game time holds, and hears of the trigger and the ground. The 30
// frames that take input and the scene's frames under the splash screen's fade before them (kPhysics3DFrames) span
// 0.1 s less than their count (the first frame is at time 0, with its first fixed step): 1 + 5 fixed updates a frame
// after the first. By then the cube has fallen
// onto the ground and rests there: its height is the ground's top plus half its size, and the last frame shows
// its colour where it rests.
namespace
{
const int kPhysics3DFrames = 30 + SplashFadeFrames(0.1);
const int kPhysics3DFixedUpdates = 1 + 5 * (kPhysics3DFrames - 1);
} // namespace

TEST_F(PlayerRunTest, ThePhysics3DSampleStepsInEveryFixedUpdate)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output = RunProgram(
        {BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "30", "-timestep", "0.1", "-scene",
         physics_sample_scene::kSceneName, "-screenshot", m_Folder.Path("physics3d.png"), "-documents",
         m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace physics_sample_scene;
    int count = 0;
    double lastY = 0.0;
    for (size_t at = output.find(kProbeLine); at != std::string::npos; at = output.find(kProbeLine, at + 1))
    {
        const char* number = output.c_str() + at + std::strlen(kProbeLine);
        char* end = nullptr;
        EXPECT_EQ(++count, std::strtol(number, &end, 10));
        ASSERT_EQ(0, std::strncmp(end, kProbeStep, std::strlen(kProbeStep)));
        EXPECT_NEAR(0.02, std::strtod(end + std::strlen(kProbeStep), &end), 1e-6) << count;
        ASSERT_EQ(0, std::strncmp(end, kProbeHeight, std::strlen(kProbeHeight)));
        lastY = std::strtod(end + std::strlen(kProbeHeight), nullptr);
        if (count == 1)
        {
            EXPECT_NEAR(kCubeStart[1], lastY, 1e-4);
        }
    }
    EXPECT_EQ(kPhysics3DFixedUpdates, count);
    EXPECT_NEAR(kCubeRestY, lastY, 0.01);

    // The cube falls through the trigger plate, entering and leaving it once, before it lands: one collision
    // enter naming the ground, then a stay after every later fixed update, each with the box's four contacts.
    const auto occurrences = [&](const std::string& text, size_t from) {
        int n = 0;
        for (size_t at = output.find(text, from); at != std::string::npos; at = output.find(text, at + 1))
            ++n;
        return n;
    };
    const std::string entered = std::string(kTriggerProbe) + "OnTriggerEnter " + kCubeName + "\n";
    const std::string left = std::string(kTriggerProbe) + "OnTriggerExit " + kCubeName + "\n";
    const std::string landed = std::string(kProbeCollision) + "OnCollisionEnter " + kGroundName + " contacts 4\n";
    const std::string stays = std::string(kProbeCollision) + "OnCollisionStay " + kGroundName + " contacts 4\n";
    EXPECT_EQ(1, occurrences(entered, 0));
    EXPECT_EQ(1, occurrences(left, 0));
    EXPECT_EQ(1, occurrences(landed, 0));
    EXPECT_LT(output.find(entered), output.find(left));
    ASSERT_LT(output.find(left), output.find(landed));
    const size_t landing = output.find(landed);
    EXPECT_EQ(occurrences(kProbeLine, landing), occurrences(stays, landing));
    EXPECT_EQ(occurrences(std::string(kProbeCollision) + "OnCollision", 0), occurrences(stays, 0) + 1);

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("physics3d.png"), width, height, pixels) && width > 0 && height > 0);
    // The resting cube's centre through the camera, which looks along +z.
    const double slope = std::tan(kFieldOfView * 0.5 * 3.14159265358979 / 180.0);
    const double ndcY = (kCubeRestY - kCameraPosition[1]) / (kCubeStart[2] - kCameraPosition[2]) / slope;
    const uint32_t row = uint32_t(height * (0.5 - 0.5 * ndcY));
    const auto shows = [&](uint32_t column, uint32_t r, const float(&colour)[3])
    {
        const uint8_t* p = &pixels[(size_t(r) * width + column) * 4];
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(std::lround(colour[c] * 255.0f))) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(shows(width / 2, row, kCubeColor)) << row;
    EXPECT_TRUE(shows(width / 10, row, kGroundColor)) << "the ground beside the cube";
    // The trigger plate above the resting cube.
    const double plateY = (kTriggerCentre[1] - kCameraPosition[1]) / (kTriggerCentre[2] - kCameraPosition[2]) / slope;
    EXPECT_TRUE(shows(width / 2, uint32_t(height * (0.5 - 0.5 * plateY)), kTriggerColor)) << "the trigger plate";
    EXPECT_FALSE(shows(width / 2, height / 10, kCubeColor)) << "the background high above";
    // The box dropped on the concave dish rests on its middle, its centre half its size above the dish's lowest
    // point; the dish shows beside it.
    const double aspect = double(width) / double(height);
    const auto column = [&](double x, double z)
    { return uint32_t(width * (0.5 + 0.5 * (x - kCameraPosition[0]) / (z - kCameraPosition[2]) / (slope * aspect))); };
    const auto rowOf = [&](double y, double z)
    { return uint32_t(height * (0.5 - 0.5 * (y - kCameraPosition[1]) / (z - kCameraPosition[2]) / slope)); };
    const double dropY = kDishCentre[1] + 0.5 * kDropSize;
    EXPECT_TRUE(shows(column(kDishCentre[0], kDishCentre[2]), rowOf(dropY, kDishCentre[2]), kDropColor))
        << "the dropped box at rest";
    EXPECT_FALSE(shows(column(kDishCentre[0], kDishCentre[2]), rowOf(dropY + kDropSize, kDishCentre[2]), kDropColor))
        << "nothing of the box above its resting place";
    EXPECT_TRUE(shows(column(kDishCentre[0] + 0.6, kDishCentre[2]), rowOf(kDishCentre[1] + 0.05, kDishCentre[2]),
                      kDishColor))
        << "the dish beside the box";

    // The door's probe logs its hinge angle every fixed step: it swings at its motor's speed and stops at the
    // limit, where the picture shows it, and no longer where it hung closed.
    int hingeUpdates = 0;
    double angle = 0.0, widest = 0.0;
    for (size_t at = output.find(kHingeProbeLine); at != std::string::npos; at = output.find(kHingeProbeLine, at + 1))
    {
        char* end = nullptr;
        EXPECT_EQ(++hingeUpdates, std::strtol(output.c_str() + at + std::strlen(kHingeProbeLine), &end, 10));
        ASSERT_EQ(0, std::strncmp(end, kHingeProbeAngle, std::strlen(kHingeProbeAngle)));
        angle = std::strtod(end + std::strlen(kHingeProbeAngle), nullptr);
        widest = std::max(widest, angle);
        if (hingeUpdates == 10)
        {
            EXPECT_GT(angle, 5.0) << "the motor turns the door";
        }
    }
    EXPECT_EQ(kPhysics3DFixedUpdates, hingeUpdates);
    EXPECT_NEAR(kDoorLimit, angle, 1.5);
    EXPECT_LT(widest, kDoorLimit + 2.0);
    const auto pixelOf = [&](double x, double y, double z, uint32_t& column, uint32_t& r) {
        const double depth = z - kCameraPosition[2];
        column = uint32_t(width * (0.5 + 0.5 * (x - kCameraPosition[0]) / depth / (slope * aspect)));
        r = uint32_t(height * (0.5 - 0.5 * (y - kCameraPosition[1]) / depth / slope));
    };
    const double turn = kDoorLimit * 3.14159265358979 / 180.0;
    uint32_t doorColumn = 0, doorRow = 0;
    pixelOf(kDoorHinge[0] + 0.5 * kDoorSize[0] * std::cos(turn), kDoorHinge[1],
            kDoorHinge[2] - 0.5 * kDoorSize[0] * std::sin(turn), doorColumn, doorRow);
    EXPECT_TRUE(shows(doorColumn, doorRow, kDoorColor)) << "the door at its limit, column " << doorColumn;
    pixelOf(kDoorHinge[0] + 0.9 * kDoorSize[0], kDoorHinge[1], kDoorHinge[2], doorColumn, doorRow);
    EXPECT_FALSE(shows(doorColumn, doorRow, kDoorColor))
        << "where the closed door's far end hung, column " << doorColumn;
    EXPECT_EQ(std::string::npos, output.find("Couldn't load physics"));
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
}

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/HingeJoint.h"

// The 3D physics sample damaged as a review found it: a game object's list names, in place of its box collider, an
// object the file cannot hold, and the door's upper hinge limit is not a number. The player logs both repairs and
// runs to its last frame: the collider, listed again by the repair, is awoken with the scene once its transform is
// whole, and the door, whose upper limit keeps its default of 0, stays closed against it under its motor.
TEST_F(PlayerRunTest, ADamagedPhysics3DSampleLogsItsRepairsAndRunsToItsLastFrame)
{
    using namespace physics_sample_scene;
    BuildGameData();
    const std::string file =
        "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content", kSceneName));
    ChangeDataFile(file,
                   [](const SerializedFile& opened, std::string& bytes)
                   {
                       size_t listed = std::string::npos, limit = std::string::npos;
                       for (const SerializedObjectRecord& record : opened.GetObjects())
                       {
                           const RuntimeType* type = opened.GetTypes()[record.typeIndex].type;
                           const std::string data = bytes.substr(record.byteStart, record.byteSize);
                           if (type == TypeOf<GameObject>() && listed == std::string::npos)
                               for (uint32_t i = 0; i < ReadUInt32(data, 0) && 4 + kReference * (i + 1) <= data.size();
                                    ++i)
                               {
                                   int64_t pathID = 0;
                                   std::memcpy(&pathID, data.data() + 4 + kReference * i + 4, 8);
                                   if (opened.GetObjectType(pathID) == TypeOf<BoxCollider>())
                                       listed = record.byteStart + FirstComponentPathID(data) + kReference * i;
                               }
                           if (type == TypeOf<HingeJoint>())
                           {
                               // The door's limits: 0 and kDoorLimit; no other stored value of the hinge is kDoorLimit.
                               const float stored = kDoorLimit;
                               const size_t at = data.find(std::string(reinterpret_cast<const char*>(&stored), 4));
                               if (at != std::string::npos)
                                   limit = record.byteStart + at;
                           }
                       }
                       // A game object's list names a box collider, and the door's limit is stored.
                       if (listed == std::string::npos || bytes[listed] != 0 || limit == std::string::npos)
                           return false;
                       bytes[listed] = char(0xF0);
                       const float nan = std::numeric_limits<float>::quiet_NaN();
                       std::memcpy(&bytes[limit], &nan, 4);
                       return true;
                   });
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "30", "-timestep", "0.1", "-scene",
                    kSceneName, "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"),
                    "-caches", m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_NE(std::string::npos,
              output.find("CheckConsistency: GameObject does not reference component BoxCollider. Fixing."));
    const std::string refused = std::string("HingeJoint '") + kDoorName +
                                "': stored values that are not finite are refused and keep their defaults: "
                                "m_Limits.max nan (now 0)";
    const size_t first = output.find(refused);
    EXPECT_NE(std::string::npos, first) << output.substr(0, 4000);
    EXPECT_EQ(std::string::npos, output.find(refused, first + 1)) << "one warning";
    EXPECT_NE(std::string::npos, output.find("Ran 30 frames"));
    int hingeUpdates = 0;
    double widest = 0.0;
    for (size_t at = output.find(kHingeProbeLine); at != std::string::npos; at = output.find(kHingeProbeLine, at + 1))
    {
        char* end = nullptr;
        EXPECT_EQ(++hingeUpdates, std::strtol(output.c_str() + at + std::strlen(kHingeProbeLine), &end, 10));
        ASSERT_EQ(0, std::strncmp(end, kHingeProbeAngle, std::strlen(kHingeProbeAngle)));
        const double angle = std::strtod(end + std::strlen(kHingeProbeAngle), nullptr);
        ASSERT_TRUE(std::isfinite(angle)) << hingeUpdates;
        widest = std::max(widest, std::fabs(angle));
    }
    EXPECT_EQ(kPhysics3DFixedUpdates, hingeUpdates);
    EXPECT_LT(widest, 2.0) << "the door keeps within its limits of 0 and 0";
}

// Presses through the camera's 3D ray: one on the empty sky above the resting cube, then one on the cube's centre
// on the screen (750 x 1334, counted from the bottom left). Only the second reaches the cube's probe, as a press
// and then a release.
TEST_F(PlayerRunTest, ThePhysics3DSampleCubeTakesThePressesOverIt)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    m_Folder.WriteFile("press.txt", "140 down 375 1250\n141 up 375 1250\n150 down 375 494\n151 up 375 494\n");
    int status = -1;
    const std::string output = RunProgram(
        {BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "180", "-timestep", "0.02", "-scene",
         physics_sample_scene::kSceneName, "-input", m_Folder.Path("press.txt"), "-documents",
         m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string press = std::string(physics_sample_scene::kProbeCollision) + "OnMousePress\n";
    const std::string release = std::string(physics_sample_scene::kProbeCollision) + "OnMouseRelease\n";
    const size_t pressed = output.find(press);
    ASSERT_NE(std::string::npos, pressed);
    EXPECT_EQ(std::string::npos, output.find(press, pressed + 1));
    const size_t released = output.find(release);
    ASSERT_NE(std::string::npos, released);
    EXPECT_LT(pressed, released);
    EXPECT_EQ(std::string::npos, output.find(release, released + 1));
    EXPECT_EQ(std::string::npos, output.find("not played"));
}

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// The built-in shaders of the deferred paths and the setting of each (-1: none, found by name).
const std::pair<const char*, int32_t> kDeferredBuiltinShaders[] = {
    {"Hidden/Internal-DeferredShading", kBuiltinShaderDeferredShading},
    {"Hidden/Internal-DeferredReflections", kBuiltinShaderDeferredReflections},
    {"Hidden/Internal-PrePassLighting", kBuiltinShaderLegacyDeferredLighting},
    {"Hidden/Internal-MotionVectors", kBuiltinShaderMotionVectors},
    {"Hidden/Internal-CombineDepthNormals", -1},
};

// The deferred paths' built-in shaders load from the data and their programs run on the device; the graphics
// settings name each for its pass, and the device set-up lets a camera take both deferred paths.
TEST_F(PlayerRunTest, TheDeferredPathsBuiltinShadersLoadAndTheGraphicsSettingsNameThem)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            for (const auto& entry : kDeferredBuiltinShaders)
            {
                Shader* shader = GetScriptMapperPtr()->FindShader(entry.first);
                Check(shader != nullptr, 2, entry.first);
                SubProgram* variant = AppliedVertexVariant(*shader);
                Check(variant != nullptr && variant->GetGpuProgram() != nullptr, 3, entry.first);
                if (entry.second >= 0)
                    Check(static_cast<Shader*>(GetGraphicsSettings().GetBuiltinShaderSettings(entry.second).m_Shader) ==
                              shader,
                          4, entry.first);
            }
            Check(GetGraphicsCaps().supportsDeferredShading && GetGraphicsCaps().supportsDeferredLighting, 5,
                  "the device takes both deferred paths");
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

#include "Runtime/Camera/ReflectionProbe.h"
#include "Tools/build-player-data/ReflectionProbeSampleSceneSource.h"

namespace
{
std::string s_ProbeScreenshot;

// Whether the captured screen shows, at each point of the probe sample's view, the colour it should: the block's
// side, which only the probe sees, at the mirror's centre; the block's front at the block; the camera's black
// background between them and above the mirror. A point that does not is reported on stderr.
bool ShowsTheReflectedBlock(const std::string& png)
{
    using namespace reflection_probe_sample_scene;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Check(ReadPNG(png, width, height, pixels) && width > 0 && height > 0, 32, "a PNG of the screen");
    const float perUnit = float(height) / (2.0f * kCameraSize);
    const std::array<int, 3> front = {kBlockFrontColor[0], kBlockFrontColor[1], kBlockFrontColor[2]},
                             side = {kBlockSideColor[0], kBlockSideColor[1], kBlockSideColor[2]}, black = {0, 0, 0};
    const struct
    {
        float x, y;
        std::array<int, 3> rgb;
    } points[] = {{kMirrorX, 0.0f, side},
                  {kMirrorX, 0.3f, side},
                  {kBlockX, 0.0f, front},
                  {kX + 0.03f, 0.0f, black},
                  {kMirrorX, 0.9f, black}};
    for (const auto& point : points)
    {
        const uint32_t column = uint32_t(float(width) / 2 + (point.x - kX) * perUnit);
        const uint32_t row = uint32_t(float(height) / 2 - point.y * perUnit);
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - point.rgb[size_t(i)]) > 4)
            {
                std::fprintf(stderr, "(%u, %u) shows (%d, %d, %d)\n", column, row, p[0], p[1], p[2]);
                return false;
            }
    }
    return true;
}

// The realtime texture the sample's probe renders into, once it has rendered.
Texture* ProbeSampleTexture(int32_t sceneHandle)
{
    ZorvaScene* scene = GetSceneManager().GetSceneByHandle(sceneHandle);
    GameObject* root = scene != nullptr ? FindRoot(*scene, "ProbeSampleProbe") : nullptr;
    ReflectionProbe* probe = root != nullptr ? root->QueryComponent<ReflectionProbe>() : nullptr;
    return probe != nullptr ? probe->GetTexture() : nullptr;
}

// Between frames of the application: loads the probe sample additively, lets two frames render it and has the
// next presented frame captured, reads that capture and ends the application.
class ReflectionProbeSampleController : public PresentSteppedController
{
private:
    void Step() override
    {
        if (m_Step == 0)
        {
            LoadSceneParameters additive;
            additive.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
            LoadSceneOperation* load =
                GetSceneManager().LoadSceneAsync(reflection_probe_sample_scene::kSceneName, -1, additive, false);
            Check(load != nullptr, 2, "the reflection-probe sample is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            m_Scene = load->GetScene().GetHandle();
            load->Release();
        }
        else if (m_Step == 2)
        {
            Check(ProbeSampleTexture(m_Scene) != nullptr, 3, "the probe rendered its realtime texture");
            RequestScreenshotCapture(s_ProbeScreenshot.c_str(), 1);
        }
        else if (m_Step == 3)
        {
            Check(WaitForScreenshotStore(), 4, "the frame with the sample captured");
            Check(ShowsTheReflectedBlock(s_ProbeScreenshot), 5, "the mirror shows the block beside it");
            Check(GetSceneManager().UnloadSceneSync(*GetSceneManager().GetSceneByHandle(m_Scene), 0), 6,
                  "the sample unloaded");
            ios::RequestTerminateApplication();
        }
        ++m_Step;
    }

    int m_Step = 0;
    int32_t m_Scene = 0;
};
} // namespace

// Loaded additively over the first scene in the running application, the sample's realtime probe renders every
// frame through the hidden probe camera, and the mirror, smaller than the view, shows the side of the block beside
// it, which the camera, seeing the block's front, cannot see. The game does not start.
TEST_F(PlayerRunTest, TheReflectionProbeSampleMirrorShowsTheBlockBesideItThroughItsRealtimeProbe)
{
    m_Content = ContentWithoutTheGameStart(m_Folder);
    BuildSampleData();
    s_ProbeScreenshot = m_Folder.Path("probes.png");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PrepareHost(Bundle());
            ios::RunLoop::Main().SetClock(&AppClock, &AppSleep);
            Check(RunApplicationWith<ReflectionProbeSampleController>("ReflectionProbeSampleController") == 0, 13,
                  "the application ends normally");
            ZorvaReleaseRenderingAPI();
            ios::UNUserNotificationCenter::Current().WaitUntilIdle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

#pragma once
// The bridge's tests with GameKit present: the stand-in installed before the bridge's one load, the module's
// script side recording every call, a root view controller to present from, the platform log read back and
// every completion run by the test, on a thread of its own, in the order the test picks. Each test starts
// with the bridge, the queue and GameKit as new, and ends with no callback held and no texture left. The
// module's script side is the real one, so every answer also runs through it.

#include "Classes/ZorvaAppController.h"
#include "Platform/iOS/GameKit/GKAchievement.h"
#include "Platform/iOS/GameKit/GKLeaderboard.h"
#include "Platform/iOS/GameKit/GKPlayer.h"
#include "Platform/iOS/Image.h"
#include "Platform/iOS/SystemLog.h"
#include "Platform/iOS/ViewController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterAchievements.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterViews.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/GameCenter/GameCenterBindings.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GameCenterRecorder.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace gamecentertest
{
// GameKit is present in this program from before its first use: the bridge loads it once per process.
inline const bool s_GameKitInstalled = []
{
    ios::InstallGameKit();
    return true;
}();

inline std::mutex s_PlatformLogMutex;
inline std::vector<std::string> s_PlatformLog;

inline void RecordPlatformLog(const char* line)
{
    std::lock_guard<std::mutex> lock(s_PlatformLogMutex);
    s_PlatformLog.push_back(line);
}

inline std::vector<std::string> PlatformLog()
{
    std::lock_guard<std::mutex> lock(s_PlatformLogMutex);
    return s_PlatformLog;
}

// An opaque image of that many pixels, as GameKit hands photos and achievement images over.
inline std::shared_ptr<ios::Image> MakeImage(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xC0);
    png_image writer = {};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = width;
    writer.height = height;
    writer.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&writer, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> png(size);
    png_image_write_to_memory(&writer, png.data(), &size, 0, rgba.data(), 0, nullptr);
    return ios::Image::FromPNGData(png.data(), size);
}

inline std::shared_ptr<ios::GKPlayer> KnownPlayer(const char* id, const char* alias, uint32_t photoSize)
{
    std::shared_ptr<ios::GKPlayer> player = std::make_shared<ios::GKPlayer>(
        std::string(id), alias != nullptr ? std::optional<std::string>(alias) : std::nullopt);
    player->setPhoto(photoSize != 0 ? MakeImage(photoSize, photoSize) : nullptr);
    ios::GKPlayer::AddKnownPlayer(player);
    return player;
}

// A score on the board by the player, a day and three quarters of a second after 1970.
inline std::shared_ptr<ios::GKScore> Score(const char* board, int64_t value, const char* player, int64_t rank)
{
    std::shared_ptr<ios::GKScore> score = std::make_shared<ios::GKScore>(std::string(board));
    score->value = value;
    score->date = 86400.75;
    score->formattedValue = std::to_string(value) + " pts";
    score->player = std::make_shared<ios::GKPlayer>(std::string(player), std::nullopt);
    score->rank = rank;
    return score;
}

class RootController : public ZorvaAppController
{
public:
    explicit RootController(ios::ViewController* root) { setRootController(root); }
    ~RootController() override
    {
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        SetShellRequestHandler(kShellRequestHomeIndicator, nullptr);
        SetShellRequestHandler(kShellRequestSystemGestures, nullptr);
    }
};
} // namespace gamecentertest

class GameCenterBridgeTest : public EngineTest
{
protected:
    static constexpr const char* kPlatform = "ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::";
    static constexpr const char* kLeaderboard = "ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::";

    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Game Center Domain", std::initializer_list<const char*>{gamecentertest::kGameCenterModuleImage});
        ios::ResetGameKit();
        ResetBridge();
        gamecentertest::ClearCalls();
        {
            std::lock_guard<std::mutex> lock(gamecentertest::s_PlatformLogMutex);
            gamecentertest::s_PlatformLog.clear();
        }
        ios::SetSystemLogObserver(&gamecentertest::RecordPlatformLog);
        m_AppController = std::make_unique<gamecentertest::RootController>(&m_Root);
        // The focus moves only in a player with its build settings.
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        SetPlayerFocus(true, true);
        m_ScriptFixture = std::make_unique<gamecentertest::GameCenterScriptFixture>();
    }

    void TearDown() override
    {
        ios::SetSystemLogObserver(nullptr);
        ios::ResetGameKit();
        ResetBridge();
        m_AppController.reset();
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EXPECT_EQ(0u, GameCenterHeldCallbackCount()) << "a request kept its callback";
        m_ScriptFixture.reset();
        m_Scripts.reset();
        EngineTest::TearDown();
    }

    static void ResetBridge()
    {
        GameCenterRemovePlayerLoopCallback();
        GameCenterInstallPlayerLoopCallback();
        GameCenter::GcLocalUser::GetInstance().Forget();
        GameCenter::ForgetAchievementCache();
        ForgetGameCenterViews();
    }

    // The native end a script reaches under the full name it asks for.
    template <class Function> static Function* Call(const char* prefix, const char* member)
    {
        const std::string name = std::string(prefix) + member;
        Function* function = reinterpret_cast<Function*>(Tarvik::ResolveInternalCall(name.c_str()));
        EXPECT_NE(nullptr, function) << name;
        return function;
    }

    // One frame's pass of "PostLateUpdate/ExecuteGameCenterCallbacks".
    static void Frame()
    {
        PlayerLoopFunction system =
            GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks];
        ASSERT_NE(nullptr, system);
        system();
    }
    // Frames until the queue is empty.
    static void DeliverAll()
    {
        for (int frame = 0; frame < 64 && GameCenterQueuedCallbackCount() != 0; ++frame)
            Frame();
    }

    // The first pending completion whose name starts with the text runs.
    static void Complete(const std::string& name)
    {
        const std::vector<std::string> pending = ios::GameKitPendingCompletions();
        for (size_t i = 0; i < pending.size(); ++i)
            if (pending[i].compare(0, name.size(), name) == 0)
            {
                ios::RunGameKitCompletion(i);
                return;
            }
        ADD_FAILURE() << "no pending completion " << name;
    }
    static size_t PendingIndex(const std::string& name)
    {
        const std::vector<std::string> pending = ios::GameKitPendingCompletions();
        for (size_t i = 0; i < pending.size(); ++i)
            if (pending[i] == name)
                return i;
        ADD_FAILURE() << "no pending completion " << name;
        return pending.size();
    }

    static std::vector<std::string> Texts() { return gamecentertest::Texts(); }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    ios::ViewController m_Root;
    std::unique_ptr<gamecentertest::RootController> m_AppController;
    std::unique_ptr<gamecentertest::GameCenterScriptFixture> m_ScriptFixture;
    BuildSettings* m_Build = nullptr;
};

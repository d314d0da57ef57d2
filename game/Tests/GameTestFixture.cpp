#include "game/Tests/GameTestFixture.h"

// The kits' fixture is compiled into this program as well: the game's tests stand on it.
#include "Platform/Kits/Tests/KitsTestFixture.cpp"

#include "game/board/steps/BoardDelay.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/boot/profile/RewardRolls.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/boot/profile/UnitColors.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/util/tweens/TweenWaits.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Exception.h"

namespace gametest
{
void GameTest::SetUp()
{
    KitsTest::SetUp();
    // Settings assets are read from JSON as the data builder reads them.
    CreateTransferFunctionScriptingTraits();
    CreateJSONTraitsTables();
    m_Resources = CreateObjectFromCode<ResourceManager>();
    SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
    Game::SoundNames::ResetComboStep();
}

void GameTest::TearDown()
{
    Game::PrefabLoader::Clear();
    Game::BoardDelay::Reset();
    Game::RewardRolls::set_Economy(nullptr);
    Game::ViewRegistry::SetPool(nullptr);
    Game::ViewRegistry::ClearPrefabs();
    // The module start-up runs once per run; each test starts as a fresh run would.
    Game::TweenModuleSetup::s_Initialized = false;
    Zorva::Kits::TweenKit::s_OrientOnPath = nullptr;
    Game::DeviceIdentity::Reset();
    Game::DeviceIdentity::Reader = nullptr;
    Game::GameServices::Reset();
    // The client state of this test's run goes with its files; a batch it started ends first.
    EXPECT_TRUE(Game::BackendClient::WaitUntilIdle(10000));
    Game::ClientState::ResetForTests();
    SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
    DeleteObjectAndUnregister(m_Resources);
    SerializationCache::Clear();
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    DestroyTransferFunctionScriptingTraits();
    KitsTest::TearDown();
}

const char* GameTest::ExtraImage() const
{
    return Game::kGameImage;
}

const char* GameTest::ExtraModuleImage() const
{
    return ZorvaEngine::kAssetBundleModuleImage;
}

void GameTest::AddResource(const char* path, Tarvik::Object* scriptObject)
{
    auto* engineObject = Tarvik::Cast<ZorvaEngine::Object>(scriptObject);
    m_Resources->AddResource(path, PPtr<::Object>(static_cast<::Object*>(engineObject->GetCachedPtr())));
}

void GameTest::Drain()
{
    for (int i = 0; i < 8; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
}

std::string GameTest::RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return e.Get()->GetClass()->Name() + std::string(": ") + e.Get()->GetMessage()->ToUtf8();
    }
    return "";
}
} // namespace gametest

// The game's fixtures are compiled into this program as well: the backend tests stand on them.
#include "game/Tests/GameTestFixture.cpp"

#include "game/boot/backend/Tests/BackendFixture.h"

#include "game/boot/profile/UnitColors.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/iOS/NetworkReachability.h"
#include "Runtime/Utilities/TextUtil.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/File.h"

namespace backendtest
{
void BackendTest::SetUp()
{
    FramesTest::SetUp();
    Game::TimeSource::Set(&m_Time);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    Game::ClientState::ResetForTests();
    Game::BackendClient::ResetForTests();
    Game::BackendClient::set_Settings(nullptr);
    Game::DeviceIdentity::Reader =
        Tarvik::Func<Tarvik::String*>::FromLambda([] { return Tarvik::String::New("device-7"); });
    SetOnline(false);
    m_Profile = Tarvik::New<Game::PlayerProfile>();
}

void BackendTest::TearDown()
{
    EXPECT_TRUE(Game::BackendClient::WaitUntilIdle(10000)) << "a batch still runs";
    ios::NetworkReachability::UseHostInterfaces();
    FramesTest::TearDown();
}

void BackendTest::SetOnline(bool online)
{
    ios::NetworkReachability::SetAnswer(true, online ? ios::ReachabilityFlags::kReachable : 0);
}

Game::BackendClient* BackendTest::Client()
{
    return static_cast<Game::BackendClient*>(Game::ClientState::get_Instance()->get_Backend());
}

std::vector<std::string> BackendTest::NamesIn(Tarvik::List<Game::BackendEvent*>* events)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < events->Count(); ++i)
        names.push_back((*events)[i]->get_name()->ToUtf8());
    return names;
}

std::vector<std::string> BackendTest::QueuedNames(Game::BackendClient* client)
{
    return NamesIn(client->CopyQueue());
}

std::string BackendTest::Json(Game::BackendEvent* event)
{
    return Zorva::Kits::JsonConvert::SerializeObject(event)->ToUtf8();
}

std::vector<std::string> BackendTest::OwnKeys(Game::BackendEvent* event)
{
    std::vector<std::string> keys;
    int32_t index = 0;
    for (auto& entry : *event->get_parameters())
        if (index++ >= 17)
            keys.push_back(entry.key->ToUtf8());
    return keys;
}

Tarvik::Object* BackendTest::Parameter(Game::BackendEvent* event, const char* key)
{
    Tarvik::Object* value = nullptr;
    event->get_parameters()->TryGetValue(Tarvik::String::New(key), value);
    return value;
}

std::string BackendTest::Decoded(const std::string& body)
{
    std::string bytes(Base64Decode(nullptr, body.size(), nullptr, 0), '\0');
    bytes.resize(Base64Decode(body.data(), body.size(), bytes.data(), bytes.size()));
    return bytes;
}

std::vector<std::string> BackendTest::StoredNames() const
{
    std::vector<std::string> names;
    rapidjson::Document document;
    document.Parse(ReadData("state/backend.json").c_str());
    if (!document.IsArray())
        return {"<not an array>"};
    for (const auto& event : document.GetArray())
        names.push_back(event["event"].GetString());
    return names;
}

Game::ClientState* BackendTest::Initialized(bool enabled)
{
    Game::ClientState* state = Game::ClientState::get_Instance();
    state->Initialize(m_Profile, enabled);
    return state;
}
} // namespace backendtest

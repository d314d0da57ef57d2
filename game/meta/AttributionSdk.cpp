/*
 * Connects the attribution kit to the client state. Construct or the two-argument constructor
 * supplies the key and store identifier, then Initialize subscribes to the receiver and starts the
 * kit. The first conversion data is reported or queued, and the subscription then ends.
 */
#include "game/meta/AttributionSdk.h"

#include "game/boot/backend/ClientState.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Sdk/AttributionSdkKit.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::AttributionSdkKit;

Tarvik::String* AttributionSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/Attribution");
}

// Has to run before Initialize when the default constructor was used, because both values are null
// until then.
void AttributionSdk::Construct(AttributionSettings* settings)
{
    developerKey = settings->DeveloperKey;
    storeId = settings->StoreId;
}

void AttributionSdk::Initialize(AttributionCallbackReceiver* listener)
{
    receiver = listener;
    // The delegate is kept in a field so that OnConversionData can remove the same one it was
    // added with.
    m_Handler = Tarvik::Action<Tarvik::String*>::Create(this, &AttributionSdk::OnConversionData);
    // Subscribing before the kit starts means that data delivered right at the start still finds a
    // handler.
    receiver->add_ConversionDataReceived(m_Handler);
    // The kit takes the developer key and the store identifier together; debug mode stays off.
    AttributionSdkKit::Init(developerKey, storeId, receiver);
    AttributionSdkKit::SetIsDebug(false);
    AttributionSdkKit::StartSdk();
}

void AttributionSdk::OnConversionData(Tarvik::String* data)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(kConversionMessage));
    ClientState* state = ClientState::get_Instance();
    // Reporting needs an initialised client state; before that, the report is added to the
    // deferred actions, and the closure fetches the state again when it runs.
    if (state->get_IsInitialized())
        state->ReportExternalData(data);
    else
        // The closure lives in collector memory, so it keeps the data alive until the report runs.
        state->get_DeferredActions()->Add(
            Tarvik::Action<>::FromLambda([data] { ClientState::get_Instance()->ReportExternalData(data); }));
    // Removed on both paths, so queued data also counts as the one delivery.
    receiver->remove_ConversionDataReceived(m_Handler);
}
} // namespace Game

TARVIK_REGISTER(Game::AttributionSettings, Game::kGameImage, "Game", "AttributionSettings")
{
    r.Field("DeveloperKey", &Game::AttributionSettings::DeveloperKey);
    r.Field("StoreId", &Game::AttributionSettings::StoreId);
}

TARVIK_REGISTER(Game::AttributionSdk, Game::kGameImage, "Game", "AttributionSdk")
{
    using Game::AttributionSdk;
    r.Constructor<>();
    r.Constructor<Tarvik::String*, Tarvik::String*>();
    r.Method("Construct", &AttributionSdk::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("developerKey", &AttributionSdk::developerKey);
    r.Field("storeId", &AttributionSdk::storeId);
    r.Field("receiver", &AttributionSdk::receiver);
    r.Method("Initialize", &AttributionSdk::Initialize);
    r.Method("OnConversionData", &AttributionSdk::OnConversionData);
}

/*
 * Hands the received text to the current subscribers and keeps nothing, so a handler added after
 * the data has arrived does not get it.
 */
#include "game/boot/AttributionCallbackReceiver.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
void AttributionCallbackReceiver::OnConversionData(Tarvik::String* data)
{
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a handler unsubscribes while it runs.
    if (Tarvik::Action<Tarvik::String*>* handler = ConversionDataReceived)
        handler->Invoke(data);
}
} // namespace Game

TARVIK_REGISTER(Game::AttributionCallbackReceiver, Game::kGameImage, "Game", "AttributionCallbackReceiver")
{
    using Game::AttributionCallbackReceiver;
    r.Field("ConversionDataReceived", &AttributionCallbackReceiver::ConversionDataReceived);
    r.Method("add_ConversionDataReceived", &AttributionCallbackReceiver::add_ConversionDataReceived);
    r.Method("remove_ConversionDataReceived", &AttributionCallbackReceiver::remove_ConversionDataReceived);
    r.Method("OnConversionData", &AttributionCallbackReceiver::OnConversionData);
}

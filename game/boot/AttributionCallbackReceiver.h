#pragma once
// Where the install-attribution SDK delivers its conversion data (one text): it raises
// ConversionDataReceived with it.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
class AttributionCallbackReceiver final : public Tarvik::Object
{
    TARVIK_CLASS(AttributionCallbackReceiver, Tarvik::Object)

public:
    void add_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler)
    {
        Tarvik::AddHandler(ConversionDataReceived, handler);
    }
    void remove_ConversionDataReceived(Tarvik::Action<Tarvik::String*>* handler)
    {
        Tarvik::RemoveHandler(ConversionDataReceived, handler);
    }
    // Called by the SDK.
    void OnConversionData(Tarvik::String* data);

    Tarvik::Action<Tarvik::String*>* ConversionDataReceived = nullptr;
};
} // namespace Game

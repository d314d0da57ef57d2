/*
 * Collects call names in one shared list that is created on first use, whether by a Record or by a
 * reader.
 */
#include "Platform/Kits/Sdk/SdkCallLog.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
Tarvik::List<Tarvik::String*>* SdkCallLog::s_Calls = nullptr;

void SdkCallLog::Record(const char* call)
{
    Calls()->Add(Tarvik::String::New(call));
}

Tarvik::List<Tarvik::String*>* SdkCallLog::Calls()
{
    if (s_Calls == nullptr)
        s_Calls = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    return s_Calls;
}

void SdkCallLog::Clear()
{
    // Drops the list instead of emptying it, so a list fetched earlier keeps its entries.
    s_Calls = nullptr;
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::SdkCallLog, Zorva::Kits::kImage, "Zorva.Kits.Sdk", "SdkCallLog") {}

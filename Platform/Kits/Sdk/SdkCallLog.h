#pragma once
// What the game asked of the SDK stand-ins, one line per call ("Social.Init", "Attribution.GetInstallId"), so
// that tests can see the calls an absent SDK swallows.

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace Zorva::Kits
{
class SdkCallLog final : public Tarvik::Object
{
    TARVIK_CLASS(SdkCallLog, Tarvik::Object)

public:
    static void Record(const char* call);
    // The calls in order since the last Clear (never null).
    static Tarvik::List<Tarvik::String*>* Calls();
    static void Clear();

private:
    static Tarvik::List<Tarvik::String*>* s_Calls;
};
} // namespace Zorva::Kits

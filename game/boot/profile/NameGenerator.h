#pragma once
// Random player names for the profile windows' suggestion: an adjective and a creature, joined by the
// separator.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class NameGenerator final : public Tarvik::Object
{
    TARVIK_CLASS(NameGenerator, Tarvik::Object)

public:
    static constexpr const char* kSeparator = " ";
    static constexpr int32_t kFirstCount = 12;
    static constexpr int32_t kSecondCount = 12;
    static constexpr const char* kFirstWords[kFirstCount] = {"Brave",  "Swift", "Lucky", "Clever", "Mighty", "Quiet",
                                                             "Bright", "Bold",  "Merry", "Nimble", "Sunny",  "Wild"};
    static constexpr const char* kSecondWords[kSecondCount] = {"Fox",   "Otter", "Falcon", "Badger", "Lynx",  "Heron",
                                                               "Panda", "Wolf",  "Tiger",  "Raven",  "Gecko", "Bear"};

    // Engine random: one word of each list.
    static Tarvik::String* RandomName();
};
} // namespace Game

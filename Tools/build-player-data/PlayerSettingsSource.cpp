/*
 * Turns lines of text into writes on a PlayerSettingsFields, using tables that pair a stored name
 * with a pointer to the member it sets. ApplyPlayerSettingsSource cuts each line into a name and a
 * value; ApplyLine then finds the name and converts the value to the field's kind. Lines go
 * straight into the caller's object from top to bottom, so a later line for the same field wins,
 * and a failure leaves the lines before it applied.
 */
#include "Tools/build-player-data/PlayerSettingsSource.h"

#include "Runtime/Misc/PlayerSettings.h"

#include <climits>
#include <cstdlib>
#include <sstream>

namespace
{
// The member pointer lets one loop write any listed field of whichever settings object it is
// given; the two structs below do the same for integers and flags.
struct StringField
{
    const char* name;
    core::string PlayerSettingsFields::*field;
};
struct IntField
{
    const char* name;
    int32_t PlayerSettingsFields::*field;
};
struct BoolField
{
    const char* name;
    bool PlayerSettingsFields::*field;
};

// The settings a sample build chooses; others can join the tables when the sample needs them.
const StringField kStringFields[] = {
    {"companyName", &PlayerSettingsFields::companyName},
    {"productName", &PlayerSettingsFields::productName},
    {"bundleVersion", &PlayerSettingsFields::bundleVersion},
};
const IntField kIntFields[] = {
    {"defaultScreenOrientation", &PlayerSettingsFields::defaultScreenOrientation},
    {"accelerometerFrequency", &PlayerSettingsFields::accelerometerFrequency},
    {"iosAppInBackgroundBehavior", &PlayerSettingsFields::iosAppInBackgroundBehavior},
    {"m_ActiveColorSpace", &PlayerSettingsFields::m_ActiveColorSpace},
    {"resolutionScalingMode", &PlayerSettingsFields::resolutionScalingMode},
    {"targetPixelDensity", &PlayerSettingsFields::targetPixelDensity},
};
const BoolField kBoolFields[] = {
    {"allowedAutorotateToPortrait", &PlayerSettingsFields::allowedAutorotateToPortrait},
    {"allowedAutorotateToPortraitUpsideDown", &PlayerSettingsFields::allowedAutorotateToPortraitUpsideDown},
    {"allowedAutorotateToLandscapeRight", &PlayerSettingsFields::allowedAutorotateToLandscapeRight},
    {"allowedAutorotateToLandscapeLeft", &PlayerSettingsFields::allowedAutorotateToLandscapeLeft},
    {"useOSAutorotation", &PlayerSettingsFields::useOSAutorotation},
    {"runInBackground", &PlayerSettingsFields::runInBackground},
    {"muteOtherAudioSources", &PlayerSettingsFields::muteOtherAudioSources},
    {"hideHomeButton", &PlayerSettingsFields::hideHomeButton},
    {"disableOldInputManagerSupport", &PlayerSettingsFields::disableOldInputManagerSupport},
    {"m_ShowZorvaSplashScreen", &PlayerSettingsFields::m_ShowZorvaSplashScreen},
};

// Takes a whole decimal number or nothing: "12x" and "-" fail because text is left at `end`.
// `value` is written only on success.
bool ParseInt(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// False means either an unknown name or a value that does not fit the field. String fields accept
// any value, an empty one too.
bool ApplyLine(const std::string& name, const std::string& value, PlayerSettingsFields& settings)
{
    for (const StringField& field : kStringFields)
        if (name == field.name)
        {
            settings.*field.field = core::string(value.c_str());
            return true;
        }
    for (const IntField& field : kIntFields)
        if (name == field.name)
            return ParseInt(value, settings.*field.field);
    for (const BoolField& field : kBoolFields)
        if (name == field.name)
        {
            // Flags are strict: "true", "01" or a missing value is refused rather than read as
            // false.
            if (value != "0" && value != "1")
                return false;
            settings.*field.field = value == "1";
            return true;
        }
    if (name == "m_StackTraceTypes")
    {
        // The entries gather in a local array first, so one bad entry leaves the stored list as it
        // was. The new list replaces the old one whole; its length is not checked, and an empty
        // value gives an empty list.
        std::istringstream entries(value);
        dynamic_array<int32_t> types(kMemDynamicArray);
        std::string entry;
        int32_t type = 0;
        while (entries >> entry)
        {
            if (!ParseInt(entry, type))
                return false;
            types.push_back(type);
        }
        settings.m_StackTraceTypes = types;
        return true;
    }
    return false;
}
} // namespace

bool ApplyPlayerSettingsSource(const std::string& text, PlayerSettingsFields& settings, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so the number in an error message
        // matches the source text.
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const size_t nameEnd = line.find_first_of(" \t", start);
        // For "productName Zorva Match", `start` is 0 and `nameEnd` 11, which gives the name; the
        // value runs from 12 to 22, 11 characters with its inner space kept. A "#" after the name
        // belongs to the value.
        const std::string name = line.substr(start, nameEnd == std::string::npos ? std::string::npos : nameEnd - start);
        std::string value;
        if (nameEnd != std::string::npos)
        {
            const size_t valueStart = line.find_first_not_of(" \t", nameEnd);
            const size_t valueEnd = line.find_last_not_of(" \t\r");
            if (valueStart != std::string::npos)
                value = line.substr(valueStart, valueEnd - valueStart + 1);
        }
        if (!ApplyLine(name, value, settings))
        {
            error = "line " + std::to_string(number) + ": cannot set \"" + name + "\" to \"" + value + "\"";
            return false;
        }
    }
    return true;
}

/*
 * Gives the stored player options their defaults, brings loaded values into range and hands them
 * to the rest of the engine. Class initialisation registers the old field names, CheckConsistency
 * limits the values, and AwakeFromLoad applies the stack-trace options to logging. Other code
 * reaches the one instance through its manager slot.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

// The default cursor joins graphics start-up (the post-initialise callback) once cursors exist.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PlayerSettings, 129, kTypeNoFlags, &PlayerSettings::InitializeClass, nullptr,
                                      nullptr)

const ColorRGBAf PlayerSettingsFields::kOldSplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf PlayerSettingsFields::kSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

namespace
{
// Each pair is the stored name, then the current one: a stored defaultWebScreenWidth is read into
// defaultScreenWidthWeb. The old text must match the data exactly, spaces included, as in
// "Override IPod Music".
const LegacyFieldName kLegacyFieldNames[] = {
    {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"iPhoneBundleVersion", "bundleVersion"},
    {"enableHWStatistics", "submitAnalytics"},
    {"preloadShaders", "keepLoadedShadersAlive"},
    {"Override IPod Music", "muteOtherAudioSources"},
    {"singlePassStereoRendering", "m_StereoRenderingPath"},
};
const int kStackTraceTypeCount = 6;
} // namespace

const LegacyFieldName* GetPlayerSettingsLegacyFieldNames(size_t& count)
{
    // Counted from the table itself, so a new pair needs no other change.
    count = sizeof(kLegacyFieldNames) / sizeof(kLegacyFieldNames[0]);
    return kLegacyFieldNames;
}

void PlayerSettings::InitializeClass()
{
    for (const LegacyFieldName& name : kLegacyFieldNames)
        RegisterAllowNameConversion(GetClassStringStatic(), name.oldName, name.newName);
}

PlayerSettingsFields::PlayerSettingsFields()
{
    // Both arrays start filled: six options of 1, and a single gamut entry of 0.
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    m_ColorGamuts.push_back(0);
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void PlayerSettings::Reset()
{
    Super::Reset();
    // The identity (GUID, company, product, cloud project, project and organisation) survives a reset.
    const GUID guid = productGUID;
    // These are copies, not references, because the assignment below overwrites the originals.
    const core::string company = companyName;
    const core::string product = productName;
    const core::string cloud = cloudProjectId;
    const core::string project = projectName;
    const core::string organization = organizationId;
    // The cast limits the assignment to the fields base, so the manager base keeps its own state.
    static_cast<PlayerSettingsFields&>(*this) = PlayerSettingsFields();
    productGUID = guid;
    companyName = company;
    productName = product;
    cloudProjectId = cloud;
    projectName = project;
    organizationId = organization;
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Any positive value becomes 1, zero or less becomes 0: 3 gives 1 and -1 gives 0.
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    // The result lies in 30 to 1000: the default of 0 becomes 30, and 5000 becomes 1000.
    if (targetPixelDensity < 30)
        targetPixelDensity = 30;
    else if (targetPixelDensity > 1000)
        targetPixelDensity = 1000;
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    // Unsigned, so only the upper end needs a limit.
    if (xboxOnePresentImmediateThreshold > 100u)
        xboxOnePresentImmediateThreshold = 100u;
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Modes 1 and 2 with a graphics device apply the default cursor once the device exists.
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        // Indexing relies on the array holding an entry for every log type. An option outside the
        // none-to-full range is skipped, which leaves that log type's setting alone.
        const int32_t option = m_StackTraceTypes[type];
        if (option >= kStackTraceLogNone && option <= kStackTraceLogFull)
            SetStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(option));
    }
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        DebugStringToFile("orientation out of range", "Runtime/Misc/PlayerSettings", 368, kLogModeError);
        return false;
    }
}

PlayerSettings& GetPlayerSettings()
{
    // Needs the settings to be loaded; code that can run earlier takes the pointer form and tests
    // it.
    return *GetPlayerSettingsPtr();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerBySlot(ManagerContext::kPlayerSettings));
}

int32_t GetActiveColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : -1;
}

// Read from the global managers by the player; written by the data builders.
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PlayerSettings)

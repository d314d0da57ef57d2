// The audio manager and its output devices: selection by identifier, the kit's driver-list notice, requests held
// back while the output is recorded, and the announcement of configuration changes to native listeners and
// scripts, at most twice nested.

#include "Modules/Audio/Public/AudioManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/AudioScriptingClasses.h"

#include <cstring>

namespace
{
const char* const kCallbacksSource = "./Modules/Audio/Public/AudioManager.Callbacks";
const char* const kManagerSource = "./Modules/Audio/Public/AudioManager";
const uint8_t kNoDevice[16] = {};

// Null and sixteen zero bytes mean the same thing, the default driver, so a stored identifier that
// was never set can be passed on as it is.
bool IsNoDevice(const uint8_t* identifier)
{
    return identifier == nullptr || std::memcmp(identifier, kNoDevice, sizeof(kNoDevice)) == 0;
}
} // namespace

// Only stores the sixteen bytes, with null kept as zeros; no driver is selected here.
void AudioManager::SetSecondDeviceIdentifier(const uint8_t* identifier)
{
    if (identifier != nullptr)
        std::memcpy(m_SecondDeviceIdentifier, identifier, sizeof(m_SecondDeviceIdentifier));
    else
        std::memset(m_SecondDeviceIdentifier, 0, sizeof(m_SecondDeviceIdentifier));
}

// Drivers are matched by the GUID the kit reports, first the one in use and then all of them in
// index order. A true result can therefore mean switched, already in use, or merely stored until
// the recording ends.
bool AudioManager::SetOutputDevice(const uint8_t* identifier)
{
    if (m_IsRecording)
    {
        // There is one slot, not a queue: a second request made during the same recording
        // overwrites the first.
        m_DeferredDeviceChange = true;
        std::memcpy(m_DeferredDevice, identifier != nullptr ? identifier : kNoDevice, sizeof(m_DeferredDevice));
        return true;
    }
    if (m_FMODSystem == nullptr)
        return false;
    if (IsNoDevice(identifier))
    {
        std::memset(m_CurrentDevice, 0, sizeof(m_CurrentDevice));
        return m_FMODSystem->setDriver(0) == FMOD_OK;
    }
    int drivers = 0, current = 0;
    if (m_FMODSystem->getNumDrivers(&drivers) != FMOD_OK || m_FMODSystem->getDriver(&current) != FMOD_OK)
        return false;
    char name[64];
    FMOD_GUID guid;
    // The driver in use already matches, so it is not reopened and no change is flagged for
    // announcement.
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), &guid) == FMOD_OK &&
        std::memcmp(guid.data, identifier, sizeof(guid.data)) == 0)
        return true;
    for (int i = 0; i < drivers; ++i)
    {
        // A driver whose information cannot be read is passed over just like one with another
        // identifier.
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &guid) != FMOD_OK ||
            std::memcmp(guid.data, identifier, sizeof(guid.data)) != 0)
            continue;
        const FMOD_RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD_OK)
        {
            m_ConfigChanged = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_CurrentDevice, identifier, sizeof(m_CurrentDevice));
            return true;
        }
        // Only this error ends the search at once. After any other failure the loop goes on to the
        // remaining drivers, and the answer is false unless a later one matches and opens.
        if (result == FMOD_ERR_OUTPUT_INIT)
        {
            // The device would not open: back to the one in use.
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::OnDeviceListChanged()
{
    int drivers = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getNumDrivers(&drivers) != FMOD_OK || drivers < 1)
        return;
    // Copied: a zero identifier clears the member while it is read.
    uint8_t device[16];
    std::memcpy(device, m_CurrentDevice, sizeof(device));
    if (SetOutputDevice(device))
    {
        // SetOutputDevice raises these flags only when it switches to a named driver. Raising them
        // here too covers the default driver and a driver that was already selected.
        m_ConfigChanged = true;
        m_DeviceWasChanged = true;
        return;
    }
    DebugStringToFile("Default audio device was changed, but the audio system failed to initialize it. Attempting to "
                      "reset sound system.",
                      kCallbacksSource, 65, kLogModeScriptingWarning);
    // Nothing is rebuilt here; the flag only tells whoever asks IsResetNeeded.
    m_ResetNeeded = true;
}

bool AudioManager::StartRecording()
{
    if (m_IsRecording || m_FMODSystem == nullptr || m_RecorderOutput == nullptr)
        return false;
    int normal = 0;
    if (!CheckFMODResult(m_FMODSystem->getOutput(&normal), "FMOD failed to get the output type ... ") ||
        !CheckFMODResult(m_FMODSystem->switchOutput(m_RecorderOutputType, m_RecorderOutput),
                         "FMOD failed to switch to the recorder output ... "))
        return false;
    // The state changes only after both kit calls have succeeded, so a refused switch leaves the
    // manager not recording and the old output type untouched.
    m_NormalOutputType = normal;
    m_IsRecording = true;
    return true;
}

bool AudioManager::StopRecording()
{
    if (!m_IsRecording)
    {
        ErrorString("Error: AudioRender.Stop() called while system was not recording.");
        return false;
    }
    // A failed switch back is reported, but the recording still counts as ended and the call still
    // answers true.
    if (m_FMODSystem != nullptr)
        CheckFMODResult(m_FMODSystem->switchOutput(m_NormalOutputType, nullptr),
                        "FMOD failed to switch back to normal output ... ");
    // The flag must fall before the deferred request is applied, or SetOutputDevice would store
    // the request again instead of carrying it out.
    m_IsRecording = false;
    ApplyDeferredDeviceChange();
    return true;
}

void AudioManager::ApplyDeferredDeviceChange()
{
    if (!m_DeferredDeviceChange)
        return;
    m_DeferredDeviceChange = false;
    if (SetOutputDevice(m_DeferredDevice))
    {
        m_ConfigChanged = true;
        m_DeviceWasChanged = true;
        return;
    }
    WarningString("Default audio device was changed while the system was recording, but the audio system failed to "
                  "initialize it. Attempting to reset sound system.");
    m_ResetNeeded = true;
}

void AudioManager::AnnounceConfigurationChange()
{
    if (!m_ConfigChanged)
        return;
    // The flags are copied and cleared before anyone is told, so a change raised from inside a
    // callback stays pending for the next call instead of being wiped afterwards.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigChanged = false;
    m_DeviceWasChanged = false;
    // The outermost call sees depth 0 and a nested one sees 1, and both are delivered; a third
    // level sees 2 and only logs. The depth is raised on both paths, which is why the decrement at
    // the end is unconditional.
    if (m_ConfigChangeDepth++ < 2)
    {
        GetModuleCallbackRecord().audioConfigurationChanged.Invoke();
        // Without a script domain there is no one to tell (and no table to look the method up in).
        if (GetScriptingDomain() != nullptr)
        {
            ScriptingInvocation invocation(AudioScriptingClasses::Get().audioSettings_InvokeOnAudioConfigurationChanged);
            invocation.AddBoolean(deviceWasChanged);
            RunManagedCallback(invocation, nullptr);
        }
    }
    else
        DebugStringToFile("It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                          "calls have been aborted after two recursions. Use the deviceWasChanged argument to only "
                          "call AudioSettings.SetConfiguration in response to device changes.",
                          kManagerSource, 1057, kLogModeError);
    --m_ConfigChangeDepth;
}

#pragma once
// A script component's audio filter: a DSP of the kit whose read callback hands every block to the script's
// OnAudioFilterRead(float[] data, int channels) and takes back what it wrote. It lives beside its script
// component (made and freed through the audio module's interface), not as a component of its own. A block the
// script does not process (no filter, the component inactive or disabled, no script object, an exception)
// passes through unchanged.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>

namespace FMOD
{
class DSP;
}
class AudioListener;
class AudioSource;
class MonoBehaviour;
class AudioCustomFilter;

// The DSP's user data: it outlives the filter until the kit releases the DSP, and says under its mutex whether
// the filter is still there.
struct AudioCustomFilterLink
{
    AudioCustomFilter* filter = nullptr;
    Mutex mutex;
};

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Made bypassed; nothing with audio disabled or no sound system.
    void CreateDSP();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays the filter as its sound, then releases the DSP; the next use makes a new one.
    void Cleanup();

    MonoBehaviour* GetOwner() const { return m_Owner; }
    // The source that plays this filter as its sound (Play without a clip), the source whose chain holds the
    // DSP and the listener whose chain holds it; each null once that component is gone, since the filter keeps
    // only their instance IDs.
    void SetPlayingSource(AudioSource* source);
    AudioSource* GetPlayingSource() const;
    void SetSource(AudioSource* source);
    AudioSource* GetSource() const;
    void SetListener(AudioListener* listener);
    AudioListener* GetListener() const;

    bool m_SavedBypassState = false;

    // The domain the script method runs in, recorded when the DSP is made.
    ScriptingDomainPtr GetDomain() const { return m_Domain; }

private:
    FMOD::DSP* m_DSP = nullptr;
    ScriptingDomainPtr m_Domain = nullptr;
    MonoBehaviour* m_Owner;
    // Instance IDs (0: none).
    int32_t m_Source = 0;
    int32_t m_PlayingSource = 0;
    int32_t m_Listener = 0;
};

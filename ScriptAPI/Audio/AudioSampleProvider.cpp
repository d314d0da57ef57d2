/*
 * Ties a script object to an engine sample provider by id and passes the engine's two notices on
 * to script handlers. The constructor makes the link, the add and remove methods maintain one
 * delegate field per event, and the Invoke methods call whatever those fields hold. Dispose and
 * Finalize share one release path, in which a nonzero m_Id means the link still stands.
 */
#include "ScriptAPI/Audio/AudioSampleProvider.h"

#include "Runtime/Export/Audio/AudioBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::Audio
{
namespace
{
Tarvik::InternalCall<AudioSampleProvider_InternalRemove_Function>
    s_InternalRemove("ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)");
Tarvik::InternalCall<AudioSampleProvider_InternalSetScriptingPtr_Function> s_InternalSetScriptingPtr(
    "ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,ZorvaEngine."
    "Experimental.Audio.AudioSampleProvider)");
} // namespace

AudioSampleProvider::AudioSampleProvider(uint32_t id, ZorvaEngine::Object* owner) : m_Id(id), m_Owner(owner)
{
    // The initialiser list has already set the id and owner, so both are in place when the engine
    // learns of this object.
    s_InternalSetScriptingPtr(m_Id, ToScriptingObject(this));
}

void AudioSampleProvider::add_sampleFramesAvailable(SampleFramesEventHandler* handler)
{
    // The field itself is the event's storage: null with no handler, otherwise the delegate that
    // InvokeSampleFramesAvailable calls.
    Tarvik::AddHandler(sampleFramesAvailable, handler);
}

void AudioSampleProvider::remove_sampleFramesAvailable(SampleFramesEventHandler* handler)
{
    Tarvik::RemoveHandler(sampleFramesAvailable, handler);
}

void AudioSampleProvider::add_sampleFramesOverflow(SampleFramesEventHandler* handler)
{
    Tarvik::AddHandler(sampleFramesOverflow, handler);
}

void AudioSampleProvider::remove_sampleFramesOverflow(SampleFramesEventHandler* handler)
{
    Tarvik::RemoveHandler(sampleFramesOverflow, handler);
}

void AudioSampleProvider::Dispose()
{
    // Makes a repeated call harmless. For id 7 the first Dispose unlinks 7, removes it if no live
    // owner is left, and zeroes m_Id; a second one skips all that.
    if (m_Id != 0)
    {
        // Unlinking comes first, while the id still names an existing provider, so the engine no
        // longer holds this object when the provider is removed.
        s_InternalSetScriptingPtr(m_Id, nullptr);
        // A live owner (a video player, say) still feeds and releases its provider itself.
        if (!ZorvaEngine::Object::op_Implicit(m_Owner))
            s_InternalRemove(m_Id);
        // Cleared last, because both engine calls above need the id.
        m_Id = 0;
    }
    // The release is done, so the collector need not run Finalize later.
    Tarvik::GC::SuppressFinalize(this);
}

void AudioSampleProvider::Finalize()
{
    try
    {
        // With the owner null, the liveness test in Dispose fails and the provider is removed. An
        // object already disposed has id 0 and makes no engine call.
        m_Owner = nullptr;
        Dispose();
    }
    catch (...)
    {
        // C++ has no finally block, so the base finaliser is called on both paths; here the
        // exception then travels on.
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

void AudioSampleProvider::InvokeSampleFramesAvailable(uint32_t sampleFrameCount)
{
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a handler removes itself meanwhile.
    if (SampleFramesEventHandler* handler = sampleFramesAvailable)
        handler->Invoke(this, sampleFrameCount);
}

void AudioSampleProvider::InvokeSampleFramesOverflow(uint32_t droppedSampleFrameCount)
{
    if (SampleFramesEventHandler* handler = sampleFramesOverflow)
        handler->Invoke(this, droppedSampleFrameCount);
}
} // namespace ZorvaEngine::Experimental::Audio

TARVIK_REGISTER(ZorvaEngine::Experimental::Audio::AudioSampleProvider, ZorvaEngine::kAudioModuleImage,
                "ZorvaEngine.Experimental.Audio", "AudioSampleProvider")
{
    using ZorvaEngine::Experimental::Audio::AudioSampleProvider;
    r.Implements<Tarvik::IDisposable>();
    r.Field("m_Id", &AudioSampleProvider::m_Id).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Owner", &AudioSampleProvider::m_Owner).Flags(Tarvik::FieldAttributes::Private);
    r.Field("sampleFramesAvailable", &AudioSampleProvider::sampleFramesAvailable)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Field("sampleFramesOverflow", &AudioSampleProvider::sampleFramesOverflow).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_id", &AudioSampleProvider::get_id);
    r.Method("get_owner", &AudioSampleProvider::get_owner);
    r.Method("add_sampleFramesAvailable", &AudioSampleProvider::add_sampleFramesAvailable);
    r.Method("remove_sampleFramesAvailable", &AudioSampleProvider::remove_sampleFramesAvailable);
    r.Method("add_sampleFramesOverflow", &AudioSampleProvider::add_sampleFramesOverflow);
    r.Method("remove_sampleFramesOverflow", &AudioSampleProvider::remove_sampleFramesOverflow);
    r.Method("Dispose", &AudioSampleProvider::Dispose);
    // The engine calls these two by name, so the strings must stay as they are.
    r.Method("InvokeSampleFramesAvailable", &AudioSampleProvider::InvokeSampleFramesAvailable);
    r.Method("InvokeSampleFramesOverflow", &AudioSampleProvider::InvokeSampleFramesOverflow);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::Experimental::Audio::AudioSampleProvider::SampleFramesEventHandler,
                       ZorvaEngine::Experimental::Audio::AudioSampleProvider, ZorvaEngine::kAudioModuleImage,
                       "SampleFramesEventHandler")
{
    // Invoke is inherited from the Action base, so the base's member is registered for the nested
    // delegate type.
    r.Method("Invoke",
             &ZorvaEngine::Experimental::Audio::AudioSampleProvider::SampleFramesEventHandlerBase::Invoke);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::Experimental::Audio::AudioSampleProvider::SampleFrameConsumer,
                       ZorvaEngine::Experimental::Audio::AudioSampleProvider, ZorvaEngine::kAudioModuleImage,
                       "SampleFrameConsumer")
{
    r.Method("Invoke", &ZorvaEngine::Experimental::Audio::AudioSampleProvider::SampleFrameConsumerBase::Invoke);
}

/*
 * Holds the shared null values of the playable structures and registers those structures with the
 * runtime. The null values are filled by static constructors that the runtime runs, not by C++
 * initializers, so code that reads one has to make sure its class is initialized first, as
 * get_Null does.
 */
#include "ScriptAPI/Core/Playable.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::Playables
{
// Default-constructed until InitializePlayable has run; read it through get_Null rather than
// directly.
Playable Playable::m_NullPlayable;
PlayableOutput PlayableOutput::m_NullOutput;

namespace
{
// The null handle comes from another class. Fetching it in a class constructor avoids depending on
// the order of C++ static initialization, which is not fixed across source files.
void InitializePlayable()
{
    Playable::m_NullPlayable = Playable(PlayableHandle::get_Null());
}
void InitializePlayableOutput()
{
    PlayableOutput::m_NullOutput = PlayableOutput(PlayableOutputHandle::get_Null());
}
} // namespace

Playable Playable::get_Null()
{
    // Has to precede the read, or the first caller could get the default-constructed value. The
    // result is returned by value, so a caller cannot alter the shared one.
    Tarvik::EnsureClassInitialized<Playable>();
    return m_NullPlayable;
}
} // namespace ZorvaEngine::Playables

TARVIK_REGISTER(ZorvaEngine::Playables::Playable, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables", "Playable")
{
    using ZorvaEngine::Playables::Playable;
    r.Field("m_Handle", &Playable::m_Handle).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("m_NullPlayable", &Playable::m_NullPlayable)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&ZorvaEngine::Playables::InitializePlayable);
    r.Method("get_Null", &Playable::get_Null);
    r.Method("GetHandle", &Playable::GetHandle);
    r.Method("Equals", &Playable::Equals);
}

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableOutput, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableOutput")
{
    using ZorvaEngine::Playables::PlayableOutput;
    r.Field("m_OutputHandle", &PlayableOutput::m_OutputHandle).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("m_NullOutput", &PlayableOutput::m_NullOutput)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&ZorvaEngine::Playables::InitializePlayableOutput);
    r.Method("GetHandle", &PlayableOutput::GetHandle);
    r.Method("Equals", &PlayableOutput::Equals);
}

// Name serves as the C++ type and, stringized, as the script class name, so the two cannot differ.
// The type must offer m_Handle, GetHandle and Equals. No static constructor is registered, as
// these types get no shared null value here.
#define REGISTER_EXPERIMENTAL_HANDLE_PLAYABLE(Name)                                                                    \
    TARVIK_REGISTER(ZorvaEngine::Experimental::Playables::Name, ZorvaEngine::kCoreModuleImage,                         \
                    "ZorvaEngine.Experimental.Playables", #Name)                                                       \
    {                                                                                                                  \
        using ZorvaEngine::Experimental::Playables::Name;                                                              \
        r.Field("m_Handle", &Name::m_Handle).Flags(Tarvik::FieldAttributes::Private);                                  \
        r.Method("GetHandle", &Name::GetHandle);                                                                       \
        r.Method("Equals", &Name::Equals);                                                                             \
    }
// Each use expands to a complete registration ending in its closing brace, so no semicolon
// follows.
REGISTER_EXPERIMENTAL_HANDLE_PLAYABLE(CameraPlayable)
REGISTER_EXPERIMENTAL_HANDLE_PLAYABLE(MaterialEffectPlayable)
REGISTER_EXPERIMENTAL_HANDLE_PLAYABLE(TextureMixerPlayable)
#undef REGISTER_EXPERIMENTAL_HANDLE_PLAYABLE

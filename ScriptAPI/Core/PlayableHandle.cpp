/*
 * Implements the script side of the director's handles: null values, validity and type queries,
 * equality and hashing. Questions about the live playable go to the engine through internal calls,
 * which receive the script handle reinterpreted as an HPlayable; comparisons and hashes are worked
 * out here from the node and version alone. The null handles are filled by static constructors, so
 * their getters ask for class initialisation before reading them. PlayableOutputHandle repeats the
 * pattern without the engine queries, and PlayableGraph only has its fields registered.
 */
#include "ScriptAPI/Core/PlayableHandle.h"

#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Export/Misc/PlayableHandleBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// AsEngineHandle casts pointers between these two types without converting anything, so a change
// of size or a moved version field must stop the build here, before the engine reads the wrong
// bytes.
static_assert(sizeof(ZorvaEngine::Playables::PlayableHandle) == sizeof(HPlayable) &&
                  offsetof(ZorvaEngine::Playables::PlayableHandle, m_NodeVersion) == offsetof(HPlayable, version),
              "the script handle is the engine's handle");

namespace ZorvaEngine::Playables
{
PlayableHandle PlayableHandle::m_Null;
PlayableOutputHandle PlayableOutputHandle::m_Null;

namespace
{
// The text spells out the engine function with its parameter type, so it and the template argument
// have to change together with that function.
Tarvik::InternalCall<PlayableHandle_IsValid_Injected_Function> s_PlayableHandleIsValid(
    "ZorvaEngine.Playables.PlayableHandle::IsValid_Injected(ZorvaEngine.Playables.PlayableHandle&)");
Tarvik::InternalCall<PlayableHandle_GetPlayableType_Injected_Function> s_PlayableHandleGetType(
    "ZorvaEngine.Playables.PlayableHandle::GetPlayableType_Injected(ZorvaEngine.Playables.PlayableHandle&)");

void InitializePlayableHandle()
{
    PlayableHandle::m_Null = PlayableHandle{nullptr, 0};
}
void InitializePlayableOutputHandle()
{
    PlayableOutputHandle::m_Null = PlayableOutputHandle{nullptr, 0};
}

const HPlayable* AsEngineHandle(const PlayableHandle* handle)
{
    return reinterpret_cast<const HPlayable*>(handle);
}
} // namespace

PlayableHandle PlayableHandle::get_Null()
{
    // m_Null is written by InitializePlayableHandle, which must have run before the copy is taken.
    Tarvik::EnsureClassInitialized<PlayableHandle>();
    return m_Null;
}

bool PlayableHandle::IsValid() const
{
    Tarvik::EnsureClassInitialized<PlayableHandle>();
    // The engine gets the address of this very handle, not a copy, and makes the decision; no
    // field is examined here.
    return s_PlayableHandleIsValid(AsEngineHandle(this));
}

Tarvik::SystemType* PlayableHandle::GetPlayableType() const
{
    // No validity check comes first: a null or outdated handle is passed on as it is. The returned
    // scripting object is then converted to the script-side type.
    return FromScriptingObject<Tarvik::SystemType>(s_PlayableHandleGetType(AsEngineHandle(this)));
}

bool PlayableHandle::op_Equality(PlayableHandle lhs, PlayableHandle rhs)
{
    Tarvik::EnsureClassInitialized<PlayableHandle>();
    // Comparing the version as well as the node tells apart two uses of one node: (N, 4) and (N,
    // 6) are unequal although both point to N.
    return HandlesEqual(lhs, rhs);
}

bool PlayableHandle::Equals(Tarvik::Object* p) const
{
    // The null test has to precede GetClass, and the class test has to precede Unbox, which would
    // otherwise read another type's contents as a handle.
    if (p == nullptr || p->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<PlayableHandle>(p));
}

int32_t PlayableHandle::GetHashCode() const
{
    // Uses the same two fields as HandlesEqual, so equal handles get equal hashes. For one node
    // with pointer hash h, versions 4 and 6 give h ^ 4 and h ^ 6, which differ.
    return IntPtrHash(m_Node) ^ m_NodeVersion;
}

PlayableOutputHandle PlayableOutputHandle::get_Null()
{
    Tarvik::EnsureClassInitialized<PlayableOutputHandle>();
    return m_Null;
}

bool PlayableOutputHandle::Equals(Tarvik::Object* p) const
{
    if (p == nullptr || p->GetClass() != StaticClass())
        return false;
    // A boxed PlayableHandle with the same node and version never gets this far, because its class
    // differs.
    return Equals(Tarvik::Unbox<PlayableOutputHandle>(p));
}

int32_t PlayableOutputHandle::GetHashCode() const
{
    // Must stay in step with HandlesEqual: a field added to the hash but not to the comparison
    // could give equal handles different hashes.
    return IntPtrHash(m_Node) ^ m_NodeVersion;
}
} // namespace ZorvaEngine::Playables

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableHandle, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableHandle")
{
    using ZorvaEngine::Playables::PlayableHandle;
    r.Field("m_Node", &PlayableHandle::m_Node).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_NodeVersion", &PlayableHandle::m_NodeVersion).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("m_Null", &PlayableHandle::m_Null)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&ZorvaEngine::Playables::InitializePlayableHandle);
    r.Method("get_Null", &PlayableHandle::get_Null);
    r.Method("IsValid", &PlayableHandle::IsValid);
    r.Method("GetPlayableType", &PlayableHandle::GetPlayableType);
    r.Method("op_Equality", &PlayableHandle::op_Equality);
    r.Method("HandlesEqual", &PlayableHandle::HandlesEqual);
    // Equals is overloaded, so the cast picks the overload whose address is taken; the bare name
    // would be ambiguous.
    r.Method("Equals", static_cast<bool (PlayableHandle::*)(PlayableHandle) const>(&PlayableHandle::Equals));
    r.Method("Equals", static_cast<bool (PlayableHandle::*)(Tarvik::Object*) const>(&PlayableHandle::Equals));
    r.Method("GetHashCode", &PlayableHandle::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableOutputHandle, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableOutputHandle")
{
    using ZorvaEngine::Playables::PlayableOutputHandle;
    r.Field("m_Node", &PlayableOutputHandle::m_Node).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_NodeVersion", &PlayableOutputHandle::m_NodeVersion).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("m_Null", &PlayableOutputHandle::m_Null)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&ZorvaEngine::Playables::InitializePlayableOutputHandle);
    r.Method("get_Null", &PlayableOutputHandle::get_Null);
    r.Method("op_Equality", &PlayableOutputHandle::op_Equality);
    r.Method("HandlesEqual", &PlayableOutputHandle::HandlesEqual);
    r.Method("Equals",
             static_cast<bool (PlayableOutputHandle::*)(PlayableOutputHandle) const>(&PlayableOutputHandle::Equals));
    r.Method("Equals",
             static_cast<bool (PlayableOutputHandle::*)(Tarvik::Object*) const>(&PlayableOutputHandle::Equals));
    r.Method("GetHashCode", &PlayableOutputHandle::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableGraph, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableGraph")
{
    using ZorvaEngine::Playables::PlayableGraph;
    // The fields are public in C++ but registered as private, as with the other handles.
    r.Field("m_Handle", &PlayableGraph::m_Handle).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Version", &PlayableGraph::m_Version).Flags(Tarvik::FieldAttributes::Private);
}

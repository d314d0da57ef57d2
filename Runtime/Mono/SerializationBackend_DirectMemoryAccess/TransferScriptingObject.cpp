#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryRoutines.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace DirectMemory;

namespace
{
template <class Pass> constexpr CommandListKey KeyOf()
{
    if constexpr (kFastRead<Pass>)
        return MakeCommandListKey(kTransferFastBinaryRead, false);
    else if constexpr (kFastWrite<Pass>)
        return MakeCommandListKey(kTransferFastBinaryWrite, false);
    else if constexpr (kSafeRead<Pass>)
        return MakeCommandListKey(kTransferSafeBinaryRead, false);
    else if constexpr (kTypeTree<Pass>)
        return MakeCommandListKey(kTransferTypeTreeBuilder, false);
    else
        return MakeCommandListKey(kTransferReferenceRemap, true);
}

// Runs the class's list of the pass over a script object.
template <class Pass>
void RunClassCommands(Pass& pass, ClassSerializationCommands* entry, ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    RunClassSerializationCommands(KeyOf<Pass>(), &pass, entry, object, klass);
}

template <class Pass> void TransferIdentity(Pass& pass, ReferencedManagedType& identity)
{
    SerializeTraits<core::string>::Transfer(identity.className, pass);
    SerializeTraits<core::string>::Transfer(identity.nameSpace, pass);
    SerializeTraits<core::string>::Transfer(identity.assemblyName, pass);
}

void ReportUnresolved(int32_t id, const ReferencedManagedType& identity)
{
    ErrorStringMsg("The class of serialized reference %d could not be found (class '%s', namespace '%s', assembly "
                   "'%s'); it and the references after it read as null.",
                   id, identity.className.c_str(), identity.nameSpace.c_str(), identity.assemblyName.c_str());
}

void WriteManagedReferences(FastBinaryWrite& pass, ManagedReferencesRegistry& registry)
{
    // Objects first met while an earlier one is written join the list and are written too.
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ScriptingClassPtr klass = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
        ReferencedManagedType identity = GetManagedReferenceTypeIdentity(klass);
        TransferIdentity(pass, identity);
        if (object != nullptr)
            RunClassCommands(pass, SerializationCache::Get(klass), object, klass);
    }
}

void ReadManagedReferences(FastBinaryRead& pass, ManagedReferencesRegistry& registry)
{
    if (!registry.HasFixups() || registry.GetCount() == 0)
        return;
    CachedReader& reader = pass.GetCachedReader();
    for (int32_t id = 0; id < registry.GetCount() && !reader.HasReadOutOfBounds(); ++id)
    {
        ReferencedManagedType identity;
        TransferIdentity(pass, identity);
        if (reader.HasReadOutOfBounds() || identity.className.empty())
            continue;
        ScriptingClassPtr klass = ResolveManagedReferenceType(identity);
        if (klass == nullptr)
        {
            // Its field data follows in the stream, in a layout nothing here knows: stop reading.
            ReportUnresolved(id, identity);
            break;
        }
        ScriptingObjectPtr object = ScriptingObjectNew(klass);
        registry.SetObject(id, object);
        if (object != nullptr)
            RunClassCommands(pass, SerializationCache::Get(klass), object, klass);
    }
    registry.ApplyFixups();
}

void SafeReadManagedReferences(SafeBinaryRead& pass, ManagedReferencesRegistry& registry)
{
    if (registry.HasFixups() && registry.GetCount() > 0)
    {
        for (int32_t id = 0; id < registry.GetCount() && !pass.GetCachedReader().HasReadOutOfBounds(); ++id)
        {
            const core::string node = ManagedReferenceNodeName(id);
            if (!BeginNameOnly(pass, node.c_str(), "ReferencedObject"))
                continue;
            ReferencedManagedType identity;
            if (BeginNameOnly(pass, "type", "ReferencedManagedType"))
            {
                pass.TransferWithTypeString(identity.className, "class", "string");
                pass.TransferWithTypeString(identity.nameSpace, "ns", "string");
                pass.TransferWithTypeString(identity.assemblyName, "asm", "string");
                pass.EndTransfer();
                if (ScriptingClassPtr klass = ResolveManagedReferenceType(identity))
                {
                    ScriptingObjectPtr object = ScriptingObjectNew(klass);
                    registry.SetObject(id, object);
                    if (object != nullptr)
                        RunClassCommands(pass, SerializationCache::Get(klass), object, klass);
                }
            }
            pass.EndTransfer();
        }
    }
    registry.ApplyFixups();
}

// Each registered object under its ID's node: its identity, then its fields, as the fast write stores them.
// The description is of this object's registry: objects of one class whose registries differ describe
// themselves differently, which the tolerant reader meets by looking every node up by name.
void DescribeManagedReferences(TypeTreeBuilder& pass, ManagedReferencesRegistry& registry)
{
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ScriptingClassPtr klass = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
        ReferencedManagedType identity = GetManagedReferenceTypeIdentity(klass);
        const core::string node = ManagedReferenceNodeName(id);
        pass.BeginTransfer(node.c_str(), "ReferencedObject", nullptr, kNoTransferFlags);
        pass.BeginTransfer("type", "ReferencedManagedType", nullptr, kNoTransferFlags);
        pass.Transfer(identity.className, "class");
        pass.Transfer(identity.nameSpace, "ns");
        pass.Transfer(identity.assemblyName, "asm");
        pass.EndTransfer();
        if (object != nullptr)
            RunClassCommands(pass, SerializationCache::Get(klass), object, klass);
        pass.EndTransfer();
    }
}

void RemapManagedReferences(ReferenceRemapTransfer& pass, ManagedReferencesRegistry& registry)
{
    for (int32_t id = 0; id < registry.GetCount(); ++id)
        if (ScriptingObjectPtr object = registry.GetObject(id))
        {
            ScriptingClassPtr klass = ScriptingObjectGetClass(object);
            RunClassCommands(pass, SerializationCache::Get(klass), object, klass);
        }
    if (pass.IsWritingBack() && registry.HasFixups())
        registry.ApplyFixups();
}

template <class Pass>
void TransferScriptingObjectImpl(Pass& pass, ScriptingObjectPtr object, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    if (object == nullptr || klass == nullptr)
        return;
    ClassSerializationCommands* entry = GetClassSerializationCommands(klass, cache);

    ManagedReferencesRegistry registry;
    ManagedReferencesRegistry* previous = pass.GetManagedReferencesRegistry();
    pass.SetManagedReferencesRegistry(&registry);
    RunClassCommands(pass, entry, object, klass);
    if (registry.IsUsed())
    {
        if constexpr (kFastWrite<Pass>)
            WriteManagedReferences(pass, registry);
        else if constexpr (kFastRead<Pass>)
            ReadManagedReferences(pass, registry);
        else if constexpr (kTypeTree<Pass>)
        {
            pass.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, MetaHideInEditor);
            DescribeManagedReferences(pass, registry);
            pass.EndTransfer();
        }
        else if constexpr (kSafeRead<Pass>)
        {
            if (BeginNameOnly(pass, "references", "ManagedReferencesRegistry"))
            {
                SafeReadManagedReferences(pass, registry);
                pass.EndTransfer();
            }
        }
        else
        {
            pass.PushMetaFlag(MetaHideInEditor);
            RemapManagedReferences(pass, registry);
            pass.PopMetaFlag();
        }
    }
    pass.SetManagedReferencesRegistry(previous);
}
} // namespace

ClassSerializationCommands* GetClassSerializationCommands(ScriptingClassPtr klass, MonoScriptCache* cache)
{
    if (cache == nullptr)
        return SerializationCache::Get(klass);
    if (cache->serializationCommands == nullptr)
        cache->serializationCommands = SerializationCache::Get(klass);
    return static_cast<ClassSerializationCommands*>(cache->serializationCommands);
}

void RunClassSerializationCommands(CommandListKey key, void* pass, ClassSerializationCommands* entry,
                                   ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    const SerializationCommandList* list = SerializationCache::FindCommandList(entry, key);
    SerializationCommandList local;
    if (list == nullptr)
    {
        SerializationCache::BuildStandaloneCommandList(key, klass, local);
        list = &local;
    }
    TransferTarget target = {};
    target.isObject = true;
    target.object = object;
    target.klass = klass;
    target.structOffset = -1;
    target.transfer = pass;
    RunSerializationCommands(list->commands.begin(), list->commands.end(), target);
}

void TransferScriptingObject(FastBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    TransferScriptingObjectImpl(transfer, object, klass, cache);
}

void TransferScriptingObject(FastBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    TransferScriptingObjectImpl(transfer, object, klass, cache);
}

void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    TransferScriptingObjectImpl(transfer, object, klass, cache);
}

void TransferScriptingObject(TypeTreeBuilder& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    TransferScriptingObjectImpl(transfer, object, klass, cache);
}

void TransferScriptingObject(ReferenceRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    TransferScriptingObjectImpl(transfer, object, klass, cache);
}

void TransferScriptFieldsOfHost(Object&, ScriptingObjectPtr instance, MonoScriptCache* cache, int pass, void* transfer)
{
    if (instance == nullptr || transfer == nullptr)
        return;
    ScriptingClassPtr klass =
        cache != nullptr && cache->klass != nullptr ? cache->klass : ScriptingObjectGetClass(instance);
    switch (pass)
    {
    case kManagedRefPassTypeTree:
        TransferScriptingObject(*static_cast<TypeTreeBuilder*>(transfer), instance, klass, cache);
        break;
    case kManagedRefPassSafeBinaryRead:
        TransferScriptingObject(*static_cast<SafeBinaryRead*>(transfer), instance, klass, cache);
        break;
    case kManagedRefPassFastBinaryRead:
        TransferScriptingObject(*static_cast<FastBinaryRead*>(transfer), instance, klass, cache);
        break;
    case kManagedRefPassFastBinaryWrite:
        TransferScriptingObject(*static_cast<FastBinaryWrite*>(transfer), instance, klass, cache);
        break;
    case kManagedRefPassRemap:
        TransferScriptingObject(*static_cast<ReferenceRemapTransfer*>(transfer), instance, klass, cache);
        break;
    default:
        break;
    }
}

#pragma once
// The transfer entry of a script host, run twice by the host's transfer function: first for the script
// reference "m_Script" alone, later for the script instance's fields, which the scripting bridge
// describes, reads, writes or remaps.

#include <type_traits>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"

template <class TransferFunction> constexpr int ManagedRefPassOf()
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        return kManagedRefPassTypeTree;
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        return kManagedRefPassSafeBinaryRead;
    else if constexpr (std::is_same_v<TransferFunction, FastBinaryRead>)
        return kManagedRefPassFastBinaryRead;
    else if constexpr (std::is_same_v<TransferFunction, FastBinaryWrite>)
        return kManagedRefPassFastBinaryWrite;
    else
        return kManagedRefPassRemap;
}

template <class TransferFunction>
void TransferManagedRef(Object& host, SerializableManagedRef& reference, TransferFunction& transfer,
                        bool scriptReferenceOnly)
{
    if (scriptReferenceOnly)
    {
        PPtr<Object> script = PPtr<Object>::FromInstanceID(reference.GetScriptInstanceID());
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // A missing member keeps the stored script: SetScriptByID then sees the same ID.
            ConversionFunction converter = nullptr;
            const int found = transfer.BeginTransfer("m_Script", "PPtr<MonoScript>", &converter, AcceptAnyType);
            if (found != SafeBinaryRead::kNotFound)
            {
                if (found > 0)
                    script.Transfer(transfer);
                else if (converter != nullptr)
                    converter(&script, transfer);
                transfer.EndTransfer();
            }
            reference.SetScriptByID(host, script.GetInstanceID());
        }
        else
        {
            transfer.TransferWithTypeString(script, "m_Script", "PPtr<MonoScript>");
            if (transfer.IsReading() || transfer.IsWritingBack())
                reference.SetScriptByID(host, script.GetInstanceID());
        }
        return;
    }
    const ScriptFieldTransfer transferFields = GetScriptFieldTransfer();
    if (transferFields == nullptr || !reference.HasInstance(host))
        return;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Older field names registered for the script class apply to its fields.
        if (ScriptingClassPtr klass = reference.GetScriptClass())
            transfer.SetCurrentRequestedTypeName(ScriptingClassGetName(klass));
    }
    transferFields(host, reference.GetInstance(host), reference.GetScriptCache(),
                                   ManagedRefPassOf<TransferFunction>(), &transfer);
}

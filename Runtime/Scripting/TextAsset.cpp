/*
 * Saves and loads the asset's one string through the transfer pass and hands its bytes to scripts
 * as a new array, so scripts work on a copy of m_Script.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(TextAsset, 49, kTypeNoFlags)

namespace
{
// Stored with the any-bytes mark: the text is not necessarily UTF-8.
constexpr TransferMetaFlags kScriptMetaFlags = 0x4000000 | MetaHideInEditor;
} // namespace

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptMetaFlags);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TextAsset)

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString) {}

ScriptingArrayPtr TextAsset::GetBytesAsScriptingArray() const
{
    ScriptingClassPtr byteClass = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Byte");
    ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, static_cast<int64_t>(m_Script.size()));
    // A refused allocation comes back as null and is returned as such. An empty text gives an
    // array of length 0 with nothing to copy; 5 bytes give 5 elements.
    if (array != nullptr && !m_Script.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 1, 0), m_Script.data(), m_Script.size());
    return array;
}

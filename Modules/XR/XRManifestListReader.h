#pragma once
// The rule every kind's manifest list follows: the member named by the kind's key in the manifest's root
// object; absent or null gives no descriptor, an array one descriptor per element (the common keys, then the
// kind's own), any other value none and "Unexpected node type." logged. Each kind parses the text itself.
//
//     XRJsonObject* XRExampleSubsystemDescriptor::ReadManifestList(const char* text) const
//     {
//         return ReadManifestListOf<XRExampleJsonObject>(text, "XRExampleSubsystemDescriptor");
//     }
//
// The list object is constructed from the key; each descriptor reads its entry through ReadManifestEntry
// (JSONRead&), which starts with ReadCommonKeys.

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Allocator/MemoryMacros.h"

template <class JsonObject, class Setup>
JsonObject* ReadManifestListOf(const char* manifestText, const char* key, const char* descriptorClassName,
                               Setup&& setup)
{
    JsonObject* list = ZORVA_NEW(JsonObject, kMemVR)(key);
    JSONRead reader(manifestText, kNoTransferInstructionFlags, kMemVR);
    const JSONValue* node = reader.IsRootObject() ? reader.GetMember(key) : nullptr;
    if (node == nullptr || node->IsNull())
        return list;
    if (!node->IsArray())
    {
        JSONRead::LogUnexpectedNodeType();
        return list;
    }
    list->MakeDescriptors(node->Size());
    for (rapidjson::SizeType i = 0; i < node->Size(); ++i)
    {
        // A non-object element reads no member: every field keeps its default.
        reader.SetCurrentNode(&(*node)[i]);
        reader.SetCurrentTypeName(descriptorClassName);
        setup(list->At(i));
        list->At(i).ReadManifestEntry(reader);
    }
    return list;
}

template <class JsonObject>
JsonObject* ReadManifestListOf(const char* manifestText, const char* key, const char* descriptorClassName)
{
    return ReadManifestListOf<JsonObject>(manifestText, key, descriptorClassName, [](auto&) {});
}

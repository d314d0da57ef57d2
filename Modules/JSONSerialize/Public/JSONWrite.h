#pragma once
// The JSON write pass: runs transfer functions and builds a JSON document from the fields they present,
// each field a named member of the value that encloses it; the text is produced at the end, compact or
// indented by four blanks. Floats are written as the shortest text of their double value; NaN and the
// infinities as the bare words NaN, Infinity and -Infinity, which the read pass accepts back.

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>
#include <type_traits>
#include <vector>

struct MonoScriptCache;

class JSONWrite : public TransferBase
{
public:
    explicit JSONWrite(TransferInstructionFlags options = kNoTransferInstructionFlags);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    bool IsWriting() const { return true; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferField(name, metaFlags, [&] { WriteValue(data); });
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    // One named field whose value write() fills into the current value (an empty object until write()
    // changes it); the finished value is appended to the enclosing one.
    template <class F> void TransferField(const char* name, TransferMetaFlags metaFlags, F&& write)
    {
        if ((metaFlags & MetaSkipMarked) != 0 && (m_Flags & TransferSkipMarkedFields) != 0)
            return;
        PushMetaFlag(metaFlags);
        JSONValue* parent = m_Current;
        JSONValue value(rapidjson::kObjectType);
        m_Current = &value;
        write();
        AppendToParent(*parent, name, value);
        m_Current = parent;
        PopMetaFlag();
    }
    // A run of values in memory as a JSON array, read in place.
    template <class T>
    void TransferArrayOf(T* elements, size_t count, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferField(name, metaFlags,
                      [&]
                      {
                          m_Current->SetArray();
                          for (size_t i = 0; i < count; ++i)
                              Transfer(elements[i], "data");
                      });
    }

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags)
    {
        m_Current->SetArray();
        for (auto& element : data)
            Transfer(element, "data");
    }
    template <class T> void TransferBasicData(T& data) { WriteScalar(data); }
    void Align() {}
    void AddMetaFlag(TransferMetaFlags metaFlags) { m_MetaFlags.back() |= metaFlags; }

    void SetVersion(int version) { WriteVersion(version); }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }
    bool IsCurrentVersion() const { return true; }

    void PushMetaFlag(TransferMetaFlags metaFlags) { m_MetaFlags.push_back(m_MetaFlags.back() | metaFlags); }
    void PopMetaFlag() { m_MetaFlags.pop_back(); }
    TransferMetaFlags GetMetaFlags() const { return m_MetaFlags.back(); }

    void AppendToParent(JSONValue& parent, const char* name, JSONValue& value);
    // "serializedVersion" as a string member of the current value.
    void WriteVersion(int version);
    void BeginNamedObject(const char* name);
    void EndNamedObject();
    void SetStringValue(const char* text);
    void OutputToString(core::string& out, bool pretty) const;

    // A reference as {"m_FileID", "m_PathID"}; the file and path of the persistent manager under
    // TransferFromSerializedFile, else the instance ID and 0.
    void TransferPPtr(InstanceID& instanceID);
    void TransferInstanceIDReference(InstanceID& instanceID);

    // Writes a script object's serialized fields into the current value, then "references" when fields
    // serialized by reference were met.
    void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache = nullptr);

    JSONValue* GetCurrentValue() { return m_Current; }
    JSONAllocator& GetAllocator() { return m_Document.GetAllocator(); }

private:
    struct NamedLevel
    {
        JSONValue value;
        core::string name;
    };

    template <class T> void WriteValue(T& data)
    {
        if constexpr (kJSONScalar<T> || std::is_same_v<T, core::string>)
            WriteScalar(data);
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            Transfer(data.r, "r");
            Transfer(data.g, "g");
            Transfer(data.b, "b");
            Transfer(data.a, "a");
        }
        else if constexpr (JSONIsContainer<T>::value)
            TransferSTLStyleArray(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    void WriteScalar(bool value);
    void WriteScalar(char value);
    void WriteScalar(int8_t value);
    void WriteScalar(uint8_t value);
    void WriteScalar(int16_t value);
    void WriteScalar(uint16_t value);
    void WriteScalar(int32_t value);
    void WriteScalar(uint32_t value);
    void WriteScalar(int64_t value);
    void WriteScalar(uint64_t value);
    void WriteScalar(float value);
    void WriteScalar(double value);
    void WriteScalar(const core::string& value);
    bool WriteHexText(uint64_t bits);

    std::vector<NamedLevel> m_NamedLevels;
    dynamic_array<TransferMetaFlags> m_MetaFlags;
    JSONDocument m_Document;
    JSONValue* m_Current;
};

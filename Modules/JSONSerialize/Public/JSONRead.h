#pragma once
// The JSON read pass: fills values from a parsed JSON document through their ordinary transfer functions.
// Every field a transfer function presents is looked up by name in the JSON object of the enclosing value
// (older names of the field are tried after a miss). Reading is tolerant: an absent member leaves its field
// as it was, a member of an unfitting kind gives the field a fixed default, containers take the length of
// their JSON array. The text is parsed iteratively, so deep nesting costs heap, not stack.

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>
#include <type_traits>
#include <vector>

struct MonoScriptCache;

template <class T> struct JSONIsContainer : std::false_type
{
};
template <class T, size_t A> struct JSONIsContainer<dynamic_array<T, A>> : std::true_type
{
};
template <class T> struct JSONIsContainer<std::vector<T>> : std::true_type
{
};

template <class T>
constexpr bool kJSONScalar = std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, int8_t> ||
                             std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> ||
                             std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> ||
                             std::is_same_v<T, uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

class JSONRead : public TransferBase
{
public:
    // Parses the NUL-terminated text; in place, the buffer is rewritten and must outlive the reader.
    JSONRead(char* text, TransferInstructionFlags options, MemLabelId label, bool inPlace);
    JSONRead(const char* text, TransferInstructionFlags options, MemLabelId label);
    ~JSONRead();
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    // RapidJSON's parse error code; 0 when the text parsed.
    int GetParseErrorCode() const;
    bool IsRootObject() const;

    bool IsReading() const { return true; }
    bool DidReadLastProperty() const { return m_DidRead; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, TypeNameOf<T>(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferField(name, typeName, metaFlags, [&] { ReadValue(data); });
    }
    // One named field whose value read() takes from the current node (nested script objects, labels): the
    // field's member becomes the current node and typeName the current type name while read() runs. False
    // when the member is absent or the field is skipped.
    template <class F> bool TransferField(const char* name, const char* typeName, TransferMetaFlags metaFlags, F&& read)
    {
        m_DidRead = false;
        if (!BeginField(name, metaFlags))
            return false;
        const JSONValue* child = GetChildNode(m_TypeName, m_CurrentNode, name);
        const JSONValue* savedNode = m_CurrentNode;
        const char* savedType = m_TypeName;
        m_CurrentNode = child;
        m_TypeName = typeName;
        if (child != nullptr)
        {
            PushMetaFlag(metaFlags);
            read();
            PopMetaFlag();
        }
        m_CurrentNode = savedNode;
        m_TypeName = savedType;
        m_DidRead = child != nullptr;
        return m_DidRead;
    }

    template <class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = kNoTransferFlags) { ReadArray(data); }
    template <class T> void TransferBasicData(T& data) { ReadScalar(data); }
    void Align() {}
    void AddMetaFlag(TransferMetaFlags) {}

    // The version a transfer function announces; stored, never read back.
    void SetVersion(int version) { m_DeclaredVersion = version; }
    int GetVersion();
    bool IsVersion(int version) { return GetVersion() == version; }
    bool IsVersionAtMost(int version) { return GetVersion() <= version; }
    bool IsCurrentVersion() { return GetVersion() == m_DeclaredVersion; }

    // A reference as {"m_FileID", "m_PathID"} in the current node; resolved through the persistent manager
    // under TransferFromSerializedFile, else the file ID is the instance ID.
    void TransferPPtr(InstanceID& instanceID);
    // The reference form inside engine styles: {"instanceID": id}.
    void TransferInstanceIDReference(InstanceID& instanceID);

    // The member of the node (or, unnamed, the next element of an array node), else its older names.
    const JSONValue* GetChildNode(const char* typeName, const JSONValue* node, const char* name);
    // The member of the current node by its name only.
    const JSONValue* GetMember(const char* name) const;
    void PushMetaFlag(TransferMetaFlags metaFlags);
    void PopMetaFlag();
    TransferMetaFlags GetMetaFlags() const { return m_Levels.back().metaFlags; }

    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JSONValue* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_TypeName; }
    void SetCurrentTypeName(const char* typeName) { m_TypeName = typeName; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Fills a script object's serialized fields from the current node, then resolves its references.
    void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache = nullptr);

    // The one message of the pass, posted with its fixed source and line.
    static void LogUnexpectedNodeType();

private:
    struct Level
    {
        int32_t version;
        TransferMetaFlags metaFlags;
    };

    template <class T> static const char* TypeNameOf()
    {
        if constexpr (JSONIsContainer<T>::value)
            return "vector";
        else
            return SerializeTraits<T>::GetTypeString();
    }

    void Reset();
    bool BeginField(const char* name, TransferMetaFlags metaFlags) const;

    template <class T> void ReadValue(T& data)
    {
        if constexpr (kJSONScalar<T> || std::is_same_v<T, core::string>)
            ReadScalar(data);
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
            ReadColor32(data);
        else if constexpr (JSONIsContainer<T>::value)
            ReadArray(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    template <class C> void ReadArray(C& data)
    {
        typedef typename C::value_type Element;
        const JSONValue* node = m_CurrentNode;
        if (node == nullptr)
            return;
        if (node->IsNull())
        {
            data.resize(0);
            return;
        }
        if (!node->IsArray())
        {
            LogUnexpectedNodeType();
            return;
        }
        const rapidjson::SizeType count = node->Size();
        data.resize(count);
        const char* savedType = m_TypeName;
        for (rapidjson::SizeType i = 0; i < count; ++i)
        {
            m_CurrentNode = &(*node)[i];
            m_TypeName = TypeNameOf<Element>();
            ReadValue(data[i]);
        }
        m_CurrentNode = node;
        m_TypeName = savedType;
    }

    void ReadScalar(bool& value);
    void ReadScalar(char& value);
    void ReadScalar(int8_t& value);
    void ReadScalar(uint8_t& value);
    void ReadScalar(int16_t& value);
    void ReadScalar(uint16_t& value);
    void ReadScalar(int32_t& value);
    void ReadScalar(uint32_t& value);
    void ReadScalar(int64_t& value);
    void ReadScalar(uint64_t& value);
    void ReadScalar(float& value);
    void ReadScalar(double& value);
    void ReadScalar(core::string& value);
    void ReadColor32(ColorRGBA32& value);

    MemLabelId m_Label;
    int32_t m_DeclaredVersion = 0;
    const char* m_TypeName = nullptr;
    bool m_DidRead = false;
    const JSONValue* m_CurrentNode = nullptr;
    dynamic_array<Level> m_Levels;
    JSONDocument m_Document;
    rapidjson::SizeType m_ArrayCursor = 0;
    // The copy parsed in place when the caller's text is not to be touched.
    char* m_OwnText = nullptr;
};

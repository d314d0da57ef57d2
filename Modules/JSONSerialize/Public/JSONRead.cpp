#include "Modules/JSONSerialize/Public/JSONRead.h"

#include "Modules/JSONSerialize/Public/JSONTextRules.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// Iterative: nesting depth costs parser stack on the heap, not the call stack. NaN and the infinities are
// what the write pass produces for such floats.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag;
constexpr int kLevelReserve = 64;

template <class T> T CutInteger(uint64_t bits)
{
    return static_cast<T>(bits);
}
} // namespace

JSONRead::JSONRead(char* text, TransferInstructionFlags options, MemLabelId label, bool inPlace)
    : TransferBase(options), m_Label(label), m_Levels(kMemSerialization)
{
    if (inPlace)
        m_Document.ParseInsitu<kParseFlags>(text);
    else
    {
        const size_t length = std::strlen(text);
        m_OwnText = static_cast<char*>(ZORVA_MALLOC(kMemSerialization, length + 1));
        std::memcpy(m_OwnText, text, length + 1);
        m_Document.ParseInsitu<kParseFlags>(m_OwnText);
    }
    Reset();
}

JSONRead::JSONRead(const char* text, TransferInstructionFlags options, MemLabelId label)
    : JSONRead(const_cast<char*>(text), options, label, false)
{
}

JSONRead::~JSONRead()
{
    // The document's values live in its pool: it is released chunk by chunk, without walking the tree.
    m_Document.SetNull();
    m_Document.GetAllocator().Clear();
    if (m_OwnText != nullptr)
        ZORVA_FREE(kMemSerialization, m_OwnText);
}

void JSONRead::Reset()
{
    m_TypeName = nullptr;
    m_DeclaredVersion = 0;
    m_DidRead = false;
    m_Levels.clear();
    m_Levels.reserve(kLevelReserve);
    m_Levels.push_back(Level{-1, kNoTransferFlags});
    m_ArrayCursor = 0;
    m_CurrentNode = &m_Document;
}

int JSONRead::GetParseErrorCode() const
{
    return static_cast<int>(m_Document.GetParseError());
}

bool JSONRead::IsRootObject() const
{
    return !m_Document.HasParseError() && m_Document.IsObject();
}

bool JSONRead::BeginField(const char* name, TransferMetaFlags metaFlags) const
{
    if ((metaFlags & MetaSkipMarked) != 0 && (m_Flags & TransferSkipMarkedFields) != 0)
        return false;
    if (m_CurrentNode == nullptr)
        return false;
    if (name != nullptr && !m_CurrentNode->IsObject())
        return false;
    return true;
}

const JSONValue* JSONRead::GetChildNode(const char* typeName, const JSONValue* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    auto lookUp = [&](const char* key) -> const JSONValue*
    {
        if (node->IsObject())
        {
            if (key == nullptr)
                return nullptr;
            JSONValue::ConstMemberIterator found = node->FindMember(key);
            return found != node->MemberEnd() ? &found->value : nullptr;
        }
        if (node->IsArray() && key == nullptr)
            return m_ArrayCursor < node->Size() ? &(*node)[m_ArrayCursor++] : nullptr;
        return nullptr;
    };
    if (const JSONValue* found = lookUp(name))
        return found;
    if (typeName == nullptr || name == nullptr)
        return nullptr;
    const TransferNameConversions::OldNames* older =
        GetAllowNameConversions(TransferNameConversions::Get(), typeName, name);
    if (older == nullptr)
        return nullptr;
    for (const char* olderName : *older)
        if (const JSONValue* found = lookUp(olderName))
            return found;
    return nullptr;
}

const JSONValue* JSONRead::GetMember(const char* name) const
{
    if (m_CurrentNode == nullptr || !m_CurrentNode->IsObject() || name == nullptr)
        return nullptr;
    JSONValue::ConstMemberIterator found = m_CurrentNode->FindMember(name);
    return found != m_CurrentNode->MemberEnd() ? &found->value : nullptr;
}

void JSONRead::PushMetaFlag(TransferMetaFlags metaFlags)
{
    m_Levels.push_back(Level{-1, metaFlags | m_Levels.back().metaFlags});
}

void JSONRead::PopMetaFlag()
{
    if (m_Levels.size() > 1)
        m_Levels.pop_back();
}

int JSONRead::GetVersion()
{
    Level& level = m_Levels.back();
    if (level.version != -1)
        return level.version;
    int32_t version = 1;
    if (const JSONValue* member = GetMember("serializedVersion"))
    {
        if (member->IsInt())
            version = member->GetInt();
        else if (member->IsNumber())
            version = static_cast<int32_t>(JSONText::SaturateToUInt32(member->GetDouble()));
        else if (member->IsString())
            version = static_cast<int32_t>(JSONText::DecimalToInteger(member->GetString()));
        else
            version = 0;
    }
    if (version == -1)
        version = 1;
    level.version = version;
    return version;
}

void JSONRead::LogUnexpectedNodeType()
{
    DebugStringToFile("Unexpected node type.", "Modules/JSONSerialize/Public/JSONRead", 322, kLogModeError);
}

// ---- Value rules ----

namespace
{
template <class T> T ReadSignedSmall(const JSONValue* node)
{
    if (node->IsInt())
        return CutInteger<T>(static_cast<uint64_t>(static_cast<int64_t>(node->GetInt())));
    if (node->IsNumber())
        return CutInteger<T>(JSONText::SaturateToUInt32(node->GetDouble()));
    if (node->IsString())
        return CutInteger<T>(JSONText::DecimalToInteger(node->GetString()));
    return 0;
}

template <class T> T ReadUnsignedSmall(const JSONValue* node, TransferMetaFlags levelFlags)
{
    if (node->IsUint())
        return CutInteger<T>(node->GetUint());
    if (node->IsNumber())
        return CutInteger<T>(JSONText::SaturateToUInt32(node->GetDouble()));
    if (node->IsString())
    {
        const char* text = node->GetString();
        if ((levelFlags & MetaBooleanByte) != 0)
        {
            if (JSONText::EqualsIgnoringCase(text, "true"))
                return 1;
            if (JSONText::EqualsIgnoringCase(text, "false"))
                return 0;
        }
        return CutInteger<T>(JSONText::DecimalToInteger(text));
    }
    return 0;
}
} // namespace

void JSONRead::ReadScalar(int32_t& value)
{
    value = ReadSignedSmall<int32_t>(m_CurrentNode);
}

void JSONRead::ReadScalar(int16_t& value)
{
    value = ReadSignedSmall<int16_t>(m_CurrentNode);
}

void JSONRead::ReadScalar(int8_t& value)
{
    value = ReadSignedSmall<int8_t>(m_CurrentNode);
}

void JSONRead::ReadScalar(char& value)
{
    value = ReadSignedSmall<char>(m_CurrentNode);
}

void JSONRead::ReadScalar(uint32_t& value)
{
    value = ReadUnsignedSmall<uint32_t>(m_CurrentNode, GetMetaFlags());
}

void JSONRead::ReadScalar(uint16_t& value)
{
    value = ReadUnsignedSmall<uint16_t>(m_CurrentNode, GetMetaFlags());
}

void JSONRead::ReadScalar(uint8_t& value)
{
    if ((GetMetaFlags() & MetaBooleanByte) != 0 && m_CurrentNode->IsBool())
        value = m_CurrentNode->GetBool() ? 1 : 0;
    else
        value = ReadUnsignedSmall<uint8_t>(m_CurrentNode, GetMetaFlags());
}

void JSONRead::ReadScalar(int64_t& value)
{
    if ((GetMetaFlags() & MetaHexText) != 0)
        JSONText::ReadHex64(m_CurrentNode, &value);
    else if (m_CurrentNode->IsInt64())
        value = m_CurrentNode->GetInt64();
    else if (m_CurrentNode->IsNumber())
        value = static_cast<int64_t>(JSONText::SaturateToUInt32(m_CurrentNode->GetDouble()));
    else if (m_CurrentNode->IsString())
        value = static_cast<int64_t>(JSONText::DecimalToInteger(m_CurrentNode->GetString()));
}

void JSONRead::ReadScalar(uint64_t& value)
{
    if ((GetMetaFlags() & MetaHexText) != 0)
        JSONText::ReadHex64(m_CurrentNode, &value);
    else if (m_CurrentNode->IsUint64())
        value = m_CurrentNode->GetUint64();
    else if (m_CurrentNode->IsNumber())
        value = JSONText::SaturateToUInt32(m_CurrentNode->GetDouble());
    else if (m_CurrentNode->IsString())
        value = JSONText::DecimalToInteger(m_CurrentNode->GetString());
}

void JSONRead::ReadScalar(float& value)
{
    if (m_CurrentNode->IsNumber())
        value = static_cast<float>(m_CurrentNode->GetDouble());
    else if (m_CurrentNode->IsString())
        value = JSONText::TextToFloat(m_CurrentNode->GetString());
    else
        value = 0.0f;
}

void JSONRead::ReadScalar(double& value)
{
    if (m_CurrentNode->IsNumber())
        value = m_CurrentNode->GetDouble();
    else if (m_CurrentNode->IsString())
        value = JSONText::TextToFloat(m_CurrentNode->GetString());
    else
        value = 0.0;
}

void JSONRead::ReadScalar(bool& value)
{
    if (m_CurrentNode->IsBool())
        value = m_CurrentNode->GetBool();
    else if (m_CurrentNode->IsString())
        value = JSONText::EqualsIgnoringCase(m_CurrentNode->GetString(), "true");
    else if (m_CurrentNode->IsNumber())
        value = m_CurrentNode->GetDouble() != 0.0;
    else
        value = false;
}

void JSONRead::ReadScalar(core::string& value)
{
    const JSONValue& node = *m_CurrentNode;
    char buffer[32];
    if (node.IsString())
        value.assign(node.GetString());
    else if (node.IsBool())
        value.assign(node.GetBool() ? "true" : "false");
    else if (node.IsNumber())
    {
        if (node.IsInt())
            std::snprintf(buffer, sizeof(buffer), "%i", node.GetInt());
        else if (node.IsUint())
            std::snprintf(buffer, sizeof(buffer), "%u", node.GetUint());
        else if (node.IsInt64())
            std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(node.GetInt64()));
        else if (node.IsUint64())
            std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node.GetUint64()));
        else
        {
            // "%f" of a large double runs to hundreds of digits.
            char wide[400];
            std::snprintf(wide, sizeof(wide), "%f", node.GetDouble());
            value.assign(wide);
            return;
        }
        value.assign(buffer);
    }
    else
        value.clear();
}

void JSONRead::ReadColor32(ColorRGBA32& value)
{
    Transfer(value.r, "r");
    Transfer(value.g, "g");
    Transfer(value.b, "b");
    Transfer(value.a, "a");
}

void JSONRead::TransferPPtr(InstanceID& instanceID)
{
    LocalSerializedObjectIdentifier identifier;
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
    Transfer(identifier.localSerializedFileIndex, "m_FileID", MetaReferenceMember | MetaHideInEditor);
    Transfer(identifier.localIdentifierInFile, "m_PathID", MetaReferenceMember | MetaHideInEditor);
    if (NeedsInstanceIDRemapping())
        instanceID = LocalSerializedObjectIdentifierToInstanceID(identifier, m_Flags);
    else
        instanceID = identifier.localSerializedFileIndex;
}

void JSONRead::TransferInstanceIDReference(InstanceID& instanceID)
{
    instanceID = kInstanceIDNone;
    Transfer(instanceID, "instanceID");
}

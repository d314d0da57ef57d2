/*
 * Builds the document tree for a write pass and turns it into text at the end. Each WriteScalar
 * overload overwrites the value m_Current points at; the transfer templates point it at a fresh
 * value per field and hand the finished value to AppendToParent. BeginNamedObject and
 * EndNamedObject do the same by hand on a stack of levels, so their calls must be paired. Strings
 * are copied with the document's allocator, which ties the tree's lifetime to the pass.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Modules/JSONSerialize/Public/JSONTextRules.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kStackReserve = 64;
// The writer's level stack starts at 512 bytes (a level record is 16 bytes).
constexpr size_t kWriterLevels = 512 / 16;

typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONBaseAllocator> JSONStringBuffer;
typedef rapidjson::Writer<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONBaseAllocator> CompactWriter;
typedef rapidjson::PrettyWriter<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONBaseAllocator>
    IndentedWriter;
// Without this flag rapidjson's writer fails on NaN and the infinities, and Accept would stop
// there with the text cut short.
static_assert(rapidjson::kWriteDefaultFlags & rapidjson::kWriteNanAndInfFlag, "NaN must be writable");
} // namespace

JSONWrite::JSONWrite(TransferInstructionFlags options)
    : TransferBase(options), m_MetaFlags(kMemTempAlloc), m_Document(rapidjson::kObjectType, nullptr, 1024)
{
    m_NamedLevels.reserve(kStackReserve);
    m_MetaFlags.reserve(kStackReserve);
    // The bottom entry lets PushMetaFlag and GetMetaFlags read back() before a field has begun. It
    // must stay on the stack.
    m_MetaFlags.push_back(kNoTransferFlags);
    m_Current = &m_Document;
}

JSONWrite::~JSONWrite()
{
    // Levels still open hold values from the document's allocator, so they go before that
    // allocator is cleared, as does the root.
    m_NamedLevels.clear();
    m_Document.SetNull();
    m_Document.GetAllocator().Clear();
}

void JSONWrite::AppendToParent(JSONValue& parent, const char* name, JSONValue& value)
{
    // An array takes the value and ignores the name; an object gets a new member without a check
    // for an equal name, so duplicates would both be written. rapidjson moves the value in, which
    // leaves the caller's value null. With a parent of another kind the value is dropped and an
    // error logged.
    if (parent.IsArray())
        parent.PushBack(value, GetAllocator());
    else if (parent.IsObject())
    {
        const char* key = name != nullptr ? name : "";
        // Passing the allocator copies the key, so the name need not outlive this call.
        JSONValue member(key, static_cast<rapidjson::SizeType>(std::strlen(key)), GetAllocator());
        parent.AddMember(member, value, GetAllocator());
    }
    else
        DebugStringToFile("Unexpected node type.", "Modules/JSONSerialize/Public/JSONWrite", __LINE__, kLogModeError);
}

void JSONWrite::WriteVersion(int version)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, static_cast<rapidjson::SizeType>(std::strlen(text)), GetAllocator());
    AppendToParent(*m_Current, "serializedVersion", value);
}

void JSONWrite::BeginNamedObject(const char* name)
{
    // push_back may move the existing levels, so m_Current is set only afterwards.
    m_NamedLevels.push_back(NamedLevel{JSONValue(rapidjson::kObjectType), core::string(name != nullptr ? name : "")});
    m_Current = &m_NamedLevels.back().value;
}

void JSONWrite::EndNamedObject()
{
    if (m_NamedLevels.empty())
        return;
    // With one level open the parent is the document root. An unmatched call returned above and
    // changes nothing.
    JSONValue* parent = m_NamedLevels.size() > 1 ? &m_NamedLevels[m_NamedLevels.size() - 2].value : &m_Document;
    NamedLevel& top = m_NamedLevels.back();
    AppendToParent(*parent, top.name.c_str(), top.value);
    m_Current = parent;
    // The pop comes last, since top and its name live in the level it destroys.
    m_NamedLevels.pop_back();
}

void JSONWrite::SetStringValue(const char* text)
{
    const char* value = text != nullptr ? text : "";
    m_Current->SetString(value, static_cast<rapidjson::SizeType>(std::strlen(value)), GetAllocator());
}

void JSONWrite::OutputToString(core::string& out, bool pretty) const
{
    JSONStringBuffer buffer;
    if (pretty)
    {
        IndentedWriter writer(buffer, nullptr, kWriterLevels);
        writer.SetIndent(' ', 4);
        m_Document.Accept(writer);
    }
    else
    {
        CompactWriter writer(buffer, nullptr, kWriterLevels);
        m_Document.Accept(writer);
    }
    out.assign(buffer.GetString(), buffer.GetSize());
}

// ---- Scalars ----

void JSONWrite::WriteScalar(bool value)
{
    m_Current->SetBool(value);
}

void JSONWrite::WriteScalar(char value)
{
    m_Current->SetInt(value);
}

void JSONWrite::WriteScalar(int8_t value)
{
    m_Current->SetInt(value);
}

void JSONWrite::WriteScalar(uint8_t value)
{
    // Under the flag each nonzero byte becomes true, so 2 is written as true and not as 2.
    if ((GetMetaFlags() & MetaBooleanByte) != 0)
        m_Current->SetBool(value != 0);
    else
        m_Current->SetUint(value);
}

void JSONWrite::WriteScalar(int16_t value)
{
    m_Current->SetInt(value);
}

void JSONWrite::WriteScalar(uint16_t value)
{
    m_Current->SetUint(value);
}

void JSONWrite::WriteScalar(int32_t value)
{
    m_Current->SetInt(value);
}

void JSONWrite::WriteScalar(uint32_t value)
{
    m_Current->SetUint(value);
}

void JSONWrite::WriteScalar(int64_t value)
{
    // The conversion to unsigned keeps the bit pattern, so the hexadecimal text of -1 is sixteen f
    // digits.
    if (!WriteHexText(value))
        m_Current->SetInt64(value);
}

void JSONWrite::WriteScalar(uint64_t value)
{
    if (!WriteHexText(value))
        m_Current->SetUint64(value);
}

// Under MetaHexText a 64-bit value is sixteen hexadecimal digits, least significant byte first.
bool JSONWrite::WriteHexText(uint64_t bits)
{
    if ((GetMetaFlags() & MetaHexText) == 0)
        return false;
    char text[17];
    // The value 1 gives 0100000000000000.
    JSONText::WriteHex64(&bits, text);
    m_Current->SetString(text, 16, GetAllocator());
    // True tells the caller that the value is set; on false m_Current is untouched and the caller
    // writes a number.
    return true;
}

void JSONWrite::WriteScalar(float value)
{
    // Widening is exact, so 0.1f appears as 0.10000000149011612.
    m_Current->SetDouble(static_cast<double>(value));
}

void JSONWrite::WriteScalar(double value)
{
    m_Current->SetDouble(value);
}

void JSONWrite::WriteScalar(const core::string& value)
{
    // Up to the first NUL character.
    const char* text = value.c_str();
    m_Current->SetString(text, static_cast<rapidjson::SizeType>(std::strlen(text)), GetAllocator());
}

// ---- References ----

void JSONWrite::TransferPPtr(InstanceID& instanceID)
{
    LocalSerializedObjectIdentifier identifier;
    if (NeedsInstanceIDRemapping())
        InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
    else
    {
        // Without remapping, instance ID 1234 is written as m_FileID 1234 and m_PathID 0.
        identifier.localSerializedFileIndex = instanceID;
        identifier.localIdentifierInFile = 0;
    }
    Transfer(identifier.localSerializedFileIndex, "m_FileID", MetaReferenceMember | MetaHideInEditor);
    Transfer(identifier.localIdentifierInFile, "m_PathID", MetaReferenceMember | MetaHideInEditor);
}

void JSONWrite::TransferInstanceIDReference(InstanceID& instanceID)
{
    Transfer(instanceID, "instanceID");
}

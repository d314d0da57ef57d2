#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace
{
// Deeper values are kept as kind 0: the conversion and the values' destruction recurse, and a document
// from the network must not exhaust the stack.
const int kMaxValueDepth = 256;

void Convert(const JSONValue& node, ConfigValue& value, int depth)
{
    if (node.IsInt())
    {
        value.kind = ConfigValue::kInt;
        value.intValue = node.GetInt();
    }
    else if (node.IsInt64() || node.IsUint())
    {
        value.kind = ConfigValue::kInt64;
        value.int64Value = node.IsInt64() ? node.GetInt64() : (int64_t)node.GetUint();
    }
    else if (node.IsUint64())
    {
        value.kind = ConfigValue::kUInt64;
        value.uint64Value = node.GetUint64();
    }
    else if (node.IsDouble())
    {
        value.kind = ConfigValue::kDouble;
        value.doubleValue = node.GetDouble();
    }
    else if (node.IsBool())
    {
        value.kind = ConfigValue::kBool;
        value.boolValue = node.GetBool();
    }
    else if (node.IsString())
    {
        value.kind = ConfigValue::kString;
        value.text.assign(node.GetString(), node.GetStringLength());
    }
    else if (depth >= kMaxValueDepth)
    {
        value.kind = ConfigValue::kNone;
    }
    else if (node.IsArray())
    {
        value.kind = ConfigValue::kArray;
        value.elements.resize(node.Size());
        for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
            Convert(node[i], value.elements[i], depth + 1);
    }
    else if (node.IsObject())
    {
        value.kind = ConfigValue::kObject;
        for (const auto& member : node.GetObject())
        {
            const core::string name(member.name.GetString(), member.name.GetStringLength(), kMemString);
            Convert(member.value, value.members[name], depth + 1);
        }
    }
}
} // namespace

RemoteConfigStore* RemoteConfigStore::Create()
{
    return ZORVA_NEW(RemoteConfigStore, kMemDefault)();
}

void RemoteConfigStore::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~RemoteConfigStore();
        DeleteWithLabel(this, kMemDefault);
    }
}

RemoteConfigStore::SectionCallbacks& RemoteConfigStore::GetSectionCallbacks(const core::string& name)
{
    std::unique_ptr<SectionCallbacks>& callbacks = m_Sections[name];
    if (!callbacks)
        callbacks.reset(new SectionCallbacks());
    return *callbacks;
}

void RemoteConfigStore::OnConfigData(const core::string& text, bool statusReceived, bool readSucceeded,
                                     int32_t status)
{
    bool changed = false;
    if (readSucceeded)
    {
        uint64_t halves[2] = {0, 0};
        SpookyHash128(text.c_str(), text.size(), &halves[0], &halves[1]);
        Hash128 hash;
        std::memcpy(hash.bytes, halves, sizeof(hash.bytes));
        if (hash != m_LastHash)
        {
            m_LastHash = hash;
            Rebuild(text, statusReceived);
            changed = true;
        }
    }
    m_UpdatedCallbacks.Invoke(statusReceived, changed, status);
}

void RemoteConfigStore::Rebuild(const core::string& text, bool statusReceived)
{
    m_LastStatusReceived = statusReceived;
    JSONRead reader(text.c_str(), kNoTransferInstructionFlags, kMemTempAlloc);
    Mutex::AutoLock lock(m_Mutex);
    m_Values.clear();
    if (reader.IsRootObject())
    {
        const JSONValue* root = reader.GetCurrentNode();
        for (const auto& member : root->GetObject())
        {
            const core::string name(member.name.GetString(), member.name.GetStringLength(), kMemString);
            Convert(member.value, m_Values[name], 1);
        }
    }
    for (auto& section : m_Sections)
    {
        const bool present = m_Values.find(section.first) != m_Values.end();
        section.second->Invoke(section.first.c_str(), reader, statusReceived, present);
    }
}

const std::map<core::string, ConfigValue>* RemoteConfigStore::FindObject(const core::string& name) const
{
    Mutex::AutoLock lock(m_Mutex);
    const auto found = m_Values.find(name);
    if (found == m_Values.end() || found->second.kind != ConfigValue::kObject)
        return nullptr;
    return &found->second.members;
}

#pragma once
// Classes that exist only in the serialization tests.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

// Names of the objects awakened, in order.
std::vector<std::string>& AwakeJournal();

class AwakeRecorder
{
protected:
    void Record(Object& self) { AwakeJournal().push_back(self.GetName()); }
};

class TestAsset : public Object, AwakeRecorder
{
    ZORVA_DECLARE_OBJECT(TestAsset, Object)
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Record(*this);
    }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }

    std::string m_Name;
};

class TestAwakeManager : public GlobalGameManager, AwakeRecorder
{
    ZORVA_DECLARE_OBJECT(TestAwakeManager, GlobalGameManager)
public:
    TestAwakeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Record(*this);
    }
};

class TestAwakeComponent : public Component, AwakeRecorder
{
    ZORVA_DECLARE_OBJECT(TestAwakeComponent, Component)
public:
    TestAwakeComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Record(*this);
    }
    const char* GetName() const override { return m_Name.c_str(); }

    std::string m_Name;
};

// A script host whose script cache the test fills in directly.
class TestScriptHostRef : public SerializableManagedRef
{
public:
    bool IsInstanceMissing(Object&) override { return m_Instance == nullptr; }
    bool HasInstance(Object&) override { return m_Instance != nullptr; }
    ScriptingObjectPtr GetInstance(Object&) override { return m_Instance; }
    void DestroyInstance(Object& host) override { host.SetCachedScriptingObject(nullptr); }
    void OnScriptMissing(Object&) override { ++m_ScriptMissingCount; }
    core::string GetStatusMessage() override { return core::string("unusable"); }

    ScriptingObjectPtr m_Instance = nullptr;
    int m_ScriptMissingCount = 0;
};

class TestScriptHost : public Component, AwakeRecorder, public IManagedObjectHost
{
    ZORVA_DECLARE_OBJECT(TestScriptHost, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TestScriptHost(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Record(*this);
    }
    const char* GetName() const override { return m_Name.c_str(); }
    SerializableManagedRef* GetManagedReference() override { return &m_Ref; }
    // The bridge links the instance it makes or attaches here; the handle keeps it alive.
    void SetCachedScriptingObject(ScriptingObjectPtr object) override
    {
        Super::SetCachedScriptingObject(object);
        m_Ref.m_Instance = object;
    }

    std::string m_Name;
    TestScriptHostRef m_Ref;
};

// An asset with two plain fields and a reference, read from test files.
class TestRecord : public Object
{
    ZORVA_DECLARE_OBJECT(TestRecord, Object)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TestRecord(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    void Reset() override
    {
        m_Value = -1;
        m_Scale = -1.0f;
        m_Other = kInstanceIDNone;
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        ++m_AwakeCount;
    }

    int32_t m_Value = 0;
    float m_Scale = 0.0f;
    InstanceID m_Other = kInstanceIDNone;
    // Resolved while reading, as the engine's immediate references are.
    Object* m_OtherObject = nullptr;
    int m_AwakeCount = 0;
};

// The running tree of TestRecord (engine started).
const TypeTree& TestRecordTree();
// A file writer holding one type record (TestRecord) and no objects.
SerializedFileWriter TestRecordFile(bool bigEndian = false, bool withTree = true);
// One TestRecord object; its reference is {fileID, pathID}.
SerializedFileWriter::Object TestRecordObject(int64_t localIdentifier, int32_t value, float scale, int32_t fileID = 0,
                                              int64_t pathID = 0, bool bigEndian = false);

// The stored bytes of a game object (fast layout, little-endian) listing components by path ID.
SerializedFileWriter::Object GameObjectBytes(int64_t id, const std::vector<int64_t>& components, const char* name);
// A reference {0, pathID} appended to bytes.
void PutReference(std::vector<uint8_t>& bytes, int64_t pathID);

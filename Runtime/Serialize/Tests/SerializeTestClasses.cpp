#include "Runtime/Serialize/Tests/SerializeTestClasses.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"

std::vector<std::string>& AwakeJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

namespace
{
IManagedObjectHost* TestHostAccessor(Object& object)
{
    return static_cast<TestScriptHost*>(&object);
}
const TypeAttribute kHostAttributes[] = {
    {&kManagedObjectHostAttribute, reinterpret_cast<const void*>(&TestHostAccessor)}};
} // namespace

ZORVA_IMPLEMENT_OBJECT(TestAsset, 910001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestAwakeManager, 910002, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestAwakeComponent, 910003, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_FULL(TestScriptHost, 910004, kTypeNoFlags, nullptr, nullptr, nullptr, kHostAttributes, 1)

ZORVA_REGISTER_TEST_CLASS(TestAsset)
ZORVA_REGISTER_TEST_CLASS(TestAwakeManager)
ZORVA_REGISTER_TEST_CLASS(TestAwakeComponent)
ZORVA_REGISTER_TEST_CLASS(TestScriptHost)

template <class TransferFunction> void TestRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    PPtr<Object> other = PPtr<Object>::FromInstanceID(m_Other);
    transfer.Transfer(other, "m_Other");
    m_Other = other.GetInstanceID();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TestRecord)
ZORVA_IMPLEMENT_OBJECT(TestRecord, 910010, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestRecord)

#include "Runtime/Serialize/Tests/SerializeTestClasses.h"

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

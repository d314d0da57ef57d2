/*
 * Turns attributes on script classes into answers stored per class. A question fills an
 * AttributeQuery, whose Add works out where each attribute may be used and whether it is
 * inherited; an AttributeIterator then searches the class and, if needed, its bases, and values
 * are read from the matching attribute objects by field offset. Next must return true before a
 * match's objects are asked for. One shared manager, created and destroyed through the runtime
 * init registration, owns the maps, and a callback before domain unload empties them.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
// AttributeTargets bits.
constexpr int32_t kTargetTypes = 4 | 8 | 16 | 1024; // classes, structs, enums, interfaces
// Both masks are ANDed with validOn, so the fallback value -1, with all bits set, counts as
// targeting types and methods alike.
constexpr int32_t kTargetMethods = 32 | 64;         // constructors, methods

ManagedAttributeManager* s_Manager = nullptr;

ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, name);
}

// Gives -1 for a null class or an absent field, so the sign must be checked before the offset goes
// to ReadAt.
int32_t OffsetOf(ScriptingClassPtr klass, const char* field)
{
    ScriptingFieldPtr f = klass != nullptr ? ScriptingClassGetField(klass, field) : nullptr;
    return f != nullptr ? ScriptingFieldGetOffset(f) : -1;
}

// The offset counts from the start of the object. Copying bytes puts no alignment demand on the
// address, but T must be trivially copyable.
template <class T> T ReadAt(ScriptingObjectPtr object, int32_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

// The maps are keyed by class pointers that belong to the domain, so the entries must go before it
// does.
void OnDomainUnload()
{
    if (s_Manager != nullptr)
        s_Manager->ClearCaches();
}

RuntimeInitCallbackRegistration s_Lifetime([](void*) { ManagedAttributeManager::Create(); },
                                           [](void*) { ManagedAttributeManager::Destroy(); }, 0);
} // namespace

// ---- Usage and queries ----

AttributeUsageInfo ResolveAttributeUsage(ScriptingClassPtr attributeClass)
{
    ScriptingClassPtr usageClass = CorlibClass("System", "AttributeUsageAttribute");
    // The usage attribute gets a fixed answer (single, inherited, classes only), which spares
    // searching it for itself.
    if (attributeClass == usageClass)
        return {false, true, 4};
    AttributeUsageInfo fallback = {false, true, -1};
    if (usageClass == nullptr || attributeClass == nullptr)
        return fallback;
    int32_t targetOffset = OffsetOf(usageClass, "m_attributeTarget");
    int32_t inheritedOffset, multipleOffset;
    // The fields go by one of two sets of names, and the target field decides which set is used.
    // If any field of that set is absent, the fallback is returned.
    if (targetOffset >= 0)
    {
        inheritedOffset = OffsetOf(usageClass, "m_inherited");
        multipleOffset = OffsetOf(usageClass, "m_allowMultiple");
    }
    else
    {
        targetOffset = OffsetOf(usageClass, "valid_on");
        inheritedOffset = OffsetOf(usageClass, "inherited");
        multipleOffset = OffsetOf(usageClass, "allow_multiple");
    }
    if (targetOffset < 0 || inheritedOffset < 0 || multipleOffset < 0)
        return fallback;

    ScriptingClassPtr attributeBase = CorlibClass("System", "Attribute");
    // The nearest declaration wins: if D derives from B and only B declares a usage, D gets B's.
    // System.Attribute itself is not examined.
    for (ScriptingClassPtr k = attributeClass; k != nullptr && k != attributeBase; k = ScriptingClassGetParent(k))
    {
        ScriptingCustomAttrsPtr attrs = ScriptingCustomAttrsFromClass(k);
        bool has = ScriptingCustomAttrsHas(attrs, usageClass);
        ScriptingObjectPtr usage = has ? ScriptingCustomAttrsGet(attrs, usageClass) : nullptr;
        ScriptingCustomAttrsFree(attrs);
        if (usage != nullptr)
            return {ReadAt<uint8_t>(usage, multipleOffset) != 0, ReadAt<uint8_t>(usage, inheritedOffset) != 0,
                    ReadAt<int32_t>(usage, targetOffset)};
    }
    return fallback;
}

bool AttributeQuery::Add(ScriptingClassPtr attributeClass)
{
    // A refused class leaves the query unchanged. Callers rely on the null case to skip their
    // search when an engine attribute class is null.
    if (count >= kMaxClasses || attributeClass == nullptr)
        return false;
    classes[count] = attributeClass;
    usage[count] = ResolveAttributeUsage(attributeClass);
    ++count;
    return true;
}

// ---- Iterator ----

AttributeIterator::AttributeIterator(ScriptingClassPtr klass, const AttributeQuery& query)
    : m_Query(query), m_Flags(query.flags), m_Class(klass), m_ToFree(kMemDynamicArray)
{
    // A search is dropped when no queried attribute can sit on such a target. If the only validOn
    // is 64, then 64 & 1052 is 0, class search is cleared and the first Next ends in state 5. The
    // query is held by reference and must outlive the iterator.
    bool anyTypes = false, anyMethods = false;
    for (int i = 0; i < query.count; ++i)
    {
        anyTypes |= (query.usage[i].validOn & kTargetTypes) != 0;
        anyMethods |= (query.usage[i].validOn & kTargetMethods) != 0;
    }
    if (!anyTypes)
        m_Flags &= ~AttributeQuery::kSearchClasses;
    if ((m_Flags & AttributeQuery::kSearchMethods) != 0 && !anyMethods)
        m_Flags &= ~AttributeQuery::kSearchMethods;
}

AttributeIterator::~AttributeIterator()
{
    // The fetched sets are freed only here because m_ClassAttrs and m_MatchedAttrs still refer to
    // them between calls.
    m_AttributeArray.Release();
    for (ScriptingCustomAttrsPtr attrs : m_ToFree)
        ScriptingCustomAttrsFree(attrs);
}

ScriptingCustomAttrsPtr AttributeIterator::Fetch(ScriptingClassPtr klass)
{
    ScriptingCustomAttrsPtr attrs = ScriptingCustomAttrsFromClass(klass);
    if (attrs != nullptr)
        m_ToFree.push_back(attrs);
    return attrs;
}

bool AttributeIterator::TargetsTypes(int index) const
{
    return (m_Query.usage[index].validOn & kTargetTypes) != 0;
}

// State 1 is the first call, 2 searches the class and its bases, 4 the class alone, and 5 is the
// end. m_QueryIndex persists between calls, so each queried attribute class yields at most one
// match; several attributes of that class are reached through GetMatchCount and GetAttribute.
bool AttributeIterator::Next()
{
    m_Found = false;
    m_AttributeArray.Release();
    m_MatchCount = -1;
    if (m_State == 1)
    {
        if ((m_Flags & AttributeQuery::kSearchClasses) != 0 && m_Class != nullptr)
            m_ClassAttrs = Fetch(m_Class);
        bool inheritedTypes = false;
        for (int i = 0; i < m_Query.count; ++i)
            inheritedTypes |= TargetsTypes(i) && m_Query.usage[i].inherited;
        // One inherited entry is enough to choose the walk over the bases; entries that are not
        // inherited are cut short inside it.
        if ((m_Flags & AttributeQuery::kSearchClasses) != 0 && inheritedTypes)
            m_State = 2;
        else
            m_State = m_ClassAttrs != nullptr ? 4 : 5;
    }
    if (m_State == 2)
    {
        ScriptingClassPtr objectClass = CorlibClass("System", "Object");
        ScriptingClassPtr valueType = CorlibClass("System", "ValueType");
        while (m_QueryIndex < m_Query.count)
        {
            int i = m_QueryIndex++;
            if (!TargetsTypes(i))
                continue;
            ScriptingClassPtr attributeClass = m_Query.classes[i];
            // The first hit going upwards ends the walk. For C : B : A with an inherited attribute
            // on both A and B, m_FoundIn is B.
            for (ScriptingClassPtr k = m_Class; k != nullptr && k != objectClass && k != valueType;
                 k = ScriptingClassGetParent(k))
            {
                ScriptingCustomAttrsPtr attrs = k == m_Class ? m_ClassAttrs : Fetch(k);
                if (ScriptingCustomAttrsHas(attrs, attributeClass))
                {
                    m_Found = true;
                    m_MatchedClass = attributeClass;
                    m_MatchedAttrs = attrs;
                    m_FoundIn = k;
                    return true;
                }
                // An attribute that is not inherited counts only on m_Class, so its walk stops
                // after one step.
                if (!m_Query.usage[i].inherited)
                    break;
            }
        }
        m_State = 5;
    }
    if (m_State == 4)
    {
        while (m_QueryIndex < m_Query.count)
        {
            int i = m_QueryIndex++;
            if (ScriptingCustomAttrsHas(m_ClassAttrs, m_Query.classes[i]))
            {
                m_Found = true;
                m_MatchedClass = m_Query.classes[i];
                m_MatchedAttrs = m_ClassAttrs;
                m_FoundIn = m_Class;
                return true;
            }
        }
        m_State = 5;
    }
    // State 5 would search methods; no query asks for them.
    return false;
}

void AttributeIterator::BuildMatchObjects()
{
    // A count of -1 means not built yet. Attribute objects are constructed once per match, and not
    // at all for callers that only need Next's answer.
    if (m_MatchCount >= 0 || !m_Found)
        return;
    ScriptingArrayPtr all = ScriptingCustomAttrsConstruct(m_MatchedAttrs);
    // The strong handle keeps the array, and through it the attributes, from being collected
    // between calls.
    m_AttributeArray.AcquireStrong(all);
    m_MatchCount = 0;
    for (int i = 0; i < ScriptingArrayLength(all); ++i)
    {
        // The array can also hold attributes of other classes. GetAttribute must apply this same
        // filter, or its index would not agree with the count.
        ScriptingObjectPtr attribute = *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(all, 8, i));
        if (attribute != nullptr && ScriptingClassDerivesFrom(ScriptingObjectGetClass(attribute), m_MatchedClass))
            ++m_MatchCount;
    }
}

int AttributeIterator::GetMatchCount()
{
    BuildMatchObjects();
    return m_Found ? m_MatchCount : 0;
}

ScriptingObjectPtr AttributeIterator::GetAttribute(int n)
{
    BuildMatchObjects();
    ScriptingArrayPtr all = m_AttributeArray.Resolve();
    for (int i = 0; all != nullptr && i < ScriptingArrayLength(all); ++i)
    {
        ScriptingObjectPtr attribute = *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(all, 8, i));
        // n drops only for matching attributes, because && stops early for the rest. With matches
        // in slots 0 and 2 and n = 1, slot 0 lowers n to 0 and slot 2 is returned; an n past the
        // last match gives null.
        if (attribute != nullptr && ScriptingClassDerivesFrom(ScriptingObjectGetClass(attribute), m_MatchedClass) &&
            n-- == 0)
            return attribute;
    }
    return nullptr;
}

// ---- Manager ----

void ManagedAttributeManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW_ALIGNED(ManagedAttributeManager, kMemManagedAttributeManager, 16)();
    GetModuleCallbackRecord().beforeDomainUnload.Register(&OnDomainUnload);
}

void ManagedAttributeManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&OnDomainUnload);
    s_Manager->ClearCaches();
    DeleteObjectWithLabel(s_Manager, kMemManagedAttributeManager);
    s_Manager = nullptr;
}

ManagedAttributeManager* ManagedAttributeManager::Get()
{
    return s_Manager;
}

void ManagedAttributeManager::ClearCaches()
{
    // This map owns its lists through raw pointers, so they are deleted before clear drops the
    // pointers. The other two maps hold plain values.
    for (auto& entry : m_RequiredComponents)
        DeleteObjectWithLabel(entry.second, kMemDynamicArray);
    m_RequiredComponents.clear();
    m_DisallowMultiple.clear();
    m_ExecutionOrder.clear();
}

ScriptingClassPtr ManagedAttributeManager::FindDisallowMultipleClass(ScriptingClassPtr klass)
{
    auto cached = m_DisallowMultiple.find(klass);
    if (cached != m_DisallowMultiple.end())
        return cached->second;
    ScriptingClassPtr answer = nullptr;
    AttributeQuery query;
    if (query.Add(CoreScriptingClasses::Get().disallowMultipleComponent))
    {
        // The loop runs to the root without a break, so the highest match replaces lower ones: for
        // C : B : A with the attribute on A and C, the answer is A.
        for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
        {
            AttributeIterator it(k, query);
            if (it.Next())
                answer = k;
        }
    }
    m_DisallowMultiple.insert(klass, answer);
    return answer;
}

void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    out.clear();
    auto cached = m_RequiredComponents.find(klass);
    if (cached != m_RequiredComponents.end())
    {
        for (ScriptingClassPtr k : *cached->second)
            out.push_back(k);
        return;
    }
    ScriptingClassPtr requireComponent = CoreScriptingClasses::Get().requireComponent;
    AttributeQuery query;
    if (query.Add(requireComponent))
    {
        const int32_t offsets[3] = {OffsetOf(requireComponent, "m_Type0"), OffsetOf(requireComponent, "m_Type1"),
                                    OffsetOf(requireComponent, "m_Type2")};
        // Each class on the chain gets its own iterator, which may itself climb. If D derives from
        // B and only B carries an inherited attribute, the walks from D and from B both find it,
        // so the list can name a class more than once.
        for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
        {
            AttributeIterator it(k, query);
            while (it.Next())
            {
                for (int n = 0; n < it.GetMatchCount(); ++n)
                {
                    ScriptingObjectPtr attribute = it.GetAttribute(n);
                    for (int32_t offset : offsets)
                    {
                        if (offset < 0)
                            continue;
                        ScriptingObjectPtr type = ReadAt<ScriptingObjectPtr>(attribute, offset);
                        if (type != nullptr)
                            out.push_back(ScriptingClassFromSystemType(type));
                    }
                }
            }
        }
    }
    // The cache needs a list of its own, since out belongs to the caller and may change later.
    auto* copy = ZORVA_NEW(dynamic_array<ScriptingClassPtr>, kMemDynamicArray)(kMemDynamicArray);
    for (ScriptingClassPtr k : out)
        copy->push_back(k);
    m_RequiredComponents.insert(klass, copy);
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    auto cached = m_ExecutionOrder.find(klass);
    if (cached != m_ExecutionOrder.end())
        return cached->second;
    int32_t order = 0;
    ScriptingClassPtr attributeClass = CoreScriptingClasses::Get().defaultExecutionOrder;
    AttributeQuery query;
    if (query.Add(attributeClass))
    {
        AttributeIterator it(klass, query);
        int32_t offset = OffsetOf(attributeClass, "m_Order");
        // The order of the tests matters: Next must find a match before there is a count, and a
        // positive count means GetAttribute(0) has an object to read.
        if (it.Next() && it.GetMatchCount() > 0 && offset >= 0)
            order = ReadAt<int32_t>(it.GetAttribute(0), offset);
    }
    m_ExecutionOrder.insert(klass, order);
    return order;
}

#pragma once
// Answers three questions about a script class from the engine attributes scripts put on it, each cached
// per class (negative answers too): which class forbids a second instance on one game object, which
// component classes it requires, which default execution order it declares. The caches are emptied when
// the script domain goes away.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AttributeUsageInfo
{
    bool allowMultiple;
    bool inherited;
    int32_t validOn;
};

struct AttributeQuery
{
    static constexpr int kMaxClasses = 16;
    enum : int32_t
    {
        kSearchClasses = 1,
        kSearchMethods = 2,
    };

    int32_t flags = kSearchClasses;
    uint8_t options[2] = {1, 1};
    int32_t count = 0;
    ScriptingClassPtr classes[kMaxClasses] = {};
    AttributeUsageInfo usage[kMaxClasses] = {};

    // Appends an attribute class with its resolved usage; false when the query is full.
    bool Add(ScriptingClassPtr attributeClass);
};

// The usage the attribute class (or the nearest base below System.Attribute) declares; inherited, single and
// valid on everything when none does.
AttributeUsageInfo ResolveAttributeUsage(ScriptingClassPtr attributeClass);

// One walk over the class attributes of one class. Methods are not searched (no query asks for them).
class AttributeIterator
{
public:
    AttributeIterator(ScriptingClassPtr klass, const AttributeQuery& query);
    ~AttributeIterator();
    AttributeIterator(const AttributeIterator&) = delete;
    AttributeIterator& operator=(const AttributeIterator&) = delete;

    // Advances to the next match; false when the walk is over.
    bool Next();
    ScriptingClassPtr GetMatchedAttributeClass() const { return m_MatchedClass; }
    ScriptingClassPtr GetClassWhereFound() const { return m_FoundIn; }
    // Attribute objects of the current match whose class is the matched class or derives from it.
    int GetMatchCount();
    ScriptingObjectPtr GetAttribute(int n);

private:
    ScriptingCustomAttrsPtr Fetch(ScriptingClassPtr klass);
    bool TargetsTypes(int index) const;
    void BuildMatchObjects();

    const AttributeQuery& m_Query;
    int32_t m_Flags;
    int m_State = 1;
    int m_QueryIndex = 0;
    ScriptingClassPtr m_Class;
    ScriptingCustomAttrsPtr m_ClassAttrs = nullptr;
    bool m_Found = false;
    ScriptingClassPtr m_MatchedClass = nullptr;
    ScriptingCustomAttrsPtr m_MatchedAttrs = nullptr;
    ScriptingClassPtr m_FoundIn = nullptr;
    ScriptingGCHandle m_AttributeArray;
    int m_MatchCount = -1;
    dynamic_array<ScriptingCustomAttrsPtr> m_ToFree;
};

class ManagedAttributeManager
{
public:
    static void Create();
    static void Destroy();
    static ManagedAttributeManager* Get();

    ScriptingClassPtr FindDisallowMultipleClass(ScriptingClassPtr klass);
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);

    void ClearCaches();

private:
    core::hash_map<ScriptingClassPtr, dynamic_array<ScriptingClassPtr>*> m_RequiredComponents;
    core::hash_map<ScriptingClassPtr, ScriptingClassPtr> m_DisallowMultiple;
    core::hash_map<ScriptingClassPtr, int32_t> m_ExecutionOrder;
};

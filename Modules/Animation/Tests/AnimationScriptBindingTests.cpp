// The animation module and script classes: state-machine behaviours and shared ones marked in their class
// caches while the module is in, and script fields bound by the binding cache (ints, enumerations, object
// references of engine classes).

#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace animationscripttest
{
// Registers a few script classes in a test image, puts them on a child object and checks what the
// animation module makes of the classes and their fields. The binding tests share one path:
// AddScript makes the component, Describe turns an attribute name into a GenericBinding, and Bind
// resolves that against the child into a BoundCurve whose target is compared with the field's
// address. Describe and Bind use the engine's one cache, so its script tables last from call to
// call. The script scope must be open before the field tables are made, and closes only after the
// held class caches are released.
constexpr const char* kTestImage = "AnimationScriptTests.dll";

// Calm is 0 and Angry is 1, so a curve value of 0.6 rounds to Angry.
enum class Mood : int32_t
{
    Calm,
    Angry,
};

// Stands in for the script API's state-machine behaviour base, which the hook recognises by its name.
class StateMachineBehaviour : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(StateMachineBehaviour, ZorvaEngine::ScriptableObject)
};
// Its mark comes from the base class alone, as its registration adds no attribute.
class Idle : public StateMachineBehaviour
{
    TARVIK_CLASS(Idle, StateMachineBehaviour)
};
// Kept apart from Idle so that its class cache can be built for the first time while the module is
// out.
class Walk : public StateMachineBehaviour
{
    TARVIK_CLASS(Walk, StateMachineBehaviour)
};
// Does not derive from the state-machine base, so the two marks can be checked independently.
class Shared : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(Shared, ZorvaEngine::ScriptableObject)
};

// Holds a field for each case the cache must tell apart: int, enumeration, float, an engine class,
// a script class, ScriptableObject and Object.
class Puppet : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Puppet, ZorvaEngine::MonoBehaviour)
public:
    int32_t count = 0;
    Mood mood = Mood::Calm;
    float speed = 0;
    // The one field here that a reference curve can bind.
    ZorvaEngine::Transform* target = nullptr;
    Puppet* friendPuppet = nullptr;
    ZorvaEngine::ScriptableObject* settings = nullptr;
    ZorvaEngine::Object* anything = nullptr;
};
// Repeats the field name "count", so the attribute alone cannot tell the two components apart.
class OtherPuppet : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(OtherPuppet, ZorvaEngine::MonoBehaviour)
public:
    int32_t count = 0;
};
} // namespace animationscripttest

TARVIK_DECLARE_ENUM(animationscripttest::Mood)
TARVIK_REGISTER_ENUM(animationscripttest::Mood, animationscripttest::kTestImage, "Tests", "Mood");
// Lives in the test image but under the engine's namespace, unlike the classes registered under
// "Tests".
TARVIK_REGISTER(animationscripttest::StateMachineBehaviour, animationscripttest::kTestImage, "ZorvaEngine",
                "StateMachineBehaviour")
{
}
TARVIK_REGISTER(animationscripttest::Idle, animationscripttest::kTestImage, "Tests", "Idle") {}
TARVIK_REGISTER(animationscripttest::Walk, animationscripttest::kTestImage, "Tests", "Walk") {}
TARVIK_REGISTER(animationscripttest::Shared, animationscripttest::kTestImage, "Tests", "Shared")
{
    r.Attribute<ZorvaEngine::SharedBetweenAnimatorsAttribute>();
}
TARVIK_REGISTER(animationscripttest::Puppet, animationscripttest::kTestImage, "Tests", "Puppet")
{
    using animationscripttest::Puppet;
    // These strings are the attribute names given to Describe. A name not registered, such as
    // "missing", stays unbound.
    r.Field("count", &Puppet::count);
    r.Field("mood", &Puppet::mood);
    r.Field("speed", &Puppet::speed);
    r.Field("target", &Puppet::target);
    r.Field("friendPuppet", &Puppet::friendPuppet);
    r.Field("settings", &Puppet::settings);
    r.Field("anything", &Puppet::anything);
}
TARVIK_REGISTER(animationscripttest::OtherPuppet, animationscripttest::kTestImage, "Tests", "OtherPuppet")
{
    r.Field("count", &animationscripttest::OtherPuppet::count);
}

namespace
{
using namespace animationscripttest;

// Scripts go on the child, and bindings are resolved against the child's Transform.
class AnimationScriptBindingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animation Binding Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, animationscripttest::kTestImage});
        // The field tables as the script manager makes them once the assemblies are open, and no command
        // lists from before.
        CreateTransferFunctionScriptingTraits();
        SerializationCache::Clear();
        m_Root = &CreateGameObjectWithHideFlags("Root", true, 0, "Transform", nullptr);
        // Describe uses this name as the path of its bindings, so the two must agree.
        m_Child = &CreateGameObjectWithHideFlags("Child", true, 0, "Transform", nullptr);
        SetParent(*m_Child, m_Root);
    }
    void TearDown() override
    {
        // Pairs each Retain made in CacheOf, while the script scope is still open.
        for (MonoScriptCache* cache : m_Held)
            MonoScriptCache::Release(cache);
        // The child hangs below the root, so only the root is named here. The objects go before
        // the script assets their components were made from.
        DestroyObjectHighLevel(m_Root);
        for (InstanceID script : m_ScriptAssets)
            DestroyObjectByInstanceID(script, false);
        SerializationCache::Clear();
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // Finds only classes in the "Tests" namespace, so the state-machine base itself cannot be
    // looked up through it.
    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassLookup(animationscripttest::kTestImage, "Tests", name);
    }
    // With a script asset, as scenes' script components have.
    ::MonoBehaviour& AddScript(GameObject& go, const char* className)
    {
        ScriptingClassPtr klass = Class(className);
        // Only a script asset made here is recorded for TearDown. A second component of the same
        // class finds the existing asset and records nothing.
        if (FindScriptByClass(klass) == nullptr)
            if (MonoScript* script = CreateMonoScriptForClass(klass))
                m_ScriptAssets.push_back(script->GetInstanceID());
        core::string error;
        Component* added = ::AddComponent(go, TypeOf<::MonoBehaviour>(), klass, &error);
        EXPECT_NE(nullptr, added) << error.c_str();
        return *static_cast<::MonoBehaviour*>(added);
    }
    // The class's cache, held until the test ends.
    MonoScriptCache* CacheOf(const char* className)
    {
        // A null cache is returned without being held, so callers test the result themselves.
        MonoScriptCache* cache = GetOrCreateScriptCache(Class(className), nullptr, 0);
        if (cache != nullptr)
        {
            MonoScriptCache::Retain(cache);
            m_Held.push_back(cache);
        }
        return cache;
    }
    // Names a field by path, component type, script asset and attribute. The script's ID is what
    // separates two script components on one object; pptr asks for a reference curve instead of a
    // number.
    GenericBinding Describe(::MonoBehaviour& behaviour, const char* attribute, bool pptr = false)
    {
        GenericBinding binding;
        GetGenericAnimationBindingCache()->CreateGenericBinding(
            "Child", TypeOf<::MonoBehaviour>(), behaviour.GetManagedMonoReference().GetScriptInstanceID(), attribute,
            pptr, binding);
        return binding;
    }
    // Follows the binding's own flag, so the choice made in Describe decides which call is used.
    // The result is the type of the bound value, or null if nothing was bound.
    const RuntimeType* Bind(const GenericBinding& binding, BoundCurve& bound)
    {
        Transform& transform = *m_Child->QueryComponent<Transform>();
        GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
        return binding.isPPtrCurve != 0 ? cache.BindPPtrGeneric(binding, transform, bound)
                                        : cache.BindGeneric(binding, transform, bound);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    std::vector<MonoScriptCache*> m_Held;
    std::vector<InstanceID> m_ScriptAssets;
};

TEST_F(AnimationScriptBindingTest, StateMachineBehavioursAndSharedOnesAreMarkedWhileTheModuleIsIn)
{
    MonoScriptCache* idle = CacheOf("Idle");
    MonoScriptCache* shared = CacheOf("Shared");
    ASSERT_NE(nullptr, idle);
    ASSERT_NE(nullptr, shared);
    EXPECT_TRUE(idle->isStateMachineBehaviour);
    EXPECT_FALSE(idle->isSharedBetweenAnimators);
    EXPECT_FALSE(shared->isStateMachineBehaviour);
    EXPECT_TRUE(shared->isSharedBetweenAnimators);

    // Walk has the same base as Idle, so the absent module alone accounts for its missing mark.
    ShutdownAnimationModule();
    MonoScriptCache* walk = CacheOf("Walk");
    // Comes before the assertion because ASSERT_NE leaves the test on failure, which would skip
    // the restart.
    InitializeAnimationModule();
    ASSERT_NE(nullptr, walk);
    EXPECT_FALSE(walk->isStateMachineBehaviour) << "built while the module was out";
}

TEST_F(AnimationScriptBindingTest, ScriptIntsAndEnumerationsBindAsIntegers)
{
    ::MonoBehaviour& behaviour = AddScript(*m_Child, "Puppet");
    Puppet* puppet = Tarvik::As<Puppet>(reinterpret_cast<Tarvik::Object*>(behaviour.GetInstance()));
    ASSERT_NE(nullptr, puppet);
    struct Case
    {
        const char* attribute;
        uint8_t isIntCurve;
        uint32_t bindType;
        const RuntimeType* type;
        const void* field;
    };
    // Only the enumeration sets isIntCurve. The plain int keeps 0 there and is told apart by its
    // bind type after binding.
    const Case cases[] = {
        {"count", 0, kBindInt, TypeOf<int>(), &puppet->count},
        {"mood", 1, kBindScriptEnum, TypeOf<int>(), &puppet->mood},
        {"speed", 0, kBindFloat, TypeOf<float>(), &puppet->speed},
        {"missing", 0, kUnbound, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const GenericBinding binding = Describe(behaviour, c.attribute);
        EXPECT_EQ(c.isIntCurve, binding.isIntCurve);
        // A fresh curve for each case keeps the "missing" case from seeing the target left by
        // "speed".
        BoundCurve bound;
        EXPECT_EQ(c.type, Bind(binding, bound));
        EXPECT_EQ(c.bindType, bound.bindType);
        EXPECT_EQ(c.field, bound.targetPtr);
    }
    BoundCurve mood;
    ASSERT_NE(nullptr, Bind(Describe(behaviour, "mood"), mood));
    // The result tells whether the field changed: 0.6 rounds to 1 and turns Calm into Angry, then
    // 1.4 rounds to 1 again and changes nothing.
    EXPECT_TRUE(SetBoundCurveFloatValue(mood, 0.6f));
    EXPECT_FALSE(SetBoundCurveFloatValue(mood, 1.4f));
    EXPECT_EQ(Mood::Angry, puppet->mood);
}

TEST_F(AnimationScriptBindingTest, OnlyFieldsOfEngineClassesOtherThanScriptsBindAsReferences)
{
    ::MonoBehaviour& behaviour = AddScript(*m_Child, "Puppet");
    Puppet* puppet = Tarvik::As<Puppet>(reinterpret_cast<Tarvik::Object*>(behaviour.GetInstance()));
    ASSERT_NE(nullptr, puppet);
    // In turn a script class, ScriptableObject, Object, and a field that is no reference at all.
    for (const char* attribute : {"friendPuppet", "settings", "anything", "count"})
    {
        SCOPED_TRACE(attribute);
        BoundCurve bound;
        EXPECT_EQ(nullptr, Bind(Describe(behaviour, attribute, true), bound));
        EXPECT_EQ(0u, bound.bindType);
    }
    BoundCurve target;
    ASSERT_EQ(TypeOf<Transform>(), Bind(Describe(behaviour, "target", true), target));
    EXPECT_EQ(uint32_t(kBindScriptObjectReference), target.bindType);
    EXPECT_EQ(&puppet->target, target.targetPtr);
    Transform& root = *m_Root->QueryComponent<Transform>();
    // The setter takes an instance ID, and a repeat of the same ID reports no change.
    EXPECT_TRUE(SetBoundCurvePPtrValue(target, root.GetInstanceID()));
    EXPECT_FALSE(SetBoundCurvePPtrValue(target, root.GetInstanceID()));
    EXPECT_EQ(root.GetInstanceID(), GetBoundCurvePPtrValue(target));
    // The field holds the script-side wrapper of the root's Transform, not the native object.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(puppet->target), GetOrCreateScriptingWrapper(&root));
    EXPECT_TRUE(SetBoundCurvePPtrValue(target, kInstanceIDNone));
    EXPECT_EQ(nullptr, puppet->target);
    EXPECT_EQ(kInstanceIDNone, GetBoundCurvePPtrValue(target));
    BoundCurve count;
    // Without the pptr flag the binding goes through BindGeneric, which refuses the field that
    // bound above.
    EXPECT_EQ(nullptr, Bind(Describe(behaviour, "target"), count)) << "a reference field under a float curve";
}

TEST_F(AnimationScriptBindingTest, EachScriptClassGetsItsOwnTableUntilTheScriptsUnload)
{
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    // The counts below are absolute, so the shared cache has to start with no tables.
    cache.ClearScriptTables();
    ::MonoBehaviour& first = AddScript(*m_Child, "Puppet");
    ::MonoBehaviour& second = AddScript(*m_Child, "OtherPuppet");
    BoundCurve bound;
    ASSERT_NE(nullptr, Bind(Describe(first, "count"), bound));
    // A second field of the same class uses the table already made, so the count stays at 1.
    ASSERT_NE(nullptr, Bind(Describe(first, "speed"), bound));
    EXPECT_EQ(1u, cache.GetScriptTableCount());
    ASSERT_NE(nullptr, Bind(Describe(second, "count"), bound));
    // Both components sit on the child and both have "count", so the target shows that the script
    // decided.
    EXPECT_EQ(&second, bound.targetObject);
    EXPECT_EQ(2u, cache.GetScriptTableCount());
    // Invokes the callback by itself, without closing the script scope, which TearDown still
    // needs.
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, cache.GetScriptTableCount());
}
} // namespace

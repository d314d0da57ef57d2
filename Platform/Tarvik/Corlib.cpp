// The core class library's class records ("mscorlib.dll").
#include "Tarvik/Array.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Domain.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Exception.h"
#include "Tarvik/TargetInvocationException.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace Tarvik
{

namespace
{
constexpr const char* kCorlib = "mscorlib.dll";

// Makes a "System" class record from explicit parts. The parent is passed in because
// Object::StaticClass() goes through Corlib(), whose static is still being initialised while
// MakeCorlib runs; asking for it here would re-enter that initialisation. A null construct leaves
// the class without a constructor function, as for ValueType and Enum.
Class* MakeClass(const char* name, Class* parent, uint32_t flags, TypeCode code, Object* (*construct)(void*))
{
    detail::ClassDescription description;
    description.image = kCorlib;
    description.nameSpace = "System";
    description.name = name;
    description.parent = parent;
    description.flags = flags;
    description.code = code;
    description.construct = construct;
    return detail::CreateClass(description);
}

// Makes the record of one primitive and files it in c.primitives under its code. c.valueType must
// already be set, since it becomes the parent. T fixes both the value size and the array type, so
// it has to be the C++ type that holds the script value.
template <class T> Class* MakePrimitive(CorlibClasses& c, const char* name, TypeCode code)
{
    detail::ClassDescription description;
    description.image = kCorlib;
    description.nameSpace = "System";
    description.name = name;
    description.parent = c.valueType;
    description.flags = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable;
    description.code = code;
    description.valueType = true;
    description.valueSize = static_cast<int32_t>(sizeof(T));
    // A boxed value takes 16 bytes more than the bare one: 20 for Int32, 24 for Double.
    description.instanceSize = static_cast<int32_t>(16 + sizeof(T));
    description.hasReferences = false;
    description.construct = &detail::ConstructBoxed;
    Class* k = detail::CreateClass(description);
    // Ties the element class to its C++ array type, so that an array made from the class record
    // alone is an Array<T> with elements of the right size.
    detail::SetArrayConstructor(k, &detail::ConstructArray<Array<T>>);
    c.primitives[static_cast<int>(code)] = k;
    return k;
}

// Builds the records in order of dependence: Object, then ValueType, then Enum and the primitives,
// each needing its parent's pointer. Nothing called from here may use Corlib() or
// Object::StaticClass().
CorlibClasses MakeCorlib()
{
    // Value-initialised, so the primitives slot of a code that is not filled below stays null.
    CorlibClasses c{};
    c.object = MakeClass("Object", nullptr, TypeAttributes::Public | TypeAttributes::Serializable, TypeCode::Object,
                         &detail::ConstructUninitialized<Object>);
    detail::SetArrayConstructor(c.object, &detail::ConstructArray<Array<Object*>>);
    c.valueType =
        MakeClass("ValueType", c.object, TypeAttributes::Public | TypeAttributes::Abstract, TypeCode::Class, nullptr);
    c.enumType =
        MakeClass("Enum", c.valueType, TypeAttributes::Public | TypeAttributes::Abstract, TypeCode::Class, nullptr);

    // Void is described by hand instead of through MakePrimitive, because sizeof(void) does not
    // exist. Its value size is 0, and it gets neither a constructor function nor an array
    // constructor.
    detail::ClassDescription voidDescription;
    voidDescription.image = kCorlib;
    voidDescription.nameSpace = "System";
    voidDescription.name = "Void";
    voidDescription.parent = c.valueType;
    voidDescription.code = TypeCode::Void;
    voidDescription.valueType = true;
    voidDescription.valueSize = 0;
    voidDescription.hasReferences = false;
    c.primitives[static_cast<int>(TypeCode::Void)] = detail::CreateClass(voidDescription);

    MakePrimitive<bool>(c, "Boolean", TypeCode::Boolean);
    MakePrimitive<char16_t>(c, "Char", TypeCode::Char);
    MakePrimitive<int8_t>(c, "SByte", TypeCode::I1);
    MakePrimitive<uint8_t>(c, "Byte", TypeCode::U1);
    MakePrimitive<int16_t>(c, "Int16", TypeCode::I2);
    MakePrimitive<uint16_t>(c, "UInt16", TypeCode::U2);
    MakePrimitive<int32_t>(c, "Int32", TypeCode::I4);
    MakePrimitive<uint32_t>(c, "UInt32", TypeCode::U4);
    MakePrimitive<int64_t>(c, "Int64", TypeCode::I8);
    MakePrimitive<uint64_t>(c, "UInt64", TypeCode::U8);
    MakePrimitive<float>(c, "Single", TypeCode::R4);
    MakePrimitive<double>(c, "Double", TypeCode::R8);
    // IntPtr is held as void* and UIntPtr as an unsigned integer, so both follow the pointer size
    // of the platform.
    MakePrimitive<void*>(c, "IntPtr", TypeCode::I);
    MakePrimitive<uintptr_t>(c, "UIntPtr", TypeCode::U);
    return c;
}

// Corrects what DefineClass infers for the core classes with a special shape.
Class* Special(Class* k, TypeCode code, bool instantiable)
{
    // Changes the finished record in place, so it has to run before the class pointer is handed
    // out; the callers do it inside the initialiser of their static.
    Registry::Code(k) = code;
    if (!instantiable)
        Registry::Construct(k) = nullptr;
    return k;
}
} // namespace

// The core records are made on first use, and the function-local static makes concurrent first
// calls wait for the one that builds them. Callers can therefore ask for a core class during
// static initialisation, whatever the order of the source files.
const CorlibClasses& Corlib()
{
    static const CorlibClasses classes = MakeCorlib();
    return classes;
}

// Takes the root class from the shared set instead of defining it again, so class pointers can be
// compared for identity.
Class* Object::StaticClass()
{
    return Corlib().object;
}

Class* detail::ListDefinition()
{
    static Class* const k = GenericDefinition(kCorlib, "System.Collections.Generic", "List`1", Object::StaticClass());
    return k;
}

// There is one definition record for all dictionary types. DictionaryOpsOf recognises a dictionary
// by comparing against this very pointer, so the definition must not be made a second time
// elsewhere.
Class* detail::DictionaryDefinition()
{
    static Class* const k =
        GenericDefinition(kCorlib, "System.Collections.Generic", "Dictionary`2", Object::StaticClass());
    return k;
}

namespace
{
// The mutex and the table are function-local statics so that they exist at the first call, even
// one from another source file's static initialiser. Every access to the table holds the mutex.
std::mutex& DictionaryOpsMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_map<const Class*, const DictionaryOps*>& DictionaryOpsTable()
{
    static std::unordered_map<const Class*, const DictionaryOps*> table;
    return table;
}
} // namespace

// Stores the pointer without copying, so ops must stay alive as long as the class can be looked
// up. A second call for the same class replaces the first entry.
void detail::SetDictionaryOps(Class* klass, const DictionaryOps* ops)
{
    std::lock_guard lock(DictionaryOpsMutex());
    DictionaryOpsTable()[klass] = ops;
}

// Gives null for a null class, for a class that is not an instance of the dictionary definition,
// and for a dictionary whose operations have not been set. The first two are settled before the
// lock is taken, so other classes cost no locking.
const DictionaryOps* DictionaryOpsOf(const Class* klass)
{
    if (klass == nullptr || klass->GetGenericDefinition() != detail::DictionaryDefinition())
        return nullptr;
    std::lock_guard lock(DictionaryOpsMutex());
    auto it = DictionaryOpsTable().find(klass);
    return it != DictionaryOpsTable().end() ? it->second : nullptr;
}

// Finds or makes the class of a delegate type from its type arguments. The Action without
// arguments is an ordinary class with its own static; the other shapes are instances of a generic
// definition named after the argument count.
Class* detail::DelegateClass(bool isAction, std::initializer_list<Class*> arguments, int32_t instanceSize,
                             Object* (*construct)(void*))
{
    if (isAction && arguments.size() == 0)
    {
        // The static is filled by the first call only: later calls get the same class and their
        // instanceSize and construct are ignored, so all callers must pass equivalent values.
        static Class* const action = [&]
        {
            detail::ClassDescription description;
            description.image = kCorlib;
            description.nameSpace = "System";
            description.name = "Action";
            description.parent = MulticastDelegate::StaticClass();
            description.flags = TypeAttributes::Public | TypeAttributes::Sealed;
            description.instanceSize = instanceSize;
            description.construct = construct;
            return detail::CreateClass(description);
        }();
        return action;
    }
    // The number after the backquote is the count of the type arguments passed in. An Action with
    // two arguments becomes "Action`2", and a Func given Int32 and Boolean becomes "Func`2".
    std::string name = std::string(isAction ? "Action`" : "Func`") + std::to_string(arguments.size());
    Class* definition = GenericDefinition(kCorlib, "System", name.c_str(), MulticastDelegate::StaticClass());
    // The span views the initializer_list's own storage, which is valid only during this call.
    return GenericInstanceOf(definition, std::span<Class* const>(arguments.begin(), arguments.size()),
                             MulticastDelegate::StaticClass(), nullptr, instanceSize, construct, false);
}

// Defines the class and then sets its type code to String, all within the static's initialiser, so
// no caller sees the record with the inferred code. The constructor function that DefineClass
// chose is kept.
Class* String::StaticClass()
{
    static Class* const k =
        Special(detail::DefineClass<String>(kCorlib, "System", "String", nullptr, nullptr), TypeCode::String, true);
    return k;
}

// Array is the common base of the typed arrays and has no element type of its own, so its
// constructor function is cleared. Typed arrays are made through the array constructor of their
// element class.
Class* ArrayBase::StaticClass()
{
    static Class* const k =
        Special(detail::DefineClass<ArrayBase>(kCorlib, "System", "Array", nullptr, nullptr), TypeCode::Class, false);
    return k;
}
// String and Array get their records from the hand-written StaticClass functions above, not from
// TARVIK_REGISTER, so they are put on the registration list here.
static const detail::AutoRegister s_string(&String::StaticClass);
static const detail::AutoRegister s_array(&ArrayBase::StaticClass);

TARVIK_REGISTER(SystemType, kCorlib, "System", "Type")
{
    r.Method("GetType", &SystemType::GetType);
}
TARVIK_REGISTER(Attribute, kCorlib, "System", "Attribute")
{
    r.Flags(TypeAttributes::Abstract);
}
TARVIK_REGISTER(AttributeUsageAttribute, kCorlib, "System", "AttributeUsageAttribute")
{
    // The string is the name that lookups use, and it need not match the C++ member. Renaming the
    // member is harmless, but changing the string breaks every lookup by that name.
    r.Field("m_attributeTarget", &AttributeUsageAttribute::m_attributeTarget).Flags(FieldAttributes::Private);
    r.Field("m_allowMultiple", &AttributeUsageAttribute::m_allowMultiple).Flags(FieldAttributes::Private);
    r.Field("m_inherited", &AttributeUsageAttribute::m_inherited).Flags(FieldAttributes::Private);
    r.Constructor<int32_t>();
    // The attribute class carries its own attribute. What is passed is a function, turned into a
    // plain pointer by the +, so the object is made when that function is called and not while
    // this class is still being registered.
    r.Attribute<AttributeUsageAttribute>(+[]() -> Object*
                                         { return New<AttributeUsageAttribute>(AttributeTargets::Class); });
}
TARVIK_REGISTER(ObsoleteAttribute, kCorlib, "System", "ObsoleteAttribute")
{
    r.Field("_message", &ObsoleteAttribute::m_message).Flags(FieldAttributes::Private);
    r.Field("_error", &ObsoleteAttribute::m_error).Flags(FieldAttributes::Private);
    // Both argument lists are registered although C++ has one constructor with a default: a
    // default argument is not part of a signature, so the short form has to be named separately.
    r.Constructor<String*>();
    r.Constructor<String*, bool>();
}
TARVIK_REGISTER(FixedBufferAttribute, kCorlib, "System.Runtime.CompilerServices", "FixedBufferAttribute")
{
    r.Field("elementType", &FixedBufferAttribute::m_elementType).Flags(FieldAttributes::Private);
    r.Field("length", &FixedBufferAttribute::m_length).Flags(FieldAttributes::Private);
    // Allowed on fields only, at most once per field, and not inherited.
    r.Attribute<AttributeUsageAttribute>(
        +[]() -> Object* { return New<AttributeUsageAttribute>(AttributeTargets::Field, false, false); });
}
TARVIK_REGISTER(IList, kCorlib, "System.Collections", "IList") {}
TARVIK_REGISTER(IDictionary, kCorlib, "System.Collections", "IDictionary") {}
TARVIK_REGISTER(ArrayList, kCorlib, "System.Collections", "ArrayList")
{
    // TARVIK_CLASS names only Object as the parent, so the link to the interface is declared here.
    r.Implements<IList>();
}
TARVIK_REGISTER(Hashtable, kCorlib, "System.Collections", "Hashtable")
{
    r.Implements<IDictionary>();
}
TARVIK_REGISTER(DateTime, kCorlib, "System", "DateTime")
{
    // The one field holds ticks and kind together. A UTC time has kind 1, which sets bit 62, so a
    // reader of the raw field must mask the top two bits to get the ticks.
    r.Field("_dateData", &DateTime::m_dateData).Flags(FieldAttributes::Private);
    r.Method("get_Now", &DateTime::Now);
    r.Method("get_UtcNow", &DateTime::UtcNow);
}
TARVIK_REGISTER(Thread, kCorlib, "System.Threading", "Thread")
{
    r.Field("m_ManagedThreadId", &Thread::m_managedThreadId).Flags(FieldAttributes::Private);
    r.Method("get_ManagedThreadId", &Thread::get_ManagedThreadId);
    r.Method("get_CurrentThread", &Thread::get_CurrentThread);
}

TARVIK_REGISTER(IEnumerator, kCorlib, "System.Collections", "IEnumerator")
{
    r.Method("MoveNext", &IEnumerator::MoveNext);
    r.Method("get_Current", &IEnumerator::get_Current);
    r.Method("Reset", &IEnumerator::Reset);
}
TARVIK_REGISTER(IEnumerable, kCorlib, "System.Collections", "IEnumerable")
{
    r.Method("GetEnumerator", &IEnumerable::GetEnumerator);
}
TARVIK_REGISTER(IDisposable, kCorlib, "System", "IDisposable")
{
    r.Method("Dispose", &IDisposable::Dispose);
}
// Both interfaces are declared, and the members are registered again on the class itself, so they
// can be found by name through the class as well as through the interfaces.
TARVIK_REGISTER(CoroutineEnumerator, kCorlib, "System.Runtime.CompilerServices", "CoroutineEnumerator")
{
    r.Implements<IEnumerator>();
    r.Implements<IDisposable>();
    r.Method("MoveNext", &CoroutineEnumerator::MoveNext);
    r.Method("get_Current", &CoroutineEnumerator::get_Current);
    r.Method("Reset", &CoroutineEnumerator::Reset);
    r.Method("Dispose", &CoroutineEnumerator::Dispose);
}

TARVIK_REGISTER(DelegateBase, kCorlib, "System", "Delegate")
{
    // Abstract, like MulticastDelegate below; the Action without arguments made in DelegateClass
    // is a sealed class under the latter.
    r.Flags(TypeAttributes::Abstract);
}
TARVIK_REGISTER(MulticastDelegate, kCorlib, "System", "MulticastDelegate")
{
    r.Flags(TypeAttributes::Abstract);
}

TARVIK_REGISTER(Exception, kCorlib, "System", "Exception")
{
    // These fields are registered with a leading underscore, while ArgumentException's parameter
    // name is registered as "m_paramName"; a lookup has to use the exact spelling.
    r.Field("_message", &Exception::m_message).Flags(FieldAttributes::Private);
    r.Field("_innerException", &Exception::m_innerException).Flags(FieldAttributes::Private);
    r.Field("_stackTraceString", &Exception::m_stackTraceString).Flags(FieldAttributes::Private);
    r.Field("_HResult", &Exception::m_hresult).Flags(FieldAttributes::Private);
    r.Method("get_Message", &Exception::GetMessage);
    r.Method("get_StackTrace", &Exception::GetStackTrace);
}
// The empty bodies register a class under its script name and add no members of its own. An
// exception class needs such a line to be known by name.
TARVIK_REGISTER(SystemException, kCorlib, "System", "SystemException") {}
TARVIK_REGISTER(NullReferenceException, kCorlib, "System", "NullReferenceException") {}
TARVIK_REGISTER(IndexOutOfRangeException, kCorlib, "System", "IndexOutOfRangeException") {}
TARVIK_REGISTER(InvalidCastException, kCorlib, "System", "InvalidCastException") {}
TARVIK_REGISTER(InvalidOperationException, kCorlib, "System", "InvalidOperationException") {}
TARVIK_REGISTER(ObjectDisposedException, kCorlib, "System", "ObjectDisposedException") {}
TARVIK_REGISTER(NotImplementedException, kCorlib, "System", "NotImplementedException") {}
TARVIK_REGISTER(NotSupportedException, kCorlib, "System", "NotSupportedException") {}
TARVIK_REGISTER(KeyNotFoundException, kCorlib, "System.Collections.Generic", "KeyNotFoundException") {}
TARVIK_REGISTER(OutOfMemoryException, kCorlib, "System", "OutOfMemoryException") {}
TARVIK_REGISTER(MemberAccessException, kCorlib, "System", "MemberAccessException") {}
TARVIK_REGISTER(MissingMemberException, kCorlib, "System", "MissingMemberException") {}
TARVIK_REGISTER(MissingMethodException, kCorlib, "System", "MissingMethodException") {}
TARVIK_REGISTER(ArithmeticException, kCorlib, "System", "ArithmeticException") {}
TARVIK_REGISTER(OverflowException, kCorlib, "System", "OverflowException") {}
TARVIK_REGISTER(FormatException, kCorlib, "System", "FormatException") {}
TARVIK_REGISTER(SynchronizationLockException, kCorlib, "System.Threading", "SynchronizationLockException") {}
TARVIK_REGISTER(InsufficientExecutionStackException, kCorlib, "System", "InsufficientExecutionStackException") {}
TARVIK_REGISTER(ApplicationException, kCorlib, "System", "ApplicationException") {}
TARVIK_REGISTER(TargetInvocationException, kCorlib, "System.Reflection", "TargetInvocationException") {}
TARVIK_REGISTER(ArgumentException, kCorlib, "System", "ArgumentException")
{
    r.Field("m_paramName", &ArgumentException::m_paramName).Flags(FieldAttributes::Private);
}
TARVIK_REGISTER(ArgumentNullException, kCorlib, "System", "ArgumentNullException") {}
TARVIK_REGISTER(ArgumentOutOfRangeException, kCorlib, "System", "ArgumentOutOfRangeException") {}

} // namespace Tarvik

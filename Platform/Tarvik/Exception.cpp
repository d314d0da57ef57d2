/*
 * Builds script exceptions, words their messages and carries them through C++ code. Throw creates
 * the exception object and passes it to Raise, which records the machine frames on the first raise
 * and throws a ThrownException that holds a strong handle to the object. Text is put together on
 * demand: GetMessage takes the stored message or the virtual DefaultMessage, some classes append a
 * name to it, and GetStackTrace formats the recorded addresses. The small functions at the end let
 * inline code raise common exceptions.
 */
#include "Tarvik/Exception.h"
#include "Tarvik/TargetInvocationException.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/StackTrace.h"

#include <cstring>
#include <string>

namespace Tarvik
{

Exception::Exception() = default;
Exception::Exception(String* message, Exception* inner) : m_message(message), m_innerException(inner) {}

// Null means the class has no fixed text, and GetMessage then builds one from the class name.
const char* Exception::DefaultMessage() const
{
    return nullptr;
}

String* Exception::GetMessage()
{
    // Only null counts as no message; an empty string is returned as it is.
    if (m_message != nullptr)
        return m_message;
    if (const char* text = DefaultMessage())
        return String::New(text);
    return String::New("Exception of type '" + GetClass()->FullName() + "' was thrown.");
}

// GetMessage is virtual, so an appended parameter or object name shows up here too. Inner
// exceptions are added by recursion, as in "A: x ---> B: y", and an empty message leaves out the
// colon.
String* Exception::ToString()
{
    std::string text = GetClass()->FullName();
    String* message = GetMessage();
    if (!String::IsNullOrEmpty(message))
        text += ": " + message->ToUtf8();
    if (m_innerException != nullptr)
        text += " ---> " + m_innerException->ToString()->ToUtf8();
    return String::New(text);
}

// Defines the two constructors and the default message of one exception class. The code is
// assigned in the constructor body, after the bases have run, so the most derived class wins: an
// OverflowException goes through 0x80131500, 0x80131501 and 0x80070216 and ends with 0x80131516.
// The constants are too large for int32_t, hence the cast.
#define TARVIK_DEFINE_EXCEPTION(Self, Base, hresult, text)                                                             \
    Self::Self() : Base()                                                                                              \
    {                                                                                                                  \
        m_hresult = static_cast<int32_t>(hresult);                                                                     \
    }                                                                                                                  \
    Self::Self(String* message, Exception* inner) : Base(message, inner)                                               \
    {                                                                                                                  \
        m_hresult = static_cast<int32_t>(hresult);                                                                     \
    }                                                                                                                  \
    const char* Self::DefaultMessage() const                                                                           \
    {                                                                                                                  \
        return text;                                                                                                   \
    }

// The base given here must be the direct base in the class's declaration, because the macro names
// it in the constructors' initialiser lists.
TARVIK_DEFINE_EXCEPTION(SystemException, Exception, 0x80131501, "System error.")
TARVIK_DEFINE_EXCEPTION(NullReferenceException, SystemException, 0x80004003,
                        "Object reference not set to an instance of an object.")
TARVIK_DEFINE_EXCEPTION(IndexOutOfRangeException, SystemException, 0x80131508,
                        "Index was outside the bounds of the array.")
TARVIK_DEFINE_EXCEPTION(InvalidCastException, SystemException, 0x80004002, "Specified cast is not valid.")
TARVIK_DEFINE_EXCEPTION(InvalidOperationException, SystemException, 0x80131509,
                        "Operation is not valid due to the current state of the object.")
TARVIK_DEFINE_EXCEPTION(NotImplementedException, SystemException, 0x80004001,
                        "The method or operation is not implemented.")
TARVIK_DEFINE_EXCEPTION(NotSupportedException, SystemException, 0x80131515, "Specified method is not supported.")
TARVIK_DEFINE_EXCEPTION(KeyNotFoundException, SystemException, 0x80131577,
                        "The given key was not present in the dictionary.")
TARVIK_DEFINE_EXCEPTION(OutOfMemoryException, SystemException, 0x8007000E,
                        "Insufficient memory to continue the execution of the program.")
TARVIK_DEFINE_EXCEPTION(MemberAccessException, SystemException, 0x8013151A, "Cannot access member.")
TARVIK_DEFINE_EXCEPTION(MissingMemberException, MemberAccessException, 0x80131512,
                        "Attempted to access a missing member.")
TARVIK_DEFINE_EXCEPTION(MissingMethodException, MissingMemberException, 0x80131513,
                        "Attempted to access a missing method.")
TARVIK_DEFINE_EXCEPTION(ArithmeticException, SystemException, 0x80070216,
                        "Overflow or underflow in the arithmetic operation.")
TARVIK_DEFINE_EXCEPTION(OverflowException, ArithmeticException, 0x80131516,
                        "Arithmetic operation resulted in an overflow.")
TARVIK_DEFINE_EXCEPTION(FormatException, SystemException, 0x80131537, "One of the identified items was in an invalid format.")
TARVIK_DEFINE_EXCEPTION(SynchronizationLockException, SystemException, 0x80131518,
                        "Object synchronization method was called from an unsynchronized block of code.")
TARVIK_DEFINE_EXCEPTION(InsufficientExecutionStackException, SystemException, 0x80131578,
                        "Insufficient stack to continue executing the program safely.")
TARVIK_DEFINE_EXCEPTION(ApplicationException, Exception, 0x80131600, "Error in the application.")
TARVIK_DEFINE_EXCEPTION(TargetInvocationException, ApplicationException, 0x80131604,
                        "Exception has been thrown by the target of an invocation.")

ArgumentException::ArgumentException()
{
    m_hresult = static_cast<int32_t>(0x80070057);
}
// The message comes first here but second in ArgumentNullException and
// ArgumentOutOfRangeException, so a lone string is a message here and a parameter name there.
ArgumentException::ArgumentException(String* message, String* paramName)
    : SystemException(message), m_paramName(paramName)
{
    m_hresult = static_cast<int32_t>(0x80070057);
}
const char* ArgumentException::DefaultMessage() const
{
    return "Value does not fall within the expected range.";
}

String* ArgumentException::GetMessage()
{
    // The base version reaches DefaultMessage of the actual class. An ArgumentNullException with a
    // null message and the parameter name "s" therefore gives "Value cannot be null." and, on the
    // next line, "Parameter name: s".
    String* message = SystemException::GetMessage();
    if (String::IsNullOrEmpty(m_paramName))
        return message;
    return String::New(message->ToUtf8() + "\nParameter name: " + m_paramName->ToUtf8());
}

ArgumentNullException::ArgumentNullException()
{
    m_hresult = static_cast<int32_t>(0x80004003);
}
// Swaps the two arguments into the order the base expects. The base body has already stored
// 0x80070057, which this body replaces.
ArgumentNullException::ArgumentNullException(String* paramName, String* message) : ArgumentException(message, paramName)
{
    m_hresult = static_cast<int32_t>(0x80004003);
}
const char* ArgumentNullException::DefaultMessage() const
{
    return "Value cannot be null.";
}

ArgumentOutOfRangeException::ArgumentOutOfRangeException()
{
    m_hresult = static_cast<int32_t>(0x80131502);
}
ArgumentOutOfRangeException::ArgumentOutOfRangeException(String* paramName, String* message)
    : ArgumentException(message, paramName)
{
    m_hresult = static_cast<int32_t>(0x80131502);
}
const char* ArgumentOutOfRangeException::DefaultMessage() const
{
    return "Specified argument was out of the range of valid values.";
}

ObjectDisposedException::ObjectDisposedException()
{
    m_hresult = static_cast<int32_t>(0x80131622);
}
// The object name stays out of m_message and is joined on only in GetMessage, so the field holds
// just the text that was passed in.
ObjectDisposedException::ObjectDisposedException(String* objectName, String* message)
    : InvalidOperationException(message), m_objectName(objectName)
{
    m_hresult = static_cast<int32_t>(0x80131622);
}
const char* ObjectDisposedException::DefaultMessage() const
{
    return "Cannot access a disposed object.";
}

String* ObjectDisposedException::GetMessage()
{
    String* message = InvalidOperationException::GetMessage();
    if (String::IsNullOrEmpty(m_objectName))
        return message;
    return String::New(message->ToUtf8() + "\nObject name: '" + m_objectName->ToUtf8() + "'.");
}

// ---- Carrying script exceptions through C++ ----

ThrownException::ThrownException(Exception* exception) : m_handle(NewStrongHandle(exception)) {}
// A copy takes a handle of its own to the same exception object. Each carrier frees its handle
// when destroyed, so sharing the number would free it twice.
ThrownException::ThrownException(const ThrownException& other)
    : std::exception(other), m_handle(NewStrongHandle(other.Get()))
{
}
// The exception object is kept alive by a carrier only up to this point; a pointer taken from
// Get() does not extend that.
ThrownException::~ThrownException()
{
    FreeHandle(m_handle);
}
Exception* ThrownException::Get() const
{
    return static_cast<Exception*>(HandleTarget(m_handle));
}

String* Exception::GetStackTrace()
{
    if (m_stackTraceString != nullptr)
        return m_stackTraceString;
    if (m_raisePoint == nullptr)
        return String::Empty();
    // The recorded addresses are stored as uint64_t but read here, and copied in Raise, as
    // uintptr_t. Both rely on equal sizes, so a 32-bit build stops at this line.
    static_assert(sizeof(uint64_t) == sizeof(uintptr_t));
    std::string text = StackTrace::FromMachineFrames(reinterpret_cast<const uintptr_t*>(m_raisePoint->Items()),
                                                     m_raisePoint->Length(), true)
                           ->ToString()
                           ->ToUtf8();
    // Lines are separated, not terminated.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return String::New(text);
}

void Raise(Exception* exception)
{
    // Raising null gives a NullReferenceException, as throwing null does in C#.
    if (exception == nullptr)
        exception = New<NullReferenceException>();
    // A rethrow keeps the first raise point.
    if (exception->m_raisePoint == nullptr)
    {
        // The number of frames is known only after the capture, so the addresses go to a stack
        // buffer first and the array is then allocated at the exact length. With 12 frames, 96
        // bytes are copied.
        uintptr_t addresses[StackTrace::kMaxMachineFrames];
        int32_t count = CaptureMachineFrames(addresses, StackTrace::kMaxMachineFrames, 0);
        Array<uint64_t>* raisePoint = Array<uint64_t>::New(count);
        std::memcpy(raisePoint->Items(), addresses, static_cast<std::size_t>(count) * sizeof(uintptr_t));
        exception->m_raisePoint = raisePoint;
    }
    throw ThrownException(exception);
}

// Reports failure by returning null: for a null class, for one that does not derive from
// Exception, and for a failed construction, whose own error is dropped.
Exception* CreateException(Class* klass, const char* message)
{
    if (klass == nullptr || !klass->IsSubclassOf(Exception::StaticClass()))
        return nullptr;
    Exception* error = nullptr;
    auto* e = static_cast<Exception*>(NewObjectAndConstruct(klass, &error));
    if (e == nullptr || error != nullptr)
        return nullptr;
    // Set after construction, so it replaces whatever message the constructor stored.
    e->m_message = String::New(message);
    return e;
}

Exception* CreateException(const char* nameSpace, const char* className, const char* message)
{
    // A null class from the lookup is handled by the other overload, which then returns null.
    return CreateException(CorlibImage()->ClassFromName(nameSpace, className), message);
}

// ---- Raisers used by inline code ----

void detail::ThrowNullReference()
{
    Throw<NullReferenceException>();
}
void detail::ThrowInvalidCast()
{
    Throw<InvalidCastException>();
}
void detail::ThrowIndexOutOfRange()
{
    Throw<IndexOutOfRangeException>();
}
void detail::ThrowArgumentOutOfRange(const char* paramName)
{
    // The lone argument is the parameter name, not the message.
    Throw<ArgumentOutOfRangeException>(paramName);
}
void detail::ThrowArgumentNull(const char* paramName)
{
    Throw<ArgumentNullException>(paramName);
}
void detail::ThrowInvalidOperation(const char* message)
{
    // Here the lone argument is the message, unlike in the two argument raisers above.
    Throw<InvalidOperationException>(message);
}
void detail::ThrowDuplicateKey()
{
    // ArgumentException takes its message first, so this text becomes the message and no parameter
    // name is given.
    Throw<ArgumentException>("An item with the same key has already been added.");
}
void detail::ThrowKeyNotFound()
{
    Throw<KeyNotFoundException>();
}
void detail::ThrowNullDelegateTarget()
{
    Throw<ArgumentException>("Delegate to an instance method cannot have null 'this'.");
}

} // namespace Tarvik

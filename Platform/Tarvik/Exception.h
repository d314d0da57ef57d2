// Script exceptions: System.Exception and the classes the runtime and the engine raise.
//
// A script exception travels through script C++ code as a C++ exception of type ThrownException,
// which keeps the script object alive through a strong GC handle (C++ exception objects live in memory
// the collector does not scan). Catch it, look at Get(), rethrow what you do not handle:
//
//     try { ... } catch (const Tarvik::ThrownException& e) { if (!e.As<ArgumentException>()) throw; }
//
// Script exceptions never unwind into engine code: Invoke (Invoke.h) catches them into an exception
// slot.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <exception>

namespace Tarvik
{

class Exception : public Object
{
    TARVIK_CLASS(Exception, Object)

public:
    Exception();
    explicit Exception(String* message, Exception* inner = nullptr);
    explicit Exception(const char* message) : Exception(String::New(message)) {}

    // The message, or the class's default message when none was given.
    virtual String* GetMessage();
    Exception* GetInnerException() const { return m_innerException; }
    int32_t GetHResult() const { return m_hresult; }
    void SetHResult(int32_t hresult) { m_hresult = hresult; }
    String* ToString() override;
    // The script frames from where the exception was first raised, in the runtime's text (one line per
    // frame); the stored text when one was set; empty for an exception never raised.
    String* GetStackTrace();

    // Fields, in layout order (registered as "_message", "_innerException", "_stackTraceString",
    // "_HResult").
    String* m_message = nullptr;
    Exception* m_innerException = nullptr;
    String* m_stackTraceString = nullptr;
    int32_t m_hresult = static_cast<int32_t>(0x80131500);
    // Return addresses recorded when the exception is first raised; formatted only when asked for.
    Array<uint64_t>* m_raisePoint = nullptr;

protected:
    virtual const char* DefaultMessage() const;
};

// The C++ carrier of a script exception.
class ThrownException : public std::exception
{
public:
    explicit ThrownException(Exception* exception);
    ThrownException(const ThrownException& other);
    ThrownException& operator=(const ThrownException&) = delete;
    ~ThrownException() override;

    Exception* Get() const;
    template <class E> E* As() const { return Tarvik::As<E>(Get()); }
    const char* what() const noexcept override { return "script exception"; }

private:
    uint32_t m_handle;
};

// Throws the exception into the calling script code. Does not return.
[[noreturn]] void Raise(Exception* exception);
// Creates E with the arguments and raises it.
template <class E, class... A> [[noreturn]] void Throw(A&&... args)
{
    Raise(New<E>(std::forward<A>(args)...));
}

// Creates an exception of any exception class with a message (the class's message constructor when
// it registered one, else its parameterless constructor and the message field). Null when the class
// is not an exception class or cannot be created.
Exception* CreateException(Class* klass, const char* message);
// The same by namespace and class name, looked up in the core library.
Exception* CreateException(const char* nameSpace, const char* className, const char* message);

#define TARVIK_EXCEPTION_CLASS(Self, Base)                                                                             \
    class Self : public Base                                                                                           \
    {                                                                                                                  \
        TARVIK_CLASS(Self, Base)                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        Self();                                                                                                        \
        explicit Self(String* message, Exception* inner = nullptr);                                                    \
        explicit Self(const char* message) : Self(String::New(message)) {}                                             \
                                                                                                                       \
    protected:                                                                                                         \
        const char* DefaultMessage() const override;                                                                   \
    };

TARVIK_EXCEPTION_CLASS(SystemException, Exception)
TARVIK_EXCEPTION_CLASS(NullReferenceException, SystemException)
TARVIK_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException)
TARVIK_EXCEPTION_CLASS(InvalidCastException, SystemException)
TARVIK_EXCEPTION_CLASS(InvalidOperationException, SystemException)
TARVIK_EXCEPTION_CLASS(NotImplementedException, SystemException)
TARVIK_EXCEPTION_CLASS(NotSupportedException, SystemException)
TARVIK_EXCEPTION_CLASS(KeyNotFoundException, SystemException)
TARVIK_EXCEPTION_CLASS(OutOfMemoryException, SystemException)
TARVIK_EXCEPTION_CLASS(MemberAccessException, SystemException)
TARVIK_EXCEPTION_CLASS(MissingMemberException, MemberAccessException)
TARVIK_EXCEPTION_CLASS(MissingMethodException, MissingMemberException)
TARVIK_EXCEPTION_CLASS(ArithmeticException, SystemException)
TARVIK_EXCEPTION_CLASS(OverflowException, ArithmeticException)
TARVIK_EXCEPTION_CLASS(FormatException, SystemException)
TARVIK_EXCEPTION_CLASS(SynchronizationLockException, SystemException)
TARVIK_EXCEPTION_CLASS(InsufficientExecutionStackException, SystemException)
TARVIK_EXCEPTION_CLASS(ApplicationException, Exception)

// ArgumentException and its kind carry the parameter name.
class ArgumentException : public SystemException
{
    TARVIK_CLASS(ArgumentException, SystemException)

public:
    ArgumentException();
    explicit ArgumentException(String* message, String* paramName = nullptr);
    explicit ArgumentException(const char* message, const char* paramName = nullptr)
        : ArgumentException(String::New(message), String::New(paramName))
    {
    }
    // The message followed by "\nParameter name: <name>" when a parameter name is set.
    String* GetMessage() override;
    String* GetParamName() const { return m_paramName; }

    String* m_paramName = nullptr;

protected:
    const char* DefaultMessage() const override;
};

class ArgumentNullException : public ArgumentException
{
    TARVIK_CLASS(ArgumentNullException, ArgumentException)

public:
    ArgumentNullException();
    explicit ArgumentNullException(String* paramName, String* message = nullptr);
    explicit ArgumentNullException(const char* paramName, const char* message = nullptr)
        : ArgumentNullException(String::New(paramName), String::New(message))
    {
    }

protected:
    const char* DefaultMessage() const override;
};

class ArgumentOutOfRangeException : public ArgumentException
{
    TARVIK_CLASS(ArgumentOutOfRangeException, ArgumentException)

public:
    ArgumentOutOfRangeException();
    explicit ArgumentOutOfRangeException(String* paramName, String* message = nullptr);
    explicit ArgumentOutOfRangeException(const char* paramName, const char* message = nullptr)
        : ArgumentOutOfRangeException(String::New(paramName), String::New(message))
    {
    }

protected:
    const char* DefaultMessage() const override;
};

class ObjectDisposedException : public InvalidOperationException
{
    TARVIK_CLASS(ObjectDisposedException, InvalidOperationException)

public:
    ObjectDisposedException();
    explicit ObjectDisposedException(String* objectName, String* message = nullptr);
    explicit ObjectDisposedException(const char* objectName, const char* message = nullptr)
        : ObjectDisposedException(String::New(objectName), String::New(message))
    {
    }
    // The message followed by "\nObject name: '<name>'." when an object name is set.
    String* GetMessage() override;

    String* m_objectName = nullptr;

protected:
    const char* DefaultMessage() const override;
};

} // namespace Tarvik

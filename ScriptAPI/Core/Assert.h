#pragma once
// ZorvaEngine.Assertions: Assert, which logs a failed check as an assertion (or throws AssertionException
// when asked to), the exception, and the texts of failures.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::Assertions
{
class AssertionException final : public Tarvik::Exception
{
    TARVIK_CLASS(AssertionException, Tarvik::Exception)

public:
    AssertionException() = default;
    AssertionException(Tarvik::String* message, Tarvik::String* userMessage)
        : Tarvik::Exception(message), m_UserMessage(userMessage)
    {
    }
    // The base message, then a line feed and the user message when there is one.
    Tarvik::String* GetMessage() override;

    Tarvik::String* m_UserMessage = nullptr;
};

class AssertionMessages final : public Tarvik::Object
{
    TARVIK_CLASS(AssertionMessages, Tarvik::Object)

public:
    static Tarvik::String* GetMessage(Tarvik::String* failureMessage);
    static Tarvik::String* GetMessage(Tarvik::String* failureMessage, Tarvik::String* expected);
    static Tarvik::String* GetEqualityMessage(Tarvik::Object* actual, Tarvik::Object* expected, bool expectEqual);
};

class Assert final : public Tarvik::Object
{
    TARVIK_CLASS(Assert, Tarvik::Object)

public:
    static void Fail(Tarvik::String* message, Tarvik::String* userMessage);
    // Engine objects compare as scripts compare them: a destroyed object equals null.
    static void AreEqual(ZorvaEngine::Object* expected, ZorvaEngine::Object* actual, Tarvik::String* message);
    static void AreEqual(int32_t expected, int32_t actual);

    static bool throwOnFailure;
};
} // namespace ZorvaEngine::Assertions

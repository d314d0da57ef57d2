/*
 * Compares two values and turns a mismatch into a failure text, which is then either thrown or
 * logged. The AreEqual overloads do the comparing and call AssertionMessages for the text only
 * once a check has failed, so a passing check builds no strings. Fail receives that text together
 * with the caller's optional one and picks the outcome from throwOnFailure, a static switch shared
 * by all checks. The registrations at the end expose the same functions to scripts under their
 * managed names.
 */
#include "ScriptAPI/Core/Assert.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/LogTexts.h"
#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::Assertions
{
namespace
{
// Arguments go in as objects, so plain numbers have to be boxed by the caller. The invariant
// number format keeps failure texts the same whatever the user's locale is.
Tarvik::String* Format(const char* format, std::initializer_list<Tarvik::Object*> args)
{
    return Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, args.begin(),
                                   static_cast<int32_t>(args.size()));
}

Tarvik::String* Text(const char* utf8)
{
    return Tarvik::String::New(utf8);
}

// Engine objects compare by identity, and a destroyed one as null.
bool SameEngineObject(ZorvaEngine::Object* a, ZorvaEngine::Object* b)
{
    // Both sides are reduced to "null or destroyed" first, because a destroyed object still has a
    // non-null pointer. Destroyed against nullptr gives true and true, hence equal; destroyed
    // against a live object gives true and false, hence different. Pointers are compared only when
    // both objects are alive.
    const bool aNull = a == nullptr || !a->IsNativeObjectAlive();
    const bool bNull = b == nullptr || !b->IsNativeObjectAlive();
    return aNull || bNull ? aNull == bNull : a == b;
}
} // namespace

Tarvik::String* AssertionException::GetMessage()
{
    // The qualified call reaches the base class's version; an unqualified one would call this
    // override again without end.
    Tarvik::String* message = Tarvik::Exception::GetMessage();
    if (m_UserMessage == nullptr)
        return message;
    // Message "A" with user text "B" reads "A", line feed, "B". Fail's log text puts the two the
    // other way round.
    return Tarvik::String::Concat(Tarvik::String::Concat(message, Text("\n")), m_UserMessage);
}

Tarvik::String* AssertionMessages::GetMessage(Tarvik::String* failureMessage)
{
    return Format(LogTexts::kAssertionMessageFormat, {Text(LogTexts::kAssertionLead), failureMessage});
}

Tarvik::String* AssertionMessages::GetMessage(Tarvik::String* failureMessage, Tarvik::String* expected)
{
    // The inner text joins failure and expectation, and the one-argument overload then puts the
    // lead in front. Adding the lead here as well would show it twice.
    return GetMessage(Format(LogTexts::kAssertionExpectedFormat,
                             {failureMessage, Text("\n"), Text(LogTexts::kAssertionExpectedLabel), expected}));
}

// Takes the actual value first, while AreEqual takes the expected one first, so callers must swap
// the two. A mix-up would still compile, as both are plain objects, and would report the values in
// each other's place.
Tarvik::String* AssertionMessages::GetEqualityMessage(Tarvik::Object* actual, Tarvik::Object* expected, bool expectEqual)
{
    // The flag doubles as an index: entry 1 of both the word and symbol tables serves a check that
    // wanted equality, entry 0 one that wanted a difference. The two tables must keep that order
    // together.
    Tarvik::String* word = Format(LogTexts::kEqualityWordFormat, {Text(LogTexts::kEqualityWords[expectEqual ? 1 : 0])});
    Tarvik::String* comparison = Format(LogTexts::kEqualityComparisonFormat,
                                        {actual, expected, Text(LogTexts::kEqualitySymbols[expectEqual ? 1 : 0])});
    return GetMessage(word, comparison);
}

bool Assert::throwOnFailure = false;

void Assert::Fail(Tarvik::String* message, Tarvik::String* userMessage)
{
    // No script debugger attaches on this platform, so only the switch makes failures throw.
    if (throwOnFailure)
        Tarvik::Raise(Tarvik::New<AssertionException>(message, userMessage));
    // A null message falls back to a fixed text, so the log entry still says that an assertion
    // failed.
    std::string text = message != nullptr ? message->ToUtf8() : LogTexts::kAssertionFailed;
    // The user's text leads in the log: message "A" with user text "B" is logged as "B", line
    // feed, "A". The exception instead carries the two separately and joins them when its message
    // is read.
    if (userMessage != nullptr)
        text = userMessage->ToUtf8() + "\n" + text;
    Debug::LogAssertion(Tarvik::String::New(text));
}

void Assert::AreEqual(ZorvaEngine::Object* expected, ZorvaEngine::Object* actual, Tarvik::String* message)
{
    if (!SameEngineObject(expected, actual))
        Fail(AssertionMessages::GetEqualityMessage(actual, expected, true), message);
}

void Assert::AreEqual(int32_t expected, int32_t actual)
{
    // Boxing happens inside the failure branch, so equal integers cost no allocation. The null
    // user message leaves the generated text on its own.
    if (expected != actual)
        Fail(AssertionMessages::GetEqualityMessage(Tarvik::Box(actual), Tarvik::Box(expected), true), nullptr);
}
} // namespace ZorvaEngine::Assertions

using namespace ZorvaEngine::Assertions;

TARVIK_REGISTER(AssertionException, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Assertions", "AssertionException")
{
    r.Field("m_UserMessage", &AssertionException::m_UserMessage).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<Tarvik::String*, Tarvik::String*>();
    r.Method("get_Message", &AssertionException::GetMessage);
}
TARVIK_REGISTER(AssertionMessages, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Assertions", "AssertionMessages")
{
    // GetMessage is overloaded, so the cast names the signature whose address is taken; without it
    // the compiler could not choose. The AreEqual entries below need their casts for the same
    // reason.
    r.Method("GetMessage", static_cast<Tarvik::String* (*)(Tarvik::String*)>(&AssertionMessages::GetMessage));
    r.Method("GetMessage",
             static_cast<Tarvik::String* (*)(Tarvik::String*, Tarvik::String*)>(&AssertionMessages::GetMessage));
    r.Method("GetEqualityMessage", &AssertionMessages::GetEqualityMessage);
}
TARVIK_REGISTER(Assert, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Assertions", "Assert")
{
    // Abstract together with sealed is how .NET metadata marks a static class: it can be neither
    // instantiated nor derived from.
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticField("throwOnFailure", &Assert::throwOnFailure);
    r.Method("Fail", &Assert::Fail);
    r.Method("AreEqual",
             static_cast<void (*)(ZorvaEngine::Object*, ZorvaEngine::Object*, Tarvik::String*)>(&Assert::AreEqual));
    r.Method("AreEqual", static_cast<void (*)(int32_t, int32_t)>(&Assert::AreEqual));
}

#pragma once
// What a script call raised, for tests: the exception's class name, its message, and for argument
// exceptions the parameter name. All empty when the call raised nothing.

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <string>
#include <utility>

namespace scriptingtest
{
struct RaisedException
{
    std::string className;
    std::string message;
    std::string paramName;
};

template <class F> RaisedException RaisedBy(F&& call)
{
    try
    {
        std::forward<F>(call)();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        RaisedException raised;
        raised.className = exception->GetClass()->Name();
        if (Tarvik::String* message = exception->GetMessage())
            raised.message = message->ToUtf8();
        if (auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception))
            if (argument->GetParamName() != nullptr)
                raised.paramName = argument->GetParamName()->ToUtf8();
        return raised;
    }
    return {};
}
} // namespace scriptingtest

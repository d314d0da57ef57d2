#pragma once
// Stand-in for the platform's uncaught-exception handler: a C++ exception that reaches std::terminate is
// handed to the installed handler as an exception record (its type, its message, the call stack), and
// the process then aborts as before.

#include <string>
#include <vector>

namespace ios
{
struct Exception
{
    std::string name;   // the exception's type
    std::string reason; // what() of a standard exception; empty otherwise
    std::vector<std::string> callStackSymbols;
};

using UncaughtExceptionHandler = void (*)(const Exception& exception);

// Null while none is installed.
UncaughtExceptionHandler GetUncaughtExceptionHandler();
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);
} // namespace ios

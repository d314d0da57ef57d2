#include "Platform/iOS/UncaughtException.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <typeinfo>

namespace ios
{
namespace
{
std::atomic<UncaughtExceptionHandler> s_Handler{nullptr};
std::terminate_handler s_PreviousTerminate = nullptr;

void OnTerminate()
{
    UncaughtExceptionHandler handler = s_Handler.load();
    std::exception_ptr current = std::current_exception();
    if (handler != nullptr && current)
    {
        Exception exception;
        if (const std::type_info* type = abi::__cxa_current_exception_type())
        {
            int status = 0;
            char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            exception.name = status == 0 && readable != nullptr ? readable : type->name();
            std::free(readable);
        }
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            exception.reason = e.what();
        }
        catch (...)
        {
        }
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        if (char** symbols = ::backtrace_symbols(frames, count))
        {
            exception.callStackSymbols.assign(symbols, symbols + count);
            std::free(symbols);
        }
        handler(exception);
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}
} // namespace

UncaughtExceptionHandler GetUncaughtExceptionHandler()
{
    return s_Handler.load();
}

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    static const bool s_Installed = [] {
        s_PreviousTerminate = std::set_terminate(&OnTerminate);
        return true;
    }();
    (void)s_Installed;
    s_Handler = handler;
}
} // namespace ios

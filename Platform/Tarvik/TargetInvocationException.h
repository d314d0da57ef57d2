// System.Reflection.TargetInvocationException: the wrapper around an exception raised by a method that was
// invoked through reflection. This runtime's invocations raise the exception itself; code that must see
// through wrappers made elsewhere unwraps its inner exception.
#pragma once

#include "Tarvik/Exception.h"

namespace Tarvik
{
TARVIK_EXCEPTION_CLASS(TargetInvocationException, ApplicationException)
} // namespace Tarvik

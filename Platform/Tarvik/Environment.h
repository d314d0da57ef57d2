// System.Environment, as far as script code asks: the process's command line, program name first.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Tarvik
{
class Environment final : public Object
{
    TARVIK_CLASS(Environment, Object)

public:
    // Read from the system on each call; an empty array when the system does not tell.
    static Array<String*>* GetCommandLineArgs();
};
} // namespace Tarvik

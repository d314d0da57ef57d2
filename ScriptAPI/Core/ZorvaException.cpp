/*
 * Builds the engine's script exception: both constructors set the same error code, and the
 * registration exposes the one that takes a message.
 */
#include "ScriptAPI/Core/ZorvaException.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Does not fit a positive int32_t, hence the cast; it is stored as -2147467261.
constexpr int32_t kZorvaExceptionHResult = static_cast<int32_t>(0x80004003);
}

ZorvaException::ZorvaException()
{
    SetHResult(kZorvaExceptionHResult);
}

ZorvaException::ZorvaException(Tarvik::String* message) : Tarvik::Exception(message)
{
    SetHResult(kZorvaExceptionHResult);
}

const char* ZorvaException::DefaultMessage() const
{
    return "An engine operation failed.";
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ZorvaException, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ZorvaException")
{
    r.Constructor<Tarvik::String*>();
}

#pragma once
// ZorvaEngine.ZorvaException: the core module's exception for engine failures, thrown by script members
// that detect them and created by native code by class name with a formatted message.

#include "Tarvik/Exception.h"

namespace ZorvaEngine
{
class ZorvaException : public Tarvik::Exception
{
    TARVIK_CLASS(ZorvaException, Tarvik::Exception)

public:
    ZorvaException();
    explicit ZorvaException(Tarvik::String* message);
    explicit ZorvaException(const char* message) : ZorvaException(Tarvik::String::New(message)) {}

protected:
    const char* DefaultMessage() const override;
};
} // namespace ZorvaEngine

#pragma once
// The render thread's commands run inside an autorelease pool on Metal: what a command autoreleases (command
// buffers, encoders, drawables) goes when the command is done, not when the thread ends.

#include "Metal/NSObject.h"

template <class Object, class Argument, class Result>
Result RunInAutoreleasePool(Object* object, Result (Object::*operation)(Argument&), Argument& argument)
{
    NSAutoreleasePool pool;
    return (object->*operation)(argument);
}

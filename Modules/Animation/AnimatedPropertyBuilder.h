#pragma once
// Builds the evaluator of a clip's float curves on one script object: a curve whose attribute names a
// boolean or floating-point field of the object (a dotted path through value-type fields) drives that field;
// any other curve is passed over without a word.

#include "Runtime/Scripting/ScriptingTypes.h"

class AnimatedPropertyEvaluator;
class Object;

class AnimatedPropertyBuilder
{
public:
    // Null unless the object is an animation clip; a clip with no curve that fits gives an empty evaluator.
    static AnimatedPropertyEvaluator* Create(Object* object, ScriptingObjectPtr scriptObject);
};

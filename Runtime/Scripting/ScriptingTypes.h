#pragma once
// Handles of script runtime records as engine code sees them: opaque pointers compared by identity, null
// when absent. Only the runtime facade (Runtime/ScriptingBackend/Tarvik) knows what they point at.
// Strings, arrays, boxed values and exceptions are script objects too.

struct ScriptingObject;
struct ScriptingClass;
struct ScriptingMethod;
struct ScriptingField;
struct ScriptingType;
struct ScriptingImage;
struct ScriptingDomain;
struct ScriptingCustomAttrs;
struct ScriptingThread;

typedef ScriptingObject* ScriptingObjectPtr;
typedef ScriptingObjectPtr ScriptingStringPtr;
typedef ScriptingObjectPtr ScriptingArrayPtr;
typedef ScriptingObjectPtr ScriptingExceptionPtr;
typedef ScriptingObjectPtr ScriptingSystemTypeObjectPtr;
typedef ScriptingClass* ScriptingClassPtr;
typedef const ScriptingMethod* ScriptingMethodPtr;
typedef ScriptingField* ScriptingFieldPtr;
typedef const ScriptingType* ScriptingTypePtr;
typedef ScriptingImage* ScriptingImagePtr;
typedef ScriptingDomain* ScriptingDomainPtr;
typedef const ScriptingCustomAttrs* ScriptingCustomAttrsPtr;
typedef ScriptingThread* ScriptingThreadPtr;

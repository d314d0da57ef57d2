#pragma once
// The native side of the script JSON utility: a script object's serialized fields to JSON text, and JSON
// text into a new or an existing script object. Parse errors and a root that is no object reach the script
// caller as System.ArgumentException, with nothing written and nothing created.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class JSONRead;

namespace JSONUtility
{
// Empty for a null object.
core::string ObjectToJSON(ScriptingObjectPtr object, bool prettyPrint);
// The object filled (objectToOverwrite, or a new instance of klass), or null with error set.
ScriptingObjectPtr JSONToObject(const char* text, ScriptingObjectPtr objectToOverwrite, ScriptingClassPtr klass,
                                ScriptingExceptionPtr& error);
// A reader over text parsed in place (text must outlive it), or null with errorText set. The caller frees
// the reader with DestroyReader.
JSONRead* CreateReader(char* text, core::string& errorText, TransferInstructionFlags options);
void DestroyReader(JSONRead* reader);
} // namespace JSONUtility

// The internal calls "ZorvaEngine.JsonUtility::ToJsonInternal" and "ZorvaEngine.JsonUtility::FromJsonInternal".
typedef ScriptingStringPtr JsonUtility_ToJsonInternal_Function(ScriptingObjectPtr obj, bool prettyPrint);
typedef ScriptingObjectPtr JsonUtility_FromJsonInternal_Function(ScriptingStringPtr json,
                                                                 ScriptingObjectPtr objectToOverwrite,
                                                                 ScriptingObjectPtr type);
// A null obj raises System.ArgumentNullException "obj".
JsonUtility_ToJsonInternal_Function JsonUtility_CUSTOM_ToJsonInternal;
// Raises what the read produced; a null type without an object raises System.ArgumentNullException "type".
JsonUtility_FromJsonInternal_Function JsonUtility_CUSTOM_FromJsonInternal;

#include "Runtime/BaseClasses/EditorExtension.h"

ZORVA_IMPLEMENT_OBJECT(EditorExtension, 18, kTypeIsAbstract)

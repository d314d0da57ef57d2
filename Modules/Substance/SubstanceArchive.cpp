#include "Modules/Substance/SubstanceArchive.h"

#include "Modules/Substance/SubstanceModule.h"

// Unregistered until the class has an ID: it stays out of the class registry and files.
RuntimeType SubstanceArchive::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;

void SubstanceArchive::AwakeFromLoad(AwakeFromLoadMode mode)
{
    (void)mode;
    ReportSubstanceSupportRemoved("./Modules/Substance/SubstanceArchive", __LINE__, GetInstanceID());
}

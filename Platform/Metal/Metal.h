#pragma once
// Our Metal layer, whole: what `#include <Metal/Metal.h>` gives on the device.

#include "Metal/MTLCommandBuffer.h"
#include "Metal/MTLCommandEncoder.h"
#include "Metal/MTLDescriptors.h"
#include "Metal/MTLDevice.h"
#include "Metal/MTLFramework.h"
#include "Metal/MTLLibrary.h"
#include "Metal/MTLPixelFormatLayout.h"
#include "Metal/MTLRecorder.h"
#include "Metal/MTLResource.h"
#include "Metal/MTLState.h"
#include "Metal/MTLTypes.h"
#include "Metal/MTLValidation.h"
#include "Metal/NSObject.h"

// Why a write failed, as the system said when it failed.
#pragma once

#include "platform/sys/files.h"

namespace yx::sys {

// The cause the latest failed write of this thread met (a full disk or quota, a read-only file
// system, no permission, a missing folder), or None when the system named none of these. A
// save (atomicReplace and its kin) and createPartFile start afresh; taking the answer clears
// it. writeFaultOf tells what the place is like now; this tells what the write met.
WriteFault takeWriteFault();

}  // namespace yx::sys

// The component library "Scratch_DLL.dll": the scratch server under its ProgID, with the
// class id derived from the ProgID as the stand-in registration writes it.
#include "outside/Scratch_DLL/scratch_server.h"
#include "platform/com/component.h"

YX_COM_CLASS(yx::scratchserver::ScratchServer, {.progId = yx::scratchserver::kProgId, .name = "Hyper",
                                                .description = "Scratch server over the module library",
                                                .typeLibName = "Scratch_DLL"});
YX_COM_LIBRARY();

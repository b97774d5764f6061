// The library entries of the skinning controls.
#include "outside/activeskin/activeskin_ids.h"
#include "outside/activeskin/skin_controls.h"
#include "platform/com/component.h"

namespace yx::activeskin {

// Each class is registered under its ProgId from activeskin_ids.h, and all three share the type
// library ACTIVESKINLib.
YX_COM_CLASS(SkinForm, {.progId = kSkinFormProgId, .name = "SkinForm",
                        .description = "Skinned form", .typeLibName = "ACTIVESKINLib"});
YX_COM_CLASS(SkinButton, {.progId = kSkinButtonProgId, .name = "SkinButton",
                          .description = "Skinned button", .typeLibName = "ACTIVESKINLib"});
YX_COM_CLASS(SkinLabel, {.progId = kSkinLabelProgId, .name = "SkinLabel",
                         .description = "Skinned label", .typeLibName = "ACTIVESKINLib"});

}  // namespace yx::activeskin

// Produces the library's entries for the classes registered above.
YX_COM_LIBRARY();

// The text slot that names why a file could not be written: what the failed write met, else
// what the file system tells of the place; 0 when neither says.
#pragma once

#include <string_view>

#include "app/core/text_slots.h"
#include "platform/sys/write_fault.h"

namespace yx::song::ui {

inline int writeFaultSlot(std::string_view file) {
    sys::WriteFault fault = sys::takeWriteFault();
    if (fault == sys::WriteFault::None) fault = sys::writeFaultOf(file);
    switch (fault) {
        case sys::WriteFault::MissingFolder: return core::slotNumber(core::TextSlot::SaveNoFolder);
        case sys::WriteFault::ReadOnly: return core::slotNumber(core::TextSlot::SaveReadOnly);
        case sys::WriteFault::NoPermission: return core::slotNumber(core::TextSlot::SaveNoPermission);
        case sys::WriteFault::NoSpace: return core::slotNumber(core::TextSlot::SaveNoSpace);
        case sys::WriteFault::None: break;
    }
    return 0;
}

}  // namespace yx::song::ui

// zul98db is dlglib_core as a whole; its exports are declared in zul98db.h.
#include "dialogs/dlglib/zul98db.h"

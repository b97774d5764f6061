// The library entries of the dialog control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

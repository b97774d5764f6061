// The library entries of the equaliser control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

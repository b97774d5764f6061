// The library entries of the speech control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

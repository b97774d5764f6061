// The library entries of the effect studio control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

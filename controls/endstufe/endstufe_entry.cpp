// The library entries of the output-stage control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

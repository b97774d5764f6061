// The library entries of the explorer control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

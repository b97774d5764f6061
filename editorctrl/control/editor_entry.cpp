// The library entries of the wave editor control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

// The library entries of the pan-knob picture strip control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

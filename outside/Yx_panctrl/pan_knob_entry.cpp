// The library entries of the pan-knob control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

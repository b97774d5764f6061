// The library entries of the visualiser front control library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

// The library entries of the web view library.
#include "platform/com/component.h"

YX_COM_LIBRARY();

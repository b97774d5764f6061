// The library entries and version record of the test control library.
#include "platform/com/component.h"
#include "platform/sys/version.h"

YX_COM_LIBRARY();
YX_VERSION_RECORD(1, 2, 0, YX_TESTCTRL_REVISION);

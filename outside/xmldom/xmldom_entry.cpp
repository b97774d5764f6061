// The component library "xmldom.dll": the XML document class under its ProgID, with the
// class id derived from the ProgID as the stand-in registration writes it.
#include "outside/xmldom/document.h"
#include "outside/xmldom/xmldom_ids.h"
#include "platform/com/component.h"

YX_COM_CLASS(yx::xmldom::Document, {.progId = yx::xmldom::kProgId, .name = "DOMDocument",
                                    .description = "XML document stand-in",
                                    .typeLibName = "XmlDocumentStandIn"});
YX_COM_LIBRARY();

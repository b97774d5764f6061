#include "modules/skin/xml_document.h"

#include <vector>

#include "outside/xmldom/xmldom_ids.h"
#include "platform/com/classes.h"

namespace yx::skin {
namespace {

com::Value call(const com::Ref<com::Object>& o, int32_t id) {
    com::Value r;
    if (o) (void)o->invoke(id, com::Method | com::PropertyGet, {}, &r);
    return r;
}

com::Value call(const com::Ref<com::Object>& o, int32_t id, com::Value arg) {
    com::Value r;
    if (o) (void)o->invoke(id, com::Method | com::PropertyGet, std::span<com::Value>(&arg, 1), &r);
    return r;
}

}  // namespace

kit::Status createRegisteredDocument(com::Ref<com::Object>& out) { return com::createObject(xmldom::kProgId, out); }

std::string XmlNode::baseName() const { return call(o_, xmldom::kIdBaseName).variant().textOr(""); }

com::Value XmlNode::attributeValue(std::string_view name) const {
    return call(o_, xmldom::kIdGetAttribute, com::Value(std::string(name)));
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    com::Value v = attributeValue(name);
    if (!v.variant().isString()) return std::nullopt;
    return v.variant().stringRef();
}

std::optional<std::string> XmlNode::nonEmpty(std::string_view name) const {
    auto v = attribute(name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

XmlNodeList XmlNode::childNodes() const { return XmlNodeList(call(o_, xmldom::kIdChildNodes).object()); }
XmlNodeList XmlNode::attributes() const { return XmlNodeList(call(o_, xmldom::kIdAttributes).object()); }
std::string XmlNode::nodeValue() const { return call(o_, xmldom::kIdNodeValue).variant().textOr(""); }

XmlNodeList::XmlNodeList(com::Ref<com::Object> o) : o_(std::move(o)) {
    length_ = o_ ? call(o_, xmldom::kIdLength).variant().longOr(0) : 0;
    if (length_ < 0) length_ = 0;
}

XmlNode XmlNodeList::item(int32_t i) const { return XmlNode(call(o_, xmldom::kIdItem, com::Value(i)).object()); }

kit::Status XmlDocument::create(const DocumentFactory& factory, XmlDocument& out) {
    com::Ref<com::Object> o;
    kit::Status st = factory ? factory(o) : createRegisteredDocument(o);
    if (st.isFailed()) return st;
    if (!o) return kit::Status::failed(com::kNotAnObject);
    com::Value off = com::Value::boolean(false);
    if (kit::Status put = o->invoke(xmldom::kIdAsync, com::PropertyPut, std::span<com::Value>(&off, 1), nullptr);
        put.isFailed())
        return put;
    out.o_ = std::move(o);
    return kit::Status::ok();
}

bool XmlDocument::load(std::string_view path) {
    com::Value r = call(o_, xmldom::kIdLoad, std::string(path));
    return r.variant().longOr(0) != 0;
}

XmlNodeList XmlDocument::elementsByTagName(std::string_view name) const {
    return XmlNodeList(call(o_, xmldom::kIdGetElementsByTagName, std::string(name)).object());
}

}  // namespace yx::skin

/*
 * Wraps an XML document object so callers get the same answers whichever way it is reached. When
 * created with the typed reach and given the xmldom typed document, element queries read its
 * parsed tree directly. Nodes and lists then hold a shared pointer to that tree plus node
 * references. Otherwise every question goes through invoke with a dispatch id, and answers come
 * back as com values. Each node and list picks its path by whether it holds a tree, so one wrapper
 * serves both reaches.
 */
#include "modules/skin/xml_document.h"

#include <algorithm>
#include <vector>

#include "outside/xmldom/xmldom_ids.h"
#include "platform/com/classes.h"

namespace yx::skin {
namespace {

// A node or list the document did not hand out (runtime state) answers empty.
com::Value call(const com::Ref<com::Object>& o, int32_t id) {
    com::Value r;
    // The status of invoke is dropped. On failure, or with no object, r stays default, and callers
    // read it through fallbacks such as textOr and longOr.
    if (o) (void)o->invoke(id, com::Method | com::PropertyGet, {}, &r);
    return r;
}

// Likewise with one argument.
com::Value call(const com::Ref<com::Object>& o, int32_t id, com::Value arg) {
    com::Value r;
    // The span covers only the local copy of the argument, which lives until invoke returns.
    if (o) (void)o->invoke(id, com::Method | com::PropertyGet, std::span<com::Value>(&arg, 1), &r);
    return r;
}

}  // namespace

kit::Status createRegisteredDocument(com::Ref<com::Object>& out) { return com::createObject(xmldom::kProgId, out); }

std::string XmlNode::baseName() const {
    if (tree_) {
        std::string buffer;
        // The returned view may point into buffer, so it is copied before buffer goes out of
        // scope.
        return std::string(tree_->baseName(node_, buffer));
    }
    return call(o_, xmldom::kIdBaseName).variant().textOr("");
}

std::string_view XmlNode::baseName(std::string& buffer) const {
    // A node of the parsed tree, else one of a component document.
    if (tree_) return tree_->baseName(node_, buffer);
    buffer = call(o_, xmldom::kIdBaseName).variant().textOr("");
    return buffer;
}

// The view may point into buffer when the text needs converting. The caller must keep buffer alive
// while using the result.
std::optional<std::string_view> XmlNode::attributeText(const xmldom::AttributeName& name, std::string& buffer) const {
    if (tree_) {
        std::string_view text;
        if (!tree_->attribute(node_, name, text, buffer)) return std::nullopt;
        return text;
    }
    com::Value v = call(o_, xmldom::kIdGetAttribute, com::Value(std::string(name.text())));
    // A missing attribute comes back as a non-string value, so absence maps to nullopt. An empty
    // string stays present.
    if (!v.variant().isString()) return std::nullopt;
    buffer = v.variant().stringRef();
    return std::string_view(buffer);
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    std::string buffer;
    auto text = attributeText(xmldom::AttributeName(name), buffer);
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<std::string> XmlNode::nonEmpty(std::string_view name) const {
    auto v = attribute(name);
    // Present but empty counts as missing. Callers use this so that an empty value keeps a field's
    // default.
    if (v && v->empty()) return std::nullopt;
    return v;
}

XmlNodeList XmlNode::childNodes() const {
    // The span belongs to the tree. The list keeps the shared tree so the span stays valid.
    if (tree_) return XmlNodeList(tree_, tree_->childElements(node_));
    return XmlNodeList(call(o_, xmldom::kIdChildNodes).object());
}

XmlNodeList XmlNode::attributes() const {
    // An attribute list stores only its element and a count. item builds NodeRef{element, i} on
    // demand.
    if (tree_) return XmlNodeList(tree_, node_, tree_->attributeCount(node_));
    return XmlNodeList(call(o_, xmldom::kIdAttributes).object());
}

std::string XmlNode::nodeValue() const {
    if (tree_) {
        std::string buffer;
        std::string_view text;
        return tree_->nodeValue(node_, text, buffer) ? std::string(text) : std::string();
    }
    return call(o_, xmldom::kIdNodeValue).variant().textOr("");
}

XmlNodeList::XmlNodeList(com::Ref<com::Object> o) : o_(std::move(o)) {
    // The length is read once here and then cached. A negative answer is clamped to 0.
    length_ = o_ ? call(o_, xmldom::kIdLength).variant().longOr(0) : 0;
    if (length_ < 0) length_ = 0;
}

XmlNodeList::XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, std::span<const xmldom::NodeRef> held)
    : tree_(std::move(tree)), held_(held), length_(static_cast<int32_t>(held.size())) {}

XmlNodeList::XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, std::vector<xmldom::NodeRef> owned)
    : tree_(std::move(tree)), owned_(std::move(owned)), length_(static_cast<int32_t>(owned_.size())) {}

XmlNodeList::XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, xmldom::NodeRef element,
                         int32_t attributeCount)
    : tree_(std::move(tree)), attributesOf_(element), length_(std::max(attributeCount, 0)) {}

XmlNode XmlNodeList::item(int32_t i) const {
    if (tree_) {
        // Out-of-range indexes give an empty node on the tree path. The dispatch path passes any
        // index to the object.
        if (i < 0 || i >= length_) return {};
        const auto at = static_cast<std::size_t>(i);
        if (attributesOf_) return XmlNode(tree_, xmldom::NodeRef{attributesOf_.element, i});
        // An owned list that is empty has length 0 and returns above, so reaching here with owned_
        // empty means the list is held.
        return XmlNode(tree_, owned_.empty() ? held_[at] : owned_[at]);
    }
    return XmlNode(call(o_, xmldom::kIdItem, com::Value(i)).object());
}

kit::Status XmlDocument::create(const DocumentFactory& factory, XmlDocument& out, DocumentReach reach) {
    com::Ref<com::Object> o;
    kit::Status st = factory(o);
    if (st.isFailed()) return st;
    if (!o) return kit::Status::failed(com::kNotAnObject);
    // Asynchronous loading is switched off before the object is handed out. If the object refuses,
    // create fails and out is left untouched.
    com::Value off = com::Value::boolean(false);
    if (kit::Status put = o->invoke(xmldom::kIdAsync, com::PropertyPut, std::span<com::Value>(&off, 1), nullptr);
        put.isFailed())
        return put;
    // Our own document class offers the typed interface; any other object is called by id.
    out.typed_ = reach == DocumentReach::Typed ? dynamic_cast<xmldom::TypedDocument*>(o.get()) : nullptr;
    out.o_ = std::move(o);
    return kit::Status::ok();
}

bool XmlDocument::load(std::string_view path) {
    com::Value r = call(o_, xmldom::kIdLoad, std::string(path));
    // A non-zero answer means the load succeeded. A failed call reads as 0.
    return r.variant().longOr(0) != 0;
}

XmlNodeList XmlDocument::elementsByTagName(std::string_view name) const {
    if (typed_) {
        std::vector<xmldom::NodeRef> nodes;
        typed_->elementsByTagName(name, nodes);
        // The list shares the tree rather than borrowing it. This is why a node from an earlier
        // load keeps its answers after the document loads again.
        return XmlNodeList(typed_->parsedTree(), std::move(nodes));
    }
    return XmlNodeList(call(o_, xmldom::kIdGetElementsByTagName, std::string(name)).object());
}

}  // namespace yx::skin

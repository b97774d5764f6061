// A small typed wrapper over the XML document object ("microsoft.xmldom"), which the skin
// reader creates through the component model. When the object is our own stand-in living in
// this process, the wrapper reads the parsed tree through its typed interface (plain node
// values, no component calls); otherwise it calls the object by dispatch id. Both give the
// same answers. Every call that fails reads as an empty answer: no nodes, no attribute, an
// empty name. Nodes and lists keep the parsed tree alive.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "outside/xmldom/typed_document.h"
#include "platform/com/object.h"

namespace yx::skin {

// Creates a document object; the default asks the component model for "microsoft.xmldom".
using DocumentFactory = std::function<kit::Status(com::Ref<com::Object>&)>;
kit::Status createRegisteredDocument(com::Ref<com::Object>& out);

class XmlNodeList;

// How the wrapper reaches a document object.
enum class DocumentReach {
    Typed,     // through the typed interface when the object offers it, else by dispatch id
    Dispatch,  // by dispatch id only
};

class XmlNode {
  public:
    XmlNode() = default;
    explicit XmlNode(com::Ref<com::Object> o) : o_(std::move(o)) {}
    XmlNode(std::shared_ptr<const xmldom::ParsedTree> tree, xmldom::NodeRef node)
        : tree_(std::move(tree)), node_(node) {}
    explicit operator bool() const { return static_cast<bool>(o_) || static_cast<bool>(node_); }
    std::string baseName() const;
    // The attribute's text; nullopt when the element has no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;
    // The attribute's text when it is present and not empty.
    std::optional<std::string> nonEmpty(std::string_view name) const;
    // The attribute's text, or nullopt when absent: a view into the document where no
    // conversion was needed, else into `buffer`. Valid while this node and buffer live.
    std::optional<std::string_view> attributeText(const xmldom::AttributeName& name, std::string& buffer) const;
    XmlNodeList childNodes() const;
    XmlNodeList attributes() const;
    std::string nodeValue() const;

  private:
    com::Ref<com::Object> o_;
    std::shared_ptr<const xmldom::ParsedTree> tree_;
    xmldom::NodeRef node_;
};

class XmlNodeList {
  public:
    XmlNodeList() = default;
    explicit XmlNodeList(com::Ref<com::Object> o);
    // Nodes of a parsed tree: elements held by the tree, or elements of a tag query.
    XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, std::span<const xmldom::NodeRef> held);
    XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, std::vector<xmldom::NodeRef> owned);
    // The attribute nodes of an element of a parsed tree.
    XmlNodeList(std::shared_ptr<const xmldom::ParsedTree> tree, xmldom::NodeRef element, int32_t attributeCount);
    int32_t length() const { return length_; }
    XmlNode item(int32_t i) const;

  private:
    com::Ref<com::Object> o_;
    std::shared_ptr<const xmldom::ParsedTree> tree_;
    std::vector<xmldom::NodeRef> owned_;
    std::span<const xmldom::NodeRef> held_;
    xmldom::NodeRef attributesOf_;
    int32_t length_ = 0;
};

class XmlDocument {
  public:
    // A new document with async set to false; fails when the object cannot be created.
    static kit::Status create(const DocumentFactory& factory, XmlDocument& out,
                              DocumentReach reach = DocumentReach::Typed);
    // Loads a file; false leaves an empty document.
    bool load(std::string_view path);
    XmlNodeList elementsByTagName(std::string_view name) const;
    explicit operator bool() const { return static_cast<bool>(o_); }
    // True when the document is read through its typed interface.
    bool typed() const { return typed_ != nullptr; }

  private:
    com::Ref<com::Object> o_;
    xmldom::TypedDocument* typed_ = nullptr;  // the same object's typed interface, or null
};

}  // namespace yx::skin

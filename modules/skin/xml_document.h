// A small typed wrapper over the XML document object ("microsoft.xmldom"), which the skin
// reader creates through the component model. When the object is our own stand-in living in
// this process, the wrapper reads the parsed tree through its typed interface (plain node
// values, no component calls); otherwise it calls the object by dispatch id. Both give the
// same answers. Every call that fails reads as an empty answer: no nodes, no attribute, an
// empty name. Nodes and lists keep the parsed tree alive.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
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
class AttributeValues;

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
    // The same name as a view: into the document where no conversion was needed, else
    // into `buffer`.
    std::string_view baseName(std::string& buffer) const;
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
    friend class AttributeValues;
    com::Ref<com::Object> o_;
    std::shared_ptr<const xmldom::ParsedTree> tree_;
    xmldom::NodeRef node_;
};

// The texts of a fixed list of attribute names on one element, gathered at once: through
// the typed interface by one pass over the element's attributes, otherwise one probe per
// name. Either way the answers are the probes' own: names compare exactly (letter case
// included), and a name the element repeats gives its first value. One object serves
// element after element, keeping its buffers.
class AttributeValues {
  public:
    static constexpr std::size_t kMostNames = 32;

    // Gathers the names of `items` (each item's `name`, at most kMostNames, all distinct)
    // from `node`; a node that is no element gives none.
    template <class Named>
    void gather(const XmlNode& node, std::span<const Named> items);

    // The text of the i-th name; nullopt when the element lacks it. Valid until the next
    // gather, while the node's document lives.
    std::optional<std::string_view> operator[](std::size_t i) const {
        if (!(present_ >> i & 1u)) return std::nullopt;
        return text_[i];
    }
    // The text of the i-th name when present and not empty.
    std::optional<std::string_view> nonEmpty(std::size_t i) const {
        auto v = (*this)[i];
        if (v && v->empty()) return std::nullopt;
        return v;
    }

  private:
    // A tree name (ending at a NUL) against a name without NUL bytes.
    static bool sameName(const char* tree, std::string_view wanted) {
        for (std::size_t k = 0; k < wanted.size(); ++k)
            if (tree[k] != wanted[k]) return false;  // a shorter tree name stops at its NUL
        return tree[wanted.size()] == '\0';
    }
    void found(std::size_t i, std::string_view text) {
        text_[i] = text;
        present_ |= 1u << i;
    }

    std::array<std::string_view, kMostNames> text_{};
    std::array<std::string, kMostNames> buffers_;
    uint32_t present_ = 0;
};

template <class Named>
void AttributeValues::gather(const XmlNode& node, std::span<const Named> items) {
    static_assert(kMostNames <= 32, "one bit per name");
    present_ = 0;
    const std::size_t n = std::min(items.size(), kMostNames);
    const xmldom::ParsedTree* tree = node.tree_.get();
    // One pass needs names that compare byte for byte with the tree's: plain ASCII, not empty.
    bool onePass = tree != nullptr;
    for (std::size_t i = 0; i < n && onePass; ++i)
        onePass = items[i].name.ascii() && !items[i].name.text().empty();
    if (onePass) {
        for (const xmldom::TreeAttribute& a : tree->attributeList(node.node_)) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::string_view wanted = items[i].name.text();
                if (a.name[0] != wanted[0] || !sameName(a.name, wanted)) continue;
                // A repeated name keeps its first value, as a lookup by name finds it.
                if (!(present_ >> i & 1u)) found(i, tree->windowsText(a.value, buffers_[i]));
                break;
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (auto v = node.attributeText(items[i].name, buffers_[i])) found(i, *v);
}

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

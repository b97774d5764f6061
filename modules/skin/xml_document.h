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

// Creates a document object.
using DocumentFactory = std::function<kit::Status(com::Ref<com::Object>&)>;
// The program's factory: asks the component model for "microsoft.xmldom".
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

// The names one gather files, with the names of each first letter at hand: one pass over
// an element's attributes compares each only with the names that start alike. Made while
// compiling for a table written in the source.
struct AttributeNameIndex {
    std::array<uint32_t, 64> byFirstLetter{};  // bit i: name i starts with a letter of this slot
    bool onePass = true;                       // every name plain ASCII and not empty

    static constexpr std::size_t slot(char c) { return static_cast<unsigned char>(c) & 63u; }
    template <class Named>
    static constexpr AttributeNameIndex of(std::span<const Named> items) {
        AttributeNameIndex index;
        for (std::size_t i = 0; i < items.size() && i < 32; ++i) {
            const xmldom::AttributeName& name = items[i].name;
            if (!name.ascii() || name.text().empty()) {
                index.onePass = false;
                continue;
            }
            index.byFirstLetter[slot(name.text()[0])] |= 1u << i;
        }
        return index;
    }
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
    // from `node`; `index` is AttributeNameIndex::of(items). A node that is no element
    // gives none.
    template <class Named>
    void gather(const XmlNode& node, std::span<const Named> items, const AttributeNameIndex& index);

    // The text of the i-th name; nullopt when the element lacks it. Valid until the next
    // gather, while the node's document lives.
    std::optional<std::string_view> operator[](std::size_t i) const {
        if (!(present_ >> i & 1u)) return std::nullopt;
        return text_[i];
    }
    // Bit i set: the i-th name was found.
    uint32_t presentMask() const { return present_; }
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
    // A value of the tree in Windows-1252: ASCII as it stands, anything else converted by the tree.
    static std::string_view text(const xmldom::ParsedTree& tree, const char* value, std::string& buffer) {
        std::size_t length = 0;
        unsigned char bits = 0;
        for (; value[length] != '\0'; ++length) bits |= static_cast<unsigned char>(value[length]);
        return bits < 0x80 ? std::string_view(value, length) : tree.windowsText(value, buffer);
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
void AttributeValues::gather(const XmlNode& node, std::span<const Named> items,
                             const AttributeNameIndex& index) {
    static_assert(kMostNames <= 32, "one bit per name");
    present_ = 0;
    const std::size_t n = std::min(items.size(), kMostNames);
    const xmldom::ParsedTree* tree = node.tree_.get();
    // One pass needs names that compare byte for byte with the tree's: plain ASCII, not empty.
    if (tree && index.onePass) {
        for (const xmldom::TreeAttribute& a : tree->attributeList(node.node_)) {
            for (uint32_t candidates = index.byFirstLetter[AttributeNameIndex::slot(a.name[0])];
                 candidates != 0; candidates &= candidates - 1) {
                const auto i = static_cast<std::size_t>(__builtin_ctz(candidates));
                if (i >= n || !sameName(a.name, items[i].name.text())) continue;
                // A repeated name keeps its first value, as a lookup by name finds it.
                if (!(present_ >> i & 1u)) found(i, text(*tree, a.value, buffers_[i]));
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
    // A new document made by `factory` (never empty), with async set to false; fails when
    // the object cannot be created.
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

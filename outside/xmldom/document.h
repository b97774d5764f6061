// The XML document stand-in over pugixml. A document loads a file synchronously (a failed
// load leaves it empty) and hands out node lists and nodes; every list and node keeps the
// parsed tree alive, so they stay valid after the document itself is released.
//
// Text leaves the stand-in as Windows-1252 bytes: files in UTF-8 (or UTF-16 with a byte
// order mark) are converted, a file that declares windows-1252 or iso-8859-1 is taken as
// Windows-1252; characters without a Windows-1252 byte become "?".
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "outside/xmldom/typed_document.h"
#include "platform/com/dispatch.h"

namespace yx::xmldom {

// A parsed document. Beside pugixml's tree it holds, once the typed interface is first
// asked for it, a flat form of the elements and their attributes: elements breadth first
// (so each element's children lie side by side and are handed out as one span), each with
// its attributes' names and values as pointers into the tree, and the elements in
// document order.
struct Tree final : ParsedTree {
    pugi::xml_document doc;

    struct FlatElement {
        std::string_view name;  // the full name, as tag queries compare it
        int32_t parent = -1;    // -1: a child of the document itself
        uint32_t firstChild = 0, childCount = 0;
        uint32_t firstAttribute = 0, attributeCount = 0;
    };
    // Names and values as the parser holds them (ending at a NUL): a lookup compares a name
    // without measuring it, and a value is measured only when it is asked for.
    using FlatAttribute = TreeAttribute;
    bool flat = false;
    std::vector<FlatElement> elements;
    std::vector<FlatAttribute> attributeTable;
    std::vector<NodeRef> refs;  // refs[i] names elements[i]
    uint32_t topCount = 0;      // elements[0, topCount) are the document's own children
    std::vector<uint32_t> documentOrder;      // element indexes in document order
    std::vector<uint32_t> documentOrderKeys;  // nameKey of each, in the same order
    // The elements of each name asked for so far, in document order: a reader asks a
    // document for a few names, most of them twice, out of thousands of distinct ones.
    std::unordered_map<std::string, std::vector<NodeRef>> byName;

    // A name's length and first letter in one word: most names of a scan differ there.
    static uint32_t nameKey(std::string_view name) {
        return name.empty() ? 0
                            : static_cast<uint32_t>(name.size() << 8) | static_cast<unsigned char>(name[0]);
    }
    // The elements named exactly `name`, in document order (found once, then kept).
    const std::vector<NodeRef>& elementsNamed(const std::string& name);

    // The elements and attributes expected from the size of the text the tree was parsed
    // from, so the flat form is seldom moved while it is built.
    std::size_t expectedElements = 0, expectedAttributes = 0;

    // Builds the flat form (once).
    void buildFlat();

    std::span<const NodeRef> childElements(NodeRef node) const override;
    int32_t attributeCount(NodeRef node) const override;
    std::string_view baseName(NodeRef node, std::string& buffer) const override;
    bool attribute(NodeRef node, const AttributeName& name, std::string_view& text,
                   std::string& buffer) const override;
    bool nodeValue(NodeRef node, std::string_view& text, std::string& buffer) const override;
    std::span<const TreeAttribute> attributeList(NodeRef node) const override;
    std::string_view windowsText(const char* text, std::string& buffer) const override;
};

// The document's elements by name, built by one walk on the first tag query: the skin
// reader asks one document for sixteen section tags. The names point into the tree the
// index was built from, and the index is dropped with it.
struct TagIndex {
    bool built = false;
    std::unordered_map<std::string_view, std::vector<pugi::xml_node>> byName;
};

class NodeList : public com::Dispatchable<NodeList> {
  public:
    NodeList(std::shared_ptr<const Tree> tree, std::vector<pugi::xml_node> elements,
             std::vector<pugi::xml_attribute> attributes = {});
    static void describe(com::ClassBuilder<NodeList>& c);
    // Length and item with a Long index answered directly; every other call goes through
    // the generated table, which gives the same answers.
    com::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override;

    int32_t length();
    com::Ref<com::Object> item(int32_t index);

  private:
    std::shared_ptr<const Tree> tree_;
    std::vector<pugi::xml_node> elements_;
    std::vector<pugi::xml_attribute> attributes_;
};

// An element node or an attribute node.
class Node : public com::Dispatchable<Node> {
  public:
    Node(std::shared_ptr<const Tree> tree, pugi::xml_node element);
    Node(std::shared_ptr<const Tree> tree, pugi::xml_attribute attribute);
    static void describe(com::ClassBuilder<Node>& c);
    // The members the skin reader calls per node (getAttribute with a text argument, the
    // getters without arguments) answered directly, without copying the argument or the
    // answer; every other call goes through the generated table, which gives the same answers.
    com::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override;

    com::Ref<com::Object> childNodes();
    std::string baseName();
    kit::Variant getAttribute(const std::string& name);
    // The attribute's text in Windows-1252, or Empty when the element has no such attribute.
    kit::Variant attributeText(std::string_view name) const;
    com::Ref<com::Object> attributes();
    kit::Variant nodeValue();

  private:
    // An attribute of the element as the parsed tree holds it (valid while tree_ lives).
    struct AttributeText {
        std::string_view name;
        const char* value;
    };
    // The text of the element's first attribute named exactly `name` (up to its first
    // NUL), or null when there is none.
    const char* findAttribute(std::string_view name) const;

    std::shared_ptr<const Tree> tree_;
    pugi::xml_node element_;
    pugi::xml_attribute attribute_;
    // The element's attributes in document order, gathered when the node is made (it never
    // changes afterwards): a reader asks one element for many names, most of them absent.
    std::vector<AttributeText> attributeTexts_;
};

class Document : public com::Dispatchable<Document>, public TypedDocument {
  public:
    Document();
    static void describe(com::ClassBuilder<Document>& c);

    com::VBool load(const std::string& path);
    com::Ref<com::Object> getElementsByTagName(const std::string& name);

    com::VBool async_ = true;

    // Parses bytes as the file loader does; false leaves the document empty.
    bool loadBytes(const std::string& bytes);

    // The typed in-process interface.
    std::shared_ptr<const ParsedTree> parsedTree() override;
    void elementsByTagName(std::string_view name, std::vector<NodeRef>& out) override;

  private:
    std::shared_ptr<Tree> tree_;
    TagIndex index_;
};

// The descendants of `root` named `name` in document order; "PARENT/CHILD" selects CHILD
// elements whose parent element is PARENT; "*" selects every element. Names compare exactly.
// The walk is iterative,
// so deep nesting cannot exhaust the stack.
std::vector<pugi::xml_node> elementsByTagName(const pugi::xml_node& root, const std::string& name);

// Windows-1252 from the parser's UTF-8.
std::string toWindowsText(const char* utf8);

}  // namespace yx::xmldom

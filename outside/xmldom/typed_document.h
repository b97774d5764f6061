// The typed in-process interface of the XML document stand-in, beside its call-by-id
// component interface. A caller that finds it on the document object (by a cast: the object
// lives in this process) walks the parsed tree through plain node values and looks
// attributes up by a name whose length it already knows, with no component calls, no
// argument or answer values and no node objects. Both interfaces give the same answers.
//
// This header does not name the parser: nodes are opaque values that stay valid while the
// tree that gave them lives (a caller keeps the tree's shared pointer).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yx::xmldom {

// An element, or (attribute >= 0) the attribute of that index on an element.
struct NodeRef {
    const void* element = nullptr;
    int32_t attribute = -1;
    explicit operator bool() const { return element != nullptr; }
};

// An attribute name checked once, before any lookup: its text up to the first NUL, and
// whether it is plain ASCII (compared as it stands) or holds Windows-1252 letters (converted
// to the tree's UTF-8 at each lookup). A name written in the source is checked while
// compiling.
class AttributeName {
  public:
    template <std::size_t N>
    consteval AttributeName(const char (&name)[N])
        : AttributeName(std::string_view(name, N - 1), 0) {}  // NOLINT
    explicit constexpr AttributeName(std::string_view name) : AttributeName(name, 0) {}

    constexpr std::string_view text() const { return text_; }
    constexpr bool ascii() const { return ascii_; }

  private:
    constexpr AttributeName(std::string_view name, int) {
        unsigned char bits = 0;
        std::size_t n = 0;
        for (; n < name.size() && name[n] != '\0'; ++n) bits |= static_cast<unsigned char>(name[n]);
        text_ = name.substr(0, n);
        ascii_ = bits < 0x80;
    }
    std::string_view text_;
    bool ascii_ = true;
};

// An attribute as the tree holds it: name (with any namespace prefix) and value in the
// tree's own UTF-8, each ending at its first NUL.
struct TreeAttribute {
    const char* name;
    const char* value;
};

class __attribute__((visibility("default"))) ParsedTree {
  public:
    virtual ~ParsedTree() = default;
    // The element children of an element in document order; none for an attribute.
    virtual std::span<const NodeRef> childElements(NodeRef node) const = 0;
    // The number of attributes of an element (its attribute nodes are {element, 0..n-1});
    // 0 for an attribute.
    virtual int32_t attributeCount(NodeRef node) const = 0;
    // The name without a namespace prefix, in Windows-1252: a view into the tree, or into
    // `buffer` when it had to be converted.
    virtual std::string_view baseName(NodeRef node, std::string& buffer) const = 0;
    // The text of the element's first attribute named exactly `name`, in Windows-1252 as
    // baseName gives it; false when there is none, and always on an attribute node.
    virtual bool attribute(NodeRef node, const AttributeName& name, std::string_view& text,
                           std::string& buffer) const = 0;
    // An attribute node's text; false on an element.
    virtual bool nodeValue(NodeRef node, std::string_view& text, std::string& buffer) const = 0;
    // An element's attributes in document order, as the tree holds them, for a caller that
    // files several names in one pass; none for an attribute node. A name compares with
    // `attribute`'s argument byte for byte when that argument is ASCII.
    virtual std::span<const TreeAttribute> attributeList(NodeRef node) const = 0;
    // A text of this tree (a TreeAttribute's value) in Windows-1252, as `attribute` gives it.
    virtual std::string_view windowsText(const char* text, std::string& buffer) const = 0;
};

class __attribute__((visibility("default"))) TypedDocument {
  public:
    virtual ~TypedDocument() = default;
    // The tree of the last load; a later load makes a new tree and leaves this one whole.
    virtual std::shared_ptr<const ParsedTree> parsedTree() = 0;
    // As getElementsByTagName: descendants in document order, "PARENT/CHILD" pairs, "*".
    virtual void elementsByTagName(std::string_view name, std::vector<NodeRef>& out) = 0;
};

}  // namespace yx::xmldom

/*
 * Implements a small scriptable XML DOM on pugixml: a Document that loads a file, Node and
 * NodeList objects reached through dispatch ids, and a flat, index-based view of the same tree for
 * callers that use NodeRefs. Text crosses the boundary in Windows-1252: caller names are converted
 * to UTF-8 unless they are ASCII, and tree text is converted back only when it holds non-ASCII
 * bytes. Each load builds a new Tree held by shared_ptr, so Nodes and NodeLists handed out earlier
 * keep their own tree alive. buildFlat fills the flat arrays on first use, and name lookups are
 * cached per name, both in the flat tree and in the pugi-node TagIndex.
 */
#include "outside/xmldom/document.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "outside/xmldom/xmldom_ids.h"
#include "platform/kit/encoding.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"

namespace yx::xmldom {
namespace {

// The encoding named in the XML declaration, lower case; empty when none is declared.
std::string declaredEncoding(const std::string& bytes) {
    // The declaration must start at byte 0; a BOM or leading whitespace gives an empty result,
    // which leaves the encoding to pugixml's detection.
    if (bytes.compare(0, 5, "<?xml") != 0) return {};
    std::size_t end = bytes.find("?>");
    if (end == std::string::npos) return {};
    // Lower-cased so "ENCODING='Windows-1252'" still matches; only the first "encoding" before
    // "?>" is considered.
    std::string decl = kit::lcase(std::string_view(bytes).substr(0, end));
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    std::size_t open = decl.find_first_of("\"'", at);
    if (open == std::string::npos) return {};
    // The closing quote must be the same kind as the opening one: encoding='cp1252' gives
    // "cp1252".
    std::size_t close = decl.find(decl[open], open + 1);
    if (close == std::string::npos) return {};
    return decl.substr(open + 1, close - open - 1);
}

bool isWindowsCodePage(const std::string& enc) {
    // Every name listed here is decoded by the same Windows-1252 conversion in loadBytes.
    return enc == "windows-1252" || enc == "cp1252" || enc == "iso-8859-1" || enc == "latin1" ||
           enc == "iso-8859-15";
}

// Gives a call's result a plain value, as assigning a whole new Value would.
void setResult(com::Value& result, kit::Variant v) {
    // A result that is already a plain empty value is left untouched. An object or missing result
    // is replaced by a whole new Value; any other result has only its variant overwritten.
    if (v.isEmpty() && result.variant().isEmpty() && !result.isObject() && !result.isMissing()) return;
    if (result.isObject() || result.isMissing())
        result = com::Value(std::move(v));
    else
        result.variant() = std::move(v);
}

}  // namespace

static bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Names the skin reader asks for are ASCII: those need no conversion.
static std::string toUtf8(const std::string& cp1252) { return isAscii(cp1252) ? cp1252 : kit::cp1252ToUtf8(cp1252); }

std::string toWindowsText(const char* utf8) {
    if (!utf8) return {};
    // Length and the ASCII test in one pass: ASCII text is copied as it is.
    std::size_t n = 0;
    unsigned char bits = 0;
    // OR-ing every byte leaves the result below 0x80 only if no byte has the high bit set; null
    // input gives an empty string.
    for (; utf8[n] != '\0'; ++n) bits |= static_cast<unsigned char>(utf8[n]);
    return bits < 0x80 ? std::string(utf8, n) : kit::utf8ToCp1252(std::string_view(utf8, n));
}

// A tag query "CHILD" or "PARENT/CHILD" as (parent, child) in UTF-8; parent empty when none.
std::pair<std::string, std::string> splitTagQuery(const std::string& name) {
    // Conversion happens before the split; only the first '/' splits, so "A/B/C" gives parent "A"
    // and child "B/C".
    std::string child = toUtf8(name);
    std::string parent;
    if (std::size_t slash = child.find('/'); slash != std::string::npos) {
        parent = child.substr(0, slash);
        child = child.substr(slash + 1);
    }
    return {parent, child};
}

// The root itself is never matched. "*" matches any element, and a parent name must equal the
// direct parent's full name, prefix included.
std::vector<pugi::xml_node> elementsByTagName(const pugi::xml_node& root, const std::string& name) {
    const auto [parent, child] = splitTagQuery(name);
    std::vector<pugi::xml_node> out;
    // Pre-order walk without recursion: first child, else next sibling, else climb.
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_element && (child == "*" || child == n.name()) &&
            (parent.empty() || (n.parent().type() == pugi::node_element && parent == n.parent().name())))
            out.push_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return out;
}

// Keeping the tree's shared_ptr keeps the pugi nodes valid after the Document loads another file.
NodeList::NodeList(std::shared_ptr<const Tree> tree, std::vector<pugi::xml_node> elements,
                   std::vector<pugi::xml_attribute> attributes)
    : tree_(std::move(tree)), elements_(std::move(elements)), attributes_(std::move(attributes)) {}

void NodeList::describe(com::ClassBuilder<NodeList>& c) {
    c.names("IXMLDOMNodeList");
    c.getter<&NodeList::length>(kIdLength, "Length");
    c.method<&NodeList::item>(kIdItem, "item", {"index"});
}

// A list that holds elements reports only those; attributes count only when there are no elements.
int32_t NodeList::length() { return static_cast<int32_t>(elements_.empty() ? attributes_.size() : elements_.size()); }

// Fast paths for Length and for item with a Long index; every other id, kind or argument type goes
// to the generic Dispatchable::invoke.
com::Status NodeList::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    if (id == kIdLength && (kind & com::PropertyGet) && args.empty()) {
        if (result) setResult(*result, kit::Variant::fromLong(length()));
        return com::Status::ok();
    }
    if (id == kIdItem && (kind & com::Method) && args.size() == 1 && !args[0].isMissing() && !args[0].isObject() &&
        args[0].variant().kind() == kit::Variant::Kind::Long) {
        com::Ref<com::Object> node = item(args[0].variant().longOr(0));
        if (result) *result = com::Value(std::move(node));
        return com::Status::ok();
    }
    return Dispatchable::invoke(id, kind, args, result);
}

// A negative or out-of-range index gives null rather than an error.
com::Ref<com::Object> NodeList::item(int32_t index) {
    if (index < 0) return nullptr;
    auto i = static_cast<std::size_t>(index);
    if (i < elements_.size()) return com::Ref<com::Object>(com::makeRef<Node>(tree_, elements_[i]));
    if (elements_.empty() && i < attributes_.size())
        return com::Ref<com::Object>(com::makeRef<Node>(tree_, attributes_[i]));
    return nullptr;
}

// Attribute names and values are copied into attributeTexts_ once, so getAttribute searches a flat
// list instead of walking pugi's links.
Node::Node(std::shared_ptr<const Tree> tree, pugi::xml_node element) : tree_(std::move(tree)), element_(element) {
    pugi::xml_attribute first = element_.first_attribute();
    if (first) attributeTexts_.reserve(8);  // one allocation for the usual element
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        attributeTexts_.push_back({a.name(), a.value()});
}
// An attribute node leaves element_ null and attributeTexts_ empty.
Node::Node(std::shared_ptr<const Tree> tree, pugi::xml_attribute attribute)
    : tree_(std::move(tree)), attribute_(attribute) {}

void Node::describe(com::ClassBuilder<Node>& c) {
    c.names("IXMLDOMNode");
    c.getter<&Node::childNodes>(kIdChildNodes, "childNodes");
    c.getter<&Node::baseName>(kIdBaseName, "baseName");
    c.method<&Node::getAttribute>(kIdGetAttribute, "getAttribute", {"name"});
    c.getter<&Node::attributes>(kIdAttributes, "Attributes");
    c.getter<&Node::nodeValue>(kIdNodeValue, "nodeValue");
}

// Only element children are listed; text and comments are skipped, and an attribute node, whose
// element_ is null, yields an empty list.
com::Ref<com::Object> Node::childNodes() {
    std::vector<pugi::xml_node> kids;
    for (pugi::xml_node k = element_.first_child(); k; k = k.next_sibling())
        if (k.type() == pugi::node_element) kids.push_back(k);
    return com::Ref<com::Object>(com::makeRef<NodeList>(tree_, std::move(kids)));
}

std::string Node::baseName() {
    // "svg:rect" gives "rect"; a name without a colon is returned whole.
    const char* name = attribute_ ? attribute_.name() : element_.name();
    // The name without a namespace prefix.
    const char* colon = std::strrchr(name, ':');
    return toWindowsText(colon ? colon + 1 : name);
}

com::Status Node::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    if (id == kIdGetAttribute) {
        // A text argument is read in place; any other argument takes the table's coercions.
        if ((kind & com::Method) && args.size() == 1 && !args[0].isMissing() && !args[0].isObject() &&
            args[0].variant().isString()) {
            // With no result to fill there is nothing to look up.
            if (!result) return com::Status::ok();
            // An absent attribute leaves a fresh result as it is: most probes miss.
            if (const char* value = findAttribute(args[0].variant().stringRef())) {
                // An object or missing result is first reset to a plain Value, so that its variant
                // can be written.
                if (result->isObject() || result->isMissing()) *result = com::Value();
                result->variant() = kit::Variant::string(toWindowsText(value));
            } else {
                setResult(*result, kit::Variant());
            }
            return com::Status::ok();
        }
    } else if ((kind & com::PropertyGet) && args.empty()) {
        switch (id) {
            case kIdBaseName:
                if (result) setResult(*result, kit::Variant::string(baseName()));
                return com::Status::ok();
            case kIdChildNodes:
                if (result) *result = com::Value(childNodes());
                return com::Status::ok();
            case kIdAttributes:
                if (result) *result = com::Value(attributes());
                return com::Status::ok();
            case kIdNodeValue:
                if (result) setResult(*result, nodeValue());
                return com::Status::ok();
            default: break;
        }
    }
    return Dispatchable::invoke(id, kind, args, result);
}

// Returns a pointer to the tree's value text, which stays valid while the tree lives.
const char* Node::findAttribute(std::string_view name) const {
    // An attribute node, or an element without attributes, has none to give.
    if (attributeTexts_.empty()) return nullptr;
    // The name ends at its first NUL, as a C string does; names the skin reader asks for
    // are ASCII and are compared as they are. One pass finds both.
    unsigned char bits = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\0') {
            name = name.substr(0, i);
            break;
        }
        bits |= static_cast<unsigned char>(name[i]);
    }
    // A non-ASCII name arrives in Windows-1252 and is converted to the tree's UTF-8 before
    // comparing; ASCII names skip the copy.
    const std::string utf8 = bits < 0x80 ? std::string() : kit::cp1252ToUtf8(name);
    const std::string_view wanted = bits < 0x80 ? name : std::string_view(utf8);
    // An empty name matches only an attribute whose name is itself empty.
    if (wanted.empty()) {
        for (const AttributeText& a : attributeTexts_)
            if (a.name.empty()) return a.value;
        return nullptr;
    }
    // The first attribute of that exact name, as the parser's own lookup finds it; names of
    // another length or first letter are passed over without the full comparison.
    for (const AttributeText& a : attributeTexts_)
        if (a.name.size() == wanted.size() && a.name[0] == wanted[0] &&
            std::memcmp(a.name.data(), wanted.data(), wanted.size()) == 0)
            return a.value;
    return nullptr;
}

kit::Variant Node::attributeText(std::string_view name) const {
    const char* value = findAttribute(name);
    return value ? kit::Variant::string(toWindowsText(value)) : kit::Variant();
}

kit::Variant Node::getAttribute(const std::string& name) { return attributeText(name); }

// An empty element vector makes the NodeList serve attributes, in document order.
com::Ref<com::Object> Node::attributes() {
    std::vector<pugi::xml_attribute> list;
    for (pugi::xml_attribute a = element_.first_attribute(); a; a = a.next_attribute()) list.push_back(a);
    return com::Ref<com::Object>(com::makeRef<NodeList>(tree_, std::vector<pugi::xml_node>{}, std::move(list)));
}

kit::Variant Node::nodeValue() {
    // Only attribute nodes have a value here; an element gives an empty Variant.
    if (!attribute_) return {};
    return kit::Variant::string(toWindowsText(attribute_.value()));
}

namespace {

std::string_view withoutPrefix(std::string_view name) {
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Tree text as Windows-1252: ASCII as it stands, anything else converted into `buffer`.
std::string_view windowsView(std::string_view utf8, std::string& buffer) {
    if (isAscii(utf8)) return utf8;
    buffer = kit::utf8ToCp1252(utf8);
    return buffer;
}

// A NUL-ended text of the tree, measured and tested for ASCII in one pass.
std::string_view windowsView(const char* utf8, std::string& buffer) {
    std::size_t n = 0;
    unsigned char bits = 0;
    for (; utf8[n] != '\0'; ++n) bits |= static_cast<unsigned char>(utf8[n]);
    if (bits < 0x80) return {utf8, n};
    buffer = kit::utf8ToCp1252(std::string_view(utf8, n));
    return buffer;
}

// NodeRef.element points into Tree::elements, which buildFlat never changes after filling it.
const Tree::FlatElement* flatElement(NodeRef node) { return static_cast<const Tree::FlatElement*>(node.element); }

}  // namespace

// Idempotent: the flag makes every later call return at once. Top-level elements take indices 0 to
// topCount-1, and each element's children occupy one contiguous range. For root R with children A
// and B, where A has child C, the order is R0, A1, B2, C3; R's children are 1..2, A's are 3, and B
// and C have none.
void Tree::buildFlat() {
    if (flat) return;
    flat = true;
    // Breadth first: every element's children are appended together.
    std::vector<pugi::xml_node> nodes;
    nodes.reserve(expectedElements);
    elements.reserve(expectedElements);
    attributeTable.reserve(expectedAttributes);
    auto addChildren = [&](pugi::xml_node parent, int32_t parentIndex) {
        for (pugi::xml_node k = parent.first_child(); k; k = k.next_sibling()) {
            if (k.type() != pugi::node_element) continue;
            FlatElement e;
            e.name = k.name();
            e.parent = parentIndex;
            // An element's attributes are likewise contiguous in attributeTable, starting at
            // firstAttribute; the name and value pointers point into the pugi document.
            e.firstAttribute = static_cast<uint32_t>(attributeTable.size());
            for (pugi::xml_attribute a = k.first_attribute(); a; a = a.next_attribute())
                attributeTable.push_back(FlatAttribute{a.name(), a.value()});
            e.attributeCount = static_cast<uint32_t>(attributeTable.size()) - e.firstAttribute;
            elements.push_back(e);
            nodes.push_back(k);
        }
    };
    addChildren(doc, -1);
    topCount = static_cast<uint32_t>(elements.size());
    // nodes grows inside the loop and size() is read again each time, so newly appended children
    // are visited too; index i in nodes equals index i in elements because both are appended
    // together.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto first = static_cast<uint32_t>(elements.size());
        addChildren(nodes[i], static_cast<int32_t>(i));
        elements[i].firstChild = first;
        elements[i].childCount = static_cast<uint32_t>(elements.size()) - first;
    }
    // refs are built only after elements is complete, so the &e pointers stay valid.
    refs.reserve(elements.size());
    for (const FlatElement& e : elements) refs.push_back(NodeRef{&e, -1});
    // Document order, without recursion: a stack of elements still to visit.
    documentOrder.reserve(elements.size());
    documentOrderKeys.reserve(elements.size());
    std::vector<uint32_t> stack;
    stack.reserve(elements.size());
    // Indices are pushed in reverse so the lowest pops first, which yields pre-order: R, A, C, B
    // in the example above.
    for (uint32_t i = topCount; i-- > 0;) stack.push_back(i);
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        documentOrder.push_back(i);
        // The key is stored beside each entry so elementsNamed can skip most entries before
        // comparing strings.
        documentOrderKeys.push_back(nameKey(elements[i].name));
        for (uint32_t k = elements[i].childCount; k-- > 0;) stack.push_back(elements[i].firstChild + k);
    }
}

// The first request for a name scans documentOrder once and caches the result; later requests
// return the cached list. An empty name caches an empty list. buildFlat must already have run.
const std::vector<NodeRef>& Tree::elementsNamed(const std::string& name) {
    auto [it, added] = byName.try_emplace(name);
    if (added && !name.empty()) {
        // Names of another length or first letter are passed over without the full comparison.
        const uint32_t key = nameKey(name);
        for (std::size_t k = 0; k < documentOrderKeys.size(); ++k) {
            if (documentOrderKeys[k] != key) continue;
            const uint32_t i = documentOrder[k];
            if (elements[i].name == name) it->second.push_back(refs[i]);
        }
    }
    return it->second;
}

std::span<const NodeRef> Tree::childElements(NodeRef node) const {
    // A null ref or an attribute ref has no children.
    if (!node || node.attribute >= 0) return {};
    const FlatElement* e = flatElement(node);
    return std::span<const NodeRef>(refs).subspan(e->firstChild, e->childCount);
}

int32_t Tree::attributeCount(NodeRef node) const {
    if (!node || node.attribute >= 0) return 0;
    return static_cast<int32_t>(flatElement(node)->attributeCount);
}

std::string_view Tree::baseName(NodeRef node, std::string& buffer) const {
    if (!node) return {};
    const FlatElement* e = flatElement(node);
    if (node.attribute < 0) return windowsView(withoutPrefix(e->name), buffer);
    // An attribute index beyond the element's count gives an empty view.
    if (static_cast<uint32_t>(node.attribute) >= e->attributeCount) return {};
    const FlatAttribute& a = attributeTable[e->firstAttribute + static_cast<uint32_t>(node.attribute)];
    return windowsView(withoutPrefix(a.name), buffer);
}

namespace {

// The first attribute of an element's list named exactly `name` (ASCII or UTF-8, no NUL).
const Tree::FlatAttribute* findFlat(const Tree::FlatAttribute* a, const Tree::FlatAttribute* end,
                                    std::string_view name) {
    // An empty name matches only an attribute whose name is empty.
    if (name.empty()) {
        for (; a != end; ++a)
            if (a->name[0] == '\0') return a;
        return nullptr;
    }
    // The first letter passes most names over; strncmp stops at the tree name's end.
    for (; a != end; ++a)
        if (a->name[0] == name[0] && std::strncmp(a->name, name.data(), name.size()) == 0 &&
            a->name[name.size()] == '\0')
            return a;
    return nullptr;
}

// A name with Windows-1252 letters, compared in the tree's UTF-8.
[[gnu::noinline]] const Tree::FlatAttribute* findFlatConverted(const Tree::FlatAttribute* a,
                                                               const Tree::FlatAttribute* end,
                                                               std::string_view name) {
    // Converts the caller's Windows-1252 name to UTF-8, then searches exactly as findFlat does.
    const std::string utf8 = kit::cp1252ToUtf8(name);
    return findFlat(a, end, utf8);
}

}  // namespace

// On success `text` points either into the tree or into `buffer`, so buffer must outlive text.
bool Tree::attribute(NodeRef node, const AttributeName& name, std::string_view& text, std::string& buffer) const {
    if (!node || node.attribute >= 0) return false;
    const FlatElement* e = flatElement(node);
    if (e->attributeCount == 0) return false;
    const FlatAttribute* first = attributeTable.data() + e->firstAttribute;
    const FlatAttribute* end = first + e->attributeCount;
    const FlatAttribute* a =
        name.ascii() ? findFlat(first, end, name.text()) : findFlatConverted(first, end, name.text());
    if (!a) return false;
    text = windowsView(a->value, buffer);
    return true;
}

bool Tree::nodeValue(NodeRef node, std::string_view& text, std::string& buffer) const {
    // Only attribute refs have a value; element refs return false.
    if (!node || node.attribute < 0) return false;
    const FlatElement* e = flatElement(node);
    if (static_cast<uint32_t>(node.attribute) >= e->attributeCount) return false;
    text = windowsView(attributeTable[e->firstAttribute + static_cast<uint32_t>(node.attribute)].value, buffer);
    return true;
}

std::span<const TreeAttribute> Tree::attributeList(NodeRef node) const {
    if (!node || node.attribute >= 0) return {};
    const FlatElement* e = flatElement(node);
    return std::span<const TreeAttribute>(attributeTable).subspan(e->firstAttribute, e->attributeCount);
}

std::string_view Tree::windowsText(const char* text, std::string& buffer) const {
    return text ? windowsView(text, buffer) : std::string_view();
}

// The flat arrays are filled before the tree is handed out.
std::shared_ptr<const ParsedTree> Document::parsedTree() {
    tree_->buildFlat();
    return tree_;
}

void Document::elementsByTagName(std::string_view name, std::vector<NodeRef>& out) {
    out.clear();
    tree_->buildFlat();
    // As getElementsByTagName answers: the index holds exact names only.
    const auto [parent, child] = splitTagQuery(std::string(name));
    const std::vector<NodeRef>& named = tree_->elementsNamed(child);
    if (parent.empty()) {
        // Copies the cached list; `out` is cleared first, so an unknown name leaves it empty.
        out = named;
        return;
    }
    for (NodeRef n : named) {
        const int32_t p = flatElement(n)->parent;
        // Top-level elements have parent -1 and never match a parent filter.
        if (p >= 0 && tree_->elements[static_cast<std::size_t>(p)].name == parent) out.push_back(n);
    }
}

Document::Document() : tree_(std::make_shared<Tree>()) {}

void Document::describe(com::ClassBuilder<Document>& c) {
    c.names("IXMLDOMDocument");
    c.property<&Document::async_>(kIdAsync, "async");
    c.method<&Document::load>(kIdLoad, "load", {"xmlSource"});
    c.method<&Document::getElementsByTagName>(kIdGetElementsByTagName, "getElementsByTagName", {"tagName"});
}

// Returns false and installs an empty tree when parsing fails. A declared Windows-1252-family
// encoding converts the whole buffer to UTF-8 before parsing; any other input is left to pugixml's
// encoding detection.
bool Document::loadBytes(const std::string& bytes) {
    // A new tree each time: lists handed out earlier keep the old one.
    auto tree = std::make_shared<Tree>();
    pugi::xml_parse_result r;
    if (isWindowsCodePage(declaredEncoding(bytes))) {
        std::string utf8 = kit::cp1252ToUtf8(bytes);
        r = tree->doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        r = tree->doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    }
    if (!r) {
        tree = std::make_shared<Tree>();
    } else {
        // A usual description holds an element in every 32 bytes or more and an attribute
        // in every 16: room for that from the start, growing past it as usual.
        tree->expectedElements = bytes.size() / 32;
        tree->expectedAttributes = bytes.size() / 16;
    }
    tree_ = std::move(tree);
    // The index holds nodes of the old tree, so it is reset to be rebuilt against the new one.
    index_ = TagIndex{};
    return static_cast<bool>(r);
}

com::VBool Document::load(const std::string& path) {
    auto bytes = sys::readWholeFile(path);
    // An unreadable file also leaves an empty tree and an empty index.
    if (!bytes) {
        tree_ = std::make_shared<Tree>();
        index_ = TagIndex{};
        return false;
    }
    return loadBytes(std::string(bytes->begin(), bytes->end()));
}

com::Ref<com::Object> Document::getElementsByTagName(const std::string& name) {
    if (!index_.built) {
        // One walk in document order files every element under its name.
        for (pugi::xml_node n : xmldom::elementsByTagName(tree_->doc, "*")) index_.byName[std::string_view(n.name())].push_back(n);
        index_.built = true;
    }
    const auto [parent, child] = splitTagQuery(name);
    std::vector<pugi::xml_node> out;
    if (auto it = index_.byName.find(child); it != index_.byName.end()) {
        if (parent.empty()) {
            out = it->second;
        } else {
            for (pugi::xml_node n : it->second)
                if (n.parent().type() == pugi::node_element && parent == n.parent().name()) out.push_back(n);
        }
    }
    return com::Ref<com::Object>(com::makeRef<NodeList>(tree_, std::move(out)));
}

}  // namespace yx::xmldom

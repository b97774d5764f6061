// A small typed wrapper over the XML document object ("microsoft.xmldom"), which the skin
// reader creates through the component model and calls by dispatch id. Every call that
// fails reads as an empty answer: no nodes, no attribute, an empty name.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/object.h"

namespace yx::skin {

// Creates a document object; the default asks the component model for "microsoft.xmldom".
using DocumentFactory = std::function<kit::Status(com::Ref<com::Object>&)>;
kit::Status createRegisteredDocument(com::Ref<com::Object>& out);

class XmlNodeList;

class XmlNode {
  public:
    XmlNode() = default;
    explicit XmlNode(com::Ref<com::Object> o) : o_(std::move(o)) {}
    explicit operator bool() const { return static_cast<bool>(o_); }
    std::string baseName() const;
    // The attribute's text; nullopt when the element has no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;
    // The attribute's text when it is present and not empty.
    std::optional<std::string> nonEmpty(std::string_view name) const;
    // The document's answer itself: a text, or Empty when the attribute is absent. Readers
    // that only look at the text take it from here without a copy.
    com::Value attributeValue(std::string_view name) const;
    XmlNodeList childNodes() const;
    XmlNodeList attributes() const;
    std::string nodeValue() const;

  private:
    com::Ref<com::Object> o_;
};

class XmlNodeList {
  public:
    XmlNodeList() = default;
    explicit XmlNodeList(com::Ref<com::Object> o);
    int32_t length() const { return length_; }
    XmlNode item(int32_t i) const;

  private:
    com::Ref<com::Object> o_;
    int32_t length_ = 0;
};

class XmlDocument {
  public:
    // A new document with async set to false; fails when the object cannot be created.
    static kit::Status create(const DocumentFactory& factory, XmlDocument& out);
    // Loads a file; false leaves an empty document.
    bool load(std::string_view path);
    XmlNodeList elementsByTagName(std::string_view name) const;
    explicit operator bool() const { return static_cast<bool>(o_); }

  private:
    com::Ref<com::Object> o_;
};

}  // namespace yx::skin

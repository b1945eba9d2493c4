// XML documents read from downloads: parse text, select elements by a relative
// path ("games/game"), read attributes and an element's whole text.
//
// NOTE: a document with a DTD (<!DOCTYPE ...>) is refused, so no entity is
// ever expanded or fetched and a file from the network can only say what its
// own text says.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace furrow {

class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string name() const;
  // The attribute's text as written; nothing when the element has no such attribute.
  std::optional<std::string> attribute(std::string_view name) const;
  // First direct child element with this name; empty when none.
  XmlNode child(std::string_view name) const;
  // Every piece of text inside the element, in document order, untrimmed.
  std::string text() const;

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<const void> doc, pugi::xml_node_struct* node) : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<const void> doc_;  // keeps the document alive while nodes are held
  pugi::xml_node_struct* node_ = nullptr;
};

using XmlNodeList = std::vector<XmlNode>;

class XmlDocument {
 public:
  // Parses a whole document; check ok() (error() says what and where).
  static XmlDocument parse(std::string_view text);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Elements at a relative path from the document, in document order:
  // "games/game" is every `game` directly under a root element `games`.
  XmlNodeList select(std::string_view path) const;

 private:
  std::shared_ptr<const void> doc_;
  std::string error_;
};

}  // namespace furrow

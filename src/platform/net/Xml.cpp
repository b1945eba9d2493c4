#include "platform/net/Xml.h"

#include <pugixml.hpp>

namespace furrow {

namespace {

pugi::xml_node wrap(pugi::xml_node_struct* n) { return pugi::xml_node(n); }

// Walks the subtree without recursion: a file from the network may nest
// elements as deep as its size allows, far deeper than the stack.
void append_text(pugi::xml_node root, std::string& out) {
  pugi::xml_node c = root.first_child();
  while (c) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    if (c.type() == pugi::node_element && c.first_child()) {
      c = c.first_child();
      continue;
    }
    while (c != root && !c.next_sibling()) c = c.parent();
    if (c == root) break;
    c = c.next_sibling();
  }
}

}  // namespace

std::string XmlNode::name() const { return node_ ? wrap(node_).name() : ""; }

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute())
    if (name == a.name()) return std::string(a.value());
  return std::nullopt;
}

XmlNode XmlNode::child(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return XmlNode(doc_, c.internal_object());
  return {};
}

std::string XmlNode::text() const {
  std::string out;
  if (node_) append_text(wrap(node_), out);
  return out;
}

namespace {

std::string place_of(std::string_view text, std::size_t end) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

XmlDocument XmlDocument::parse(std::string_view text) {
  XmlDocument d;
  auto doc = std::make_shared<pugi::xml_document>();
  // A blank-only element keeps its blanks: element text is never trimmed. The
  // document type is kept only to be found and refused below.
  pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(),
                                              pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype);
  if (!r) {
    d.error_ = place_of(text, static_cast<std::size_t>(r.offset)) + ": " + r.description();
    return d;
  }
  // Its entities would stay unexpanded text ("&d;" shown as a title): a file
  // with a DTD is not one of ours.
  for (pugi::xml_node c = doc->first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_doctype) continue;
    const std::size_t at = text.find("<!DOCTYPE");
    d.error_ = place_of(text, at == std::string_view::npos ? 0 : at) +
               ": a document type declaration (<!DOCTYPE ...>) is not accepted";
    return d;
  }
  if (!doc->document_element()) {
    d.error_ = "no root element";
    return d;
  }
  d.doc_ = std::move(doc);
  return d;
}

XmlNodeList XmlDocument::select(std::string_view path) const {
  XmlNodeList out;
  if (!doc_ || path.empty()) return out;
  const auto* doc = static_cast<const pugi::xml_document*>(doc_.get());
  std::vector<pugi::xml_node> level{*doc};
  while (!path.empty() && !level.empty()) {
    std::size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<pugi::xml_node> next;
    for (pugi::xml_node n : level)
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && step == c.name()) next.push_back(c);
    level.swap(next);
  }
  for (pugi::xml_node n : level) out.push_back(XmlNode(doc_, n.internal_object()));
  return out;
}

}  // namespace furrow

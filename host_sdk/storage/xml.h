#pragma once
// The host's XML helper over pugixml. Documents are read in any encoding
// pugixml recognises (UTF-8, UTF-16 with or without byte-order mark, ...) and
// saved as UTF-8. Nothing outside the document is ever fetched: no external
// entities, no DTD processing. SaveFile replaces the file atomically.
//
// Nodes are pugixml's own (pugi::xml_node); the Xml* helpers give their
// names and texts as wide strings.

#include <string_view>

#include <pugixml.hpp>

#include "host_sdk/core/types.h"

class XMLHelper {
 public:
  // FALSE when the file is missing, above 64 MB or not well-formed; the
  // document is empty then.
  BOOL LoadFile(const CString& path);
  BOOL LoadXML(const CString& text);
  // Bytes as received (encoding detected from the byte-order mark or declaration).
  BOOL LoadXMLBytes(std::string_view bytes);
  // Writes to a temporary file beside path and renames it over path, with a
  // declaration of its own in place of any loaded one, so the next load
  // reads back what was written.
  BOOL SaveFile(const CString& path) const;
  CString GetXML() const;

  // The document element; with a name, only when it has exactly that name.
  pugi::xml_node SelectRootNode(const wchar_t* name = nullptr) const;
  // First node the XPath expression selects from the document; an empty node
  // for no match or an invalid expression.
  pugi::xml_node SelectNodeFromXPath(const CString& xpath) const;
  pugi::xpath_node_set SelectNodesFromXPath(const CString& xpath) const;

  // Starts a new document with this root element.
  pugi::xml_node CreateRootNode(const CString& name);
  // Appends an element to parent.
  pugi::xml_node CreateNode(pugi::xml_node parent, const CString& name);
  // Attributes set between Begin and End go to node, in order; setting a name
  // again replaces its value.
  void BeginAttributes(pugi::xml_node node);
  void setAttribute(const CString& name, const CString& value);
  void setAttribute(const CString& name, int value);
  void EndAttributes();

  pugi::xml_document& Document() { return doc_; }
  const pugi::xml_document& Document() const { return doc_; }

 private:
  pugi::xml_document doc_;
  pugi::xml_node attributeTarget_;
};

CString XmlName(pugi::xml_node node);
CString XmlText(pugi::xml_node node);
// The attribute's value, empty when it is missing.
CString XmlAttr(pugi::xml_node node, const wchar_t* name);
CString XmlAttrName(pugi::xml_attribute attribute);
CString XmlAttrValue(pugi::xml_attribute attribute);

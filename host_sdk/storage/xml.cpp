/*
 * Wraps one pugixml document for the host. Every load method clears the pending attribute target,
 * resets the document and parses text, bytes or a size-capped file, and it leaves the document
 * empty on failure. Queries by root name or XPath return pugixml nodes. Building goes through
 * CreateRootNode, CreateNode and the BeginAttributes/setAttribute/EndAttributes sequence on
 * attributeTarget_. GetXML and SaveFile write the tree out as UTF-8, and the Xml* helpers give
 * pugixml's names and values as wide strings.
 */
#include "host_sdk/storage/xml.h"

#include <sstream>
#include <stdexcept>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"

namespace {

// 64 << 20 is 67,108,864 bytes, passed to ReadFileBytes as its limit.
constexpr std::uintmax_t kMaxXmlFile = 64u << 20;
// Comments, processing instructions and the declaration stay in the tree as
// in the system DOM; DOCTYPE is skipped, never interpreted.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;

// Every name, value and XPath goes through this conversion, because pugixml is used with UTF-8
// strings here.
std::string U8(const CString& s) { return WideToUtf8(s.View()); }

}  // namespace

BOOL XMLHelper::LoadFile(const CString& path) {
  // The target is cleared before the reset because it points into the document being freed.
  attributeTarget_ = pugi::xml_node();
  doc_.reset();
  auto bytes = host_sdk::ReadFileBytes(ToPath(path), kMaxXmlFile);
  // A missing file, a failed read or a file above the limit all end here, and the document is
  // already empty.
  if (!bytes) return FALSE;
  return LoadXMLBytes(*bytes);
}

BOOL XMLHelper::LoadXMLBytes(std::string_view bytes) {
  attributeTarget_ = pugi::xml_node();
  doc_.reset();
  const pugi::xml_parse_result r = doc_.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
  // Well-formed input with no element, such as a lone comment, is refused too, so a TRUE load
  // always has a root.
  if (!r || !doc_.document_element()) {
    doc_.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL XMLHelper::LoadXML(const CString& text) {
  const std::string utf8 = U8(text);
  attributeTarget_ = pugi::xml_node();
  doc_.reset();
  // The wide text is already converted, so it is parsed as UTF-8 whatever its declaration says.
  const pugi::xml_parse_result r = doc_.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
  if (!r || !doc_.document_element()) {
    doc_.reset();
    return FALSE;
  }
  return TRUE;
}

CString XMLHelper::GetXML() const {
  std::ostringstream out;
  // The output is indented with tabs and has no declaration.
  doc_.save(out, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return CString(Utf8ToWide(out.str()));
}

BOOL XMLHelper::SaveFile(const CString& path) const {
  if (!doc_.document_element()) return FALSE;
  // The bytes are UTF-8 and the declaration is ours: a loaded one may hold
  // look-alikes such as xencoding="ISO-8859-1" that the next load would take
  // for the encoding.
  pugi::xml_document copy;
  // The work is done on a copy so that doc_ stays unchanged in this const method.
  copy.reset(doc_);
  for (pugi::xml_node n = copy.first_child(); n;) {
    // The next sibling is taken before the removal, because the removed node is no longer linked
    // to it.
    const pugi::xml_node next = n.next_sibling();
    if (n.type() == pugi::node_declaration) copy.remove_child(n);
    n = next;
  }
  pugi::xml_node decl = copy.prepend_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  std::ostringstream out;
  copy.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  std::error_code ec;
  // The file gets read and write for the owner and read for group and others.
  if (!host_sdk::WriteFileAtomically(ToPath(path), out.str(), ec,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read)) {
    ddumpf(L"XMLHelper::SaveFile %s failed: %S", path, ec.message());
    return FALSE;
  }
  return TRUE;
}

pugi::xml_node XMLHelper::SelectRootNode(const wchar_t* name) const {
  pugi::xml_node root = doc_.document_element();
  // With no name, or with an empty document, the root is returned as it is; a different name gives
  // an empty node.
  if (name && root && XmlName(root) != name) return pugi::xml_node();
  return root;
}

pugi::xpath_node_set XMLHelper::SelectNodesFromXPath(const CString& xpath) const {
  try {
    return doc_.select_nodes(U8(xpath).c_str());
  } catch (const pugi::xpath_exception& e) {
    ddumpf(L"XMLHelper: bad XPath %s: %S", xpath, e.what());
    return pugi::xpath_node_set();
  }
}

pugi::xml_node XMLHelper::SelectNodeFromXPath(const CString& xpath) const {
  try {
    return doc_.select_node(U8(xpath).c_str()).node();
  } catch (const pugi::xpath_exception& e) {
    ddumpf(L"XMLHelper: bad XPath %s: %S", xpath, e.what());
    return pugi::xml_node();
  }
}

pugi::xml_node XMLHelper::CreateRootNode(const CString& name) {
  attributeTarget_ = pugi::xml_node();
  // Any earlier tree is discarded along with any pending attribute target.
  doc_.reset();
  return doc_.append_child(U8(name).c_str());
}

pugi::xml_node XMLHelper::CreateNode(pugi::xml_node parent, const CString& name) {
  // An empty parent gives an empty node rather than a crash.
  if (!parent) return pugi::xml_node();
  return parent.append_child(U8(name).c_str());
}

void XMLHelper::BeginAttributes(pugi::xml_node node) { attributeTarget_ = node; }

void XMLHelper::setAttribute(const CString& name, const CString& value) {
  // Setting an attribute without a target is a programming error, hence the exception.
  if (!attributeTarget_) throw std::logic_error("XMLHelper::setAttribute outside BeginAttributes/EndAttributes");
  const std::string n = U8(name);
  pugi::xml_attribute a = attributeTarget_.attribute(n.c_str());
  // An existing attribute keeps its place and takes the new value; a new one goes at the end, so
  // the order follows the first setting.
  if (!a) a = attributeTarget_.append_attribute(n.c_str());
  a.set_value(U8(value).c_str());
}

// For example, -5 is written as "-5".
void XMLHelper::setAttribute(const CString& name, int value) { setAttribute(name, CString(std::to_wstring(value))); }

void XMLHelper::EndAttributes() { attributeTarget_ = pugi::xml_node(); }

CString XmlName(pugi::xml_node node) { return CString(Utf8ToWide(node.name())); }
CString XmlText(pugi::xml_node node) { return CString(Utf8ToWide(node.text().get())); }
CString XmlAttr(pugi::xml_node node, const wchar_t* name) {
  // A null name is looked up as an empty name.
  return CString(Utf8ToWide(node.attribute(WideToUtf8(name ? name : L"").c_str()).value()));
}
CString XmlAttrName(pugi::xml_attribute attribute) { return CString(Utf8ToWide(attribute.name())); }
CString XmlAttrValue(pugi::xml_attribute attribute) { return CString(Utf8ToWide(attribute.value())); }

/*
 * Tests XMLHelper by building documents, saving them, reloading them and comparing what comes
 * back. Attributes are written through the BeginAttributes, setAttribute and EndAttributes
 * sequence, and nodes are found by XPath or by root name. Further tests load documents with
 * unusual declarations, UTF-16 input and an external entity. Others check that failed loads and
 * saves leave an empty document and no stray files. Each test works in its own TempFolder.
 */
#include "host_sdk/storage/xml.h"

#include <gtest/gtest.h>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"

namespace {

using qv::test::TempFolder;

// Turns a filesystem path into the CString form that XMLHelper's file methods take.
CString P(const std::filesystem::path& p) { return FromPath(p); }

TEST(XmlTest, FolderFileRoundTrip) {
  TempFolder folder;
  const CString file = P(folder / "EffectFolder.xml");
  {
    // The writer has its own scope, so the file is saved before a separate helper reads it back.
    XMLHelper xml;
    pugi::xml_node root = xml.CreateRootNode(L"FOLDERS");
    xml.BeginAttributes(root);
    xml.setAttribute(L"VERSION", L"1.0");
    xml.setAttribute(L"OPEN", 1);
    // Integers are stored as decimal text, and the reload expects "-2" exactly.
    xml.setAttribute(L"SELECTIDX", -2);
    xml.EndAttributes();
    pugi::xml_node f = xml.CreateNode(root, L"FOLDER");
    xml.BeginAttributes(f);
    // Quotes, an ampersand, angle brackets, accented letters and a CJK character all have to
    // survive escaping and encoding.
    xml.setAttribute(L"NAME", L"Mes \"favoris\" & <\u00e9t\u00e9> \u4e2d");
    // An empty value must still be written as an attribute.
    xml.setAttribute(L"KEY", L"");
    xml.EndAttributes();
    for (const wchar_t* key : {L"ZELMAR_Blur", L"ZELMAR_Fade"}) {
      pugi::xml_node e = xml.CreateNode(f, L"ENTITY");
      xml.BeginAttributes(e);
      xml.setAttribute(L"KEY", key);
      xml.EndAttributes();
    }
    ASSERT_TRUE(xml.SaveFile(file));
  }
  XMLHelper xml;
  ASSERT_TRUE(xml.LoadFile(file));
  pugi::xml_node root = xml.SelectNodeFromXPath(L"FOLDERS");
  ASSERT_TRUE(root);
  std::vector<CString> attrs;
  // Building "name=value" strings in document order checks the values and also that attributes
  // keep the order they were set in.
  for (pugi::xml_attribute a : root.attributes()) attrs.push_back(XmlAttrName(a) + L"=" + XmlAttrValue(a));
  EXPECT_EQ(attrs, (std::vector<CString>{L"VERSION=1.0", L"OPEN=1", L"SELECTIDX=-2"}));
  pugi::xml_node f = root.child("FOLDER");
  EXPECT_EQ(XmlAttr(f, L"NAME"), L"Mes \"favoris\" & <\u00e9t\u00e9> \u4e2d");
  std::vector<CString> keys;
  for (pugi::xml_node e : f.children("ENTITY")) keys.push_back(XmlAttr(e, L"KEY"));
  EXPECT_EQ(keys, (std::vector<CString>{L"ZELMAR_Blur", L"ZELMAR_Fade"}));
  // With a name, SelectRootNode returns the root only when its name matches, and an empty node
  // otherwise.
  EXPECT_EQ(xml.SelectRootNode(L"FOLDERS"), root);
  EXPECT_FALSE(xml.SelectRootNode(L"TEMPLATE_MGR"));
}

// A loaded declaration is not written back: ours says what the bytes are, so
// look-alike attributes cannot make the next load read UTF-8 as Latin-1, and
// saving what was loaded gives the same bytes again.
TEST(XmlTest, SavesItsOwnDeclarationAndReadsBackWhatItWrote) {
  TempFolder folder;
  const std::string utf8 = "\xC3\xA9\xE4\xB8\xAD";  // é中
  // Each case changes only what comes before the root element.
  const struct {
    const char* name;
    std::string declaration;
  } cases[] = {
      {"look-alike attribute", "<?xml version=\"1.0\" xencoding=\"ISO-8859-1\"?>"},
      {"foreign encoding", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" encodingx=\"latin1\"?>"},
      {"after a comment", "<!-- c --><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
      {"none", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XMLHelper xml;
    // The bytes go straight into the helper, so no file's encoding detection takes part in the
    // first load.
    ASSERT_TRUE(xml.LoadXMLBytes(c.declaration + "<A T=\"" + utf8 + "\">" + utf8 + "</A>"));
    // The same two paths are used in every case, so SaveFile has to overwrite earlier output.
    const CString first = P(folder / "first.xml");
    const CString second = P(folder / "second.xml");
    ASSERT_TRUE(xml.SaveFile(first));
    XMLHelper again;
    ASSERT_TRUE(again.LoadFile(first));
    // The decoded values of the two loads are compared, not their bytes, so a misread encoding
    // would show up here.
    EXPECT_EQ(XmlAttr(again.SelectRootNode(L"A"), L"T"), XmlAttr(xml.SelectRootNode(L"A"), L"T"));
    EXPECT_EQ(XmlText(again.SelectRootNode(L"A")), XmlText(xml.SelectRootNode(L"A")));
    ASSERT_TRUE(again.SaveFile(second));
    const auto a = host_sdk::ReadFileBytes(ToPath(first), 1 << 20);
    const auto b = host_sdk::ReadFileBytes(ToPath(second), 1 << 20);
    ASSERT_TRUE(a && b);
    // The second save is made from a load of the first save's output, and equal bytes show that
    // this cycle is stable.
    EXPECT_EQ(*a, *b);
    // rfind with position 0 gives 0 only when the file starts with this exact declaration,
    // whatever declaration was loaded.
    EXPECT_EQ(a->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << *a;
  }
}

TEST(XmlTest, ReadsUtf16AndKeepsCommentsInTheTree) {
  TempFolder folder;
  const std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                            L"<TEMPLATE_MGR VERSION=\"1.0\"><!-- note --><TEMPLATE_LIST>"
                            L"<TEMPLATE ALIAS=\"\u00c9t\u00e9\"/></TEMPLATE_LIST></TEMPLATE_MGR>";
  // The FF FE byte order mark comes before UTF-16LE text, so LoadFile has to find the encoding
  // from the bytes.
  TempFolder::Write(folder / "list.xml", "\xFF\xFE" + WideToUtf16LE(text));
  XMLHelper xml;
  ASSERT_TRUE(xml.LoadFile(P(folder / "list.xml")));
  pugi::xml_node root = xml.SelectRootNode(L"TEMPLATE_MGR");
  ASSERT_TRUE(root);
  // A comment as the root's first child shows that comments become nodes and are not dropped while
  // parsing.
  EXPECT_EQ(root.first_child().type(), pugi::node_comment);
  EXPECT_EQ(XmlAttr(xml.SelectNodeFromXPath(L"//TEMPLATE"), L"ALIAS"), L"\u00c9t\u00e9");
  // Saved again, the declaration tells the truth about the bytes.
  ASSERT_TRUE(xml.SaveFile(P(folder / "copy.xml")));
  const std::string saved = TempFolder::Read(folder / "copy.xml");
  EXPECT_NE(saved.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(saved.find("\xC3\x89t\xC3\xA9"), std::string::npos);
  EXPECT_NE(saved.find("<!-- note -->"), std::string::npos);
}

TEST(XmlTest, ExternalEntitiesAreNeverFetched) {
  TempFolder folder;
  TempFolder::Write(folder / "secret.txt", "TOP-SECRET");
  // The DOCTYPE declares an entity whose replacement text would be the file written just above.
  const std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                          (folder / "secret.txt").string() + "\">]>\n<r>&x;</r>";
  XMLHelper xml;
  // The load may either succeed or fail; the file's text must not reach the tree either way.
  if (xml.LoadXMLBytes(doc)) {
    EXPECT_EQ(XmlText(xml.SelectRootNode()).Find(L"TOP-SECRET"), -1);
  }
  // Checked even when the load failed, so the helper's serialised state can't hold the file's text
  // either.
  EXPECT_EQ(xml.GetXML().Find(L"TOP-SECRET"), -1);
}

TEST(XmlTest, FailuresLeaveAnEmptyDocumentAndTheOldFile) {
  TempFolder folder;
  XMLHelper xml;
  EXPECT_FALSE(xml.LoadFile(P(folder / "missing.xml")));
  EXPECT_FALSE(xml.LoadXML(L"<a><b></a>"));
  // After a failed load, the document has no root.
  EXPECT_FALSE(xml.SelectRootNode());
  EXPECT_FALSE(xml.LoadXML(L""));
  EXPECT_FALSE(xml.SaveFile(P(folder / "empty.xml")));  // nothing to save
  // The refused save must not create the file at all.
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.xml"));

  ASSERT_TRUE(xml.LoadXML(L"<a/>"));
  // An invalid expression gives an empty node, or an empty set, instead of throwing.
  EXPECT_FALSE(xml.SelectNodeFromXPath(L"a[@"));  // invalid expression
  EXPECT_EQ(xml.SelectNodesFromXPath(L"][").size(), 0u);

  // Saving into a missing folder fails and leaves nothing behind.
  EXPECT_FALSE(xml.SaveFile(P(folder / "no" / "such" / "f.xml")));
  // Replacing an existing file leaves only the new file.
  TempFolder::Write(folder / "f.xml", "old");
  ASSERT_TRUE(xml.SaveFile(P(folder / "f.xml")));
  EXPECT_NE(TempFolder::Read(folder / "f.xml").find("<a />"), std::string::npos);
  std::size_t entries = 0;
  // Only f.xml may remain, which shows that the failed saves and the replacement left no temporary
  // or partial files.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(XmlTest, AttributesNeedABeginAndReplaceEarlierValues) {
  XMLHelper xml;
  pugi::xml_node root = xml.CreateRootNode(L"FOLDERS");
  // Calling setAttribute before BeginAttributes throws instead of writing to some earlier node.
  EXPECT_THROW(xml.setAttribute(L"OPEN", 1), std::logic_error);
  xml.BeginAttributes(root);
  xml.setAttribute(L"OPEN", 1);
  xml.setAttribute(L"OPEN", 2);
  xml.EndAttributes();
  EXPECT_EQ(XmlAttr(root, L"OPEN"), L"2");
  // A single attribute shows that a repeated name replaces the value rather than adding a
  // duplicate.
  EXPECT_EQ(std::distance(root.attributes_begin(), root.attributes_end()), 1);
}

}  // namespace

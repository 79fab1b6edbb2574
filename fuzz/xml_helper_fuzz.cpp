// The host's XML helper: a document reads the same from disk and from memory
// or fails on both, leaving an empty document; a document that reads saves,
// reads back as the document saved, and saves to the same bytes again.
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/fuzz_target.h"
#include "host_sdk/core/files.h"
#include "host_sdk/storage/xml.h"

namespace {

// The document as text without its declaration, which a save writes anew.
std::string Content(const XMLHelper& xml) {
  pugi::xml_document copy;
  copy.reset(xml.Document());
  for (pugi::xml_node n = copy.first_child(); n;) {
    const pugi::xml_node next = n.next_sibling();
    if (n.type() == pugi::node_declaration) copy.remove_child(n);
    n = next;
  }
  std::ostringstream out;
  copy.save(out, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace

QV_FUZZ_TARGET(xml_helper) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("in.xml");
  const std::filesystem::path first = qv::fuzz::ScratchFile("first.xml");
  const std::filesystem::path second = qv::fuzz::ScratchFile("second.xml");
  qv::fuzz::WriteBytes(in, input);

  XMLHelper fromMemory, fromDisk;
  const BOOL memoryOk = fromMemory.LoadXMLBytes(input);
  const BOOL diskOk = fromDisk.LoadFile(FromPath(in));
  QV_FUZZ_CHECK(memoryOk == diskOk, "disk and memory disagree on whether the document reads");
  if (!memoryOk) {
    QV_FUZZ_CHECK(!fromMemory.Document().first_child() && !fromDisk.Document().first_child(),
                  "a failed read left a document");
    return;
  }
  const std::string text = Content(fromMemory);
  QV_FUZZ_CHECK(fromMemory.GetXML() == fromDisk.GetXML(), "disk and memory read other documents");

  QV_FUZZ_CHECK(fromMemory.SaveFile(FromPath(first)), "a document that reads does not save");
  XMLHelper back;
  QV_FUZZ_CHECK(back.LoadFile(FromPath(first)), "a saved document does not read");
  QV_FUZZ_CHECK(Content(back) == text, "a saved document reads back as another:\n" + text + "\n---\n" + Content(back));
  QV_FUZZ_CHECK(back.SaveFile(FromPath(second)), "a saved document does not save again");
  QV_FUZZ_CHECK(qv::fuzz::ReadBytes(first) == qv::fuzz::ReadBytes(second), "save, read, save changed the bytes");
}

/*
 * Tests TControllerCatalogue, which reads a controller XML catalogue. The catalogue holds DEV
 * models with port counts, makers under IC_Company, chips under IC, and ff_chip entries that tie a
 * device id and chip name to controller settings. The small inline catalogue packs in edge cases:
 * padded text, bad integers, repeated names, wrongly named elements and orphan chips. The last
 * test loads the shipped file and checks it against every model the output writers know.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/core/controller_catalogue.h"

namespace qv::test {
namespace {

// Notable entries: model C has a non-numeric portn, the device named E has a non-numeric id, name
// B appears twice, one maker element has another name and one has an empty id, and chip ORPHAN
// names company 7, which no maker has.
const char* kSmall = R"(<?xml version="1.0"?>
<Root>
  <DEV>
    <D device_id="1"><dev_name> A </dev_name><portn>4</portn><portmax>512</portmax></D>
    <D device_id="2"><dev_name>B</dev_name><portn>8</portn><portmax>1024</portmax></D>
    <D device_id="3"><dev_name>C</dev_name><portn>x</portn><portmax>1</portmax></D>
    <D device_id="9"><dev_name>B</dev_name><portn>2</portn><portmax>2</portmax></D>
    <D device_id="oops"><dev_name>E</dev_name><portn>2</portn><portmax>2</portmax></D>
  </DEV>
  <IC_Company>
    <IC_Company_S company_id="1"><icc_name>Maker One</icc_name></IC_Company_S>
    <Other company_id="5"><icc_name>Ignored</icc_name></Other>
    <IC_Company_S company_id="2"><icc_name> Maker Two </icc_name></IC_Company_S>
    <IC_Company_S company_id=""><icc_name>NoId</icc_name></IC_Company_S>
  </IC_Company>
  <IC>
    <IC_S><company_id>1</company_id><icc_name>CHIP1</icc_name></IC_S>
    <IC_S><company_id> 2 </company_id><icc_name>CHIP2</icc_name></IC_S>
    <IC_S><company_id>7</company_id><icc_name>ORPHAN</icc_name></IC_S>
    <IC_S><company_id>1</company_id><icc_name>CHIP3</icc_name></IC_S>
  </IC>
  <ff_chip>
    <f><device_id>2</device_id><ic_name>CHIP1</ic_name><controllerID>4</controllerID><cchip>1</cchip><pinlvclassnum>3</pinlvclassnum></f>
    <f><device_id>2</device_id><ic_name>CHIP1</ic_name><controllerID>99</controllerID><cchip>9</cchip><pinlvclassnum>9</pinlvclassnum></f>
    <f><device_id>2</device_id><ic_name>BAD</ic_name><controllerID>z</controllerID><cchip>1</cchip><pinlvclassnum>1</pinlvclassnum></f>
  </ff_chip>
  <Port/>
</Root>)";

// Fails the calling test with the loader's error text when the text does not load.
TControllerCatalogue Load(const char* xml) {
  TControllerCatalogue c;
  std::string error;
  EXPECT_TRUE(c.LoadText(xml, error)) << error;
  return c;
}

TEST(CatalogueTest, ModelsInOrderFromTheFirstChild) {
  const TControllerCatalogue c = Load(kSmall);
  // Every D is listed in document order, including the repeated B and the entries with bad
  // numbers, so listing names never converts the numbers.
  EXPECT_EQ(c.ModelNames(), (std::vector<std::string>{"A", "B", "C", "B", "E"}));
  // port_node is set because the catalogue has a Port element.
  EXPECT_TRUE(c.port_node);
}

TEST(CatalogueTest, ChipTreeGroupsChipsUnderTheirMakerAndReportsOrphans) {
  const TControllerCatalogue c = Load(kSmall);
  std::vector<std::string> messages;
  const auto makers = c.BuildChipTree(messages);
  // Only two makers: the element named Other and the one with an empty company_id are left out.
  ASSERT_EQ(makers.size(), 2u);
  EXPECT_EQ(makers[0].name, "Maker One");
  EXPECT_EQ(makers[0].chips, (std::vector<std::string>{"CHIP1", "CHIP3"}));
  EXPECT_EQ(makers[1].name, "Maker Two");
  EXPECT_EQ(makers[1].id, 2);
  EXPECT_EQ(makers[1].chips, (std::vector<std::string>{"CHIP2"}));
  // The orphan chip produces exactly one message and is not placed under any maker.
  EXPECT_EQ(messages, (std::vector<std::string>{"未找到 company_id=7 对应的 IC_Company_S 节点。"}));
}

TEST(CatalogueTest, MissingSectionsStopTheTreeWithTheirMessage) {
  struct Case {
    const char* xml;
    const char* message;
    std::size_t makers;
  } cases[] = {
      {"<R><DEV/></R>", "<IC_Company> 节点未找到。", 0},
      {"<R><IC_Company><IC_Company_S company_id='1'><icc_name>M</icc_name></IC_Company_S></IC_Company></R>",
       "<IC> 节点未找到。", 1},
  };
  // Without IC_Company nothing is built. Without IC, the makers already found are still returned.
  for (const Case& k : cases) {
    const TControllerCatalogue c = Load(k.xml);
    std::vector<std::string> messages;
    EXPECT_EQ(c.BuildChipTree(messages).size(), k.makers) << k.xml;
    EXPECT_EQ(messages, std::vector<std::string>{k.message}) << k.xml;
  }
  TControllerCatalogue empty;
  std::string error;
  // A failed load leaves the catalogue empty, so BuildChipTree reports the missing root.
  EXPECT_FALSE(empty.LoadText("not xml", error));
  std::vector<std::string> messages;
  empty.BuildChipTree(messages);
  EXPECT_EQ(messages, std::vector<std::string>{"根节点 <Controoer> 未找到。"});
}

TEST(CatalogueTest, DeviceLookupTakesTheFirstMatch) {
  const TControllerCatalogue c = Load(kSmall);
  // B appears with ids 2 and 9, and the first one, id 2, is returned.
  const auto b = c.FindDevice("B");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->device_id, 2);
  EXPECT_EQ(b->portn, 8);
  EXPECT_EQ(b->portmax, 1024);
  EXPECT_EQ(b->t_name, "B");
  ASSERT_TRUE(c.FindDevice("A"));  // names are trimmed
  EXPECT_FALSE(c.FindDevice("Z"));
  // A non-numeric device id reads as -1, while the non-numeric portn of C throws: the two fields
  // are converted differently.
  EXPECT_EQ(c.FindDevice("E")->device_id, -1);
  EXPECT_THROW(c.FindDevice("C"), std::runtime_error);
}

TEST(CatalogueTest, ChipLookupTakesTheFirstEntryOfTheDevice) {
  const TControllerCatalogue c = Load(kSmall);
  // Device 2 has two CHIP1 entries, and the first one is returned: controllerID 4, not 99.
  const auto chip = c.FindChip(2, "CHIP1");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->controllerID, 4);
  EXPECT_EQ(chip->cchip, 1);
  EXPECT_EQ(chip->pinlvclassnum, 3);
  // Device 1 has no entry at all, and device 2 has none for CHIP2.
  EXPECT_FALSE(c.FindChip(1, "CHIP1"));
  EXPECT_FALSE(c.FindChip(2, "CHIP2"));
  // The BAD entry's controllerID is "z", so the lookup throws.
  EXPECT_THROW(c.FindChip(2, "BAD"), std::runtime_error);
}

// Texts gather every piece under an element in document order, walking the
// tree without recursion: nesting hundreds of thousands deep is read, not a
// stack overflow.
TEST(CatalogueTest, TextsOfNestedElementsAtAnyDepth) {
  {
    const TControllerCatalogue c = Load(
        "<R><DEV><D device_id='1'><dev_name>A<b>B<i>C</i><![CDATA[D]]></b>E<e/></dev_name><portn>1</portn>"
        "<portmax>2</portmax></D></DEV></R>");
    EXPECT_EQ(c.ModelNames(), std::vector<std::string>{"ABCDE"});
  }
  // Two hundred thousand levels of nesting around one text piece.
  constexpr int kDepth = 200'000;
  std::string deep = "<R><DEV><D device_id='1'><dev_name>";
  for (int i = 0; i < kDepth; ++i) deep += "<x>";
  deep += "deep";
  for (int i = 0; i < kDepth; ++i) deep += "</x>";
  deep += "</dev_name><portn>1</portn><portmax>2</portmax></D></DEV></R>";
  const TControllerCatalogue c = Load(deep.c_str());
  EXPECT_EQ(c.ModelNames(), std::vector<std::string>{"deep"});
  ASSERT_TRUE(c.FindDevice("deep"));
  EXPECT_EQ(c.FindDevice("deep")->portmax, 2);
}

TEST(CatalogueTest, IntegerConversion) {
  // TryStrToInt accepts leading blanks and a sign. It gives nothing for an empty string, for
  // trailing characters, and for values outside the int range such as 99999999999.
  EXPECT_EQ(TryStrToInt("12"), 12);
  EXPECT_EQ(TryStrToInt("  -3"), -3);
  EXPECT_EQ(TryStrToInt("+7"), 7);
  EXPECT_FALSE(TryStrToInt(""));
  EXPECT_FALSE(TryStrToInt("1x"));
  EXPECT_FALSE(TryStrToInt("99999999999"));
  try {
    StrToInt("abc");
    FAIL();
  } catch (const std::runtime_error& e) {
    // StrToInt's error message quotes the rejected text.
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

// The shipped catalogue: every model the output writers know, each with the
// chips of both makers, and chip entries whose controller ids are those the
// model's writer lists.
TEST(CatalogueTest, ShippedCatalogueCoversEveryModelAndChip) {
  TControllerCatalogue c;
  std::string error;
  // Load reads a catalogue from a file path, while LoadText reads one from a string.
  ASSERT_TRUE(c.Load(std::filesystem::path(QV_SYSTEM_DIR) / "Con_icType.dll", error)) << error;
  std::vector<std::string> messages;
  const auto makers = c.BuildChipTree(messages);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(makers.size(), 2u);
  std::vector<std::string> chips;
  for (const auto& m : makers) chips.insert(chips.end(), m.chips.begin(), m.chips.end());
  EXPECT_GE(chips.size(), 6u);

  // The controller ids shared by the first two models.
  const std::set<int> sequential = {4, 13, 16, 17, 32, 52, 63};
  struct Model {
    const char* name;
    std::set<int> ids;  // empty: the model's writer writes no data
  } models[] = {{"TRX-1", sequential},           {"VQ-MOR-B", sequential},
                {"VQ-MOR-C", {200}},             {"VQ-MOR-E", {151, 152, 153, 154, 155, 156, 158}},
                {"VQ-MOR-EW", {151, 152, 153, 154, 155, 156, 157, 158}},
                {"VQ-KEL-A", {}},                {"VQ-MOR-BX", {}},
                {"VQ-MOR-D", {}}};
  const auto names = c.ModelNames();
  // The catalogue holds exactly the listed models, no more.
  EXPECT_EQ(names.size(), std::size(models));
  for (const Model& m : models) {
    const auto dev = c.FindDevice(m.name);
    ASSERT_TRUE(dev) << m.name;
    // Each model needs a positive id and between 1 and 8 ports.
    EXPECT_GT(dev->device_id, 0) << m.name;
    EXPECT_GE(dev->portn, 1) << m.name;
    EXPECT_LE(dev->portn, 8) << m.name;
    for (const std::string& chip : chips) {
      // Every chip of both makers must have an entry for every model. For models with listed ids,
      // that entry's controllerID must be one of them.
      const auto entry = c.FindChip(dev->device_id, chip);
      ASSERT_TRUE(entry) << m.name << " " << chip;
      if (!m.ids.empty()) {
        EXPECT_TRUE(m.ids.count(entry->controllerID)) << m.name << " " << chip;
      }
    }
  }
  // The import dialog starts on the second model with the chip WS2811.
  ASSERT_GE(names.size(), 2u);
  // names[1] is the second model in document order.
  EXPECT_TRUE(c.FindChip(c.FindDevice(names[1])->device_id, "WS2811"));
}

}  // namespace
}  // namespace qv::test

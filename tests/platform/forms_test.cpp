/*
 * Exercises the form elements that stand in for visual controls: their typed accessors, access to
 * the same properties by name through ByName, and the Journal that records writes. Most tests
 * define properties first, then write through either route and compare the journal with what the
 * element holds. Values are converted to the property's type before they are stored and
 * journalled. Refused or lacking properties, values that do not fit and bad indexes surface as
 * Faults with a number, which the tests catch with faultOf.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/forms/element.h"
#include "platform/forms/kinds.h"
#include "support/by_name.h"
#include "support/faults.h"

namespace qmv::forms {
namespace {

using test::faultOf;

class ElementTest : public ::testing::Test {
 protected:
  // The elements keep a pointer to the journal and the ByName members are bound to the elements,
  // so the declaration order journal, elements, ByName must stay.
  ElementTest() : label(Kind::Label, "Nummer", 3, &journal), key(Kind::Key, "MTaste", 2, &journal) {
    // Switched on before the definitions below, so an empty journal at the start of a test shows
    // that define does not record.
    journal.enabled = true;
    // These definitions give each property its type as well as its first value. The rows of
    // kTypeCases rely on them: Left is a single, Alignment a 16-bit integer, Charset a byte and so
    // on.
    labelByName.define("Caption", Value::text("000"));
    labelByName.define("Left", Value::single(255));
    labelByName.define("Visible", Value::flag(true));
    labelByName.define("Alignment", Value::i16(1));
    labelByName.define("ForeColor", Value::i32(rgb(255, 255, 255)));
    labelByName.define("Charset", Value::byte(0));
    labelByName.define("Scale", Value::dbl(1));
    keyByName.define("Pressed", Value::flag(false));
  }
  Journal journal;
  Element label;
  Element key;
  ByName labelByName{label};
  ByName keyByName{key};
};

TEST_F(ElementTest, JournalRecordsWritesInOrderButNotDefinitions) {
  EXPECT_TRUE(journal.writes().empty());
  label.setCaption("17");
  // A write by name must land in the same journal, in order, between the typed writes around it.
  keyByName.set("Pressed", Value::flag(true));
  label.setLeft(300);
  label.setCaption("18");

  const std::vector<Write>& w = journal.writes();
  // ASSERT rather than EXPECT, because the lines below index into the vector and must not run when
  // it is shorter.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].element, "Nummer");
  EXPECT_EQ(w[0].index, 3);
  EXPECT_EQ(w[0].property, "Caption");
  EXPECT_EQ(w[0].value, Value::text("17"));
  EXPECT_EQ(w[1].element, "MTaste");
  EXPECT_EQ(w[1].index, 2);
  EXPECT_EQ(w[1].value, Value::flag(true));
  EXPECT_EQ(w[2].property, "Left");

  const std::vector<Write> captions = journal.of("Nummer", "Caption");
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[1].value, Value::text("18"));
  // The optional third argument narrows the search to one index. The label has index 3, so both
  // captions are found under 3 and none under 4.
  EXPECT_EQ(journal.of("Nummer", "Caption", 3).size(), 2u);
  EXPECT_TRUE(journal.of("Nummer", "Caption", 4).empty());
}

TEST_F(ElementTest, DisabledJournalStillCountsWrites) {
  journal.enabled = false;
  // Just the difference is compared, so the test does not depend on what the definitions did to
  // the counter.
  const auto before = journal.generation();
  label.setCaption("1");
  EXPECT_TRUE(journal.writes().empty());
  EXPECT_EQ(journal.generation(), before + 1);
}

TEST_F(ElementTest, AWriteThatChangesNothingIsJournalledAndCountedLikeAnyOther) {
  const auto before = journal.generation();
  label.setCaption("000");  // as defined
  label.setCaption("000");
  label.setLeft(255);
  const std::vector<Write>& w = journal.writes();
  ASSERT_EQ(w.size(), 3u);
  // The second of two identical writes has an entry of its own, so equal neighbours are not
  // merged.
  EXPECT_EQ(w[1].value, Value::text("000"));
  EXPECT_EQ(w[2].property, "Left");
  EXPECT_EQ(w[2].value, Value::single(255));
  EXPECT_EQ(journal.generation(), before + 3);
}

TEST_F(ElementTest, RefusedPropertyFailsEveryReadAndWrite) {
  labelByName.refuse("Caption");
  // Three routes have to meet the same refusal: a read by name, a typed write and the comparison
  // captionIs, which might otherwise answer without going through a read.
  for (const Fault& f : {faultOf([&] { labelByName.get("Caption"); }),
                         faultOf([&] { label.setCaption("1"); }), faultOf([&] { label.captionIs("1"); })}) {
    EXPECT_EQ(f.number(), 438);
    EXPECT_EQ(f.description(), "Object doesn't support this property or method: Nummer.Caption");
  }
  // A refused write must fail before it reaches the journal, or the journal would show a change
  // that never took place.
  EXPECT_TRUE(journal.writes().empty());
  EXPECT_EQ(labelByName.get("Left"), Value::single(255));  // only the refused property fails

  labelByName.allow("Caption");
  label.setCaption("5");
  EXPECT_EQ(label.caption(), "5");
}

TEST_F(ElementTest, ARefusedPropertyFailsAlsoForAWriteThatWouldChangeNothing) {
  labelByName.refuse("Left");
  // Left already holds 255. A shortcut that returns early for equal values must therefore come
  // after the check for refusal.
  EXPECT_EQ(faultOf([&] { label.setLeft(255); }).description(),
            "Object doesn't support this property or method: Nummer.Left");
  EXPECT_EQ(faultOf([&] { label.left(); }).number(), 438);
  labelByName.refuse("Caption");
  EXPECT_EQ(faultOf([&] { label.setCaption("000"); }).number(), 438);
  EXPECT_TRUE(journal.writes().empty());

  // Refusals are held per property: allowing Left again leaves Caption refused.
  labelByName.allow("Left");
  label.setLeft(255);
  EXPECT_EQ(journal.writes().size(), 1u);
  EXPECT_EQ(faultOf([&] { label.caption(); }).number(), 438);  // still refused
}

TEST_F(ElementTest, PropertyTheElementLacksFails) {
  EXPECT_EQ(faultOf([&] { labelByName.get("FillColor"); }).number(), 438);
  EXPECT_EQ(faultOf([&] { labelByName.set("FillColor", Value::i32(0)); }).number(), 438);
  EXPECT_FALSE(labelByName.has("FillColor"));
}

TEST_F(ElementTest, PropertiesAreListedInNameOrderAndFoundByTheWholeName) {
  labelByName.define("Font.Size", Value::single(9));
  labelByName.define("Font.Name", Value::text("Arial"));
  labelByName.define("Left", Value::single(1));  // a second definition replaces the first
  std::vector<std::string> names;
  for (const auto& [name, value] : label.properties()) names.push_back(name);
  // Nine names: the seven of the fixture and two for the font, since redefining Left adds none.
  // Font.Size comes before ForeColor because 'n' sorts before 'r'.
  EXPECT_EQ(names, (std::vector<std::string>{"Alignment", "Caption", "Charset", "Font.Name", "Font.Size",
                                             "ForeColor", "Left", "Scale", "Visible"}));
  EXPECT_EQ(labelByName.get("Font.Size"), Value::single(9));
  EXPECT_EQ(labelByName.get("Font.Name"), Value::text("Arial"));
  EXPECT_EQ(labelByName.get("Left"), Value::single(1));
  EXPECT_FALSE(labelByName.has("Font.Bold"));
  // "Font" is only the beginning of two defined names, and a lookup that stops at a matching
  // prefix would wrongly find it.
  EXPECT_FALSE(labelByName.has("Font"));
  EXPECT_TRUE(label.captionIs("000"));
  EXPECT_FALSE(label.captionIs("00"));
  EXPECT_TRUE(journal.writes().empty());
}

// One write by name and its outcome. The property must be one that ElementTest defines, because
// the test reads it before writing.
struct TypeCase {
  const char* name;
  const char* property;
  Value written;
  Value stored;   // what the property holds afterwards
  int fault = 0;  // when non-zero: the write fails with it and changes nothing
};

class WrittenType : public ElementTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(WrittenType, KeepsThePropertysType) {
  const TypeCase& c = GetParam();
  const Value before = labelByName.get(c.property);
  // A failed conversion must leave no trace: the old value stays and nothing is journalled. Rows
  // with a fault leave stored as Value(), and this branch never looks at it.
  if (c.fault != 0) {
    EXPECT_EQ(faultOf([&] { labelByName.set(c.property, c.written); }).number(), c.fault);
    EXPECT_EQ(labelByName.get(c.property), before);
    EXPECT_TRUE(journal.writes().empty());
    return;
  }
  labelByName.set(c.property, c.written);
  EXPECT_EQ(labelByName.get(c.property), c.stored);
  ASSERT_EQ(journal.writes().size(), 1u);
  // The journal gets the converted value: 60 written into Caption is recorded as the text "60",
  // not as a number.
  EXPECT_EQ(journal.writes()[0].value, c.stored);
}

// Numbers out of the property's range fail with 6: 40000 exceeds 32767, 256 and -1 do not fit a
// byte, and 1e300 is beyond a single. Text that cannot be read as the wanted type fails with 13.
// Note that 2.5 into an integer gives 2, where rounding halves up would give 3.
const TypeCase kTypeCases[] = {
    {"number_into_text", "Caption", Value::dbl(60), Value::text("60")},
    {"flag_into_text", "Caption", Value::flag(true), Value::text("True")},
    {"text_into_single", "Left", Value::text("12.5"), Value::single(12.5f)},
    {"integer_into_single", "Left", Value::i16(-7), Value::single(-7)},
    {"number_into_flag", "Visible", Value::i16(1), Value::flag(true)},
    {"text_into_flag", "Visible", Value::text("False"), Value::flag(false)},
    {"half_into_integer", "Alignment", Value::dbl(2.5), Value::i16(2)},
    {"text_into_long", "ForeColor", Value::text("65535"), Value::i32(65535)},
    {"number_into_byte", "Charset", Value::dbl(255), Value::byte(255)},
    {"text_into_double", "Scale", Value::text("0.75"), Value::dbl(0.75)},
    {"word_into_single", "Left", Value::text("abc"), Value(), 13},
    {"word_into_double", "Scale", Value::text("abc"), Value(), 13},
    {"too_large_for_integer", "Alignment", Value::i32(40000), Value(), 6},
    {"too_large_for_byte", "Charset", Value::i16(256), Value(), 6},
    {"negative_into_byte", "Charset", Value::i16(-1), Value(), 6},
    {"too_large_for_single", "Left", Value::dbl(1e300), Value(), 6},
    {"word_into_flag", "Visible", Value::text("maybe"), Value(), 13},
};
INSTANTIATE_TEST_SUITE_P(Properties, WrittenType, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, PicturesBelongToKeysAndAreJournalledByFile) {
  auto picture = std::make_shared<Picture>();
  picture->path = "/panel/QMV_VazezeDur/Mark_1280.bmp";
  key.setPicture(picture);
  EXPECT_EQ(key.picture(), picture);
  ASSERT_EQ(journal.of("MTaste", "Picture").size(), 1u);
  // The entry holds the picture's path as text, so a test can compare it without having the
  // Picture object.
  EXPECT_EQ(journal.of("MTaste", "Picture")[0].value, Value::text("/panel/QMV_VazezeDur/Mark_1280.bmp"));

  EXPECT_EQ(faultOf([&] { label.setPicture(picture); }).number(), 438);
  keyByName.refuse("Picture");
  // Even clearing the picture is refused, and the attempt leaves the old one in place, as the last
  // check shows once the property is allowed again.
  EXPECT_EQ(faultOf([&] { key.setPicture(nullptr); }).number(), 438);
  EXPECT_EQ(faultOf([&] { key.picture(); }).number(), 438);
  keyByName.allow("Picture");
  EXPECT_EQ(key.picture(), picture);
}

TEST(Element, ClickPassesTheIndexAndLookupNeedsAConnection) {
  // The null journal shows that elements also work without one.
  Key key("SchichtTaste", 5, nullptr);
  std::vector<int> clicked;
  key.click();  // not wired: nothing happens
  key.onClick = [&](std::int16_t i) { clicked.push_back(i); };
  key.click();
  EXPECT_EQ(clicked, std::vector<int>{5});

  LanguageSelect language("VWLanguage", 0, nullptr);
  // Without a lookup function the call fails with 91. Once one is connected, refusing the name
  // LookupText gives 438, so a method can be refused just like a property.
  EXPECT_EQ(faultOf([&] { language.LookupText("Alarms.M1.17"); }).number(), 91);
  language.lookup = [](const std::string& k, std::string& text) { text = "text of " + k; };
  EXPECT_EQ(language.LookupText("Alarms.M1.17"), "text of Alarms.M1.17");
  test::refuse(language, "LookupText");
  EXPECT_EQ(faultOf([&] { language.LookupText("Alarms.M1.17"); }).number(), 438);
}

TEST(Kinds, TypedAccessFollowsPropertiesDefinedLater) {
  Journal journal;
  journal.enabled = true;
  Label label("Zahl", 4, &journal);
  label.setForeColor(rgb(1, 2, 3));
  label.setBackColor(rgb(4, 5, 6));
  label.setCaption("17");
  label.setLeft(30);
  ByName byName(label);
  // In name order Aaa goes ahead of the properties written above, Cab falls between BackColor and
  // Caption, and Zzz comes last. Caption, ForeColor and Left thus move by two places and BackColor
  // by one, so a typed accessor that relied on an old position would read a neighbour.
  for (const char* name : {"Aaa", "Cab", "Zzz"}) byName.define(name, Value::i16(9));  // before, among, after
  byName.define("BackStyle", Value::i16(1));  // a second definition stays where it was
  EXPECT_EQ(label.foreColor(), rgb(1, 2, 3));
  EXPECT_EQ(label.backColor(), rgb(4, 5, 6));
  // The BackStyle of 1 defined by name is what opaque() has to pick up.
  EXPECT_TRUE(label.opaque());
  EXPECT_EQ(label.caption(), "17");
  EXPECT_EQ(label.left(), 30);
  // Nothing here sets the font size, so this is the label's own start value. 8.25 has an exact
  // float form, which makes the plain comparison sound.
  EXPECT_EQ(label.font().size(), 8.25f);

  label.setForeColor(rgb(7, 8, 9));
  EXPECT_EQ(byName.get("ForeColor"), Value::i32(rgb(7, 8, 9)));
  EXPECT_EQ(journal.writes().back().property, "ForeColor");
  EXPECT_EQ(byName.get("Aaa"), Value::i16(9));

  test::refuse(label, "ForeColor");
  EXPECT_EQ(faultOf([&] { label.foreColor(); }).description(),
            "Object doesn't support this property or method: Zahl.ForeColor");
  EXPECT_EQ(label.backColor(), rgb(4, 5, 6));  // only the refused property fails
}

TEST(Kinds, APropertyTheKindLacksFailsByItsName) {
  Surface surface("UserControl", 0, nullptr);
  // The message carries the full dotted name Font.Size, although the caller only asked the font
  // for size().
  EXPECT_EQ(faultOf([&] { ConstFont(surface).size(); }).description(),
            "Object doesn't support this property or method: UserControl.Font.Size");
  EXPECT_EQ(faultOf([&] { surface.caption(); }).number(), 438);
  EXPECT_TRUE(surface.placed());
  EXPECT_FALSE(LanguageSelect("VWLanguage", 0, nullptr).placed());
}

TEST(Kinds, FooterKeysAreTheirIndexedProperties) {
  Journal journal;
  journal.enabled = true;
  Footer footer("Fusszeile", 0, &journal);
  // Each footer key's setting is a property of its own with the index in its name, so
  // setKeyCode(11, 7) writes "KeyCode(11)". ByName finds it under exactly that text.
  footer.setKeyCode(11, 7);
  footer.setKeyVisible(1, true);
  footer.setKeyPicture(10, "Standard\\F_Exit_1280.gif");
  ASSERT_EQ(journal.writes().size(), 3u);
  EXPECT_EQ(journal.writes()[0].property, "KeyCode(11)");
  EXPECT_EQ(journal.writes()[1].property, "KeyVisible(1)");
  EXPECT_EQ(journal.writes()[2].property, "KeyPicture(10)");
  ByName byName(footer);
  EXPECT_EQ(byName.get("KeyCode(11)"), Value::i16(7));
  EXPECT_EQ(byName.get("KeyPicture(10)"), Value::text("Standard\\F_Exit_1280.gif"));
  // Keys that were never set read as 0 and as not visible, without a fault.
  EXPECT_EQ(footer.keyCode(10), 0);
  EXPECT_TRUE(footer.keyVisible(1));
  EXPECT_FALSE(footer.keyVisible(11));
  // Valid indexes run from 1 to 11, and these are the neighbours on both sides. Reading and
  // writing fail alike with 9, and the count below shows that the failed writes were not
  // journalled.
  for (int bad : {0, 12}) {
    EXPECT_EQ(faultOf([&] { footer.keyVisible(bad); }).number(), 9) << bad;
    EXPECT_EQ(faultOf([&] { footer.setKeyCode(bad, 1); }).number(), 9) << bad;
  }
  EXPECT_EQ(journal.writes().size(), 3u);
}

TEST(ElementSet, IsIndexedFromOne) {
  Journal journal;
  ElementSet<Label> rows("Zahl", 19, &journal);
  EXPECT_EQ(rows.count(), 19);
  EXPECT_EQ(rows(1).index(), 1);
  EXPECT_EQ(rows(19).index(), 19);
  EXPECT_EQ(rows(19).name(), "Zahl");
  // Zero has to fail as well, since counting starts at one: 19 rows are reached as 1 to 19.
  for (int bad : {0, 20, -1}) {
    const Fault f = faultOf([&] { rows(bad); });
    EXPECT_EQ(f.number(), 9) << bad;
    EXPECT_EQ(f.description(), "Subscript out of range");
  }
  // The const call operator is a separate overload, so its range check needs a check of its own.
  const ElementSet<Label>& constRows = rows;
  EXPECT_EQ(faultOf([&] { constRows(20); }).number(), 9);
}

TEST(Colours, PackRedInTheLowByte) {
  const std::int32_t c = rgb(128, 64, 255);
  // Worked out: 128 + 16384 + 16711680 = 16728192. Swapping red and blue would give another
  // number, as 128 and 255 differ.
  EXPECT_EQ(c, 128 + 256 * 64 + 65536 * 255);
  EXPECT_EQ(red(c), 128);
  EXPECT_EQ(green(c), 64);
  EXPECT_EQ(blue(c), 255);
  EXPECT_EQ(indexed("KeyPicture", 3), "KeyPicture(3)");
}

}  // namespace
}  // namespace qmv::forms

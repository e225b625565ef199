/*
 * Checks the JSON dump of a panel started on the sample project against the control it was made
 * from. Names and indexes of all elements are compared first, then kinds, pictures and property
 * types of a few chosen ones, and last the screen's resolution.
 */
#include "view/dump.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

#include "app_support.h"

namespace qmv::test {
namespace {

TEST(Dump, HoldsEveryElementWithItsProperties) {
  TempDir temp;
  auto runtime = sampleRuntime(temp);
  runtime->start();
  const Elements& ui = runtime->control().ui;
  const QJsonObject root = QJsonDocument::fromJson(panel::dumpJson(ui, runtime->control().screen())).object();
  const QJsonArray elements = root["elements"].toArray();

  std::set<std::pair<std::string, int>> expected, dumped;
  ui.forEach([&](const forms::Element& e) { expected.insert({e.name(), e.index()}); });
  for (const auto& v : elements) {
    const QJsonObject o = v.toObject();
    dumped.insert({o["name"].toString().toStdString(), o["index"].toInt()});
  }
  EXPECT_EQ(dumped, expected);
  // The sets swallow duplicates, so the array's length is compared too: an element dumped twice
  // would pass the line above and fail here.
  EXPECT_EQ(elements.size(), static_cast<qsizetype>(expected.size()));

  for (const auto& v : elements) {
    const QJsonObject o = v.toObject();
    const QJsonObject props = o["properties"].toObject();
    if (o["name"] == "UserControl") {
      EXPECT_EQ(o["kind"], "Surface");
      EXPECT_TRUE(o["picture"].toString().endsWith("QMV_VazezeDur_F_S_1280.bmp"))
          << o["picture"].toString().toStdString();
    }
    if (o["name"] == "Nummer" && o["index"] == 1) {
      EXPECT_EQ(o["kind"], "Label");
      EXPECT_TRUE(props["Caption"].isString());
      EXPECT_TRUE(props["Visible"].isBool());
      // JSON has one type for numbers, which Qt reports as double.
      EXPECT_TRUE(props["Top"].isDouble());
    }
    if (o["name"] == "Fusszeile") {
      EXPECT_TRUE(props.contains("KeyPicture(11)"));
    }
  }
  EXPECT_EQ(root["screen"].toObject()["Resolution"].toInt(), 1280);
}

}  // namespace
}  // namespace qmv::test

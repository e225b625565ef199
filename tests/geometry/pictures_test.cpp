#include "geometry/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace qmv {
namespace {

using Strings = std::vector<std::string>;

struct Pictures : test::ControlFixture {};

struct NameCase {
  const char* name;
  const char* componentFile;
  const char* expected;
};

class ComponentNames : public Pictures, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ComponentNames, FolderAndExtensionAreDropped) {
  tp.host.componentFile = GetParam().componentFile;
  EXPECT_EQ(HoleOCXNamen(process), GetParam().expected);
  EXPECT_TRUE(tp.reports.calls.empty());
}

const NameCase kNames[] = {
    {"WindowsPath", "C:\\Programme\\Tovin\\QMV_VazezeDur.ocx", "QMV_VazezeDur"},
    {"HostPath", "/opt/panel/lib/QMV_VazezeDur.so", "QMV_VazezeDur"},
    {"MixedSeparators", "/opt/panel\\ocx/QMV_Other.ocx", "QMV_Other"},
    {"BareName", "QMV_VazezeDur", "QMV_VazezeDur"},
    {"DotsInFolder", "C:\\Tovin.v2\\QMV_VazezeDur.ocx", "QMV_VazezeDur"},
    {"OnlyTheLastExtension", "/opt/QMV.Vaz.ocx", "QMV.Vaz"},
};

INSTANTIATE_TEST_SUITE_P(HoleOCXNamen, ComponentNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictures, AHostWithoutComponentNameGivesTheEmptyNameAndAReport) {
  tp.host.failComponentName = true;
  EXPECT_EQ(HoleOCXNamen(process), "");
  EXPECT_EQ(tp.reports.procedures(), Strings{"HoleOCXNamen"});
  EXPECT_EQ(tp.reports.calls[0].description, "no component");
}

TEST_F(Pictures, AnExistingPictureLoadsWithoutMessage) {
  const auto full = tp.dir.write("QMV_VazezeDur/QMV_VazezeDur_Mark_800.gif", "GIF89a");
  const forms::PicturePtr picture = LadeBild(process, "QMV_VazezeDur\\QMV_VazezeDur_Mark_800.gif");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->path, full.string());
  EXPECT_TRUE(tp.host.messages.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

TEST_F(Pictures, FolderAndFileAreMatchedWithoutRegardToCase) {
  tp.dir.write("qmv_vazezedur/qmv_vazezedur_mark_800.GIF", "GIF89a");
  EXPECT_NE(LadeBild(process, "QMV_VazezeDur\\QMV_VazezeDur_Mark_800.gif"), nullptr);
  EXPECT_TRUE(tp.host.messages.empty());
}

TEST_F(Pictures, AMissingPictureTellsTheOperatorTheFullName) {
  EXPECT_EQ(LadeBild(process, "QMV_VazezeDur\\QMV_VazezeDur_Mark_800.gif"), nullptr);
  const std::string full = (tp.dir.path() / "QMV_VazezeDur" / "QMV_VazezeDur_Mark_800.gif").string();
  EXPECT_EQ(tp.host.messages, Strings{"Picture '" + full + "' can not be loaded !"});
  EXPECT_TRUE(tp.reports.calls.empty());  // the operator's message only
}

TEST_F(Pictures, APictureTheHostCannotLoadIsReportedLikeAMissingOne) {
  tp.dir.write("Standard/F_Exit_1024.gif", "not a picture");
  tp.host.refusePictures = true;
  EXPECT_EQ(LadeBild(process, "Standard\\F_Exit_1024.gif"), nullptr);
  const std::string full = (tp.dir.path() / "Standard" / "F_Exit_1024.gif").string();
  EXPECT_EQ(tp.host.messages, Strings{"Picture '" + full + "' can not be loaded !"});
}

TEST_F(Pictures, ANameTheResolverRefusesIsShownAsGiven) {
  EXPECT_EQ(LadeBild(process, "C:\\Windows\\evil.gif"), nullptr);
  EXPECT_EQ(LadeBild(process, "..\\..\\outside.gif"), nullptr);
  EXPECT_EQ(tp.host.messages, (Strings{"Picture 'C:\\Windows\\evil.gif' can not be loaded !",
                                       "Picture '..\\..\\outside.gif' can not be loaded !"}));
  EXPECT_TRUE(tp.host.loadedPictures.empty());
  EXPECT_TRUE(tp.reports.calls.empty());
}

}  // namespace
}  // namespace qmv

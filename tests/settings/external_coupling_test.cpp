/*
 * Checks how GetCouplingParameters reads the "[ExternalCoupling]" section of a control file. The
 * tests write their text into a temporary directory, build a settings object on it and call that
 * one reader directly instead of going through the start-up steps. Good sections are judged by the
 * values the settings object returns afterwards, bad ones by the thrown code together with the
 * text in the captured log. The cases with a damaged section start from one complete text and
 * change a single stretch of it, so that the message can be tied to that place.
 */
#include <gtest/gtest.h>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::TempDir;

class ExternalCouplingSection : public testing::Test {
 protected:
  // GetCouplingParameters on a control file of the given text; the thrown
  // code or 0.
  int Read(const std::string& text) {
    test::WriteFile(dir.file("basin.ctl"), text);
    int error = 0;
    // A new object for each call keeps the values of an earlier Read out of the next one, while
    // log and pool stay the same throughout a test.
    settings = std::make_unique<test::InspectedSettings>(error, &log.log(), dir.file("basin.ctl"), nullptr, 1, &pool);
    const int code = test::ThrownCode([&] { settings->GetCouplingParameters(); });
    // ThrownCode gives a negative number when nothing was thrown; that counts as 0 here.
    return code < 0 ? 0 : code;
  }
  const ExternalCoupling& coupling() const { return settings->GetCouplingSettings(); }

  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  // Declared last because it is handed pointers to log and pool: members are destroyed in reverse
  // order, so it goes before them.
  std::unique_ptr<test::InspectedSettings> settings;
};

// The values are taken by position, with the words behind them as remarks. The tests below search
// this text literally, so a change to its wording or to the blanks between value and remark must
// be made in their search strings too.
constexpr const char* kFullSection =
    "[ExternalCoupling]\n"
    "1            coupling mode\n"
    "sema.txt     semaphore file\n"
    "250          wait interval\n"
    "D            time mode\n"
    "60           external time step\n"
    "2            grids to read\n"
    "gw.asc head 1 0  gw2.asc level 2 1\n"
    "1            grids to write\n"
    "rch.asc recharge 1\n"
    "0            statistics\n"
    "inform.txt   informing semaphore\n"
    "ready        its content\n";

TEST_F(ExternalCouplingSection, AbsentOrModeZeroMeansNoCoupling) {
  ASSERT_EQ(Read("[other]\n1\n"), 0);
  EXPECT_FALSE(settings->IsCouplingActive());
  // 100 and 'I' are the values in force when no section sets them.
  EXPECT_EQ(settings->GetCouplingWaitInterval(), 100);
  EXPECT_EQ(settings->GetCouplingTimeMode(), 'I');
  // Mode 0 ends the reading: the line after it is not taken for the semaphore file name.
  ASSERT_EQ(Read("[ExternalCoupling]\n0\nnothing more\n"), 0);
  EXPECT_FALSE(settings->IsCouplingActive());
  EXPECT_EQ(settings->GetSemaphoreFileName(), "");
}

TEST_F(ExternalCouplingSection, EveryValueAndList) {
  ASSERT_EQ(Read(kFullSection), 0) << log.console();
  EXPECT_TRUE(settings->IsCouplingActive());
  EXPECT_EQ(settings->GetSemaphoreFileName(), "sema.txt");
  EXPECT_EQ(settings->GetCouplingWaitInterval(), 250);
  EXPECT_EQ(settings->GetCouplingTimeMode(), 'D');
  EXPECT_EQ(settings->GetExternalTimestep(), 60);
  ASSERT_EQ(coupling().readGrids.size(), 2u);  // two entries on one line
  EXPECT_EQ(coupling().readGrids[1].fileName, "gw2.asc");
  EXPECT_EQ(coupling().readGrids[1].entity, "level");
  EXPECT_EQ(coupling().readGrids[1].fillCode, 2);
  EXPECT_EQ(coupling().readGrids[1].renameCode, 1);
  ASSERT_EQ(coupling().writeGrids.size(), 1u);
  // The write code is kept as text, unlike the numeric fill and rename codes of the grids to read.
  EXPECT_EQ(coupling().writeGrids[0].writeCode, "1");
  EXPECT_TRUE(coupling().statistics.empty());  // count 0 skips no line
  EXPECT_EQ(settings->GetInformSemaphoreName(), "inform.txt");
  EXPECT_EQ(settings->GetInformSemaphoreContent(), "ready");
}

struct BadCoupling {
  const char* name;
  const char* replace;  // text of the full section to replace
  const char* by;
  int code;
  const char* message;
};

class BadCouplingSection : public ExternalCouplingSection, public testing::WithParamInterface<BadCoupling> {};

TEST_P(BadCouplingSection, EndsTheRun) {
  std::string text = kFullSection;
  const std::size_t pos = text.find(GetParam().replace);
  // Stops a case whose search text no longer occurs in kFullSection; replace would throw on npos.
  ASSERT_NE(pos, std::string::npos);
  text.replace(pos, std::string(GetParam().replace).size(), GetParam().by);
  EXPECT_EQ(Read(text), GetParam().code);
  EXPECT_NE(log.console().find(GetParam().message), std::string::npos) << log.console();
}

constexpr const char* kReason = "defaults\npossible reason: parameter missing or a linefeed \nbefore the end of";

// Single values that cannot be read end with 17, the time mode and the list entries with 10. The
// time mode must be the first character of its line, so even a blank before the D is an error.
// WriteEntryIncomplete cuts everything after the file name, so that no later word can fill the
// missing entity and write code.
INSTANTIATE_TEST_SUITE_P(
    Coupling, BadCouplingSection,
    testing::Values(
        BadCoupling{"TimeModeAfterABlank", "D            time mode", " D           time mode", 10,
                    "-----------------error------------\nerror reading Coupling Mode (I, H, D, M or Y) for external gw "
                    "table grid defaults\npossible reason"},
        BadCoupling{"TimeModeUnknown", "D            time mode", "X", 10, "error reading Coupling Mode"},
        BadCoupling{"ReadEntryIncomplete", "gw2.asc level 2 1", "gw2.asc level 2 x", 10,
                    "error reading external (read) grid name/entity/fill code/rename code defaults"},
        BadCoupling{"ReadEntryCodeNotANumber", "gw.asc head 1 0", "gw.asc head one 0", 10,
                    "error reading external (read) grid name/entity/fill code/rename code "},
        BadCoupling{"WriteEntryIncomplete",
                    "rch.asc recharge 1\n0            statistics\n"
                    "inform.txt   informing semaphore\nready        its content\n",
                    "rch.asc", 10, "error reading external (write) grid name/entity/Writecode"},
        BadCoupling{"ModeNotANumber", "1            coupling mode", "on", 17,
                    "error in control file, Coupling mode ; defaultsnot found!"},
        BadCoupling{"WaitIntervalNotANumber", "250", "soon", 17,
                    "error in control file, wait interval for scanning for external grids ; defaultsnot found!"},
        BadCoupling{"InformContentMissing", "ready        its content\n", "", 17,
                    "semaphore Content for informing the external model ; defaultsnot found!"}),
    [](const testing::TestParamInfo<BadCoupling>& c) { return c.param.name; });

TEST_F(ExternalCouplingSection, StatisticsEntryIncomplete) {
  std::string text = kFullSection;
  // erase without a length removes the rest of the text too, so the informing semaphore lines
  // cannot complete the entry added below, which lacks its write code.
  text.erase(text.find("0            statistics\n"));
  text += "1 statistics\nstat.txt stat\n";  // the file ends inside the entry
  EXPECT_EQ(Read(text), 10);
  EXPECT_NE(log.console().find(std::string("error reading external (write) Statfile name/entity/writecode") + kReason),
            std::string::npos)
      << log.console();
}

TEST_F(ExternalCouplingSection, ControlFileThatCannotBeOpened) {
  int error = 0;
  // Read would create the file, so this test builds its own object. The constructor stands outside
  // ThrownCode, hence the 14 can only come from GetCouplingParameters.
  test::InspectedSettings missing(error, &log.log(), dir.file("none.ctl"), nullptr, 1, &pool);
  EXPECT_EQ(test::ThrownCode([&] { missing.GetCouplingParameters(); }), 14);
  EXPECT_NE(log.console().find("error opening " + dir.file("none.ctl")), std::string::npos);
}

}  // namespace
}  // namespace zentrova

/*
 * Streams entries into a diagnostics log and compares its two outputs, the console text and the
 * XML file. A piece opens an entry or extends the open one, a level word at its front sets the
 * level, and the end mark closes it. The threshold given to the constructor holds entries back
 * from the file, not from the console. Finish() completes the file and returns its text, so it has
 * to come before the checks on the XML.
 */
#include "core/DiagLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/test_support.h"

namespace zentrova {
namespace {

using test::CapturedLog;

// Threshold 0 admits the fewest entries, yet the start and finish lines have to be in the file.
TEST(DiagLog, HeadStartAndFinishLinesValidate) {
  CapturedLog c(0);
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("<?xml version='1.0' encoding='UTF-8'?>\n<Diag version=\"1.2\""), std::string::npos);
  EXPECT_NE(xml.find("description= \"Zentrova start at "), std::string::npos);
  EXPECT_NE(xml.find("description= \"Zentrova finished at "), std::string::npos);
  // The last 8 characters are the 7 of the closing tag and a line end, so nothing may follow the
  // root element.
  EXPECT_EQ(xml.substr(xml.size() - 8), "</Diag>\n");
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "");
}

TEST(DiagLog, FailedWriteIsReportedOnceOnStandardError) {
  std::ostringstream console;
  testing::internal::CaptureStderr();
  {
    // On Linux /dev/full can be opened but refuses the data written to it, so the log keeps this
    // name and meets the failure only while writing.
    DiagLog log("/dev/full", 4, &console);
    log << "INFO: one" << "[end-entry]";
    log << "INFO: two" << "[end-entry]";
  }
  // Read after the block, when the destructor has done its last writes too: several failed writes
  // still give a single message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Zentrova: writing the diagnostics file /dev/full failed; the entries after it are lost\n");
  EXPECT_EQ(console.str(), "one\ntwo\n");  // the console still gets every entry
}

TEST(DiagLog, WritesThatSucceedReportNothing) {
  testing::internal::CaptureStderr();
  {
    // The log ends inside the capture, so an error on closing would show up as well.
    CapturedLog c(4);
    c.log() << "INFO: one" << "[end-entry]";
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DiagLog, EntriesAboveThresholdStayOnConsole) {
  // WARNING is level 2 and lies above the threshold of 1; ERROR is level 1, and a level equal to
  // the threshold is still written.
  CapturedLog c(1);
  c.log() << "WARNING: careful " << 42 << "[end-entry]";
  c.log() << "ERROR: broken" << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_EQ(c.console(), "careful 42\nbroken\n");
  EXPECT_EQ(xml.find("careful"), std::string::npos);
  EXPECT_NE(xml.find("\t<line level=\"1\" description= \"broken\"/>\n"), std::string::npos);
}

TEST(DiagLog, UnprefixedAndValueFirstEntriesAreDebug) {
  CapturedLog c(4);
  // Without a level word at the front, an entry gets level 4, whether it begins with a number or a
  // text.
  c.log() << 7 << " apples" << "[end-entry]";
  c.log() << "banner" << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("<line level=\"4\" description= \"7 apples\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<line level=\"4\" description= \"banner\"/>"), std::string::npos);
}

TEST(DiagLog, EscapesMarkupLineEndsAndDashRuns) {
  CapturedLog c(4);
  c.log() << "INFO: a\nb<c>&'\"-----d" << "[end-entry]";
  const std::string xml = c.Finish();
  // The line feed becomes a semicolon, the five dashes shrink to two, and each of the five markup
  // characters becomes its entity.
  EXPECT_NE(xml.find("description= \"a;b&lt;c&gt;&amp;&apos;&quot;--d\"/>"), std::string::npos) << xml;
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "");
}

TEST(DiagLog, TwoPrefixedTextsGiveTwoLines) {
  CapturedLog c(4);
  // No end mark here: the level word of the next text closes this entry and opens another with its
  // own level.
  c.log() << "INFO: first";
  c.log() << "ERROR: second" << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("<line level=\"3\" description= \"first\"/>\n\t<line level=\"1\" description= \"second\"/>"),
            std::string::npos);
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "");
}

TEST(DiagLog, SkipEntryClosesOpenLineAndStaysOnConsole) {
  CapturedLog c(4);
  c.log() << "INFO: open";
  c.log() << "SKIP: menu" << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("description= \"open\"/>"), std::string::npos);
  EXPECT_EQ(xml.find("menu"), std::string::npos);
  // Closing the open line for the menu ends it in the file only; the console gets its line end
  // from the end mark, so both texts run together.
  EXPECT_EQ(c.console(), "openmenu\n");
}

TEST(DiagLog, ValuePiecesCharactersAndStringsAreEscaped) {
  CapturedLog c(4);
  // Inside a std::string the end mark is ordinary text and stays in the entry. The control
  // character and the byte that is not valid UTF-8 each become a question mark.
  c.log() << "INFO: " << '<' << std::string(" \x01 [end-entry] \xff ") << 2.5 << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("description= \"&lt; ? [end-entry] ? 2.5\"/>"), std::string::npos) << xml;
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "");
}

TEST(DiagLog, DoublesUseShortestGeneralForm) {
  CapturedLog c(4);
  c.log() << "INFO: " << 1234567.0 << " " << 0.5f << std::setw(5) << 3 << "[end-entry]";
  // Six significant digits remain of 1234567, and the width of 5 puts four blanks before the 3.
  EXPECT_EQ(c.console(), "1.23457e+06 0.5    3\n");
}

TEST(DiagLog, OpenEntryIsClosedByDestructor) {
  CapturedLog c(4);
  // With no end mark and no later entry, only the end of the log can close this line; left open,
  // it would make the XML invalid.
  c.log() << "FATAL: never ended";
  const std::string xml = c.Finish();
  EXPECT_NE(xml.find("description= \"never ended\"/>"), std::string::npos);
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "");
}

TEST(DiagLog, UnwritableNameFallsBackToDefaultName) {
  test::TempDir dir;
  const std::string cwd = std::filesystem::current_path();
  // The default name has no directory, so the file lands in the current one. That setting holds
  // for the whole process and is put back before the temporary directory goes away.
  std::filesystem::current_path(dir.path());
  std::ostringstream console;
  {
    DiagLog log("/nonexistent-dir/x.xml", 4, &console);
    EXPECT_EQ(log.fileName(), "Zentrova_Diag.xml");
  }
  EXPECT_TRUE(test::FileExists(dir.file("Zentrova_Diag.xml")));
  EXPECT_NE(console.str().find("error opening diagnostics output file /nonexistent-dir/x.xml"), std::string::npos);
  std::filesystem::current_path(cwd);
}

TEST(DiagLog, NoFileAtAllThrows320) {
  // The default name is taken by a directory, so neither name can be opened.
  test::TempDir dir;
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::create_directory(dir.file("Zentrova_Diag.xml"));
  std::filesystem::current_path(dir.path());
  std::ostringstream console;
  // ThrownCode turns the exception into a number, so the next line still runs and restores the
  // working directory before the checks.
  const int code = test::ThrownCode([&] { DiagLog log("/nonexistent-dir/x.xml", 4, &console); });
  std::filesystem::current_path(cwd);
  EXPECT_EQ(code, 320);
  EXPECT_NE(console.str().find("Error opening diagnostics output file Zentrova_Diag.xml"), std::string::npos);
}

TEST(DiagLog, UnprefixedEntriesReachTheFileOnlyWithThresholdFour) {
  CapturedLog c(3);
  c.log() << "banner" << "[end-entry]";
  // The end mark may also close the text it stands in; neither output shows it.
  c.log() << "INFO: kept[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_EQ(xml.find("banner"), std::string::npos);
  EXPECT_NE(xml.find("<line level=\"3\" description= \"kept\"/>"), std::string::npos);
  EXPECT_EQ(c.console(), "banner\nkept\n");
}

TEST(DiagLog, StringPieceKeepsItsPrefixOnTheConsole) {
  CapturedLog c(4);
  c.log() << std::string("ERROR: from a string") << "[end-entry]";
  const std::string xml = c.Finish();
  // A std::string keeps its level word on the console, while the file takes it as the level and
  // drops it from the description.
  EXPECT_EQ(c.console(), "ERROR: from a string\n");
  EXPECT_NE(xml.find("<line level=\"1\" description= \"from a string\"/>"), std::string::npos);
}

TEST(DiagLog, FieldWidthAppliesToTheFileToo) {
  CapturedLog c(4);
  // A stream uses up its width on the next value, so both outputs are checked for the four blanks
  // before 42.
  c.log() << "INFO: [" << std::setw(6) << 42 << "]" << "[end-entry]";
  const std::string xml = c.Finish();
  EXPECT_EQ(c.console(), "[    42]\n");
  EXPECT_NE(xml.find("description= \"[    42]\"/>"), std::string::npos);
}

TEST(DiagLog, ValuesOfEveryKind) {
  CapturedLog c(4);
  c.log() << "INFO: " << -3 << " " << 4u << " " << -5L << " " << 6ul << " " << 0.1f << " " << 1e-7 << " "
          << static_cast<const void*>(nullptr) << " " << 'x' << "[end-entry]";
  // The 0 for the null pointer is the form of the GNU library; the C++ standard leaves the text of
  // a pointer to the implementation.
  EXPECT_EQ(c.console(), "-3 4 -5 6 0.1 1e-07 0 x\n");
}

TEST(DiagLog, EveryKindOfEntryValidatesAgainstTheSchema) {
  CapturedLog c(4);
  c.log() << "FATAL: " << 17 << "[end-entry]";
  c.log() << "ERROR: Z\xc3\xbcrich \xe2\x82\xac" << "[end-entry]";
  c.log() << "WARNING: tab\there & <b> \"q\" 'a'" << "[end-entry]";
  c.log() << "INFO: ----------\n\r\n" << "[end-entry]";
  // \xc3 starts a two-byte character that the blank does not complete, and XML 1.0 forbids \x1b;
  // either one unchanged would make the file invalid.
  c.log() << "DEBUG: " << std::string("bad \xc3 utf8 \x7f \x1b") << "[end-entry]";
  c.log() << "SKIP: console only" << "[end-entry]";
  c.log() << 3.5 << "[end-entry]";
  c.log() << "[end-entry]";
  c.log() << "INFO: left open";
  const std::string xml = c.Finish();
  EXPECT_EQ(test::SchemaErrors(c.xmlPath()), "") << xml;
  EXPECT_NE(xml.find("description= \"Z\xc3\xbcrich \xe2\x82\xac\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<line level=\"4\" description= \"\"/>"), std::string::npos);  // a bare end mark
  EXPECT_EQ(xml.find("console only"), std::string::npos);
}

}  // namespace
}  // namespace zentrova

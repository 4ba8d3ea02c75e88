#include "core/StorageContentFile.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void WriteSection(StorageContentFile& file, const std::string& name, const std::string& section) {
  std::ofstream out = file.OpenForSection(name);
  ASSERT_TRUE(out.is_open());
  out << "[" << section << "]\n1 (value)\n\n";
}

class StorageContent : public ::testing::Test {
 protected:
  std::string Out() const { return output.path() + "/"; }
  std::string In() const { return input.path() + "/"; }

  TempDir output;
  TempDir input;
};

TEST_F(StorageContent, SectionsOfOneRunFollowEachOtherInTheOrderWritten) {
  StorageContentFile file(Out(), In());
  EXPECT_FALSE(file.CreatedThisRun("storage.ftz"));
  WriteSection(file, "storage.ftz", "routing_model");
  EXPECT_TRUE(file.CreatedThisRun("storage.ftz"));
  WriteSection(file, "storage.ftz", "soil_model");
  WriteSection(file, "storage.ftz", "snow_model");
  EXPECT_EQ(ReadFile(output.file("storage.ftz")),
            "[routing_model]\n1 (value)\n\n[soil_model]\n1 (value)\n\n[snow_model]\n1 (value)\n\n");
}

// The fault this class mends: with routing switched off the soil and snow
// sections would be appended to the file of an earlier run, so that a warm
// start could find that run's routing section (or even its own older soil
// section first).
TEST_F(StorageContent, FirstSectionOfALaterRunReplacesTheFileOfAnEarlierRun) {
  {
    StorageContentFile earlier(Out(), In());
    WriteSection(earlier, "storage.ftz", "routing_model");
    WriteSection(earlier, "storage.ftz", "soil_model");
    WriteSection(earlier, "storage.ftz", "snow_model");
  }
  StorageContentFile later(Out(), In());  // routing off: the soil section comes first
  WriteSection(later, "storage.ftz", "soil_model");
  WriteSection(later, "storage.ftz", "snow_model");
  EXPECT_EQ(ReadFile(output.file("storage.ftz")), "[soil_model]\n1 (value)\n\n[snow_model]\n1 (value)\n\n");
}

TEST_F(StorageContent, EveryFileIsCreatedByItsOwnFirstSection) {
  WriteFile(output.file("b.ftz"), "[routing_model]\nstale\n");
  StorageContentFile file(Out(), In());
  WriteSection(file, "a.ftz", "routing_model");
  WriteSection(file, "b.ftz", "soil_model");
  EXPECT_TRUE(file.CreatedThisRun("a.ftz"));
  EXPECT_TRUE(file.CreatedThisRun("b.ftz"));
  EXPECT_EQ(ReadFile(output.file("b.ftz")), "[soil_model]\n1 (value)\n\n");
}

TEST_F(StorageContent, FileThatCannotBeOpenedIsNotCountedAsCreated) {
  StorageContentFile file(output.file("missing") + "/", In());
  EXPECT_FALSE(file.OpenForSection("storage.ftz").is_open());
  EXPECT_FALSE(file.CreatedThisRun("storage.ftz"));
}

TEST_F(StorageContent, RelativeNamesAreWrittenToTheOutputAndReadFromTheInitialStates) {
  const StorageContentFile file(Out(), In());
  EXPECT_EQ(file.WritePath("s.ftz"), Out() + "s.ftz");
  EXPECT_EQ(file.ReadPath("s.ftz"), In() + "s.ftz");
  EXPECT_EQ(file.WritePath("/abs/s.ftz"), "/abs/s.ftz");
  EXPECT_EQ(file.ReadPath("~/s.ftz"), "~/s.ftz");
}

}  // namespace
}  // namespace zentrova

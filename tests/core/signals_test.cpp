#include "core/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "support/test_support.h"

namespace zentrova {
namespace {

// Sends standard output (file descriptor 1) to a file while it lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) : path_(path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutToFile() { Restore(); }
  // Restores standard output and returns what was written to it.
  std::string Text() {
    Restore();
    return test::ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

void (*CurrentDisposition())(int) {
  struct sigaction action {};
  sigaction(SIGINT, nullptr, &action);
  return action.sa_handler;
}

class CtrlC : public ::testing::Test {
 protected:
  void TearDown() override {
    SetCtrlCState(nullptr);
    RestoreCtrlCDefault();
  }
  test::TempDir dir_;
  volatile std::sig_atomic_t state_ = 0;
};

TEST_F(CtrlC, FirstPressSetsTheStateAndPrintsOnce) {
  SetCtrlCState(&state_);
  InstallCtrlCHandler();
  EXPECT_EQ(CurrentDisposition(), &CtrlCHandler);
  StdoutToFile out(dir_.file("stdout.txt"));
  std::raise(SIGINT);
  EXPECT_EQ(state_, 1);
  // The handler has set SIGINT to ignored: a further press does nothing.
  EXPECT_EQ(CurrentDisposition(), SIG_IGN);
  std::raise(SIGINT);
  // Installed again before the menu answered: the state stays 1, no text.
  InstallCtrlCHandler();
  std::raise(SIGINT);
  EXPECT_EQ(state_, 1);
  EXPECT_EQ(out.Text(), "\nCntr-C pressed! please wait...\n\n");
}

TEST_F(CtrlC, PressWithoutApplicationRecordsNothing) {
  SetCtrlCState(nullptr);
  InstallCtrlCHandler();
  StdoutToFile out(dir_.file("stdout.txt"));
  std::raise(SIGINT);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(CurrentDisposition(), SIG_IGN);
}

TEST_F(CtrlC, IgnoredWhileAFileIsWritten) {
  SetCtrlCState(&state_);
  IgnoreCtrlC();
  std::raise(SIGINT);
  EXPECT_EQ(state_, 0);
}

// Inside the time loop a grid or station read that would restore the
// default action keeps the handler, so the key press reaches the menu.
TEST_F(CtrlC, DuringTheTimeLoopReadersKeepTheHandler) {
  SetCtrlCState(&state_);
  KeepCtrlCHandler(true);
  RestoreCtrlCDefault();
  EXPECT_EQ(CurrentDisposition(), &CtrlCHandler);
  StdoutToFile out(dir_.file("stdout.txt"));
  std::raise(SIGINT);
  EXPECT_EQ(state_, 1);
  KeepCtrlCHandler(false);
  RestoreCtrlCDefault();
  EXPECT_EQ(CurrentDisposition(), SIG_DFL);
  EXPECT_EQ(out.Text(), "\nCntr-C pressed! please wait...\n\n");
}

TEST(CtrlCDeathTest, DefaultActionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallCtrlCHandler();
        RestoreCtrlCDefault();
        std::raise(SIGINT);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace zentrova

// The trivoram program's own options, run as a separate process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// status is the exit code, or -1 if popen failed or the process did not exit normally. output
// holds stdout and stderr together.
struct Result {
  int status;
  std::string output;
};

Result run_trivoram(const std::string& arguments) {
  // The command runs from the game directory, with stderr joined to stdout so error messages are
  // captured. The arguments go to the shell unquoted.
  const std::string command = std::string("cd ") + TRIVORAM_GAME_DIR + " && " +
                              TRIVORAM_BINARY_DIR + "/trivoram " + arguments + " 2>&1";
  Result result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

TEST(PlatformCommandLine, BadOptionsEndWithStatus2AndSayWhy) {
  const std::string bad_script = (std::filesystem::temp_directory_path() /
                                  ("trivoram_bad_" + std::to_string(getpid()) + ".keys"))
                                     .string();
  std::ofstream(bad_script) << "key RETURN\nkey NOPE\n";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"-x", "unknown option '-x'"},
      {"--scale 0", "--scale needs a whole number from 1 to 16"},
      {"--scale=big", "--scale needs a whole number"},
      {"--volume 101", "--volume needs a whole number from 0 to 100"},
      {"--volume", "--volume needs a value"},
      {"--monkey -3", "--monkey needs a whole number"},
      {"--headless=yes", "--headless takes no value"},
      {"--dir /nonexistent/trivoram", "cannot use the game directory"},
      {"--headless --clock 24:00:00", "--clock needs a time of day HH:MM:SS"},
      {"--headless --clock 9:30", "--clock needs a time of day HH:MM:SS"},
      {"--headless --clock 09:60:00", "--clock needs a time of day HH:MM:SS"},
      {"--headless --clock=+9:00:00", "--clock needs a time of day HH:MM:SS"},
      {"--clock 09:00:00", "--clock needs --headless"},  // a window keeps the wall clock's time
      {"--headless --keys /nonexistent/script", "cannot read the key script"},
      {"--headless --keys " + bad_script, "line 2: unknown key"},
      // A missing folder is made; one under a plain file cannot be.
      {"--headless --shot-dir " + bad_script + "/shots", "cannot write screenshots"},
  };
  // Every bad option must end the program with status 2 and a message containing the expected
  // words.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = run_trivoram(c.arguments);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // The temporary script is removed only after all cases have run, because two cases use it.
  std::filesystem::remove(bad_script);
}

TEST(PlatformCommandLine, HelpAndVersion) {
  const Result help = run_trivoram("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--dir", "--scale", "--fullscreen", "--volume", "--headless", "--keys", "--shot-dir",
        "--wav", "--monkey", "--trace", "--clock", "OFF", "MONO"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  const Result version = run_trivoram("--version");
  EXPECT_EQ(version.status, 0);
  // An rfind starting at position 0 tests for a prefix, so the version text must begin with
  // "trivoram ".
  EXPECT_EQ(version.output.rfind("trivoram ", 0), 0u) << version.output;
}

}  // namespace

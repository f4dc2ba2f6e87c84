// demo_machine: nmcli, ip and iwgetid of the demonstration machine (tests/support/demo/demo_machine.h). Run
// through the links in DIR/bin, it answers from DIR/state.json.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo/demo_machine.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path invoked = argv[0];
  // DIR/bin/<tool>: the machine is the folder above the tool's own.
  const auto dir = fs::absolute(invoked).parent_path().parent_path();
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto answer = tevra::demo::answerDemoMachine(dir, invoked.filename().string(), args);
  std::fputs(answer.out.c_str(), stdout);
  std::fputs(answer.err.c_str(), stderr);
  return answer.exitCode;
}

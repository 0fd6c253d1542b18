#pragma once
// Runs the kvtool program the test target names (KVTOOL_PROGRAM) in a directory through the
// shell and keeps its exit code and both output streams.
#include "session/ToolSessionC.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// `prefix` stands before the program on the same shell line: limits and signal settings
// ("ulimit -v ...;") or environment assignments ("NAME='value' ...").
inline ToolRun run_kvtool(const std::string& arguments, const std::string& directory, const std::string& prefix = "")
{
  TempDir capture;
  std::string command = "cd '" + directory + "' && " + prefix + " '" KVTOOL_PROGRAM "' " + arguments + " >'" +
                        capture.file("out") + "' 2>'" + capture.file("err") + "'";
  int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  std::vector<uint8_t> bytes;
  if (read_whole_file(capture.file("out"), bytes))
    run.out.assign(bytes.begin(), bytes.end());
  if (read_whole_file(capture.file("err"), bytes))
    run.err.assign(bytes.begin(), bytes.end());
  return run;
}

#pragma once
// The kvtool commands: build, dump, info, import, describe, render and play. Each answers the
// process exit code: 0 on success, 1 with a one-line reason on standard error on failure,
// 2 for a usage error.
#include <cstdint>
#include <string>
#include <vector>

class CommandLineC;
class ToolSessionC;

// A command the program adds to those of this library (the edit commands set and key live
// with the studio's edit model, which this library does not depend on).
struct ToolCommandC {
  const char* name;
  int (*run)(int argc, char** argv);
};
int kvtool_main(int argc, char** argv, const std::vector<ToolCommandC>& more = {});
// "kvtool: reason" on standard error; answers exit code 1.
int command_fail(const std::string& reason);
// "kvtool: reason" and the command's help on standard error; answers exit code 2.
int command_usage(const std::string& reason, const char* help);
// Parses a command's options (after the command's name). Answers -1 to go on, else the exit
// code: 2 after a usage error, 0 after printing the help asked for with --help.
int command_options(CommandLineC& options, int argc, char** argv, const char* help);
int command_render(int argc, char** argv);
int command_play(int argc, char** argv);
int command_describe(int argc, char** argv);
int command_new(int argc, char** argv);
// The description `kvtool new` writes.
extern const char* const STARTER_SHOW;

// Reads a show into the session's player: a document as it is, a description (".json")
// built in memory first. False with a one-line reason; `load_errors` receives the
// loader's texts. `dependencies` (if given) receives the files a description reads.
bool load_show(ToolSessionC& session, const std::string& path, std::vector<std::string>& load_errors,
               std::string& error, std::vector<std::string>* dependencies = nullptr);
bool is_description_file(const std::string& path);

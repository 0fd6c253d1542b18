/*
 * Implements kvtool set and kvtool key. Each command parses its options, opens the show through
 * ShowModelC, runs one edit as a lambda and saves. The exit code is 0 on success, 1 when opening,
 * editing or saving fails, and 2 for a usage error. Times given with --at are parsed by the model
 * against the addressed parameter.
 */
#include "commands/EditCommands.h"

#include "commands/CommandLineC.h"
#include "commands/ToolCommands.h"
#include "model/ShowModelC.h"
#include "session/ToolSessionC.h"

#include <cstdio>
#include <string>

namespace {

int fail(const std::string& reason)
{
  std::fprintf(stderr, "kvtool: %s\n", reason.c_str());
  return 1;
}

// Exit status 2 marks a usage error, as opposed to 1 from fail; the help text follows the reason.
int usage(const std::string& reason, const char* help)
{
  std::fprintf(stderr, "kvtool: %s\n%s", reason.c_str(), help);
  return 2;
}

// A value on the command line: JSON, or a bare word taken as a text.
nlohmann::json read_value(const std::string& text)
{
  // Parsing without exceptions marks bad JSON as discarded. So `0.5` gives a number, `[1, 2]` an
  // array, `red` the text "red", and `true` stays a boolean.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  return value.is_discarded() ? nlohmann::json(text) : value;
}

const char* const PATH_HELP =
    "PATH: LAYER/EFFECT/GIZMO/PARAMETER (layers and effects by name or #N from 0; a nested\n"
    "scene's as @IMPORT/LAYER/...), or a JSON pointer such as\n"
    "/composition/layers/0/effects/0/gizmos/Transform/Position. TIME: \"3:1\", \"drop+2b\",\n"
    "\"4.5s\", \"512t\", ... (see the description's times). Values that start with '-' go\n"
    "after \"--\".\n";

// Opens the show, runs the edit, saves; the exit code.
template <typename Edit>
int edit_show(const CommandLineC& options, const std::string& show, Edit edit)
{
  // save is reached only after open and the edit have both succeeded.
  ShowModelC model(options.get("data", default_plugin_directory()));
  std::string error;
  if (model.open(show, error) != 0)
    return fail(error);
  if (!edit(model, error))
    return fail(error);
  if (model.save(error) != 0)
    return fail(error);
  return 0;
}

} // namespace

int command_set(int argc, char** argv)
{
  static const std::string help = std::string(
      "usage: kvtool set SHOW.json PATH VALUE [--at TIME] [--data DIR]\n"
      "Sets a parameter's value in the description; only the lines it touches change. With\n"
      "--at, an animated parameter gets a key at that time (its static value otherwise).\n"
      "VALUE is JSON ([1, 2], 0.5, \"text\") or a bare word taken as a text.\n") + PATH_HELP;
  CommandLineC options({"at", "data"}, {"help"}, {{'h', "help"}});
  // Parsing starts at index 2, after the program and command words.
  if (!options.parse(argc, argv, 2))
    return usage(options.get_error(), help.c_str());
  if (options.has("help")) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (options.positional().size() != 3)
    return usage("set needs a description, a path and a value", help.c_str());
  const std::string path = options.positional()[1];
  const nlohmann::json value = read_value(options.positional()[2]);
  return edit_show(options, options.positional()[0], [&](ShowModelC& model, std::string& error) {
    // NO_TIME is passed on when --at is absent, and set_value then sets the static value.
    int at = ShowModelC::NO_TIME;
    if (options.has("at") && !model.parse_time(path, options.get("at"), at, error))
      return false;
    return model.set_value(path, value, at, error);
  });
}

int command_key(int argc, char** argv)
{
  static const std::string help = std::string(
      "usage: kvtool key SHOW.json PATH --at TIME [--delete | VALUE] [--data DIR]\n"
      "Sets the parameter's key at TIME to VALUE (adding it, and the keys list, when there\n"
      "is none), or deletes it. A new key's time is written in the form its neighbours use.\n") + PATH_HELP;
  CommandLineC options({"at", "data"}, {"help", "delete"}, {{'h', "help"}});
  if (!options.parse(argc, argv, 2))
    return usage(options.get_error(), help.c_str());
  if (options.has("help")) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  // With --delete there is no VALUE, so two positional arguments are wanted instead of three.
  const size_t wanted = options.has("delete") ? 2 : 3;
  if (options.positional().size() != wanted || !options.has("at"))
    return usage(options.has("delete") ? "key --delete needs a description, a path and --at"
                                       : "key needs a description, a path, --at TIME and a value (or --delete)",
                 help.c_str());
  const std::string path = options.positional()[1];
  return edit_show(options, options.positional()[0], [&](ShowModelC& model, std::string& error) {
    int at = 0;
    if (!model.parse_time(path, options.get("at"), at, error))
      return false;
    if (options.has("delete"))
      return model.delete_key(path, at, error);
    // positional()[2] exists here because the count was checked to be 3 when --delete is absent.
    return model.set_key(path, at, read_value(options.positional()[2]), error);
  });
}

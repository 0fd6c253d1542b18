// kvtool play: the preview window (PreviewPlayerC).
#include "commands/CommandLineC.h"
#include "commands/ToolCommands.h"
#include "preview/PreviewPlayerC.h"
#include "session/ToolSessionC.h"

#include <cstdio>

namespace {

const char* const PLAY_HELP =
    "usage: kvtool play SHOW [--music FILE] [--data DIR]\n"
    "Shows SHOW (a description or a document) in a preview window with its music (--music\n"
    "FILE, else the document's music file beside the show); the music follows every pause\n"
    "and seek. Keys: Space pause/resume, Left/Right one beat (Shift: one bar), Home start,\n"
    "PageUp/PageDown previous/next label, I/O loop in/out (L clears the loop), Tab overlay\n"
    "(time, label, errors, a timeline to click), Escape quit. Changes to the description,\n"
    "any file it imports or the music rebuild and reload the show at the same position. A\n"
    "show that does not build yet waits in the window, with the error, for the fix. Music\n"
    "the player cannot play is said, and the show plays without sound.\n";

} // namespace

// Runs the preview window for one show and returns the window's exit code as the command's. The
// show and the optional music path go to PreviewPlayerC as given, and the session holds the
// plug-ins from the data folder.
int command_play(int argc, char** argv)
{
  CommandLineC options({"music", "data"}, {"help"}, {{'h', "help"}});
  // A value of zero or more means the command is finished: 0 after printing help, 2 after a parse
  // error. Only -1 goes on.
  if (int done = command_options(options, argc, argv, PLAY_HELP); done >= 0)
    return done;
  // Exactly one positional argument is accepted. None, or two or more, gives the usage message
  // with exit code 2.
  if (options.positional().size() != 1)
    return command_usage("play needs one show", PLAY_HELP);
  ToolSessionC session(options.get("data", default_plugin_directory()));
  // An absent --music gives an empty string here.
  PreviewPlayerC preview(session, options.positional()[0], options.get("music"));
  return preview.run();
}

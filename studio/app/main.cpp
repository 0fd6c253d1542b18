// kolvane-studio [SHOW.json | SHOW.dmo] [--data DIR] [--size WxH] [--yes]
// Opens a show for editing in the Kolvane Studio window; without one, a small window
// offers to open a description or to create a new show.
#include "app/StudioAppC.h"
#include "app/StudioStartC.h"
#include "session/ToolSessionC.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage()
{
  std::fprintf(stderr,
               "usage: kolvane-studio [SHOW.json | SHOW.dmo] [--data DIR] [--size WxH] [--yes]\n"
               "  (without a show: a window to open one or to create a new one)\n"
               "  --data DIR   plug-in modules (default: ./data, else data beside the program)\n"
               "  --size WxH   the window's size (default 1280x800)\n"
               "  --yes        write the description beside a document without asking\n");
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  StudioOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--data" && i + 1 < argc) {
      options.plugin_directory = argv[++i];
    } else if (argument == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 320 ||
          options.height < 240)
        return usage();
    } else if (argument == "--yes") {
      options.yes = true;
    } else if (argument == "--help" || argument == "-h") {
      usage();
      return 0;
    } else if (!argument.empty() && argument[0] != '-' && options.show.empty()) {
      options.show = argument;
    } else {
      return usage();
    }
  }
  if (options.show.empty()) {
    StudioStartC start;
    options.show = start.run();
    if (options.show.empty())
      return 0;
  }
  if (options.plugin_directory.empty())
    options.plugin_directory = default_plugin_directory();
  StudioAppC studio(options);
  return studio.run();
}

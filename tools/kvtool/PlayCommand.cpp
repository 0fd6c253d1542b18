// kvtool play: the preview window.
#include "ToolCommands.h"

#include <cstdio>

int command_play(int, char**)
{
  std::fprintf(stderr, "kvtool: play is not available yet\n");
  return 1;
}

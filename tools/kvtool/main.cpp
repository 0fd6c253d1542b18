// kvtool: builds documents from show descriptions, inspects them, previews and renders
// shows, on the player's own classes, loader, importers and device.
#include "commands/ToolCommands.h"

int main(int argc, char** argv)
{
  return kvtool_main(argc, argv);
}

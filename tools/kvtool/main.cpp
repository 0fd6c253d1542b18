// kvtool: builds documents from show descriptions, inspects them, previews and renders
// shows, on the player's own classes, loader, importers and device; set and key edit
// descriptions through the studio's edit model.
#include "commands/EditCommands.h"
#include "commands/ToolCommands.h"

int main(int argc, char** argv)
{
  return kvtool_main(argc, argv, {{"set", command_set}, {"key", command_key}});
}

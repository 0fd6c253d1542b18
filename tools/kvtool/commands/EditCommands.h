#pragma once
// kvtool set and key: edit a parameter of a show description through the studio's edit
// model and save it in place, changing only the lines the edit touches. They live in the
// kvtool program, not in kv_tool, which does not depend on the studio.
int command_set(int argc, char** argv);
int command_key(int argc, char** argv);

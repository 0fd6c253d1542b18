#pragma once
// Resources embedded into the program at build time (the document, the music, the
// launcher's pictures), looked up by name and type like the resources of a module image.
// The memory belongs to the program image and is never freed.
//
// Failure: a resource that does not exist yields a null pointer and size 0.

// One embedded file. The program's generated resource table is a list of these.
struct ResourceEntry {
  const char* name;
  const char* type;
  const unsigned char* data;
  const unsigned char* end;
};

// Finds the resource; *size receives its size in bytes (0 when not found) when not null.
const void* find_resource(const char* name, const char* type, int* size);

// Replaces the table that find_resource searches (null and 0 restore the program's own).
// For programs and tests that carry their resources some other way.
void set_resource_table(const ResourceEntry* entries, int count);

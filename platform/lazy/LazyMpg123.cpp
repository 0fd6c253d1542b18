// The entry points of mpg123 (libmpg123.so.0) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <mpg123.h>

#define LAZY_LIBRARY "libmpg123.so.0"

LAZY_ENTRY(1, mpg123_close)
LAZY_ENTRY(1, mpg123_delete)
LAZY_ENTRY(4, mpg123_format)
LAZY_ENTRY(1, mpg123_format_none)
LAZY_ENTRY(4, mpg123_getformat)
LAZY_ENTRY(0, mpg123_init)
LAZY_ENTRY(1, mpg123_length)
LAZY_ENTRY(2, mpg123_new)
LAZY_ENTRY(2, mpg123_open)
LAZY_ENTRY(2, mpg123_open_handle)
LAZY_ENTRY(4, mpg123_param2)
LAZY_ENTRY(2, mpg123_rates)
LAZY_ENTRY(4, mpg123_read)
LAZY_ENTRY(4, mpg123_replace_reader_handle)
LAZY_ENTRY(1, mpg123_scan)
LAZY_ENTRY(3, mpg123_seek)
LAZY_ENTRY(1, mpg123_tell)

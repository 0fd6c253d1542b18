#pragma once
// The one loop over child chunks that every loader uses.
//
// for_each_chunk opens the children of the current chunk (or the top-level chunks of a
// stream) one after another and hands each chunk's id and version to `read`, which reads
// the fields of the chunks it knows and answers a read result. One rule for all:
// - a chunk or version that `read` does not know is left unread; closing skips it;
// - every chunk is closed after `read`, whatever `read` answered;
// - the first answer of `read` other than READ_OK and READ_NO_CHUNK ends the loop with
//   that answer;
// - the end of the children (open_chunk answers READ_NO_CHUNK) is success, READ_OK; any
//   other answer of open_chunk (a stored read error, no source) is passed on.
// `after_each`, when given, runs after every close (the document loader's progress).
//
// Field reads inside `read` need no chain of checks: the reader's error is sticky, so
// after a short read every later read answers the same code, and the last read's result
// is the first failure's.
#include "stream/ChunkReaderC.h"

#include <cstdint>
#include <functional>

int for_each_chunk(ChunkReaderC* reader, const std::function<int(uint32_t id, uint32_t version)>& read,
                   const std::function<void()>& after_each = nullptr);

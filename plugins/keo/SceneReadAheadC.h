#pragma once
// SceneReadAheadC: reads an open file in chunks on a thread of its own, a few chunks ahead
// of the thread that scans them, so that the kernel's copy of the file's pages overlaps the
// scanning. Between reads the same thread runs jobs posted to it (the reader finishes its
// meshes there). The chunks come out in file order, each filled as one fread would fill it,
// so the text seen is the same as reading the file directly.
//
// When no thread can be started, every call does its work on the calling thread instead.
//
// Ownership: owns the file (closed by the destructor) and the chunks; a chunk handed out
// stays valid until the next call of next_chunk. Posted jobs must be done (wait_for_jobs)
// before what they touch is used or freed; the destructor waits for them too.
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class SceneReadAheadC {
public:
  // Bytes of one chunk, chunks in flight, and readable bytes past every chunk's end (they
  // hold whatever they held before).
  static const size_t CHUNK_SIZE = 64 * 1024;
  static const size_t CHUNKS = 16;
  static const size_t CHUNK_ROOM = 16;

  // own_thread false does everything on the calling thread (as when no thread can start).
  explicit SceneReadAheadC(FILE* file, bool own_thread = true);
  SceneReadAheadC(const SceneReadAheadC&) = delete;
  SceneReadAheadC& operator=(const SceneReadAheadC&) = delete;
  ~SceneReadAheadC();

  // Hands the previous chunk back and answers the next one's bytes, or 0 (data null) once
  // the file has ended (a read shorter than a chunk is the last).
  size_t next_chunk(char*& data);

  // Runs job(argument) on the reading thread, after any read already due.
  void post(void (*job)(void*), void* argument);
  // Returns once every posted job has run.
  void wait_for_jobs();

private:
  struct Job {
    void (*run)(void*);
    void* argument;
  };
  void work();
  size_t read_into(size_t slot);

  FILE* m_file = nullptr;
  std::unique_ptr<char[]> m_storage;
  size_t m_sizes[CHUNKS] = {};
  bool m_threaded = false;
  std::thread m_thread;

  // Shared with the reading thread, under m_mutex.
  std::mutex m_mutex;
  std::condition_variable m_wake_reader;
  std::condition_variable m_wake_scanner;
  size_t m_filled = 0;   // chunks read so far
  size_t m_released = 0; // chunks handed back
  bool m_file_ended = false;
  bool m_stopping = false;
  std::deque<Job> m_jobs;
  size_t m_jobs_running = 0;

  // The scanning thread's own: chunks taken (the last one is held until the next is asked
  // for).
  size_t m_taken = 0;
};

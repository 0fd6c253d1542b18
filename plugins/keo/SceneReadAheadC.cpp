#include "SceneReadAheadC.h"

#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>

SceneReadAheadC::SceneReadAheadC(FILE* file, bool own_thread) : m_file(file)
{
  // Left unset: each read clears the room past what it read, and nothing else past a
  // chunk's bytes is read.
  m_storage.reset(new char[CHUNKS * (CHUNK_SIZE + CHUNK_ROOM)]);
  // No file reads as an empty one.
  if (!file) {
    m_file_ended = true;
    return;
  }
  // The file is read once from start to end: the kernel may read further ahead.
  posix_fadvise(fileno(file), 0, 0, POSIX_FADV_SEQUENTIAL);
  if (!own_thread)
    return;
  try {
    m_thread = std::thread(&SceneReadAheadC::work, this);
    m_threaded = true;
  } catch (const std::system_error&) {
    // No thread to be had (resource limits): reads and jobs run on the caller's thread.
    m_threaded = false;
  }
}

SceneReadAheadC::~SceneReadAheadC()
{
  if (m_threaded) {
    wait_for_jobs();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake_reader.notify_one();
    m_thread.join();
  }
  if (m_file)
    fclose(m_file);
}

size_t SceneReadAheadC::read_into(size_t slot)
{
  char* chunk = m_storage.get() + slot * (CHUNK_SIZE + CHUNK_ROOM);
  const size_t got = fread(chunk, 1, CHUNK_SIZE, m_file);
  memset(chunk + got, 0, CHUNK_ROOM);
  return got;
}

void SceneReadAheadC::work()
{
  pthread_setname_np(pthread_self(), "scene-read");
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping) {
    // Reading comes first: the scanner may be waiting for it. Jobs run while every chunk
    // in flight is full or the file has ended.
    if (!m_file_ended && m_filled - m_released < CHUNKS) {
      const size_t slot = m_filled % CHUNKS;
      lock.unlock();
      const size_t got = read_into(slot);
      lock.lock();
      m_sizes[slot] = got;
      if (got > 0)
        ++m_filled;
      if (got < CHUNK_SIZE)
        m_file_ended = true;
      m_wake_scanner.notify_one();
    } else if (!m_jobs.empty()) {
      const Job job = m_jobs.front();
      m_jobs.pop_front();
      ++m_jobs_running;
      lock.unlock();
      job.run(job.argument);
      lock.lock();
      --m_jobs_running;
      m_wake_scanner.notify_one();
    } else {
      m_wake_reader.wait(lock);
    }
  }
}

size_t SceneReadAheadC::next_chunk(char*& data)
{
  data = nullptr;
  if (!m_threaded) {
    // One chunk, refilled in place.
    if (m_file_ended)
      return 0;
    const size_t got = read_into(0);
    if (got < CHUNK_SIZE)
      m_file_ended = true;
    if (got == 0)
      return 0;
    data = m_storage.get();
    return got;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  // The scan holds at most one chunk: the last one taken, until it asks for the next.
  if (m_taken > m_released) {
    ++m_released;
    // The reader is woken once half the chunks are free, not for every one.
    if (m_filled - m_released <= CHUNKS / 2)
      m_wake_reader.notify_one();
  }
  m_wake_scanner.wait(lock, [this] { return m_filled > m_taken || m_file_ended; });
  if (m_filled == m_taken)
    return 0;
  const size_t slot = m_taken % CHUNKS;
  ++m_taken;
  data = m_storage.get() + slot * (CHUNK_SIZE + CHUNK_ROOM);
  return m_sizes[slot];
}

void SceneReadAheadC::post(void (*job)(void*), void* argument)
{
  if (!m_threaded) {
    job(argument);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{job, argument});
  }
  m_wake_reader.notify_one();
}

void SceneReadAheadC::wait_for_jobs()
{
  if (!m_threaded)
    return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_wake_scanner.wait(lock, [this] { return m_jobs.empty() && m_jobs_running == 0; });
}

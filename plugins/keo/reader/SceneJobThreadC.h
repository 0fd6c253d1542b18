#pragma once
// SceneJobThreadC: runs the jobs posted to it, in the order posted, on a thread of its own,
// while the thread that posts them goes on. The scene reader finishes meshes, reads node
// tracks' keys and prepares the tracks there while it scans the rest of the file.
//
// When no thread can be started (or none is asked for), each job runs when it is posted.
//
// Posted jobs must be done (wait_for_jobs) before what they touch is used or freed; the
// destructor runs any still queued and waits for them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

class SceneJobThreadC {
public:
  // own_thread false runs every job on the posting thread (as when no thread can start).
  explicit SceneJobThreadC(bool own_thread = true);
  SceneJobThreadC(const SceneJobThreadC&) = delete;
  SceneJobThreadC& operator=(const SceneJobThreadC&) = delete;
  ~SceneJobThreadC();

  // Runs job(argument) on the thread, after every job posted before it.
  void post(void (*job)(void*), void* argument);
  // Returns once every posted job has run.
  void wait_for_jobs();
  // Whether jobs run on a thread of their own.
  bool is_threaded() const { return m_threaded; }

private:
  struct Job {
    void (*run)(void*);
    void* argument;
  };
  void work();

  bool m_threaded = false;
  std::thread m_thread;

  // Shared with the thread, under m_mutex.
  std::mutex m_mutex;
  std::condition_variable m_wake_worker;
  std::condition_variable m_wake_poster;
  bool m_stopping = false;
  std::deque<Job> m_jobs;
  size_t m_jobs_running = 0;
};

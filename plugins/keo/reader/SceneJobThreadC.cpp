/*
 * Runs posted function-pointer jobs in the order posted, either on one worker thread or on the
 * posting thread when no thread was requested or none could start. post appends a job under
 * m_mutex and wakes the worker through m_wake_worker. work takes one job at a time and runs it
 * with the mutex released. wait_for_jobs sleeps on m_wake_poster until the queue is empty and
 * m_jobs_running is zero. The destructor first drains the queue, then sets m_stopping and joins
 * the thread.
 */
#include "reader/SceneJobThreadC.h"

#include <pthread.h>
#include <system_error>

SceneJobThreadC::SceneJobThreadC(bool own_thread)
{
  if (!own_thread)
    return;
  try {
    m_thread = std::thread(&SceneJobThreadC::work, this);
    m_threaded = true;
  } catch (const std::system_error&) {
    // No thread to be had (resource limits): jobs run on the posting thread.
    m_threaded = false;
  }
}

SceneJobThreadC::~SceneJobThreadC()
{
  if (!m_threaded)
    return;
  wait_for_jobs();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake_worker.notify_one();
  m_thread.join();
}

void SceneJobThreadC::work()
{
  pthread_setname_np(pthread_self(), "scene-jobs");
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping) {
    if (m_jobs.empty()) {
      m_wake_worker.wait(lock);
      continue;
    }
    const Job job = m_jobs.front();
    m_jobs.pop_front();
    // Counted before the unlock, so wait_for_jobs never sees an empty queue while this job is
    // still running.
    ++m_jobs_running;
    lock.unlock();
    job.run(job.argument);
    lock.lock();
    --m_jobs_running;
    if (m_jobs.empty())
      m_wake_poster.notify_one();
  }
}

void SceneJobThreadC::post(void (*job)(void*), void* argument)
{
  if (!m_threaded) {
    job(argument);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{job, argument});
  }
  m_wake_worker.notify_one();
}

void SceneJobThreadC::wait_for_jobs()
{
  if (!m_threaded)
    return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_wake_poster.wait(lock, [this] { return m_jobs.empty() && m_jobs_running == 0; });
}

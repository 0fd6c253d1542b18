// The scene reader's job thread: jobs run in the order posted, off the posting thread when
// it has a thread, and all of them before wait_for_jobs returns or the thread goes.
#include "reader/SceneJobThreadC.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Log {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
};

struct Step {
  Log* log;
  int index;
};

void log_step(void* argument)
{
  Step* step = static_cast<Step*>(argument);
  std::lock_guard<std::mutex> lock(step->log->mutex);
  step->log->order.push_back(step->index);
  step->log->threads.push_back(std::this_thread::get_id());
}

} // namespace

TEST(SceneJobThread, JobsRunInOrderAndAllBeforeWaitingEnds)
{
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "own thread" : "no thread");
    Log log;
    std::vector<Step> steps;
    for (int i = 0; i < 300; ++i)
      steps.push_back(Step{&log, i});
    {
      SceneJobThreadC jobs(threaded);
      EXPECT_EQ(jobs.is_threaded(), threaded);
      for (int i = 0; i < 200; ++i)
        jobs.post(log_step, &steps[static_cast<size_t>(i)]);
      jobs.wait_for_jobs();
      {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.order.size(), 200u);
      }
      // Jobs still queued when it goes are run first.
      for (int i = 200; i < 300; ++i)
        jobs.post(log_step, &steps[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(log.order.size(), 300u);
    for (int i = 0; i < 300; ++i)
      EXPECT_EQ(log.order[static_cast<size_t>(i)], i);
    for (const std::thread::id id : log.threads)
      EXPECT_EQ(id == std::this_thread::get_id(), !threaded);
  }
}

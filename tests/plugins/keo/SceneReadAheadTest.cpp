// The scene reader's read-ahead: chunks come out in file order and add up to the file,
// with its own thread and without one, while jobs posted meanwhile all run.
#include "SceneReadAheadC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string temp_file(const std::string& text)
{
  char name[] = "/tmp/kolvane-read-ahead-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  return name;
}

std::string pattern(size_t size)
{
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return text;
}

void count_job(void* counter)
{
  ++*static_cast<std::atomic<int>*>(counter);
}

} // namespace

TEST(SceneReadAhead, ChunksAddUpToTheFileInOrderWhileJobsRun)
{
  const size_t chunk = SceneReadAheadC::CHUNK_SIZE;
  // Empty, shorter than a chunk, exactly two chunks (the last read finds nothing), and
  // longer than every chunk in flight twice over.
  const size_t sizes[] = {0, 1000, 2 * chunk, 2 * SceneReadAheadC::CHUNKS * chunk + 123};
  for (const bool threaded : {true, false}) {
    for (const size_t size : sizes) {
      SCOPED_TRACE("threaded " + std::to_string(threaded) + ", " + std::to_string(size) + " bytes");
      const std::string text = pattern(size);
      const std::string path = temp_file(text);
      std::atomic<int> jobs{0};
      std::string read;
      {
        SceneReadAheadC ahead(fopen(path.c_str(), "rb"), threaded);
        char* data = nullptr;
        int posted = 0;
        while (const size_t got = ahead.next_chunk(data)) {
          ASSERT_NE(data, nullptr);
          ASSERT_LE(got, chunk);
          read.append(data, got);
          ahead.post(count_job, &jobs);
          ++posted;
        }
        EXPECT_EQ(data, nullptr);
        // The end stays the end.
        EXPECT_EQ(ahead.next_chunk(data), 0u);
        ahead.wait_for_jobs();
        EXPECT_EQ(jobs.load(), posted);
        // Jobs still queued when it goes are run first.
        for (int i = 0; i < 50; ++i)
          ahead.post(count_job, &jobs);
        posted += 50;
        jobs -= posted;
      }
      EXPECT_EQ(jobs.load(), 0);
      EXPECT_TRUE(read == text);
      remove(path.c_str());
    }
  }
}

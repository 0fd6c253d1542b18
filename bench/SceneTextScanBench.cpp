// The scene text reader's number scan alone, over the number lines of the large generated
// scene (LargeSceneText): the lines are cut out of the file once, ended by NULs as the
// reader ends lines it reads in place, and every iteration scans them all with the kinds
// the reader uses (list lines whole, key lines after their keyword, face corners from
// their labels). Reports nanoseconds a field (the processor time over the fields scanned).
#include "LargeSceneText.h"
#include "reader/SceneTextScan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum ScanGroup { ALL_LINES, LIST_LINES, KEY_LINES, FACE_LABELS, GROUPS };

struct ScanJob {
  size_t offset;     // where the scanned text starts in the buffer
  const char* kinds; // nullptr: a face corner label (scan_token_int_padded)
  int fields;        // the numbers the job reads
};

struct ScanLines {
  std::vector<char> text; // the lines, each ended by a NUL, with room past the last
  std::vector<ScanJob> jobs[GROUPS];
  size_t fields[GROUPS] = {};
};

bool starts_with(const char* line, const char* keyword, size_t& end)
{
  const char* p = line;
  while (*p == '\t' || *p == ' ')
    ++p;
  const size_t length = strlen(keyword);
  if (strncmp(p, keyword, length) != 0 || (p[length] != ' ' && p[length] != '\t'))
    return false;
  end = static_cast<size_t>(p + length - line);
  return true;
}

ScanLines load_lines()
{
  ScanLines lines;
  const char* dir = getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kolvane-scan-" + std::to_string(getpid()) + ".ase";
  if (write_large_scene_text(path, 20u * 1024 * 1024 + 1) == 0)
    return lines;
  FILE* file = fopen(path.c_str(), "rb");
  std::vector<char> all;
  if (file) {
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
      all.insert(all.end(), block, block + n);
    fclose(file);
  }
  remove(path.c_str());
  all.push_back('\0');
  struct Shape {
    const char* keyword;
    const char* kinds;
    bool whole_line;
    int fields;
  };
  // The kinds the reader passes: list lines from their start, key lines after the keyword.
  const Shape shapes[] = {{"*MESH_VERTEX", "sifff", true, 3},
                          {"*MESH_TVERT", "siff", true, 2},
                          {"*MESH_TFACE", "siddd", true, 3},
                          {"*CONTROL_POS_SAMPLE", "dffffffff", false, 4},
                          {"*CONTROL_ROT_SAMPLE", "dfffffffff", false, 5},
                          {"*CONTROL_SCALE_SAMPLE", "dffffffffffff", false, 8}};
  for (char* line = all.data(); *line;) {
    char* end = strchr(line, '\n');
    if (!end)
      end = line + strlen(line);
    const bool last = *end == '\0';
    *end = '\0';
    const size_t start = lines.text.size();
    size_t keyword_end = 0;
    for (const Shape& shape : shapes) {
      if (starts_with(line, shape.keyword, keyword_end)) {
        const ScanJob job = {start + (shape.whole_line ? 0 : keyword_end), shape.kinds, shape.fields};
        for (int group : {ALL_LINES, shape.whole_line ? LIST_LINES : KEY_LINES}) {
          lines.jobs[group].push_back(job);
          lines.fields[group] += static_cast<size_t>(shape.fields);
        }
        lines.text.insert(lines.text.end(), line, end + 1);
        break;
      }
    }
    if (starts_with(line, "*MESH_FACE", keyword_end)) {
      for (const char* label : {"A:", "B:", "C:"}) {
        if (const char* at = strstr(line, label)) {
          const ScanJob job = {start + static_cast<size_t>(at - line), nullptr, 1};
          for (int group : {ALL_LINES, FACE_LABELS}) {
            lines.jobs[group].push_back(job);
            ++lines.fields[group];
          }
        }
      }
      lines.text.insert(lines.text.end(), line, end + 1);
    }
    if (last)
      break;
    line = end + 1;
  }
  lines.text.insert(lines.text.end(), 16, '\0');
  return lines;
}

const ScanLines& scan_lines()
{
  static const ScanLines lines = load_lines();
  return lines;
}

// Argument: the lines scanned (ScanGroup): all, list lines, key lines, face corner labels.
void scan_scene_numbers(benchmark::State& state)
{
  const ScanLines& lines = scan_lines();
  const int group = static_cast<int>(state.range(0));
  const std::vector<ScanJob>& jobs = lines.jobs[group];
  if (jobs.empty()) {
    state.SkipWithError("the scene file could not be written");
    return;
  }
  int ints[16];
  float floats[16];
  void* out[16];
  for (auto _ : state) {
    int unsure = 0;
    for (const ScanJob& job : jobs) {
      const char* text = lines.text.data() + job.offset;
      int n;
      if (!job.kinds) {
        n = scan_token_int_padded(text, &ints[0]);
      } else {
        // The first field an int when the kinds hold one ('d'), the others floats.
        int k = 0;
        for (const char* kind = job.kinds; *kind; ++kind) {
          if (*kind == 'd')
            out[k] = &ints[k], ++k;
          else if (*kind == 'f')
            out[k] = &floats[k], ++k;
        }
        n = scan_fields_padded(text, job.kinds, out);
      }
      unsure += n == SCAN_UNSURE;
      benchmark::DoNotOptimize(ints);
      benchmark::DoNotOptimize(floats);
    }
    if (unsure) {
      state.SkipWithError("a scene line was left to sscanf");
      return;
    }
  }
  state.counters["scans"] = static_cast<double>(jobs.size());
  state.counters["ns_per_field"] = benchmark::Counter(static_cast<double>(lines.fields[group]),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(scan_scene_numbers)->DenseRange(ALL_LINES, FACE_LABELS)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();

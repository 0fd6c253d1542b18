// Reading a large generated scene text file (at least 20 MB: materials, meshes, cameras,
// lights, long tracks) with the keo module's SceneTextReaderC, and, when the benchmarks
// were built with assimp, with assimp's importer of the same format on the same file.
// Throughput is reported as bytes per second (MB/s) of the file over wall-clock time (the
// keo reader reads ahead on a second thread; its CPU column counts every thread of the
// process, calling_thread_ms the calling thread alone); each iteration reads the whole
// file and releases what was read.
//
// peak_memory/... reads the file once in a fresh process (this program started again with
// --read-once) and reports how far that process's resident memory rose above where it
// stood before the read (peak_MB), that rise over the file size (per_file_byte), and how
// long that first read of the process took (first_read_ms, wall clock: nothing allocated
// by an earlier read is at hand).
// Both sides report the mesh vertices and faces they read (vertices, faces), to show that
// they read the same scene.
//
// read_in_turns reads with both in turns (which goes first swapping every iteration) and
// reports each side's wall-clock time a read and their ratio (speedup): the steadiest
// comparison on a machine whose speed drifts while it runs. first_read_in_turns does the
// same with one read per fresh process, nine of each side: the first read of a process.
//
// Goal: the keo reader at least 3x assimp's throughput, its memory proportional to the file.
#include "LargeSceneText.h"
#include "model/SceneDataC.h"
#include "reader/SceneTextReaderC.h"

#include <benchmark/benchmark.h>

#ifdef KOLVANE_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include "model/SceneMeshC.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const size_t SCENE_BYTES = 20u * 1024 * 1024 + 1;

// The generated file, written once per run and removed at exit.
class SceneFile {
public:
  SceneFile()
  {
    const char* dir = getenv("TMPDIR");
    m_path = std::string(dir && *dir ? dir : "/tmp") + "/kolvane-bench-" + std::to_string(getpid()) + ".ase";
    m_size = write_large_scene_text(m_path, SCENE_BYTES);
  }
  ~SceneFile() { remove(m_path.c_str()); }
  const std::string& path() const { return m_path; }
  size_t size() const { return m_size; }

private:
  std::string m_path;
  size_t m_size = 0;
};

const SceneFile& scene_file()
{
  static SceneFile file;
  return file;
}

struct ReadCounts {
  size_t vertices = 0;
  size_t faces = 0;
};

// Reads with the keo reader and releases what was read.
ReadCounts read_keo(const std::string& path)
{
  ReadCounts counts;
  SceneTextReaderC reader;
  if (!reader.read(path.c_str(), nullptr))
    return counts;
  SceneDataC scene;
  reader.take_scene(scene);
  for (SceneMeshC* mesh : scene.meshes) {
    counts.vertices += static_cast<size_t>(mesh->get_vertex_count());
    counts.faces += static_cast<size_t>(mesh->get_face_count());
  }
  return counts;
}

#ifdef KOLVANE_BENCH_ASSIMP
// Reads with assimp's importer (no post-processing steps) and releases what was read.
ReadCounts read_assimp(const std::string& path)
{
  ReadCounts counts;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  for (unsigned i = 0; scene && i < scene->mNumMeshes; ++i) {
    counts.vertices += scene->mMeshes[i]->mNumVertices;
    counts.faces += scene->mMeshes[i]->mNumFaces;
  }
  return counts;
}
#endif

typedef ReadCounts (*ReadFunction)(const std::string&);

ReadFunction reader_named(const char* name)
{
  if (strcmp(name, "keo") == 0)
    return read_keo;
#ifdef KOLVANE_BENCH_ASSIMP
  if (strcmp(name, "assimp") == 0)
    return read_assimp;
#endif
  return nullptr;
}

void read_scene(benchmark::State& state, const char* side)
{
  const ReadFunction read = reader_named(side);
  const SceneFile& file = scene_file();
  if (file.size() == 0) {
    state.SkipWithError("the scene file could not be written");
    return;
  }
  ReadCounts counts;
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (auto _ : state) {
    counts = read(file.path());
    if (counts.vertices == 0) {
      state.SkipWithError("the file was not read");
      return;
    }
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  // Processor time of the calling thread alone per read: the part the read cannot hand off.
  const double thread_seconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  state.counters["calling_thread_ms"] = thread_seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  state.counters["vertices"] = static_cast<double>(counts.vertices);
  state.counters["faces"] = static_cast<double>(counts.faces);
}

#ifdef KOLVANE_BENCH_ASSIMP
// Both readers in turns, the one going first swapped every iteration, so that both meet the
// same state of a shared machine: each side's wall-clock milliseconds a read (keo_ms,
// assimp_ms) and assimp's time over keo's (speedup).
void read_in_turns(benchmark::State& state)
{
  const SceneFile& file = scene_file();
  if (file.size() == 0) {
    state.SkipWithError("the scene file could not be written");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration keo{}, assimp{};
  bool keo_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool keo_turn = (turn == 0) == keo_first;
      const Clock::time_point start = Clock::now();
      const ReadCounts counts = keo_turn ? read_keo(file.path()) : read_assimp(file.path());
      (keo_turn ? keo : assimp) += Clock::now() - start;
      if (counts.vertices == 0) {
        state.SkipWithError("the file was not read");
        return;
      }
    }
    keo_first = !keo_first;
  }
  const double reads = static_cast<double>(state.iterations());
  const double keo_ms = std::chrono::duration<double, std::milli>(keo).count() / reads;
  const double assimp_ms = std::chrono::duration<double, std::milli>(assimp).count() / reads;
  state.counters["keo_ms"] = keo_ms;
  state.counters["assimp_ms"] = assimp_ms;
  state.counters["speedup"] = keo_ms > 0.0 ? assimp_ms / keo_ms : 0.0;
}
#endif

// Kilobytes of one "Vm..." line of /proc/self/status.
long status_kb(const char* field)
{
  FILE* status = fopen("/proc/self/status", "r");
  if (!status)
    return -1;
  char line[256];
  long kb = -1;
  const size_t length = strlen(field);
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, field, length) == 0 && line[length] == ':') {
      kb = atol(line + length + 1);
      break;
    }
  }
  fclose(status);
  return kb;
}

// One read in this process: answers the rise of its peak resident size in kB, or -1, and
// the read's wall-clock time in `micros`.
long read_once(const char* side, const char* path, long& micros)
{
  const ReadFunction read = reader_named(side);
  if (!read)
    return -1;
  // Resets the peak to the current resident size, so that only the read counts.
  if (FILE* clear = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", clear);
    fclose(clear);
  }
  const long before = status_kb("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  if (read(path).vertices == 0)
    return -1;
  micros = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  return status_kb("VmHWM") - before;
}

// Starts this program again to read the file once: answers the rise of its peak resident
// size in kB (-1 when it failed) and the read's wall-clock time in `micros`.
long read_in_fresh_process(const char* side, const std::string& path, long& micros)
{
  const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --read-once " + side + " '" + path + "'";
  long growth_kb = -1;
  if (FILE* child = popen(command.c_str(), "r")) {
    if (fscanf(child, "%ld %ld", &growth_kb, &micros) != 2)
      growth_kb = -1;
    if (pclose(child) != 0)
      growth_kb = -1;
  }
  return growth_kb;
}

void peak_memory(benchmark::State& state, const char* side)
{
  const SceneFile& file = scene_file();
  if (file.size() == 0) {
    state.SkipWithError("the scene file could not be written");
    return;
  }
  long growth_kb = -1;
  long micros = 0;
  for (auto _ : state)
    growth_kb = read_in_fresh_process(side, file.path(), micros);
  if (growth_kb < 0) {
    state.SkipWithError("the fresh process did not read the file");
    return;
  }
  state.counters["peak_MB"] = static_cast<double>(growth_kb) * 1024.0 / 1e6;
  state.counters["per_file_byte"] = static_cast<double>(growth_kb) * 1024.0 / static_cast<double>(file.size());
  state.counters["first_read_ms"] = static_cast<double>(micros) / 1000.0;
}

#ifdef KOLVANE_BENCH_ASSIMP
// The first read of a process, as a program loading a scene meets it (nothing allocated by
// an earlier read at hand): fresh processes of both sides in turns, the median of each
// side's reads (keo_ms, assimp_ms) and their ratio (speedup).
void first_read_in_turns(benchmark::State& state)
{
  const SceneFile& file = scene_file();
  if (file.size() == 0) {
    state.SkipWithError("the scene file could not be written");
    return;
  }
  std::vector<double> keo, assimp;
  for (auto _ : state) {
    for (const char* side : {"keo", "assimp"}) {
      long micros = 0;
      if (read_in_fresh_process(side, file.path(), micros) < 0) {
        state.SkipWithError("the fresh process did not read the file");
        return;
      }
      (strcmp(side, "keo") == 0 ? keo : assimp).push_back(static_cast<double>(micros) / 1000.0);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["keo_ms"] = median(keo);
  state.counters["assimp_ms"] = median(assimp);
  state.counters["speedup"] = median(keo) > 0.0 ? median(assimp) / median(keo) : 0.0;
}
#endif

} // namespace

BENCHMARK_CAPTURE(read_scene, keo, "keo")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(peak_memory, keo, "keo")->Iterations(1)->Unit(benchmark::kMillisecond);
#ifdef KOLVANE_BENCH_ASSIMP
BENCHMARK_CAPTURE(read_scene, assimp, "assimp")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(peak_memory, assimp, "assimp")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(read_in_turns)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();
BENCHMARK(first_read_in_turns)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char** argv)
{
  // The fresh process of peak_memory: --read-once SIDE FILE prints the rise in kB.
  if (argc == 4 && strcmp(argv[1], "--read-once") == 0) {
    long micros = 0;
    const long growth_kb = read_once(argv[2], argv[3], micros);
    printf("%ld %ld\n", growth_kb, micros);
    return 0;
  }
  // --write-scene FILE writes the generated scene, for profiling one side by hand.
  if (argc == 3 && strcmp(argv[1], "--write-scene") == 0)
    return write_large_scene_text(argv[2], SCENE_BYTES) > 0 ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

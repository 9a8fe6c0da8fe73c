// Programs keeping runs into one PostgreSQL server at once, as a plant's benches do: PROGRAMS
// copies of the real program (kelvatrix --batch --simulate, each with its own folder,
// data source and instance), each downloading ROUNDS runs of 600 readings one after the
// other and keeping them into a server started for the measurement. Then every run and
// every reading must be there, with distinct ids, each run whole; the bench fails when
// one is not. It reports the time a program took per run at once, and alone (one program
// the same way), and their ratio.
// Usage: parallel_keep_bench [PROGRAMS [ROUNDS]]   (default 8 programs, 3 rounds)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc.h"
#include "postgres_test_server.h"
#include "store/record_store.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs one program to its end, in `folder`; its exit status.
int RunProgram(const std::string& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> environment;
  for (char** each = environ; *each; ++each) {
    const std::string entry = *each;
    if (entry.rfind("ODBCINI=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.push_back(entry);
  }
  environment.push_back("ODBCINI=" + folder + "/odbc.ini");
  environment.push_back("XDG_RUNTIME_DIR=" + folder);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> argv{const_cast<char*>(KELVATRIX_EXECUTABLE)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::string log = folder + "/batch.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `programs` programs at once, `rounds` downloads each; the seconds it took, or a negative
// number when a program failed.
double Wave(const std::string& root, const std::string& connection, int programs, int rounds, const char* prefix) {
  std::vector<std::thread> threads;
  std::vector<int> failures(static_cast<std::size_t>(programs));
  const auto start = Clock::now();
  for (int p = 0; p < programs; ++p) {
    threads.emplace_back([&, p] {
      const std::string folder = root + "/" + prefix + std::to_string(p);
      std::filesystem::create_directories(folder);
      for (int r = 0; r < rounds; ++r) {
        const std::string tag = std::string(prefix) + "-" + std::to_string(p);
        if (RunProgram(folder, {"--batch", "--simulate", "--records", connection, "--asset", tag, "--temperature",
                                "30", "--operator", tag}) != 0) {
          ++failures[static_cast<std::size_t>(p)];
          std::fprintf(stderr, "program %s failed; see %s/batch.log\n", tag.c_str(), folder.c_str());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const int failed : failures) {
    if (failed) return -1;
  }
  return seconds;
}

std::int64_t Count(kelvatrix::OdbcConnection& connection, const std::string& sql) {
  kelvatrix::OdbcStatement statement(connection, sql);
  statement.Execute();
  const auto row = statement.Fetch();
  return row && (*row)[0] ? std::stoll(*(*row)[0]) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int programs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string connection = kelvatrix::test::FreshPostgresDatabase();
  { kelvatrix::RecordStore tables(connection); }
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kx-parallel-" + std::to_string(getpid()));

  const double alone = Wave(root.string(), connection, 1, rounds, "alone");
  const double together = Wave(root.string(), connection, programs, rounds, "bench");
  if (alone < 0 || together < 0) return 1;

  kelvatrix::OdbcConnection check(connection);
  const std::int64_t runs = static_cast<std::int64_t>(programs + 1) * rounds;
  const std::int64_t keptRuns = Count(check, "SELECT COUNT(*) FROM testrun");
  const std::int64_t distinctIds = Count(check, "SELECT COUNT(DISTINCT id) FROM testrun");
  const std::int64_t readings = Count(check, "SELECT COUNT(*) FROM testreading");
  const std::int64_t partial = Count(
      check, "SELECT COUNT(*) FROM (SELECT run_id FROM testreading GROUP BY run_id HAVING COUNT(*) <> 600) AS r");
  const std::int64_t perAsset = Count(
      check, "SELECT COUNT(*) FROM (SELECT asset_id FROM testrun GROUP BY asset_id HAVING COUNT(*) <> " +
                 std::to_string(rounds) + ") AS a");
  std::printf("%d programs at once, %d runs each: %lld of %lld runs kept, %lld distinct ids, %lld of %lld readings, "
              "%lld runs not whole, %lld assets with another number of runs\n",
              programs, rounds, static_cast<long long>(keptRuns), static_cast<long long>(runs),
              static_cast<long long>(distinctIds), static_cast<long long>(readings), static_cast<long long>(runs * 600),
              static_cast<long long>(partial), static_cast<long long>(perAsset));
  std::printf("a download kept: %.2f s alone, %.2f s with %d programs at once (x %.2f); %.1f runs a second together\n",
              alone / rounds, together / rounds, programs, together / alone, programs * rounds / together);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  const bool whole = keptRuns == runs && distinctIds == runs && readings == runs * 600 && partial == 0 && perAsset == 0;
  return whole ? 0 : 1;
}

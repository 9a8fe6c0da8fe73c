/*
 * Starts one PostgreSQL server per test program through postgres_server.sh and makes databases on
 * it. FreshPostgresDatabase builds the Server on its first call, under a lock, then connects with
 * the string the script printed and creates one new database per call.
 */
#include "postgres_test_server.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/odbc.h"

namespace kelvatrix::test {
namespace {

struct Server {
  std::string dir;
  std::string connection;  // to its "postgres" database

  Server() {
    // In /tmp, not under TMPDIR: the server's socket path may not pass 107 bytes.
    std::string pattern = "/tmp/kx-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the PostgreSQL server");
    dir = pattern;
    // Watched: a test program that crashes or is killed does not leave the server running.
    const std::string command = std::string(KELVATRIX_SOURCE_DIR "/tests/support/postgres_server.sh start '") + dir +
                                "/server' --watch " + std::to_string(getpid()) + " 2>&1";
    // On success the script's output, stderr included, is the connection string itself.
    FILE* output = popen(command.c_str(), "r");
    if (!output) throw std::runtime_error("the PostgreSQL server could not be started");
    std::array<char, 4096> buffer{};
    std::string said;
    while (std::fgets(buffer.data(), buffer.size(), output)) said += buffer.data();
    const int status = pclose(output);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    // Output not starting with Driver= counts as failure even when the exit status is 0.
    if (status != 0 || said.find("Driver=") != 0) {
      // A constructor that throws gets no destructor call, so the server is stopped here.
      Stop();
      throw std::runtime_error("the PostgreSQL server did not start: " + said);
    }
    connection = said;
  }
  ~Server() { Stop(); }
  void Stop() {
    // A cleared dir marks a stopped server, so the destructor's Stop after this one does nothing.
    if (dir.empty()) return;
    const std::string command =
        std::string(KELVATRIX_SOURCE_DIR "/tests/support/postgres_server.sh stop '") + dir + "/server' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the PostgreSQL server in %s did not stop\n", dir.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    dir.clear();
  }
};

}  // namespace

std::string FreshPostgresDatabase() {
  static std::mutex guard;
  const std::lock_guard lock(guard);
  // If its constructor throws, the next call tries to start the server again.
  static Server server;  // stopped when the program ends
  static int made = 0;
  const std::string name = "kelvatrix_test_" + std::to_string(++made);
  OdbcConnection connection(server.connection);
  connection.Execute("CREATE DATABASE " + name);
  std::string fresh = server.connection;
  // Database=postgres becomes, for example, Database=kelvatrix_test_1 on the first call.
  const auto at = fresh.find("Database=postgres");
  fresh.replace(at, std::string("Database=postgres").size(), "Database=" + name);
  return fresh;
}

}  // namespace kelvatrix::test

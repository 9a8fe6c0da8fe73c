#pragma once
// All the program's work on the test records, on one thread of its own beside the window:
// keeping a download, the changes made in Run record... and the records window, and every
// read. A server that answers slowly, or not at all (a plant server behind a dead route
// holds a connection for the 15-s login timeout), never holds the window's thread.
//
// Jobs run in the order they were asked, on the worker's own connection, made on its
// thread and made again after a failure (a server restarted). Each answer comes back
// through the program's message loop, and only while whoever asked is still there. A read
// that names a key gives way to a newer one of the same key not yet begun: arrowing down
// the assets reads where the operator stops. Once a job that changed the records has
// answered, everyone who follows the records is told, to show them anew.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"
#include "store/record_store.h"

namespace kelvatrix {

class RecordsWorker {
 public:
  // What a job does on the worker's thread; the answer it gives runs on the window's.
  using Answer = std::function<void()>;
  using Work = std::function<Answer(RecordStore& store)>;
  using Failed = std::function<void(const std::string& error)>;
  enum class Kind { Read, Change };

  RecordsWorker(std::string connection, MessageLoop& loop);
  // Ends the worker's thread. A job under way is let go rather than waited for: a server
  // that does not answer must not hold the window, or the program, closing.
  ~RecordsWorker();
  RecordsWorker(const RecordsWorker&) = delete;
  RecordsWorker& operator=(const RecordsWorker&) = delete;

  const std::string& Connection() const { return connection_; }

  // Runs `work` after every job asked before it. Its answer, or `failed` with what went
  // wrong in words ("could not connect ...: ..."), runs on the window's thread while
  // `asker` lives. A Read with a `key` replaces one of the same key still waiting.
  void Ask(const std::weak_ptr<void>& asker, Kind kind, Work work, Failed failed, const std::string& key = {});

  // Jobs asked and not yet answered (those of askers gone too).
  int Pending() const { return pending_; }
  // Whether a job waits on the database now, and since when: a window says so.
  bool Busy() const;

  // `changed` runs on the window's thread after every job that changed the records
  // answered, while `follower` lives.
  void Follow(const std::weak_ptr<void>& follower, std::function<void()> changed);

  // Workers let go in the middle of a job whose job has not ended yet.
  static int LetGoAndStillWorking();

 private:
  struct Job {
    std::weak_ptr<void> asker;
    Kind kind = Kind::Read;
    Work work;
    Failed failed;
    std::string key;
  };
  // What the thread works with; it may outlive the worker.
  struct Shared {
    Shared(std::string connectionString, MessageLoop& messageLoop)
        : connection(std::move(connectionString)), loop(messageLoop) {}
    std::string connection;
    MessageLoop& loop;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    bool letGo = false;
    std::unique_ptr<RecordStore> store;  // the thread's own connection
    // Where answers go: the worker's window-side half, while the worker lives.
    std::function<void(Answer, bool changed)> deliver;
  };
  static void Run(const std::shared_ptr<Shared>& shared);
  void Delivered(bool changed);

  std::string connection_;
  MessageLoop& loop_;
  int pending_ = 0;
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> followers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// The program's last step: `code`, returned from main. While a worker let go still waits
// on a server the process ends here, without the libraries' own ends, which would take
// the driver's state from under that job.
int ProgramEnd(int code);

}  // namespace kelvatrix

#pragma once
// The records window's reading on a thread of its own: the assets with their last tests
// and one asset's runs, read while the window goes on drawing and answering the operator
// (a server's connection alone takes 25 to 40 ms, an unreachable one far longer). Each
// answer is handed to the user-interface thread through its message loop. A request not
// yet begun gives way to a newer one: arrowing down the assets reads where the operator
// stops, not every asset passed.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"
#include "store/record_store.h"

namespace kelvatrix {

struct RecordsRead {
  std::uint64_t request = 0;
  bool assetsRead = false;  // the assets were asked for, and are in `assets`
  std::vector<AssetSummary> assets;
  std::optional<Asset> selected;  // the asset asked for, when it is still in the records
  std::vector<TestRun> runs;      // its runs, oldest first
  std::string error;              // what failed, in words; empty when everything was read
};

class RecordsReader {
 public:
  using Answer = std::function<void(RecordsRead)>;

  // `answer` runs on the user-interface thread, through `loop`, never after the reader is gone.
  RecordsReader(std::string connection, MessageLoop& loop, Answer answer);
  // Ends the reader's thread. One in the middle of a read is let go rather than waited
  // for: a server that does not answer must not hold the window, or the program, closing.
  ~RecordsReader();
  RecordsReader(const RecordsReader&) = delete;
  RecordsReader& operator=(const RecordsReader&) = delete;

  // Asks for the assets (when `assets`) and the runs of `asset`; returns the request's
  // number, which its answer carries.
  std::uint64_t Read(bool assets, std::optional<std::int64_t> asset);

  // Readers let go in the middle of a read whose read has not ended yet.
  static int LetGoAndStillReading();

 private:
  struct Request {
    std::uint64_t number = 0;
    bool assets = false;
    std::optional<std::int64_t> asset;
  };
  // What the thread works with; it may outlive the reader.
  struct Shared {
    Shared(std::string connectionString, MessageLoop& messageLoop, std::weak_ptr<Answer> answerTo)
        : connection(std::move(connectionString)), loop(messageLoop), answer(std::move(answerTo)) {}
    std::string connection;
    MessageLoop& loop;
    std::weak_ptr<Answer> answer;
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Request> pending;
    std::uint64_t last = 0;
    bool busy = false;
    bool stopping = false;
    bool letGo = false;
    std::unique_ptr<RecordStore> store;  // the thread's own connection
  };
  static void Work(const std::shared_ptr<Shared>& shared);
  static RecordsRead ReadNow(Shared& shared, const Request& request);

  std::shared_ptr<Answer> answer_;  // posted answers hold it weakly
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// The program's last step: `code`, returned from main. While a reader let go still waits
// on a server the process ends here, without the libraries' own ends, which would take
// the driver's state from under that read.
int ProgramEnd(int code);

}  // namespace kelvatrix

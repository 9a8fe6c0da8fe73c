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
  // Waits for a read under way to end.
  ~RecordsReader();
  RecordsReader(const RecordsReader&) = delete;
  RecordsReader& operator=(const RecordsReader&) = delete;

  // Asks for the assets (when `assets`) and the runs of `asset`; returns the request's
  // number, which its answer carries.
  std::uint64_t Read(bool assets, std::optional<std::int64_t> asset);

 private:
  struct Request {
    std::uint64_t number = 0;
    bool assets = false;
    std::optional<std::int64_t> asset;
  };
  void Work();
  RecordsRead ReadNow(const Request& request);

  std::string connection_;
  MessageLoop& loop_;
  std::shared_ptr<Answer> answer_;  // posted answers hold it weakly
  std::unique_ptr<RecordStore> store_;  // the reader thread's own connection
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;
  std::uint64_t last_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above is there
};

}  // namespace kelvatrix

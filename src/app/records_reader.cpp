#include "app/records_reader.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace kelvatrix {
namespace {

std::atomic<int> letGoAndReading{0};

}  // namespace

int RecordsReader::LetGoAndStillReading() { return letGoAndReading.load(); }

int ProgramEnd(int code) {
  if (RecordsReader::LetGoAndStillReading() == 0) return code;
  std::fflush(nullptr);
  std::_Exit(code);
}

RecordsReader::RecordsReader(std::string connection, MessageLoop& loop, Answer answer)
    : answer_(std::make_shared<Answer>(std::move(answer))),
      shared_(std::make_shared<Shared>(std::move(connection), loop, answer_)),
      thread_([shared = shared_] { Work(shared); }) {}

RecordsReader::~RecordsReader() {
  bool busy = false;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    busy = shared_->busy;
    if (busy) {
      shared_->letGo = true;
      ++letGoAndReading;
    }
  }
  shared_->wake.notify_one();
  // A read under way ends on its own, answers nobody, and lets its connection go.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

std::uint64_t RecordsReader::Read(bool assets, std::optional<std::int64_t> asset) {
  std::uint64_t number = 0;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    number = ++shared_->last;
    shared_->pending = Request{number, assets, asset};
  }
  shared_->wake.notify_one();
  return number;
}

void RecordsReader::Work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || shared->pending.has_value(); });
      if (shared->stopping) return;
      request = *shared->pending;
      shared->pending.reset();
      shared->busy = true;
    }
    RecordsRead read = ReadNow(*shared, request);
    // Posted under the lock: once the reader has said stop, the loop may be gone.
    const std::lock_guard<std::mutex> lock(shared->mutex);
    shared->busy = false;
    if (shared->letGo) --letGoAndReading;
    if (shared->stopping) return;
    shared->loop.Post([answer = shared->answer, read = std::move(read)]() mutable {
      if (const std::shared_ptr<Answer> alive = answer.lock()) (*alive)(std::move(read));
    });
  }
}

RecordsRead RecordsReader::ReadNow(Shared& shared, const Request& request) {
  RecordsRead read;
  read.request = request.number;
  const char* what = "The test records could not be read";
  try {
    // Made here, on the reader's thread, and again after a failure (a server restarted).
    if (!shared.store) shared.store = std::make_unique<RecordStore>(shared.connection);
    RecordStore& store = *shared.store;
    if (request.assets) {
      read.assets = store.AssetSummaries();
      read.assetsRead = true;
    }
    if (!request.asset) return read;
    what = "The asset's runs could not be read";
    // The asset as the list read it; asked for only when the list does not hold it.
    for (const AssetSummary& summary : read.assets) {
      if (summary.asset.id == *request.asset) read.selected = summary.asset;
    }
    if (!read.selected) read.selected = store.AssetById(*request.asset);
    if (read.selected) read.runs = store.RunsOf(*request.asset);
  } catch (const std::exception& error) {
    shared.store.reset();
    read = RecordsRead{};
    read.request = request.number;
    read.error = std::string(what) + ": " + error.what();
  }
  return read;
}

}  // namespace kelvatrix

#include "app/records_reader.h"

#include <exception>

namespace kelvatrix {

RecordsReader::RecordsReader(std::string connection, MessageLoop& loop, Answer answer)
    : connection_(std::move(connection)),
      loop_(loop),
      answer_(std::make_shared<Answer>(std::move(answer))),
      thread_([this] { Work(); }) {}

RecordsReader::~RecordsReader() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::uint64_t RecordsReader::Read(bool assets, std::optional<std::int64_t> asset) {
  std::uint64_t number = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    number = ++last_;
    pending_ = Request{number, assets, asset};
  }
  wake_.notify_one();
  return number;
}

void RecordsReader::Work() {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      request = *pending_;
      pending_.reset();
    }
    loop_.Post([answer = std::weak_ptr<Answer>(answer_), read = ReadNow(request)]() mutable {
      if (const std::shared_ptr<Answer> alive = answer.lock()) (*alive)(std::move(read));
    });
  }
}

RecordsRead RecordsReader::ReadNow(const Request& request) {
  RecordsRead read;
  read.request = request.number;
  const char* what = "The test records could not be read";
  try {
    // Made here, on the reader's thread, and again after a failure (a server restarted).
    if (!store_) store_ = std::make_unique<RecordStore>(connection_);
    if (request.assets) {
      read.assets = store_->AssetSummaries();
      read.assetsRead = true;
    }
    if (!request.asset) return read;
    what = "The asset's runs could not be read";
    // The asset as the list read it; asked for only when the list does not hold it.
    for (const AssetSummary& summary : read.assets) {
      if (summary.asset.id == *request.asset) read.selected = summary.asset;
    }
    if (!read.selected) read.selected = store_->AssetById(*request.asset);
    if (read.selected) read.runs = store_->RunsOf(*request.asset);
  } catch (const std::exception& error) {
    store_.reset();
    read = RecordsRead{};
    read.request = request.number;
    read.error = std::string(what) + ": " + error.what();
  }
  return read;
}

}  // namespace kelvatrix

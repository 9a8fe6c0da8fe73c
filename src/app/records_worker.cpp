#include "app/records_worker.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace kelvatrix {
namespace {

std::atomic<int> letGoAndWorking{0};

}  // namespace

int RecordsWorker::LetGoAndStillWorking() { return letGoAndWorking.load(); }

int ProgramEnd(int code) {
  if (RecordsWorker::LetGoAndStillWorking() == 0) return code;
  std::fflush(nullptr);
  std::_Exit(code);
}

RecordsWorker::RecordsWorker(std::string connection, MessageLoop& loop)
    : connection_(connection), loop_(loop), shared_(std::make_shared<Shared>(std::move(connection), loop)) {
  // Answers reach this worker through its message loop only while it lives.
  shared_->deliver = [&loop, alive = std::weak_ptr<bool>(alive_), self = this](Answer answer, bool changed) {
    loop.Post([alive, self, answer = std::move(answer), changed] {
      if (alive.expired()) return;
      if (answer) answer();
      self->Delivered(changed);
    });
  };
  thread_ = std::thread([shared = shared_] { Run(shared); });
}

RecordsWorker::~RecordsWorker() {
  bool busy = false;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->jobs.clear();
    busy = shared_->busy;
    if (busy) {
      shared_->letGo = true;
      ++letGoAndWorking;
    }
  }
  shared_->wake.notify_one();
  // A job under way ends on its own, answers nobody, and lets its connection go.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void RecordsWorker::Ask(const std::weak_ptr<void>& asker, Kind kind, Work work, Failed failed, const std::string& key) {
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (kind == Kind::Read && !key.empty()) {
      for (auto job = shared_->jobs.begin(); job != shared_->jobs.end(); ++job) {
        if (job->kind == Kind::Read && job->key == key) {
          // The newer read takes the older one's place in the line: it answers for both.
          *job = Job{asker, kind, std::move(work), std::move(failed), key};
          return;
        }
      }
    }
    shared_->jobs.push_back({asker, kind, std::move(work), std::move(failed), key});
    ++pending_;
  }
  shared_->wake.notify_one();
}

bool RecordsWorker::Busy() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->busy;
}

void RecordsWorker::Follow(const std::weak_ptr<void>& follower, std::function<void()> changed) {
  followers_.emplace_back(follower, std::move(changed));
}

void RecordsWorker::Delivered(bool changed) {
  --pending_;
  if (!changed) return;
  std::erase_if(followers_, [](const auto& follower) { return follower.first.expired(); });
  // A copy: a follower may follow or be let go while it is told.
  const auto followers = followers_;
  for (const auto& [follower, told] : followers) {
    if (!follower.expired()) told();
  }
}

void RecordsWorker::Run(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->stopping) break;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      shared->busy = true;
    }
    Answer answer;
    bool changed = false;
    try {
      // Made here, on the worker's thread, and again after a failure (a server restarted).
      if (!shared->store) shared->store = std::make_unique<RecordStore>(shared->connection);
      Answer done = job.work(*shared->store);
      changed = job.kind == Kind::Change;
      answer = [asker = job.asker, done = std::move(done)] {
        if (!asker.expired() && done) done();
      };
    } catch (const std::exception& error) {
      shared->store.reset();
      answer = [asker = job.asker, failed = std::move(job.failed), what = std::string(error.what())] {
        if (!asker.expired() && failed) failed(what);
      };
      // A change that failed half way may still have changed something: shown anew.
      changed = job.kind == Kind::Change;
    }
    // A SQLite file is let go between jobs: its connection costs a millisecond, and held
    // it would keep locks on the program's own database file while a dialog of the window
    // may read that folder (closing any descriptor of the file drops the process's locks).
    bool idle = false;
    {
      const std::lock_guard<std::mutex> lock(shared->mutex);
      idle = shared->jobs.empty();
    }
    if (idle && shared->store && shared->store->Dialect().kind != DatabaseDialect::Kind::PostgreSQL) {
      shared->store.reset();
    }
    // Delivered under the lock: once the worker has said stop, the loop may be gone.
    const std::lock_guard<std::mutex> lock(shared->mutex);
    shared->busy = false;
    if (shared->stopping) break;
    shared->deliver(std::move(answer), changed);
  }
  // The connection goes on this thread; a worker let go counts as ended only once it has
  // gone, so that a program ending normally never runs the driver's own ends under it.
  shared->store.reset();
  bool letGo = false;
  {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    letGo = shared->letGo;
  }
  if (letGo) --letGoAndWorking;
}

}  // namespace kelvatrix

#pragma once
// The profiles window, without a window system: every profile a run may be judged by (the
// built-in ones, then the plant's own, kept in the records so that every bench shares
// them), the selected one's criteria in words, and what the operator does with them: a
// copy made into a plant's own, a plant's own changed or deleted, and the runs a profile
// judges judged again by it as it is now, after saying how many change verdict. A change
// to a profile never re-judges a run by itself. Everything goes through the records
// worker; each front end's window is a skin over this one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/record_forms.h"
#include "app/records_worker.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"
#include "store/profile_record.h"

namespace kelvatrix {

class ProfilesWindow {
 public:
  static constexpr const char* kCaption = "Profiles";

  ProfilesWindow(RecordsWorker& worker, Dialogs& dialogs, NumberFormat numbers = {});
  ProfilesWindow(const ProfilesWindow&) = delete;
  ProfilesWindow& operator=(const ProfilesWindow&) = delete;

  // The window is to be shown anew.
  void SetShown(std::function<void()> shown) { shown_ = std::move(shown); }
  void Refresh();
  bool Reading() const { return reading_; }
  // Why the profiles cannot be read now; empty: they can. What was shown stays.
  const std::string& Unreachable() const { return unreachable_; }

  // The profiles as listed: the built-in ones first, then the plant's own by name.
  const std::vector<Profile>& Profiles() const { return profiles_; }
  static const std::vector<std::string>& ColumnTitles();
  std::vector<std::string> Columns(const Profile& profile) const;
  // A profile's criteria, a line each ("Base temperature: 20 °C").
  std::vector<std::string> Details(const Profile& profile) const;
  // The row to select once shown: the profile just made or changed, else the one named
  // `shown` (selected before), else the first.
  std::size_t RowToSelect(const std::string& shown);

  // The commands; each returns false where the operator cancelled or nothing could start.
  // A copy of the profile at `row`, named and changed in the form, kept as a plant's own.
  bool Copy(std::size_t row, FormDialogs& forms);
  // A plant's own profile changed (its version counted up); a built-in one is refused
  // with a word on copying it. The runs it judges are then offered to be judged again.
  bool Change(std::size_t row, FormDialogs& forms);
  // A plant's own profile deleted after a question; refused while an asset names it.
  bool Delete(std::size_t row);
  // The runs of every asset judged by the profile at `row`, judged again by it as it is
  // now, once the operator has been told how many change verdict and said yes.
  bool JudgeRunsAgain(std::size_t row);

 private:
  void Read();
  void Show();
  std::optional<Profile> AskProfile(const std::string& caption, const Profile& start, FormDialogs& forms,
                                    const std::string& renamedFrom);
  void Keep(const Profile& profile, const std::string& renamedFrom, bool offerJudging);
  void JudgeAgainAndKeep(const std::string& name);
  void Failed(const std::string& what, const std::string& error);

  RecordsWorker& worker_;
  Dialogs& dialogs_;
  NumberFormat numbers_;
  std::function<void()> shown_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<Profile> profiles_;
  std::string select_;  // the name of the profile to select once read
  bool reading_ = false;
  std::string unreachable_;
};

}  // namespace kelvatrix

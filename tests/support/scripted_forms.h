#pragma once
// Forms answered by a test: each form shown takes the next answer (fields filled by label,
// then OK; or Cancel), and is kept as it was shown. A form with no answer left is cancelled.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/record_forms.h"

namespace kelvatrix::test {

class ScriptedForms : public FormDialogs {
 public:
  // The next form: these fields typed, then OK.
  ScriptedForms& Fill(std::map<std::string, std::string> values) {
    answers_.push_back({std::move(values), true});
    return *this;
  }
  ScriptedForms& Cancel() {
    answers_.push_back({{}, false});
    return *this;
  }

  bool Edit(Form& form) override {
    shown.push_back(form);
    if (answers_.empty()) return false;
    const Answer answer = answers_.front();
    answers_.pop_front();
    for (const auto& [label, value] : answer.values) form.Field(label).value = value;
    return answer.ok;
  }

  std::vector<Form> shown;

 private:
  struct Answer {
    std::map<std::string, std::string> values;
    bool ok;
  };
  std::deque<Answer> answers_;
};

}  // namespace kelvatrix::test

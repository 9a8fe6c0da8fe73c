/*
 * Checks how error text gets its closing full stop, and how ScriptedDialogs records each box,
 * answers from its queue first and passes a line to its callback.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"

namespace kelvatrix {
namespace {

TEST(StandardErrorText, AppendsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  const struct {
    const char* message;
    // A full stop is added only when the last character sorts after '.': '2' does, so "version 2"
    // gains one, while a quote, ')', '!' and '.' itself do not; empty text stays empty.
    const char* shown;
  } cases[] = {
      {"database is locked", "database is locked."},
      {"Field 'x' not found", "Field 'x' not found."},
      {"Failed to set data for 'DBQ'", "Failed to set data for 'DBQ'"},  // ' sorts before .
      {"already ends.", "already ends."},
      {"really!", "really!"},
      {"(code 5)", "(code 5)"},
      {"version 2", "version 2."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StandardErrorText(c.message), c.shown) << c.message;
}

// The program's own sentences around a driver's text: one stop, never "socket?.".
TEST(EndOfSentence, OneFullStopWhateverTheTextEndsWith) {
  const struct {
    const char* said;
    // Unlike StandardErrorText, only '.', '?' or '!' as the last character prevents the stop, so a
    // quote gets one and empty text becomes a lone '.'.
    const char* sentence;
  } cases[] = {
      {"database is locked", "database is locked."},
      {"accepting connections on that socket?", "accepting connections on that socket?"},
      {"ended.", "ended."},
      {"no!", "no!"},
      {"for 'DBQ'", "for 'DBQ'."},
      {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(EndOfSentence(c.said), c.sentence) << c.said;
}

TEST(ScriptedDialogs, RecordsEveryBoxAndAnswersFromTheQueueThenByDefault) {
  std::vector<std::string> lines;
  ScriptedDialogs dialogs([&](const std::string& line) { lines.push_back(line); });
  // The one queued answer serves the first box; the second, with nothing left in the queue, gets
  // Yes.
  dialogs.QueueAnswer(box::kResultNo);

  EXPECT_EQ(dialogs.MessageBox("Replace?", "Confirm", box::kQuestionDefaultNo), box::kResultNo);
  EXPECT_EQ(dialogs.MessageBox("Replace?", "Confirm", box::kQuestion), box::kResultYes);
  ShowStandardError(dialogs, "Kelvatrix", "two\rlines");

  ASSERT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_EQ(dialogs.Shown()[2].text, "two\rlines.");
  EXPECT_EQ(dialogs.Shown()[2].caption, "Kelvatrix");
  EXPECT_EQ(dialogs.Shown()[2].flags, 16);
  // The recorded box keeps the carriage return, while the line given to the callback joins caption
  // and text and shows the return as a space.
  EXPECT_EQ(lines.back(), "Kelvatrix: two lines.");
}

}  // namespace
}  // namespace kelvatrix

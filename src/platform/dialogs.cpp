/*
 * Gives message text a sentence ending and shows errors through the Dialogs interface.
 */
#include "platform/dialogs.h"

namespace kelvatrix {

std::string StandardErrorText(std::string_view message) {
  std::string text(message);
  // Compares unsigned bytes: '?' gets a full stop ("Why?" becomes "Why?."), '!' and ')' do not.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string EndOfSentence(std::string_view text) {
  std::string sentence(text);
  if (sentence.empty() || (sentence.back() != '.' && sentence.back() != '?' && sentence.back() != '!')) sentence += '.';
  return sentence;
}

void ShowStandardError(Dialogs& dialogs, const std::string& applicationTitle,
                       std::string_view message) {
  dialogs.MessageBox(StandardErrorText(message), applicationTitle, box::kError);
}

}  // namespace kelvatrix

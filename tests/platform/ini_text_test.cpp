/*
 * Checks SetIniSection, which writes a named section's keys into INI text while leaving every
 * other line as it was, and IniCanHold, which tells whether a value can be written into such text
 * and read back unchanged.
 */
#include "platform/ini_text.h"

#include <gtest/gtest.h>

namespace kelvatrix {
namespace {

const IniEntries kEntries = {{"Driver", "/lib/d.so"}, {"Database", "/data/kelvatrix.db"}};

TEST(SetIniSection, KeepsEveryOtherLineByteForByte) {
  const struct {
    const char* name;
    const char* before;
    // Section and key names match in any case; a found key is rewritten in the given case without
    // spaces, a missing one goes after the section's last non-blank line, a new section follows a
    // blank line, and the file's line ending is reused.
    const char* after;
  } cases[] = {
      {"empty file", "", "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"other sources and comments",
       "; my sources\n[other]\nDriver = SQLite3   \n# keep me\nDatabase = /x.db\n",
       "; my sources\n[other]\nDriver = SQLite3   \n# keep me\nDatabase = /x.db\n\n"
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"no final line break", "[other]\nA=1",
       "[other]\nA=1\n\n[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"existing section updated in place, other keys and comments kept",
       "[a]\nX=1\n\n[KELVATRIX]\n; ours\ndatabase = /old.db\nTrace=Yes\n\n[b]\nY=2\n",
       "[a]\nX=1\n\n[KELVATRIX]\n; ours\nDatabase=/data/kelvatrix.db\nTrace=Yes\n"
       "Driver=/lib/d.so\n\n[b]\nY=2\n"},
      {"repeated key keeps its first place only",
       "[kelvatrix]\nDriver=a\nDriver=b\nDatabase=c\n",
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"same name in another section untouched",
       "[other]\nDriver=keep\n[kelvatrix]\n",
       "[other]\nDriver=keep\n[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"section last, without final line break", "[kelvatrix]\nDriver=old",
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
      {"CRLF file stays CRLF", "[a]\r\nX=1\r\n",
       "[a]\r\nX=1\r\n\r\n[kelvatrix]\r\nDriver=/lib/d.so\r\nDatabase=/data/kelvatrix.db\r\n"},
      {"two sections of our name: the first, which the driver manager reads, is ours",
       "[kelvatrix]\nDriver=old\n[kelvatrix]\nDriver=later\nDatabase=later.db\n",
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n[kelvatrix]\nDriver=later\nDatabase=later.db\n"},
      {"already current: unchanged",
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n",
       "[kelvatrix]\nDriver=/lib/d.so\nDatabase=/data/kelvatrix.db\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetIniSection(c.before, "kelvatrix", kEntries), c.after) << c.name;
  }
}

// Found by fuzzing: a file whose last line ends in a lone CR. Ending that line made a CR LF
// the first edit did not count, and the next start wrote the section's lines again with
// other line endings. An edit of an edited file changes nothing.
TEST(IniText, AnEditedFileIsWrittenTheSameAtTheNextStart) {
  // Each input ends a line in a lone CR or mixes endings; a second edit must return the first
  // result unchanged, and no doubled CR may appear.
  for (const std::string before : {"[other]\nA=1\r", "\r", "[kelvatrix]\nDriver=x\r", "a\r\nb\n"}) {
    const std::string once = SetIniSection(before, "kelvatrix", kEntries);
    EXPECT_EQ(SetIniSection(once, "kelvatrix", kEntries), once) << before;
    EXPECT_EQ(once.find("\r\r"), std::string::npos) << before;
  }
}

TEST(IniCanHold, RefusesWhatAReaderCouldNotGiveBack) {
  EXPECT_TRUE(IniCanHold("/home/ann/runs/kelvatrix.db"));
  // Characters INI syntax uses elsewhere, such as = ; # and brackets, and a space inside the value
  // are accepted.
  EXPECT_TRUE(IniCanHold("/tmp/a=b;c#d [x]/kelvatrix.db"));
  EXPECT_TRUE(IniCanHold("/tmp/ends with space /kelvatrix.db"));
  EXPECT_FALSE(IniCanHold("/tmp/line\nbreak/kelvatrix.db"));
  EXPECT_FALSE(IniCanHold("/tmp/carriage\rreturn/kelvatrix.db"));
  // The explicit length of 22 keeps the NUL: 8 characters before it, the NUL itself, and 13 after
  // it.
  EXPECT_FALSE(IniCanHold(std::string_view("/tmp/nul\0/kelvatrix.db", 22)));
  // A space at either end is refused, since a reader that trims values would not give it back.
  EXPECT_FALSE(IniCanHold(" leading"));
  EXPECT_FALSE(IniCanHold("trailing "));
}

}  // namespace
}  // namespace kelvatrix

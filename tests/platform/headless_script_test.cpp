// The script language: the commands a script's lines give, and the lines it refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_script.h"
#include "test_support.h"

// Eight lines give six commands: the comment and the blank line give none, while the carriage
// return at the end of a line and the blanks before a time are dropped.
TEST(HeadlessScript, LinesGiveTimedCommandsAndTheLastKeyIsKnown) {
    Script script;
    std::string error;
    ASSERT_TRUE(parse_script("# a comment\n0.5 key up\r\n\n  1 pad start\n2 snapshot  a b.png \n3 blur\n4 focus\n5 quit\n",
                             &script, &error))
        << error;
    ASSERT_EQ(script.commands.size(), 6u);
    // Times are held in whole microseconds, so 0.5 s becomes 500000.
    EXPECT_EQ(script.commands[0].at_us, 500000);
    EXPECT_EQ(script.commands[0].keys, std::vector<std::string>{KEY_UP});
    EXPECT_EQ(script.commands[1].action, ScriptAction::PAD);
    EXPECT_EQ(script.commands[1].button, PadButton::START);
    // A snapshot's name is the rest of its line. The blanks around it go, but the one inside it
    // stays.
    EXPECT_EQ(script.commands[2].path, "a b.png");
    EXPECT_EQ(script.commands[5].action, ScriptAction::QUIT);
    // This counts the commands up to and including the last one that can give a key. Here that is
    // the pad command at index 1, so the count is 2.
    EXPECT_EQ(script.commands_with_keys, 2u) << "keys may come up to the pad command";
}

// The script is a std::string and not a C string because one case holds a NUL byte in its middle.
struct BadScript {
    const char* name;
    std::string script;
    const char* message;   // part of the error
};

// Failure output shows a case through this operator, as the message it expects.
static std::ostream& operator<<(std::ostream& out, const BadScript& bad) { return out << bad.message; }

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// The message is searched for inside the error, so a case may give only the beginning of a long
// message. The line number belongs to that part in these cases.
TEST_P(BadScriptTest, IsRefusedWithTheLineNumber) {
    std::string error;
    Script script;
    EXPECT_FALSE(parse_script(GetParam().script, &script, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptTest,
    ::testing::Values(BadScript{"UnknownCommand", "0 quit\n1.0 jump\n", "line 2: unknown command \"jump\""},
                      BadScript{"WordForATime", "# keys\nsoon key up\n", "line 2: expected a time"},
                      BadScript{"NegativeTime", "-1 quit\n", "line 1: expected a time"},
                      BadScript{"UnknownKeyName", "1 key nosuch\n", "line 1: unknown key \"nosuch\""},
                      BadScript{"KeyBeyondF12", "1 key f13\n", "line 1: unknown key"},
                      BadScript{"KeyWithoutName", "1 key\n", "line 1: unknown key"},
                      BadScript{"CharCodeZero", "1 key char 0\n", "line 1: key char needs a code 1-255"},
                      BadScript{"CharCode256", "1 key char 256\n", "line 1: key char needs"},
                      BadScript{"CharCodeNotANumber", "1 key char x\n", "line 1: key char needs"},
                      BadScript{"TextWithoutText", "1 key text\n", "line 1: key text needs"},
                      BadScript{"TwoKeys", "1 key up down\n", "line 1: unexpected text"},
                      BadScript{"UnknownPadButton", "1 pad x\n", "line 1: unknown pad button \"x\""},
                      BadScript{"TwoPadButtons", "1 pad a b\n", "line 1: unexpected text"},
                      BadScript{"SnapshotNotPngOrTxt", "1 snapshot shot.bmp\n",
                                "line 1: snapshot needs a file ending in .png or .txt"},
                      BadScript{"SnapshotWithoutFile", "1 snapshot\n", "line 1: snapshot needs"},
                      BadScript{"SnapshotNameWithANul", std::string("1 snapshot a\0b.png\n", 19),
                                "line 1: snapshot name holds a NUL byte"},
                      BadScript{"TextWithAnInvalidByte", "1 key text a\xff" "b\n", "line 1: key text needs UTF-8 text"},
                      BadScript{"TextCutInACharacter", "1 key text \xd0\n", "line 1: key text needs UTF-8"},
                      BadScript{"TextWithAStrayContinuation", "1 key text a\x80\n", "line 1: key text needs UTF-8"},
                      BadScript{"TextOverlongInTwoBytes", "1 key text \xc0\xaf\n", "line 1: key text needs UTF-8"},
                      BadScript{"TextOverlongInThreeBytes", "1 key text \xe0\x80\xaf\n", "line 1: key text needs UTF-8"},
                      BadScript{"TextOverlongInFourBytes", "1 key text \xf0\x80\x80\xaf\n",
                                "line 1: key text needs UTF-8"},
                      BadScript{"TextWithASurrogate", "1 key text \xed\xa0\x80\n", "line 1: key text needs UTF-8"},
                      BadScript{"TextBeyondUnicode", "1 key text \xf4\x90\x80\x80\n", "line 1: key text needs UTF-8"},
                      BadScript{"ExtraWordOnLineFour", "\n\n\n1 quit now\n", "line 4: unexpected text"},
                      BadScript{"PastADay", "86400 quit\n86400.5 quit\n",
                                "line 2: the time 86400.5 lies beyond a day (86400 s) of virtual time"},
                      BadScript{"FarPastADay", "1e9 key up\n", "line 1: the time 1e9 lies beyond a day"}),
    name_field);


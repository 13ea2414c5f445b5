/*
 * Pins how telnet commands are separated from a caller's text. decode appends the text to one
 * string and the answers owed to another, and encode escapes outgoing bytes; the tests compare
 * these strings exactly. A codec remembers agreed options and half-received sequences from call to
 * call, so tests use a fresh one wherever earlier input must not count.
 */
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

namespace korva::platform {
namespace {

using namespace telnet;

// Takes ints so that 255 and the telnet constants can be listed as they are; each is cut to one
// char. A 0 in the list stays in the string, where a literal would end at its first NUL.
std::string b(std::initializer_list<int> bytes) {
  std::string s;
  for (int v : bytes) s += static_cast<char>(v);
  return s;
}

struct DecodeCase {
  const char* what;
  std::string in;
  std::string data;
  std::string reply;
};

TEST(TelnetCodec, DecodesATable) {
  // A refusal or agreement goes to reply, never to data: IAC DO 31 gives IAC WONT 31. In the
  // withdrawal case DO ECHO gives WILL, the first DONT gives WONT, and the second finds the option
  // off and gives nothing.
  const DecodeCase cases[] = {
      {"plain text", "abc", "abc", ""},
      {"doubled IAC is one 0xFF", b({'a', kIac, kIac, 'b'}), b({'a', 255, 'b'}), ""},
      {"CR LF is one Enter", "a\r\nb", "a\rb", ""},
      {"CR NUL is one Enter", b({'a', '\r', 0, 'b'}), "a\rb", ""},
      {"lone CR stays, next byte kept", "\rx", "\rx", ""},
      {"CR then IAC command", b({'\r', kIac, 241, 'x'}), "\rx", ""},
      {"LF alone passes", "\n", "\n", ""},
      {"NOP, GA and AYT are dropped", b({kIac, 241, 'a', kIac, 249, kIac, 246}), "a", ""},
      {"subnegotiation skipped, IAC IAC inside too",
       b({'a', kIac, kSb, 24, 0, 'x', kIac, kIac, 'y', kIac, kSe, 'b'}), "ab", ""},
      {"unknown option asked of the door is refused", b({kIac, kDo, 31}), "", b({kIac, kWont, 31})},
      {"unknown option offered by the caller is refused", b({kIac, kWill, 24}), "",
       b({kIac, kDont, 24})},
      {"DO ECHO is agreed", b({kIac, kDo, kEcho}), "", b({kIac, kWill, kEcho})},
      {"WILL SGA is agreed", b({kIac, kWill, kSuppressGoAhead}), "",
       b({kIac, kDo, kSuppressGoAhead})},
      {"DO BINARY and WILL BINARY are agreed", b({kIac, kDo, kBinary, kIac, kWill, kBinary}), "",
       b({kIac, kWill, kBinary, kIac, kDo, kBinary})},
      {"DONT for an option never on is not answered", b({kIac, kDont, kEcho}), "", ""},
      {"WONT for an option never on is not answered", b({kIac, kWont, 5}), "", ""},
      {"agreed then withdrawn is acknowledged once",
       b({kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDont, kEcho}), "",
       b({kIac, kWill, kEcho, kIac, kWont, kEcho})},
      {"repeated request for an agreed option is not mirrored",
       b({kIac, kDo, kEcho, kIac, kDo, kEcho, kIac, kDo, kEcho}), "", b({kIac, kWill, kEcho})},
      {"0xFF after the command is data", b({kIac, kDo, 99, kIac, kIac}), b({255}),
       b({kIac, kWont, 99})},
  };
  for (const auto& c : cases) {
    TelnetCodec codec;
    std::string data, reply;
    codec.decode(c.in, data, reply);
    EXPECT_EQ(data, c.data) << c.what;
    EXPECT_EQ(reply, c.reply) << c.what;
  }
}

TEST(TelnetCodec, SequencesSplitAnywhereGiveTheSameResult) {
  const std::string in = b({'x', kIac, kIac, '\r', '\n', kIac, kSb, 31, 0, 80, kIac, kSe, kIac, kDo,
                            200, 'y', '\r', 0, 'z'});
  TelnetCodec whole;
  std::string wantData, wantReply;
  whole.decode(in, wantData, wantReply);
  // Checks the uncut result against literal bytes first; otherwise the loop would only show that
  // the cuts agree with it, right or wrong.
  ASSERT_EQ(wantData, b({'x', 255, '\r', 'y', '\r', 'z'}));
  // Both ends are included, so one piece is empty at cut 0 and at in.size(). Cuts between fall
  // inside IAC pairs, CR LF and the subnegotiation.
  for (size_t cut = 0; cut <= in.size(); ++cut) {
    TelnetCodec codec;
    std::string data, reply;
    codec.decode(in.substr(0, cut), data, reply);
    codec.decode(in.substr(cut), data, reply);
    EXPECT_EQ(data, wantData) << "cut at " << cut;
    EXPECT_EQ(reply, wantReply) << "cut at " << cut;
  }
}

TEST(TelnetCodec, FloodOfRequestsGetsBoundedAnswers) {
  TelnetCodec codec;
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += b({kIac, kDo, 24, kIac, kWill, 31, kIac, kDo, kEcho});
  std::string data, reply;
  codec.decode(flood, data, reply);
  EXPECT_EQ(data, "");
  // 45,000 bytes of requests earn 9 bytes of answers, so refusals must be remembered as well as
  // agreements.
  EXPECT_EQ(reply, b({kIac, kWont, 24, kIac, kDont, 31, kIac, kWill, kEcho}));
}

TEST(TelnetCodec, AnswersToTheOpeningRequestsAreNotAnsweredAgain) {
  TelnetCodec codec;
  EXPECT_EQ(codec.openingRequests(), b({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac,
                                        kWill, kBinary, kIac, kDo, kBinary}));
  std::string data, reply;
  codec.decode(b({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kDont, kBinary, kIac, kWill,
                  kBinary}),
               data, reply);
  // These are the caller's replies to our own requests; answering them could set both sides
  // replying without end.
  EXPECT_EQ(reply, "");
  // Refused BINARY on the door's side is off now; asking again is agreed.
  codec.decode(b({kIac, kDo, kBinary}), data, reply);
  EXPECT_EQ(reply, b({kIac, kWill, kBinary}));
}

TEST(TelnetCodec, EncodeDoublesEveryIac) {
  // Each 255 is doubled on its own, so a pair becomes four; 0 and 13 pass unchanged.
  EXPECT_EQ(TelnetCodec::encode(b({'a', 255, 255, 'b', 0, 13})),
            b({'a', 255, 255, 255, 255, 'b', 0, 13}));
  EXPECT_EQ(TelnetCodec::encode(""), "");
}

}  // namespace
}  // namespace korva::platform

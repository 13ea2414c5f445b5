/*
 * Checks that gathered bytes wait inside the output and leave in front of the next send, in the
 * same write. The fixture opens a fake link and turns remote on, because with remote off sending,
 * gathering and closing leave the link alone and a lost link is not reported either.
 */
#include "door/io/link_output.h"

#include <gtest/gtest.h>

#include "support/fake_link.h"

namespace korva::door {
namespace {

struct LinkOutputTest : ::testing::Test {
  LinkOutputTest() {
    link.isOpen = true;
    output.setRemote(true);
  }
  test::FakeLink link;
  LinkOutput output{link};
};

TEST_F(LinkOutputTest, GatheredBytesGoOutFirstInTheNextWrite) {
  int writes = 0;
  struct Counting : test::FakeLink {
    int* writes;
    void sendText(const std::string& bytes) override {
      ++*writes;
      FakeLink::sendText(bytes);
    }
  } counting;
  // The override counts through this pointer, which starts out unset, so it must be aimed at the
  // counter before anything is sent.
  counting.writes = &writes;
  LinkOutput out(counting);
  out.setRemote(true);
  out.gather(".");
  out.gather("\b \b");
  EXPECT_EQ(out.gathered(), 4u);
  EXPECT_EQ(writes, 0);
  out.send("line\r\n");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(counting.takeSent(), ".\b \bline\r\n");
  EXPECT_EQ(out.gathered(), 0u);
  out.gather(".");
  out.send("");  // only what was gathered
  EXPECT_EQ(counting.takeSent(), ".");
}

TEST_F(LinkOutputTest, ALocalSessionSendsGathersAndClosesNothing) {
  output.setRemote(false);
  output.gather(".");
  output.send("x");
  output.close();
  EXPECT_EQ(output.gathered(), 0u);
  EXPECT_EQ(link.takeSent(), "");
  EXPECT_EQ(link.closes, 0);
  link.lost = true;
  EXPECT_FALSE(output.dropped());  // no carrier to lose
  output.setRemote(true);
  EXPECT_TRUE(output.dropped());
  output.close();
  EXPECT_EQ(link.closes, 1);
}

}  // namespace
}  // namespace korva::door

/*
 * Checks the decisions about paging apart from any terminal: the pager counts lines, says when
 * "More?" is due, and turns the answer into a way to go on. The page length is passed in with each
 * question, so one pager serves pages of different sizes. An answer changes state that later calls
 * depend on: "NS" switches paging off and listening for keys on, and a stop is kept as a request
 * until it is taken once.
 */
#include "door/io/pager.h"

#include <gtest/gtest.h>

#include <vector>

namespace korva::door {
namespace {

constexpr int kPage = 3;

// Counted lines until "More?" is due; -1 when it never is within 10.
int linesUntilMore(Pager& pager) {
  for (int n = 1; n <= 10; ++n) {
    if (pager.lineShown(true, kPage)) return n;
  }
  return -1;
}

TEST(Pager, MoreIsDueOnceThePageIsFull) {
  Pager pager;
  EXPECT_EQ(linesUntilMore(pager), -1);  // paging is off
  pager.start();
  // Gives the count a known start, whatever the ten lines shown with paging off did to it.
  pager.setLineCount(0);
  EXPECT_FALSE(pager.lineShown(false, kPage));  // an uncounted line fills nothing
  EXPECT_EQ(linesUntilMore(pager), kPage);
  // Reaching the page does not empty it; it stays full until an answer or a new count.
  EXPECT_TRUE(pager.full(kPage));
  // A count above the page (a heading on a short page) is due at once.
  pager.setLineCount(kPage + 2);
  EXPECT_TRUE(pager.lineShown(false, kPage));
  pager.stop();
  EXPECT_FALSE(pager.lineShown(true, kPage));
  EXPECT_FALSE(pager.full(kPage));
}

TEST(Pager, EachAnswerDecidesHowTheOutputGoesOn) {
  const struct {
    const char* answer;
    Pager::Answer decision;
    bool on, nonStop, stopped, answered;
  } cases[] = {
      {"", Pager::Answer::kGoOn, true, false, false, true},
      {"Y", Pager::Answer::kGoOn, true, false, false, true},
      {"N", Pager::Answer::kStop, true, false, true, true},
      {"NX", Pager::Answer::kStop, true, false, true, true},
      {"NS", Pager::Answer::kNonStop, false, true, false, false},
      {"H", Pager::Answer::kHelp, true, false, false, false},
      {"HN", Pager::Answer::kHelp, true, false, false, false},
  };
  for (const auto& c : cases) {
    Pager pager;
    pager.start();
    pager.setLineCount(kPage);
    // The first letter decides, so "NX" stops and "HN" asks for help; "NS" is the exception and
    // must be told apart before a plain "N".
    EXPECT_EQ(pager.answer(c.answer), c.decision) << c.answer;
    EXPECT_EQ(pager.on(), c.on) << c.answer;
    EXPECT_EQ(pager.nonStop(), c.nonStop) << c.answer;
    EXPECT_EQ(pager.takeStopRequest(), c.stopped) << c.answer;
    EXPECT_FALSE(pager.takeStopRequest()) << c.answer;  // told once
    EXPECT_EQ(pager.moreAnswered(), c.answered) << c.answer;
    EXPECT_EQ(pager.moreHelpShown(), c.decision == Pager::Answer::kHelp) << c.answer;
    // The help asks again on the same page; every other answer empties it.
    EXPECT_EQ(pager.lineCount(), c.decision == Pager::Answer::kHelp ? kPage : 0) << c.answer;
  }
}

TEST(Pager, NonStopOutputListensForStopAndPause) {
  const struct {
    int key;
    Pager::NonStopKey decision;
  } cases[] = {
      {0, Pager::NonStopKey::kNone},   {'N', Pager::NonStopKey::kNone},
      {11, Pager::NonStopKey::kStop},  {24, Pager::NonStopKey::kStop},
      {19, Pager::NonStopKey::kPause}, {3, Pager::NonStopKey::kNone},
  };
  for (const auto& c : cases) {
    Pager pager;
    pager.start();
    pager.answer("NS");
    EXPECT_EQ(pager.nonStopKey(c.key), c.decision) << c.key;
    const bool stopped = c.decision == Pager::NonStopKey::kStop;
    // A stop key does two things, ending non-stop mode and leaving a stop request. A pause key
    // only reports itself, and the mode goes on.
    EXPECT_EQ(pager.nonStop(), !stopped) << c.key;
    EXPECT_EQ(pager.takeStopRequest(), stopped) << c.key;
  }
}

TEST(Pager, RowsThatBelongTogetherMoveToTheNextPage) {
  const struct {
    int onPage, lines, pageStart;
    bool due;
  } cases[] = {
      {1, 2, 0, false},  // fits: 1 + 2 of 3
      {2, 2, 0, true},   // 2 + 2 do not fit
      {2, 2, 2, false},  // the page holds its heading alone
      {3, 1, 2, true},
  };
  for (const auto& c : cases) {
    Pager pager;
    pager.start();
    pager.setLineCount(c.onPage);
    // A break is due when the rows do not fit and the page holds more than its start: 2 + 2 is
    // over 3, but with a start of 2 a new page would gain nothing. With 3 lines on the page and a
    // start of 2, 3 + 1 is over and there is a line to leave behind.
    EXPECT_EQ(pager.dueBefore(c.lines, c.pageStart, kPage), c.due) << c.onPage << "+" << c.lines;
    pager.stop();
    EXPECT_FALSE(pager.dueBefore(c.lines, c.pageStart, kPage));
  }
}

TEST(Pager, AHeadingAndAResetStartAfresh) {
  Pager pager;
  pager.start();
  pager.answer("H");
  pager.answer("Y");
  // Makes sure there is an answer for the heading to forget.
  ASSERT_TRUE(pager.moreAnswered());
  pager.startHeading();
  EXPECT_FALSE(pager.moreAnswered());
  EXPECT_FALSE(pager.moreHelpShown());

  // Non-stop mode and a count of 2 are set up so that the reset has both to clear.
  pager.answer("NS");
  pager.setLineCount(2);
  pager.reset();
  EXPECT_FALSE(pager.on());
  EXPECT_FALSE(pager.nonStop());
  EXPECT_EQ(pager.lineCount(), 0);

  // A display file pages from an empty page and keeps the last answer.
  pager.start();
  pager.answer("Y");
  pager.setLineCount(2);
  pager.startPage();
  EXPECT_TRUE(pager.on());
  EXPECT_EQ(pager.lineCount(), 0);
  EXPECT_TRUE(pager.moreAnswered());
  pager.setLineCount(2);
  pager.endPage();
  EXPECT_FALSE(pager.on());
  EXPECT_EQ(pager.lineCount(), 0);
}

}  // namespace
}  // namespace korva::door

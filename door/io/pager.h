// Paging of what the caller is shown, as a state machine with no I/O: lines
// in, the caller's "More?" answers and non-stop keys in, decisions out. The
// terminal asks the question and shows the help when the pager says so.
//
// While paging is on, each counted line fills the page; once it holds the
// page's lines, "More?" is due. Its answers: "H..." shows the help and asks
// again; "NS" goes on in non-stop mode (paging off, Ctrl-K or Ctrl-X stop
// it, Ctrl-S pauses it); "N..." stops the output; anything else (Enter,
// "Y") goes on. After an answer the page starts empty.
#pragma once

#include <string>

namespace korva::door {

class Pager {
 public:
  // What the caller's answer to "More?" asks for.
  enum class Answer { kHelp, kGoOn, kStop, kNonStop };
  // What a key typed during non-stop output asks for.
  enum class NonStopKey { kNone, kStop, kPause };

  // Paging on for a listing or a display; the last answer is forgotten.
  void start() {
    on_ = true;
    moreAnswered_ = false;
  }
  void stop() { on_ = false; }
  // Paging off, a new page, non-stop mode off.
  void reset() {
    lineCount_ = 0;
    on_ = false;
    nonStop_ = false;
  }
  // A heading starts the page: the last answer and its help are taken.
  void startHeading() {
    moreAnswered_ = false;
    moreHelpShown_ = false;
  }

  // After a printed line on a page of `pageLength` lines: true when
  // "More?" is due now. A count that starts above the page (a listing's
  // heading on a short page) makes it due at once.
  bool lineShown(bool counted, int pageLength);
  // Before `lines` counted lines that belong together: true when they would
  // not fit the rest of the page and "More?" is due now, unless the page
  // holds no more than its first `pageStart` lines yet.
  bool dueBefore(int lines, int pageStart, int pageLength) const;
  // The caller's answer to "More?", as typed (upper case).
  Answer answer(const std::string& text);
  // A key (0: none) typed while non-stop output runs.
  NonStopKey nonStopKey(int key);

  // Paging on from an empty page, the last answer kept (a display file).
  void startPage() {
    on_ = true;
    lineCount_ = 0;
  }
  // Paging off, the page empty.
  void endPage() {
    on_ = false;
    lineCount_ = 0;
  }

  bool on() const { return on_; }
  // Whether the next counted line would meet "More?".
  bool full(int pageLength) const { return on_ && lineCount_ >= pageLength; }
  bool nonStop() const { return nonStop_; }
  int lineCount() const { return lineCount_; }
  void setLineCount(int lines) { lineCount_ = lines; }
  // Whether the caller answered the last "More?" (and saw its help first).
  bool moreAnswered() const { return moreAnswered_; }
  bool moreHelpShown() const { return moreHelpShown_; }
  // True once after the caller stopped the output.
  bool takeStopRequest() {
    const bool stop = stopOutput_;
    stopOutput_ = false;
    return stop;
  }
  // The carrier went during non-stop output.
  void endNonStop() { nonStop_ = false; }

 private:
  bool on_ = false;
  int lineCount_ = 0;
  bool nonStop_ = false;
  bool stopOutput_ = false;
  bool moreAnswered_ = false;
  bool moreHelpShown_ = false;
};

}  // namespace korva::door

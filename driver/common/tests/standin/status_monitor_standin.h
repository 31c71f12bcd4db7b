// The status monitor as the plug-ins' tests need it: serves the status pipe one message per
// connection and answers as the monitor does, unless the test has scripted the answer.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include "unique_handle.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace v820::testing {

class StatusMonitorStandIn {
 public:
  // What one connection gets in place of the monitor's own answer.
  struct Answer {
    enum class Kind {
      Monitor,      // the monitor's reply to the message, if it has one
      Reply,        // `reply` as it stands, without a terminator
      NoReply,      // the message is read and the pipe disconnected
      CloseUnread,  // disconnected before the message is read
    };
    Kind kind = Kind::Monitor;
    WideString reply;
    DWORD delayMs = 0;  // simulated time before the answer (or the disconnect)
    // Called on the monitor's thread once the message has been read, before it is answered
    // (what a user does while the monitor's question is open).
    std::function<void()> beforeAnswer;
  };
  enum class RibbonChoice { Ok, Cancel };

  // Creates the pipe and serves it on a thread of its own until "ExitStatus", after which the
  // pipe is gone.
  StatusMonitorStandIn();
  // Ends serving as the driver does, with "ExitStatus", unless the monitor has exited already.
  ~StatusMonitorStandIn();
  StatusMonitorStandIn(const StatusMonitorStandIn&) = delete;
  StatusMonitorStandIn& operator=(const StatusMonitorStandIn&) = delete;

  bool Started() const { return server_.joinable(); }

  // The user's answer to every "ShowError" question (Ok at first).
  void SetRibbonChoice(RibbonChoice choice);
  // Queues an answer: each connection takes the next one, then the monitor answers itself.
  void Script(Answer answer);

  // The texts received so far (up to their NUL), in order; waits until there are at least
  // `count`, up to 30 s of real time.
  std::vector<WideString> Messages(size_t count = 0);
  // The show flag that "ShowSM" or "UnshowSM" last set for the printer.
  std::optional<bool> ShowFlag(const WideString& printer);
  // The number of connections served to their end.
  int Connections();
  bool Exited();

 private:
  void Serve();
  struct Action {
    std::optional<WideString> reply;  // none: the message is not answered
    bool exit = false;
  };
  // What the monitor does with a message.
  Action Act(const WideString& text);

  UniqueFileHandle pipe_;
  std::thread server_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Answer> script_;
  RibbonChoice ribbonChoice_ = RibbonChoice::Ok;
  std::vector<WideString> messages_;
  std::map<WideString, bool> showFlags_;
  int connections_ = 0;
  bool exited_ = false;
};

}  // namespace v820::testing

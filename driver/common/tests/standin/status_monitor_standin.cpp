/*
 * Plays the status monitor on a named pipe: a thread takes one client at a time, records its
 * message and answers as the monitor would or as the test has scripted. The test's calls and the
 * thread share the script, the messages, the show flags and the counters under one mutex, and a
 * condition variable wakes a test that waits for messages. The thread ends on an exit message,
 * which the destructor sends if no test has done so.
 */
#include "status_monitor_standin.h"

#include "status_monitor_services.h"

#include <chrono>
#include <string_view>
#include <wide_string.h>

namespace v820::testing {

StatusMonitorStandIn::StatusMonitorStandIn() {
  pipe_.Reset(CreateNamedPipeW(
      kStatusPipeName, PIPE_ACCESS_DUPLEX,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kStatusMessageBytes, kStatusMessageBytes, 0, nullptr));
  // The pipe exists before the thread starts, so a client can connect as soon as the constructor
  // returns.
  if (pipe_) server_ = std::thread([this] { Serve(); });
}

StatusMonitorStandIn::~StatusMonitorStandIn() {
  if (!Started()) return;
  {
    std::lock_guard lock(mutex_);
    // A scripted answer left in the queue would be spent on the exit message, and a kind other
    // than Monitor would keep the thread running.
    script_.clear();
  }
  // Skipped when a test has already ended the thread with its own exit message, as the pipe is
  // then gone.
  while (!Exited()) {
    const UniqueFileHandle client(
        CreateFileW(kStatusPipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (client) {
      WideStringView exit = kExitStatusMessage;
      DWORD done = 0;
      WriteFile(client.Get(), exit.data(), static_cast<DWORD>((exit.size() + 1) * sizeof(WCHAR)),
                &done, nullptr);
      break;
    }
    // Busy means that another client is being served, so this waits for its turn and then tries to
    // open the pipe again.
    if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(kStatusPipeName, NMPWAIT_WAIT_FOREVER);
  }
  // The thread uses this object's members, so it must have ended before they are destroyed.
  server_.join();
}

void StatusMonitorStandIn::SetRibbonChoice(RibbonChoice choice) {
  std::lock_guard lock(mutex_);
  ribbonChoice_ = choice;
}

void StatusMonitorStandIn::Script(Answer answer) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(answer));
}

std::vector<WideString> StatusMonitorStandIn::Messages(size_t count) {
  std::unique_lock lock(mutex_);
  // Gives up after 30 seconds and returns what has arrived, so the result can be shorter than
  // count, or longer if more came in.
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return messages_.size() >= count; });
  return messages_;
}

std::optional<bool> StatusMonitorStandIn::ShowFlag(const WideString& printer) {
  std::lock_guard lock(mutex_);
  auto it = showFlags_.find(printer);
  return it == showFlags_.end() ? std::nullopt : std::optional<bool>(it->second);
}

int StatusMonitorStandIn::Connections() {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool StatusMonitorStandIn::Exited() {
  std::lock_guard lock(mutex_);
  return exited_;
}

void StatusMonitorStandIn::Serve() {
  for (bool exit = false; !exit;) {
    // ERROR_PIPE_CONNECTED means that a client got in before this call, which counts as a
    // connection.
    if (!ConnectNamedPipe(pipe_.Get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
      DisconnectNamedPipe(pipe_.Get());
      continue;
    }
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      // A connection uses up one scripted answer, even if its client sends nothing; with an empty
      // script a default Answer serves.
      if (!script_.empty()) {
        answer = std::move(script_.front());
        script_.pop_front();
      }
    }
    WCHAR buffer[kStatusMessageBytes / sizeof(WCHAR)] = {};
    DWORD done = 0;
    if (answer.kind != Answer::Kind::CloseUnread &&
        ReadFile(pipe_.Get(), buffer, kStatusMessageBytes, &done, nullptr) && done > 0) {
      WideString text(buffer, done / sizeof(WCHAR));
      // Cuts the text at its first null, so the terminator a client sends along is not part of the
      // recorded message.
      text.resize(WideStringView(text.c_str()).size());
      {
        std::lock_guard lock(mutex_);
        messages_.push_back(text);
      }
      // Waiters are woken before the delay and the answer, so a test can look at the message while
      // the client is still waiting.
      changed_.notify_all();
      Sleep(answer.delayMs);
      // Runs without the mutex held, so the callback may itself call the methods that lock it.
      if (answer.beforeAnswer) answer.beforeAnswer();
      // Also runs for scripted replies, so the show flags still follow the message; its reply and
      // exit count only for the Monitor kind.
      Action action = Act(text);
      std::optional<WideString> reply;
      switch (answer.kind) {
        case Answer::Kind::Monitor:
          reply = action.reply;
          exit = action.exit;
          break;
        case Answer::Kind::Reply:
          reply = answer.reply;
          break;
        case Answer::Kind::NoReply:
        case Answer::Kind::CloseUnread:
          break;
      }
      if (reply)
        WriteFile(pipe_.Get(), reply->data(), static_cast<DWORD>(reply->size() * sizeof(WCHAR)),
                  &done, nullptr);
    } else {
      Sleep(answer.delayMs);
    }
    // Waits until the client has read the reply, because disconnecting discards what is still
    // unread.
    FlushFileBuffers(pipe_.Get());
    DisconnectNamedPipe(pipe_.Get());
    // Closed before exited_ is set, so whoever sees Exited() return true finds the pipe gone.
    if (exit) pipe_.Reset();
    std::lock_guard lock(mutex_);
    ++connections_;
    exited_ = exit;
    changed_.notify_all();
  }
}

StatusMonitorStandIn::Action StatusMonitorStandIn::Act(const WideString& text) {
  // The monitor's words in the order it compares them, each over its own length.
  const StatusWordForm* word = nullptr;
  for (const StatusWordForm& candidate : kStatusWords) {
    if (text.starts_with(candidate.text)) {
      word = &candidate;
      break;
    }
  }
  if (!word) return {};
  if (word->word == StatusWord::ExitStatus) return {std::nullopt, true};
  // Each field needs a slash on both sides: after a word with two fields, "/a/b/" gives a and b,
  // while "/a/b" lacks the closing slash and gets no reply.
  size_t slash = text.find(TEXT('/'), WideStringView(word->text).size());
  std::vector<WideString> fields;
  while (slash != text.npos && fields.size() < word->fields) {
    size_t end = text.find(TEXT('/'), slash + 1);
    if (end == text.npos) return {};
    fields.push_back(text.substr(slash + 1, end - slash - 1));
    slash = end;
  }
  if (fields.size() < word->fields) return {};

  // Locked only from here on, since the parsing above touches no shared state.
  std::lock_guard lock(mutex_);
  if (word->word == StatusWord::ShowSM || word->word == StatusWord::UnshowSM)
    showFlags_[fields[0]] = word->word == StatusWord::ShowSM;
  switch (word->reply) {
    case StatusReply::None:
      return {};
    case StatusReply::Ok:
      return {WideString(kStatusReplyOk), false};
    case StatusReply::BoxAnswer:
      return {WideString(ribbonChoice_ == RibbonChoice::Ok ? kStatusReplyOk : kStatusReplyFail),
              false};
  }
  return {};
}

}  // namespace v820::testing

// The printer's answer to each command, its overrides, its state file and the settings tests
// change while it runs.
#include "printer_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace v820sim {
namespace {

// Takes pairs of digits in either case: "1b41" gives the bytes 0x1B and 0x41. Empty text and an
// odd count are refused. After a false return *bytes may hold the pairs read so far.
bool ParseHex(const std::string& text, Bytes* bytes) {
  if (text.empty() || text.size() % 2) return false;
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    // Checked first because stoi would take a blank or a sign and throws when it finds no digit.
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    bytes->push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return true;
}

bool SixDigits(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int Printer::State::RestartCount() {
  std::lock_guard lock(mutex);
  return restarts;
}

// Records the command in every case. A queued reply then goes out in place of handling: the
// handler does not see the command, so it changes no memory and starts no restart.
Printer::State::Reply Printer::State::TakeReply(const Bytes& command) {
  std::lock_guard lock(mutex);
  commands.push_back(command);
  if (!replies.empty()) {
    Reply reply = std::move(replies.front());
    replies.pop_front();
    return reply;
  }
  return Handle(command);
}

// The caller holds the mutex, which also keeps `rule` valid, as it points into the list of
// overrides. Except for the dropped case below, a command takes its full effect first and an
// override changes only what is answered: a silenced setting is still stored and saved.
Printer::State::Reply Printer::State::Handle(const Bytes& command) {
  const ReplyOverride* rule = FindOverride(command);
  const bool writeOnly = IsWriteOnly(command);
  const bool busy = fault.load() == Fault::Busy || (rule && rule->kind == OverrideKind::Busy);
  // A busy printer cannot say so to a command that gets no reply: it drops it.
  if (writeOnly && busy) return {.none = true};
  Handled handled = handler.Handle(command);
  // Saved before a restart or a test card, so the state file already has the change when they
  // begin.
  if (handled.changed) Save();
  if (handled.restart) BeginRestart();
  if (handled.test_card != TestCard::None) PrintTestCard(handled.test_card);
  if (rule) {
    switch (rule->kind) {
      case OverrideKind::Reply:
        return {.bytes = rule->reply};
      case OverrideKind::Silence:
        return {.none = true};
      case OverrideKind::Busy:
        return {.bytes = {'E'}};
    }
  }
  switch (handled.kind) {
    case Handled::Reply:
      return {.bytes = std::move(handled.reply)};
    case Handled::NoReply:
      return {.none = true};
    case Handled::Unknown:
      break;
  }
  return {.bytes = DefaultReply(command)};
}

// The longest matching prefix wins, whatever the order of the rules: with rules for 1b and 1b41,
// the command 1b4130 gets the second and 1b42 the first. An empty prefix matches each command, but
// loses to a longer one. Null when none matches.
const ReplyOverride* Printer::State::FindOverride(const Bytes& command) const {
  const ReplyOverride* found = nullptr;
  for (const ReplyOverride& rule : overrides)
    if (rule.prefix.size() <= command.size() &&
        std::equal(rule.prefix.begin(), rule.prefix.end(), command.begin()) &&
        (!found || rule.prefix.size() > found->prefix.size()))
      found = &rule;
  return found;
}

bool Printer::State::Load() {
  std::lock_guard lock(mutex);
  // Checked even when a state file will replace the password in memory.
  if (!SixDigits(config.password)) {
    std::fprintf(stderr, "v820-printer: the service password must be six digits\n");
    return false;
  }
  if (config.state_file.empty()) return true;
  std::ifstream in(config.state_file, std::ios::binary);
  if (!in) {
    // Only a missing file counts as a new printer. Any other failure stops the start, so that an
    // existing state is not overwritten.
    if (errno != ENOENT) {
      std::fprintf(stderr, "v820-printer: cannot read %s: %s\n", config.state_file.c_str(),
                   std::strerror(errno));
      return false;
    }
    // A printer fresh from the factory.
    Save();
    return true;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  // Records the file does not name keep the values the memory already has.
  if (!ReadMemoryText(text.str(), &handler.memory(), &error)) {
    std::fprintf(stderr, "v820-printer: %s, %s\n", config.state_file.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The caller holds the mutex. A failure is only logged: the change stays in memory and the old
// state file stays as it was.
void Printer::State::Save() {
  if (config.state_file.empty()) return;
  // Written whole beside the file and then put in its place; readable by its owner only, as it
  // holds the service password.
  const std::string text = MemoryText(handler.memory());
  const std::string temporary = config.state_file + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Closed even after a failed or short write; an error reported by close also keeps the new file
  // from replacing the old one.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), config.state_file.c_str()) != 0) {
    std::fprintf(stderr, "v820-printer: cannot save %s: %s\n", config.state_file.c_str(),
                 std::strerror(errno));
    ::unlink(temporary.c_str());
  }
}

// Takes the mutex itself, so it must not be called with it held.
std::array<uint8_t, 256> Printer::State::Identity() const {
  std::lock_guard lock(mutex);
  return handler.identity();
}

void Printer::SetOverride(ReplyOverride rule) {
  std::lock_guard lock(state_->mutex);
  for (ReplyOverride& existing : state_->overrides)
    if (existing.prefix == rule.prefix) {
      existing = std::move(rule);
      return;
    }
  state_->overrides.push_back(std::move(rule));
}

void Printer::ClearOverrides() {
  std::lock_guard lock(state_->mutex);
  state_->overrides.clear();
}

void Printer::SetStatus(const PrinterStatus& status) {
  std::lock_guard lock(state_->mutex);
  // Writes only the fields PrinterStatus has; the block's other bytes keep their values, whereas
  // SetStatusBlock replaces all 32.
  WriteStatus(status, &state_->handler.memory().status);
  state_->Save();
}

void Printer::SetStatusBlock(const std::array<uint8_t, 32>& block) {
  std::lock_guard lock(state_->mutex);
  state_->handler.memory().status = block;
  state_->Save();
}

void Printer::SetIdentity(const std::array<uint8_t, 256>& identity) {
  std::lock_guard lock(state_->mutex);
  state_->handler.SetIdentity(identity);
  state_->Save();
}

bool Printer::SetPassword(const std::string& digits) {
  if (!SixDigits(digits)) return false;
  std::lock_guard lock(state_->mutex);
  // Exactly six digits without a terminating zero. Only the memory changes, not the password in
  // config.
  std::memcpy(state_->handler.memory().password.data(), digits.data(), 6);
  state_->Save();
  return true;
}

// Without a restart under way the value waits for the next one. During one, the end is measured
// again from its beginning, not from now: a new time that has already passed ends the restart at
// once.
void Printer::SetRestartMs(int milliseconds) {
  std::lock_guard lock(state_->mutex);
  state_->restart_ms = milliseconds;
  if (!state_->restarting) return;
  state_->restart_forever = milliseconds == kRestartNever;
  if (!state_->restart_forever)
    state_->restart_end = state_->restart_begin + RealTime(milliseconds);
  state_->stopped.notify_all();
}

std::vector<std::string> Printer::ProtocolErrors() const {
  std::lock_guard lock(state_->mutex);
  return state_->handler.protocol_errors();
}

int Printer::Restarts() const {
  std::lock_guard lock(state_->mutex);
  return state_->restarts;
}

bool Printer::Restarting() const {
  std::lock_guard lock(state_->mutex);
  // The restart flag falls before the servers have opened their sockets again, so both are needed
  // to tell that the printer answers.
  return state_->restarting || state_->servers_down;
}

// True at once when no restart lasts, false when the time runs out first.
bool Printer::WaitUntilAnswering(int timeout_ms) const {
  std::unique_lock lock(state_->mutex);
  return state_->stopped.wait_for(lock, RealTime(timeout_ms),
                                  [this] { return !state_->restarting && !state_->servers_down; });
}

// Reads PREFIX=ANSWER, where the answer is silent, busy or the reply in hexadecimal: "1b41=06"
// answers commands that begin with 1B 41 with the byte 06. Neither side may be empty. On false
// *rule is untouched.
bool ParseOverride(const std::string& text, ReplyOverride* rule) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  ReplyOverride parsed;
  if (!ParseHex(text.substr(0, equals), &parsed.prefix)) return false;
  const std::string answer = text.substr(equals + 1);
  if (answer == "silent")
    parsed.kind = OverrideKind::Silence;
  else if (answer == "busy")
    parsed.kind = OverrideKind::Busy;
  else if (!ParseHex(answer, &parsed.reply))
    return false;
  *rule = std::move(parsed);
  return true;
}

}  // namespace v820sim

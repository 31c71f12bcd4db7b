// Per-thread queues: sending across threads, posting, GetMessageW/PeekMessageW and the waits.
#include "kernel/clock.h"
#include "user/agent.h"
#include "user/agent_calls.h"
#include "user/registry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>

namespace winplat::user {
namespace {

using std::chrono::nanoseconds;

// The thread's queue; when the thread ends its windows go and its senders are released.
struct QueueHolder {
  // Stays null in a thread that never called CurrentQueue, and the destructor then does nothing.
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    {
      Locked locked;
      // Other threads may still hold this queue through a shared_ptr, so the flag tells them under
      // the lock to stop posting or sending to it.
      queue->dead = true;
      for (auto& sent : queue->incoming) {
        // Each waiting sender is released as if answered. The result keeps the 0 it was created
        // with, so the blocked SendMessageTimeoutW returns 1 with a result of 0.
        sent->replied = true;
        if (auto sender = sent->sender.lock()) sender->replyArrived = true;
      }
      queue->incoming.clear();
      DropThreadWindows(locked, *queue);
      State(locked).queues.erase(queue->threadId);
    }
    WakeWaiters();
    window_registry::Update();
  }
};

thread_local QueueHolder tQueue;

// Maps an input event to the one QS_* bit that GetQueueStatus reports for it; whatever is not a
// mouse message counts as a key.
DWORD BitsOfInput(UINT message) {
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
  return QS_KEY;
}

// Due timers become fired; returns the next due time of a timer not yet fired.
nanoseconds MarkDueTimers(const Locked&, ThreadQueue& queue) {
  const nanoseconds now = clock::Now();
  nanoseconds next = nanoseconds::max();
  for (Timer& timer : queue.timers) {
    // A timer that has fired holds one pending WM_TIMER until PeekCore takes it. Skipping it here
    // keeps QS_TIMER from being raised again for the same tick.
    if (timer.fired) continue;
    if (timer.due <= now) {
      timer.fired = true;
      queue.changeBits |= QS_TIMER;
    } else {
      next = std::min(next, timer.due);
    }
  }
  return next;
}

// Turns a due time into a wait timeout. It rounds up, so 1.2 ms left gives 2 and the wait does not
// end just before the timer is due.
DWORD MillisecondsUntil(nanoseconds due) {
  if (due == nanoseconds::max()) return INFINITE;
  nanoseconds left = due - clock::Now();
  if (left <= nanoseconds::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // A very long but finite wait is capped one below INFINITE, because INFINITE itself would mean
  // waiting without end.
  return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A null filter takes everything, and -1 takes only messages without a window, such as those from
// PostThreadMessageW. Any other filter takes that window and its children.
bool MatchesWindow(const Locked& locked, HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  if (target == filter) return true;
  return target && IsChildOf(locked, filter, target);
}

// Input is compared by kind: a mouse event passes when the range overlaps the mouse messages, and
// any other event when it overlaps the keyboard messages.
bool InputInRange(const InputEvent& event, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  if (event.message >= WM_MOUSEFIRST && event.message <= WM_MOUSELAST)
    return max >= WM_MOUSEFIRST && min <= WM_MOUSELAST;
  return max >= WM_KEYFIRST && min <= WM_KEYLAST;
}

// Handles one message sent to this thread; false when none was waiting.
bool HandleOneSent(ThreadQueue& queue) {
  std::shared_ptr<SentMessage> sent;
  {
    Locked locked;
    if (queue.incoming.empty()) return false;
    sent = queue.incoming.front();
    queue.incoming.pop_front();
    // The handling list works as a stack. A window procedure that sends or peeks can handle
    // another message inside this one, so the innermost is at the back, where ReplyMessage and
    // InSendMessage look.
    queue.handling.push_back(sent);
  }
  // Called without the lock, since the procedure may send, post or reply, and each of those takes
  // the lock itself.
  LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
  {
    Locked locked;
    queue.handling.pop_back();
    // ReplyMessage may have answered already during the call. Its result stands then, and the
    // procedure's return value is dropped.
    if (!sent->replied) {
      sent->replied = true;
      sent->result = result;
      // The sender is empty for SendNotifyMessageW and after a timeout, so there may be nobody to
      // tell.
      if (auto sender = sent->sender.lock()) sender->replyArrived = true;
    }
  }
  WakeWaiters();
  return true;
}

void HandleAllSent(ThreadQueue& queue) {
  while (HandleOneSent(queue)) {
  }
}

// What a wait on the queue waits for, besides its kernel objects.
struct QueueWait {
  DWORD mask = 0;              // the queue's change bits (QS_*) that end it
  bool reply = false;          // a reply to a message this thread sent ends it too
  bool messageLoop = false;    // a message loop's wait: the thread counts as idle meanwhile
  bool allObjects = false;     // the kernel objects and the queue all at once (MWMO_WAITALL)
};

// The wait of a message loop with nothing left to take: any message or input.
constexpr QueueWait kMessageLoopWait{.mask = QS_ALLINPUT | QS_ALLPOSTMESSAGE, .messageLoop = true};

// Waits until the queue's TryReserve holds or the deadline (simulated) passes, waking for due
// timers as well. `extra` are kernel objects also waited on; returns their index when one is
// signalled, `extra.size()` for the queue, WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitQueue(ThreadQueue& queue, std::span<Waitable* const> extra, const QueueWait& wait,
                DWORD milliseconds) {
  const DWORD mask = wait.mask;
  const bool reply = wait.reply;
  const bool all = wait.allObjects;
  // The deadline is fixed once, so waking early for a timer does not lengthen the whole wait.
  const nanoseconds deadline = milliseconds == INFINITE
                                   ? nanoseconds::max()
                                   : clock::Now() + std::chrono::milliseconds(milliseconds);
  std::vector<Waitable*> objects(extra.begin(), extra.end());
  // The queue goes last, which makes its index equal to the number of kernel objects, the value
  // callers read as "the queue".
  objects.push_back(&queue);
  for (;;) {
    DWORD timeout;
    {
      Locked locked;
      // WakeQueue sets this flag to get a waiting thread round the loop. It is cleared under the
      // lock just before the timers are read again, so a timer set later wakes the wait anew.
      queue.internalWake = false;
      nanoseconds next = MarkDueTimers(locked, queue);
      queue.waitMask = mask;
      queue.waitReply = reply;
      if ((queue.changeBits & mask) || (reply && queue.replyArrived)) {
        queue.waitMask = 0;
        queue.waitReply = false;
        if (!all || extra.empty()) return static_cast<DWORD>(extra.size());
      }
      if (clock::Now() >= deadline) {
        queue.waitMask = 0;
        queue.waitReply = false;
        return WAIT_TIMEOUT;
      }
      // Sleeps until the nearer of the next timer and the deadline. With a timer due in 120 ms and
      // a deadline in 500 ms it sleeps 120 ms; the next pass then marks the timer as fired and
      // raises QS_TIMER.
      timeout = MillisecondsUntil(std::min(next, deadline));
      // Set only around the blocking call. WaitThreadIdle reads it from another thread to tell
      // whether this one is resting in its message loop.
      queue.waitingInLoop = wait.messageLoop;
    }
    DWORD result = WaitForObjects(objects, all ? WaitFor::All : WaitFor::Any, timeout);
    {
      Locked locked;
      queue.waitingInLoop = false;
      // Only the kernel objects return from here. When the queue itself woke the wait, the loop
      // goes round and the change bits are tested again at the top.
      if (result != WAIT_TIMEOUT && result != WAIT_FAILED && result - WAIT_OBJECT_0 < extra.size()) {
        queue.waitMask = 0;
        queue.waitReply = false;
        return result;
      }
      if (result >= WAIT_ABANDONED_0 && result - WAIT_ABANDONED_0 < extra.size()) {
        queue.waitMask = 0;
        return result;
      }
      if (all && result == WAIT_OBJECT_0) {
        queue.waitMask = 0;
        return WAIT_OBJECT_0;
      }
    }
    if (result == WAIT_FAILED) return WAIT_FAILED;
  }
}

// One attempt to take a message, as PeekMessageW does.
bool PeekCore(ThreadQueue& queue, MSG& msg, HWND filter, UINT min, UINT max, UINT remove) {
  const bool take = (remove & PM_REMOVE) != 0;
  for (;;) {
    HandleAllSent(queue);
    InputEvent event;
    bool haveInput = false;
    {
      Locked locked;
      // Another thread may have sent a message after HandleAllSent finished and before the lock
      // was taken; it must be handled before anything posted.
      if (!queue.incoming.empty()) continue;
      // From here on the bits tell only of what arrives after this look. A message that the filter
      // leaves in the queue therefore does not end the next wait at once, while one arriving
      // between this look and the wait does.
      queue.changeBits = 0;
      for (auto it = queue.posted.begin(); it != queue.posted.end();) {
        // Messages to a window that has since been destroyed are dropped here, whether or not they
        // match the filter.
        if (it->hwnd && !FindWindowObject(locked, it->hwnd)) {
          it = queue.posted.erase(it);
          continue;
        }
        if (MatchesWindow(locked, it->hwnd, filter) && InRange(it->message, min, max)) {
          msg = *it;
          if (take) queue.posted.erase(it);
          // Remembered for GetMessageTime and GetMessagePos.
          queue.last = msg;
          return true;
        }
        ++it;
      }
      for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
        if (!InputInRange(*it, min, max)) continue;
        if (!take) {
          // Without removing, the message is reported for the focus or active window.
          msg = MSG{queue.focus ? queue.focus : queue.active, it->message, it->wParam, 0,
                    it->time, it->screen};
          return true;
        }
        event = *it;
        // The event is removed under the lock but resolved after the lock is released, so the loop
        // works on its own copy.
        queue.input.erase(it);
        haveInput = true;
        break;
      }
    }
    if (haveInput) {
      // An event that yields no message is used up, and the search starts over, beginning with
      // sent messages.
      if (!ResolveInput(event, msg)) continue;
      Locked locked;
      if (!MatchesWindow(locked, msg.hwnd, filter)) continue;
      queue.last = msg;
      return true;
    }
    Locked locked;
    // WM_QUIT is built from a flag and comes after posted messages and input, so matching messages
    // posted before or after PostQuitMessage are still delivered first. Peeking without PM_REMOVE
    // leaves the flag set.
    if (queue.quit && InRange(WM_QUIT, min, max)) {
      msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(),
                State(locked).cursor};
      if (take) queue.quit = false;
      return true;
    }
    if (InRange(WM_PAINT, min, max)) {
      // Nothing is removed here even with PM_REMOVE: WM_PAINT comes back for as long as
      // WindowNeedingPaint still names the window.
      if (HWND paint = WindowNeedingPaint(locked, queue, filter)) {
        msg = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), State(locked).cursor};
        return true;
      }
    }
    if (InRange(WM_TIMER, min, max)) {
      MarkDueTimers(locked, queue);
      for (Timer& timer : queue.timers) {
        if (!timer.fired || !MatchesWindow(locked, timer.hwnd, filter)) continue;
        msg = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc),
                  GetTickCount(), State(locked).cursor};
        if (take) {
          timer.fired = false;
          // The next tick counts from the moment of taking, not from the old due time. A 100 ms
          // timer due at 1000 and taken at 1350 is next due at 1450, so a slow loop gets one
          // WM_TIMER and no burst of missed ones.
          timer.due = clock::Now() + std::chrono::milliseconds(timer.elapse);
        }
        queue.last = msg;
        return true;
      }
    }
    return false;
  }
}

}  // namespace

// Holds the lock for the object's lifetime. Functions that take a Locked reference rely on the
// caller already holding it.
Locked::Locked() { WaitLock().lock(); }
Locked::~Locked() { WaitLock().unlock(); }

// Creates the queue on the thread's first use and lists it under the thread id so others can find
// it. It takes the lock itself, so callers fetch the queue before they lock.
std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (!tQueue.queue) {
    auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    Locked locked;
    State(locked).queues[queue->threadId] = queue;
    tQueue.queue = std::move(queue);
  }
  return tQueue.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(const Locked& locked, DWORD threadId) {
  auto& queues = State(locked).queues;
  auto it = queues.find(threadId);
  return it == queues.end() ? nullptr : it->second;
}

// Adds change bits and wakes the waiters; WaitQueue then compares the bits with its own mask. Bits
// pile up until they are read or reset.
void Signal(const Locked&, ThreadQueue& queue, DWORD bits) {
  queue.changeBits |= bits;
  WakeWaiters();
}

// Wakes a wait without raising any change bit. It serves timer changes, after which WaitQueue must
// work out its timeout again.
void WakeQueue(const Locked&, ThreadQueue& queue) {
  queue.internalWake = true;
  WakeWaiters();
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Locked locked;
    auto window = FindWindowObject(locked, hwnd);
    if (!window) return 0;
    // The procedure is copied under the lock and called after its release, because it may take the
    // lock itself or run for long.
    proc = window->proc;
  }
  const LRESULT result =
      proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_SETTEXT) window_registry::Update();  // a top-level window's title is listed
  return result;
}

// Polls until the thread is blocked in its message loop with nothing left to do. A thread without
// a queue gives false at once, and a timeout of 0 still makes one check.
bool WaitThreadIdle(DWORD threadId, DWORD timeoutMs) {
  const auto deadline = clock::Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      Locked locked;
      auto queue = QueueOfThread(locked, threadId);
      if (!queue) return false;
      bool timerDue = std::any_of(queue->timers.begin(), queue->timers.end(), [](const Timer& t) {
        return t.fired || t.due <= clock::Now();
      });
      // The flag alone is not enough: a message that has just been queued leaves it set until the
      // thread wakes and clears it, so the contents are checked as well.
      if (queue->waitingInLoop && queue->incoming.empty() && queue->posted.empty() &&
          queue->input.empty() && !queue->quit && !timerDue &&
          !WindowNeedingPaint(locked, *queue, nullptr))
        return true;
    }
    if (clock::Now() >= deadline) return false;
    clock::PollPause();
  }
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

// Returns 1 once the message is answered and 0 on failure. A window of the calling thread has its
// procedure called directly; for another thread the message is queued, and this thread waits while
// still serving messages sent to it.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
  if (result) *result = 0;
  if (winplat::user::agent::IsOtherProcess(hwnd))
    return winplat::user::remote::Send(hwnd, message, wParam, lParam, flags, timeout, result);
  std::shared_ptr<ThreadQueue> target;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return 0;
    if (window->threadId != GetCurrentThreadId()) {
      target = window->queue.lock();
      // The window's queue is held weakly, so it may be gone, or still exist but already be marked
      // dead by its ending thread.
      if (!target || target->dead) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
    }
  }
  if (!target) {
    LRESULT value = CallProc(hwnd, message, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(value);
    return 1;
  }
  auto self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hwnd, message, wParam, lParam, self, false, 0};
  {
    Locked locked;
    target->incoming.push_back(sent);
    Signal(locked, *target, QS_SENDMESSAGE);
  }
  const auto deadline = timeout == INFINITE ? std::chrono::nanoseconds::max()
                                            : winplat::clock::Now() + std::chrono::milliseconds(timeout);
  for (;;) {
    {
      Locked locked;
      // Reset under the same lock that guards the replied test. A reply that comes after this
      // block sets the flag again and ends the wait. The flag belongs to the thread and not to one
      // message, so sent->replied decides.
      self->replyArrived = false;
      // With nothing left to handle, a leftover bit would end each WaitQueue call at once and turn
      // this loop into a busy one.
      if (self->incoming.empty()) self->changeBits &= ~static_cast<DWORD>(QS_SENDMESSAGE);
      if (sent->replied) {
        if (result) *result = static_cast<DWORD_PTR>(sent->result);
        return 1;
      }
    }
    // Serving incoming messages while waiting lets two threads send to each other without blocking
    // for good.
    if (HandleOneSent(*self)) continue;
    DWORD left = INFINITE;
    if (deadline != std::chrono::nanoseconds::max()) {
      auto rest = deadline - winplat::clock::Now();
      if (rest <= std::chrono::nanoseconds::zero()) {
        Locked locked;
        // The answer may have come since the last look; if so the loop goes round once more and
        // returns it instead of a timeout.
        if (sent->replied) continue;
        auto& pending = target->incoming;
        // A message not yet started is withdrawn. One already being handled is no longer in this
        // list and runs to its end, but with its sender cleared a late reply wakes nobody.
        pending.erase(std::remove(pending.begin(), pending.end(), sent), pending.end());
        sent->sender.reset();
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      left = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(rest).count());
    }
    WaitQueue(*self, {}, {.mask = QS_SENDMESSAGE, .reply = true}, left);
  }
}

// Waits without limit. The result is 0 when the send fails, which callers cannot tell from a
// procedure that returned 0.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return static_cast<LRESULT>(result);
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> target;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    if (window->threadId != GetCurrentThreadId()) {
      target = window->queue.lock();
      if (!target) return FALSE;
      auto sent = std::make_shared<SentMessage>();
      *sent = SentMessage{hwnd, message, wParam, lParam, {}, false, 0};
      // Queued with an empty sender, so the call returns at once and the procedure's result
      // reaches nobody.
      target->incoming.push_back(std::move(sent));
      Signal(locked, *target, QS_SENDMESSAGE);
      return TRUE;
    }
  }
  CallProc(hwnd, message, wParam, lParam);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  // The poster does not wait, so memory a message points to could be gone before it is handled.
  if (winplat::user::remote::CarriesPointers(message)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (winplat::user::agent::IsOtherProcess(hwnd))
    return winplat::user::remote::Post(hwnd, message, wParam, lParam);
  Locked locked;
  auto window = LiveWindow(locked, hwnd);
  if (!window) return FALSE;
  auto queue = window->queue.lock();
  if (!queue || queue->dead) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Time and cursor are recorded at posting, and these are what GetMessageTime and GetMessagePos
  // give once the message is taken.
  queue->posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), State(locked).cursor});
  Signal(locked, *queue, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (winplat::user::remote::CarriesPointers(message)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // Makes sure the calling thread has a queue, so it can post to itself before it has ever looked
  // for messages. Another thread without a queue gives ERROR_INVALID_THREAD_ID.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  Locked locked;
  auto queue = QueueOfThread(locked, threadId);
  if (!queue || queue->dead) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue->posted.push_back(
      MSG{nullptr, message, wParam, lParam, GetTickCount(), State(locked).cursor});
  Signal(locked, *queue, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto queue = CurrentQueue();
  Locked locked;
  queue->quit = true;
  queue->quitCode = exitCode;
  Signal(locked, *queue, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  auto queue = CurrentQueue();
  return PeekCore(*queue, *msg, hwnd, filterMin, filterMax, remove) ? TRUE : FALSE;
}

// Returns -1 for bad arguments, FALSE for WM_QUIT and TRUE for any other message, so callers must
// not treat the value as a plain boolean.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto queue = CurrentQueue();
  for (;;) {
    if (PeekCore(*queue, *msg, hwnd, filterMin, filterMax, PM_REMOVE))
      return msg->message == WM_QUIT ? FALSE : TRUE;
    // A message that arrives between the failed look and this wait has already set its change bit,
    // so the wait ends at once and nothing is missed.
    WaitQueue(*queue, {}, kMessageLoopWait, INFINITE);
  }
}

// Waits for something new: messages already looked at and left in the queue do not end it.
BOOL WaitMessage() {
  auto queue = CurrentQueue();
  WaitQueue(*queue, {}, kMessageLoopWait, INFINITE);
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  auto queue = CurrentQueue();
  Locked locked;
  MarkDueTimers(locked, *queue);
  DWORD present = 0;
  if (!queue->incoming.empty()) present |= QS_SENDMESSAGE;
  if (!queue->posted.empty() || queue->quit) present |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const InputEvent& event : queue->input) present |= BitsOfInput(event.message);
  if (WindowNeedingPaint(locked, *queue, nullptr)) present |= QS_PAINT;
  for (const Timer& timer : queue->timers)
    if (timer.fired) present |= QS_TIMER;
  DWORD changed = queue->changeBits & flags;
  // Reading clears the requested change bits. With one posted message and flags of QS_POSTMESSAGE
  // (8), the first call gives 0x00080008 and the second 0x00080000: still present, but no longer
  // new.
  queue->changeBits &= ~flags;
  return (present & flags) << 16 | changed;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags) {
  // The queue takes one of the 64 wait slots, which leaves 63 for the caller's handles.
  if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<winplat::Waitable>> owners;
  std::vector<winplat::Waitable*> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = winplat::LookupHandleAs<winplat::Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(object.get());
    // These references keep the objects alive for the whole wait, even if another thread closes a
    // handle meanwhile.
    owners.push_back(std::move(object));
  }
  auto queue = CurrentQueue();
  if (wakeMask & QS_POSTMESSAGE) wakeMask |= QS_ALLPOSTMESSAGE;
  // This flag looks at what the queue holds and not at the change bits, so a message that was
  // peeked and left also counts.
  if (flags & MWMO_INPUTAVAILABLE) {
    Locked locked;
    MarkDueTimers(locked, *queue);
    bool present = ((wakeMask & QS_SENDMESSAGE) && !queue->incoming.empty()) ||
                   ((wakeMask & QS_POSTMESSAGE) && !queue->posted.empty()) ||
                   ((wakeMask & QS_INPUT) && !queue->input.empty()) ||
                   ((wakeMask & QS_TIMER) &&
                    std::any_of(queue->timers.begin(), queue->timers.end(),
                                [](const Timer& t) { return t.fired; })) ||
                   ((wakeMask & QS_PAINT) && WindowNeedingPaint(locked, *queue, nullptr));
    if (present && !(flags & MWMO_WAITALL)) return WAIT_OBJECT_0 + count;
  }
  return WaitQueue(*queue, objects,
                   {.mask = wakeMask, .messageLoop = true, .allObjects = (flags & MWMO_WAITALL) != 0},
                   milliseconds);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask,
                                     waitAll ? MWMO_WAITALL : 0);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  WCHAR ch = 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // The key code for A is 65: with Shift it stays 65, without it becomes 65 - 65 + 97 = 97, the
  // letter a.
  if (vk >= 'A' && vk <= 'Z') ch = static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
  else if (vk >= '0' && vk <= '9' && !shift) ch = static_cast<WCHAR>(vk);
  else if (vk == VK_SPACE) ch = u' ';
  else if (vk == VK_RETURN) ch = u'\r';
  else if (vk == VK_ESCAPE) ch = 0x1B;
  else if (vk == VK_BACK) ch = 0x08;
  else if (vk == VK_TAB) ch = u'\t';
  if (!ch) return FALSE;
  auto queue = CurrentQueue();
  Locked locked;
  MSG character = *msg;
  character.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  character.wParam = ch;
  // Goes to the front, ahead of messages already posted, so the character directly follows its key
  // press.
  queue->posted.push_front(character);
  Signal(locked, *queue, QS_POSTMESSAGE);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure. It is tested before the window check
  // because a thread timer has no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  {
    Locked locked;
    auto window = LiveWindow(locked, msg->hwnd);
    if (!window) return 0;
    if (window->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
  }
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() {
  auto queue = CurrentQueue();
  Locked locked;
  // Turns false once ReplyMessage has answered, although the procedure is still running.
  return !queue->handling.empty() && !queue->handling.back()->replied;
}

DWORD InSendMessageEx(LPVOID) {
  auto queue = CurrentQueue();
  Locked locked;
  if (queue->handling.empty()) return ISMEX_NOSEND;
  return ISMEX_SEND | (queue->handling.back()->replied ? ISMEX_REPLIED : 0);
}

// Releases the sender before the procedure has finished; HandleOneSent then keeps this result.
// FALSE means no sent message is being handled or it was already answered.
BOOL ReplyMessage(LRESULT result) {
  auto queue = CurrentQueue();
  {
    Locked locked;
    if (queue->handling.empty() || queue->handling.back()->replied) return FALSE;
    auto& sent = queue->handling.back();
    sent->replied = true;
    sent->result = result;
    if (auto sender = sent->sender.lock()) sender->replyArrived = true;
  }
  WakeWaiters();
  return TRUE;
}

DWORD GetMessageTime() {
  auto queue = CurrentQueue();
  Locked locked;
  return queue->last.time;
}

DWORD GetMessagePos() {
  auto queue = CurrentQueue();
  Locked locked;
  // Packs x into the low word and y into the high word: the point (100, 50) gives 0x00320064.
  return static_cast<DWORD>(MAKELONG(queue->last.pt.x, queue->last.pt.y));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // Intervals are held between 10 ms and 0x7FFFFFFF ms, so asking for 0 gives 10.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  std::shared_ptr<ThreadQueue> queue;
  Locked locked;
  if (hwnd) {
    auto window = LiveWindow(locked, hwnd);
    if (!window) return 0;
    if (window->processId != GetCurrentProcessId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    queue = window->queue.lock();
  } else {
    queue = tQueue.queue;
  }
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!hwnd) {
    // A thread timer gets an id of its own.
    UINT_PTR next = 1;
    // The id passed in is ignored and one above the highest in use is taken: with thread timers 1
    // and 3 the new one is 4.
    for (const Timer& timer : queue->timers)
      if (!timer.hwnd && timer.id >= next) next = timer.id + 1;
    id = next;
  }
  const auto due = winplat::clock::Now() + std::chrono::milliseconds(elapse);
  for (Timer& timer : queue->timers) {
    if (timer.hwnd == hwnd && timer.id == id) {
      // Setting an existing window timer again restarts it and clears the fired mark, so a tick
      // not yet taken is lost.
      timer = Timer{hwnd, id, elapse, proc, due, false};
      WakeQueue(locked, *queue);
      // Zero would mean failure, so a window timer with id 0 reports 1, though it is stored under
      // 0.
      return hwnd ? (id ? id : 1) : id;
    }
  }
  queue->timers.push_back(Timer{hwnd, id, elapse, proc, due, false});
  WakeQueue(locked, *queue);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Locked locked;
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd) {
    auto window = LiveWindow(locked, hwnd);
    if (!window) return FALSE;
    if (window->processId != GetCurrentProcessId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    queue = window->queue.lock();
  } else {
    queue = tQueue.queue;
  }
  if (!queue) return FALSE;
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A tick that fired but was not yet taken goes too, because PeekCore builds WM_TIMER from this
  // list.
  timers.erase(it);
  WakeQueue(locked, *queue);
  return TRUE;
}

namespace winplat::user {

// Returns true when ended() says so, and false when the dialog is destroyed or WM_QUIT arrives.
// The filter sees each message first and returns true to keep it from being dispatched.
bool RunModalLoop(HWND dialog, const std::function<bool()>& ended,
                  const std::function<bool(MSG&)>& filter) {
  auto queue = CurrentQueue();
  // WM_ENTERIDLE goes only to an owner of this thread: a wait on another thread's owner
  // could block the dialog's loop.
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner && WindowThreadOf(owner) != GetCurrentThreadId()) owner = nullptr;
  bool idleSent = false;
  for (;;) {
    if (ended()) return true;
    if (!IsWindow(dialog)) return false;
    MSG msg;
    if (!PeekCore(*queue, msg, nullptr, 0, 0, PM_REMOVE)) {
      if (owner && !idleSent) {
        idleSent = true;
        SendMessageW(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(dialog));
        // The owner's handler may have posted messages or ended the dialog, so everything is
        // checked again before sleeping. The flag limits WM_ENTERIDLE to one per idle spell.
        continue;
      }
      // PeekCore runs window procedures for sent messages, and one of them may have ended the
      // dialog. Without this check the loop could sleep with nothing left to wake it.
      if (ended()) return true;
      WaitQueue(*queue, {}, kMessageLoopWait, INFINITE);
      idleSent = false;
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Taking WM_QUIT cleared the flag, so it is set again for the message loop outside this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Gives 0 for an unknown window. It takes the lock itself.
DWORD WindowThreadOf(HWND hwnd) {
  Locked locked;
  auto window = FindWindowObject(locked, hwnd);
  return window ? window->threadId : 0;
}

}  // namespace winplat::user

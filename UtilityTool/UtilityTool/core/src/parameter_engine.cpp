#include "parameter_engine.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "mode_packets.h"
#include "parameter_engine_steps.h"
#include "printercomm/command_builder.h"
#include "printercomm/identity_block.h"

namespace {

using parameter_engine::Build;
using parameter_engine::Command;
using parameter_engine::kSteps;
using parameter_engine::Step;
using parameter_engine::Target;
using printercomm::PortKind;

constexpr DWORD kStepPauseMs = 200;
constexpr DWORD kHeadSerialPauseMs = 100;
constexpr size_t kMainVersionBuffer = 64;
constexpr size_t kMainVersionHead = 6;  // the command's four bytes and a 16-bit count

// A step's outcome that does not end the call.
constexpr int kNextStep = 2;

struct Reply {
  std::unique_ptr<BYTE[]> bytes;
  DWORD length = 0;

  bool Busy() const { return length == 1 && bytes[0] == 'E'; }
};

class Transfer {
 public:
  Transfer(const TransferContext& context, int mode, const WCHAR* printerName, DWORD delayMs)
      : port_(context.CommandPort),
        model_(context.Model),
        state_(context.State),
        owner_(context.Owner),
        read_(mode == TransferRead),
        printer_(printerName),
        delay_(delayMs) {}
  ~Transfer() { Close(); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  int Run(uint64_t mask) {
    if (!Open()) return -1;
    for (const Step& step : kSteps) {
      if (!(mask & step.bit)) continue;
      const int outcome = RunStep(step);
      if (outcome != kNextStep) return outcome;
    }
    return EndSteps();
  }

 private:
  bool Open() {
    link_ = INVALID_HANDLE_VALUE;
    kind_ = printercomm::PortKindNone;
    if (!port_.OpenByPrinterName(printer_, &link_, &kind_, 0, printercomm::kNetworkLocate)) {
      Close();
      return false;
    }
    open_ = true;
    return true;
  }

  void Close() {
    if (!open_) return;
    open_ = false;
    port_.Close(&link_, kind_, 0);
    link_ = INVALID_HANDLE_VALUE;
  }

  // The layer closes a link itself on some failures.
  void NoteClosedByLayer() {
    if (open_ && link_ == INVALID_HANDLE_VALUE && kind_ != printercomm::PortKindNone) open_ = false;
  }

  // Before a step that uses the link. A TCP/IP link that was closed is opened again (-1 when
  // that fails); any other closed link fails the step without reaching the printer (0).
  int EnsureOpen() {
    if (open_) return 1;
    if (kind_ != printercomm::PortKindTcpIp) return 0;
    return Open() ? 1 : -1;
  }

  int Exchange(const Command& command, Reply& reply) {
    BYTE* bytes = nullptr;
    DWORD length = 0;
    // A buffer of the layer's keeps a TCP link open after the reply.
    const int result = port_.ExchangeAfterDelay(&link_, kind_, command.bytes.get(), command.length,
                                                &bytes, &length, delay_);
    reply.bytes.reset(bytes);
    reply.length = bytes ? length : 0;
    NoteClosedByLayer();
    return result;
  }

  int Write(const Command& command) {
    DWORD written = 0;
    const int result = port_.Write(&link_, kind_, command.bytes.get(), command.length, &written);
    NoteClosedByLayer();
    return result;
  }

  // One command and its reply; a TCP/IP connection found closed (-3) is opened again and the
  // command sent once more. -4 when that reopening failed.
  int RunCommand(const Command& command, Reply& reply) {
    int result = Exchange(command, reply);
    if (result != -3) return result;
    Close();
    if (!Open()) return -4;
    result = Exchange(command, reply);
    // Still no socket: the step fails as a failed write does.
    return result == -3 ? -1 : result;
  }

  void Fail(const Step& step) { state_.Hide(step.bit); }

  int RunStep(const Step& step) {
    switch (step.target) {
      case Target::PostWriteRequest:
        if (!read_) state_.PostWritePending = 1;
        return kNextStep;
      case Target::ResetRequest:
        if (!read_) state_.ResetPending = 1;
        return kNextStep;
      case Target::IdentityReread:
        if (read_) reread_identity_ = true;
        return kNextStep;
      case Target::MainVersion:
        return read_ ? ReadMainVersion(step) : kNextStep;
      case Target::HeadSerial:
        if (!read_) return WriteHeadSerial(step);
        break;
      case Target::Info4F00:
      case Target::Group:
      case Target::StatusBlock:
      case Target::DataWord01:
      case Target::PrinterSerial:
      case Target::Performance:
      case Target::ModelId:
      case Target::HexInfo:
      case Target::Clean:
        break;
    }
    const Command command = parameter_engine::StepCommand(step, read_ ? 0 : 1, model_);
    if (!command) return kNextStep;
    return OrdinaryStep(step, command);
  }

  int OrdinaryStep(const Step& step, const Command& command) {
    Sleep(kStepPauseMs);
    const int usable = EnsureOpen();
    if (usable < 0) return -1;
    if (usable == 0) {
      Fail(step);
      return kNextStep;
    }
    Reply reply;
    const int result = RunCommand(command, reply);
    if (result == -4) return -1;
    if (result == -1) {
      Fail(step);
      Close();
      return kNextStep;
    }
    if (result <= 0 || reply.length == 0) {
      Fail(step);
      return kNextStep;
    }
    const BYTE* bytes = reply.bytes.get();
    bool passed = parameter_engine::ReplyPasses(step, command, bytes, reply.length);
    if (reply.Busy()) {
      Fail(step);
      Close();
      return 0;
    }
    // Read mode takes the data whether or not a check failed.
    if (read_ && !parameter_engine::TakeReply(step, bytes, reply.length, model_)) passed = false;
    if (!passed) Fail(step);
    return kNextStep;
  }

  // Written with no reply read; once it is written the call ends, as the printer restarts.
  int WriteHeadSerial(const Step& step) {
    if (!model_.HeadSerialEdited) return kNextStep;
    model_.HeadSerialEdited = false;
    state_.PostWritePending = 1;
    const Command command = Build(kDataWriteCommand, 0x06, model_.HeadSerialRecord.data(),
                                  static_cast<DWORD>(model_.HeadSerialRecord.size()));
    if (!command) return kNextStep;
    Sleep(kHeadSerialPauseMs);
    const int usable = EnsureOpen();
    if (usable < 0) return -1;
    if (usable > 0 && Write(command) > 0) {
      Close();
      return 1;
    }
    Fail(step);
    return kNextStep;
  }

  // The version text comes framed by mode packets 0 and 2, its count (the text's length) big
  // endian at bytes 4 and 5, possibly over several replies.
  int ReadMainVersion(const Step& step) {
    const int usable = EnsureOpen();
    if (usable < 0) return -1;
    if (usable == 0) {
      Fail(step);
      return kNextStep;
    }
    SendModePacket(0, port_, printer_, owner_, &link_, &kind_);
    NoteClosedByLayer();
    const Command command = Build(kExtendedReadCommand, 0x701);
    if (!command || !open_ || Write(command) <= 0) {
      Fail(step);
      return kNextStep;
    }

    BYTE collected[kMainVersionBuffer] = {};
    size_t have = 0;
    Reply reply;
    int result = Read(reply);
    if (result == -1) {
      Close();
      return -1;
    }
    bool whole = false;
    if (result <= 0 || reply.length < 3 ||
        std::memcmp(reply.bytes.get(), command.bytes.get(), 3) != 0) {
      // No reply, or not the version's: nothing is taken.
      Fail(step);
    } else {
      auto append = [&](const Reply& part) {
        const size_t n = std::min<size_t>(part.length, kMainVersionBuffer - have);
        std::memcpy(collected + have, part.bytes.get(), n);
        have += n;
      };
      append(reply);
      size_t wanted = kMainVersionHead;
      if (have >= kMainVersionHead) {
        const size_t count = static_cast<size_t>(collected[4] << 8 | collected[5]);
        wanted = std::min(kMainVersionHead + count, kMainVersionBuffer);
        while (have < wanted) {
          Reply more;
          result = Read(more);
          if (result == -1) {
            Close();
            return -1;
          }
          if (result <= 0 || more.length == 0) break;
          append(more);
        }
      }
      whole = have >= wanted;
      const size_t end = std::min(have, wanted);
      const char* text = reinterpret_cast<const char*>(collected) + kMainVersionHead;
      const size_t length = end > kMainVersionHead ? end - kMainVersionHead : 0;
      model_.MainVersionText.assign(text, std::find(text, text + length, '\0'));
      if (!whole) Fail(step);
    }
    if (open_) SendModePacket(2, port_, printer_, owner_, &link_, &kind_);
    NoteClosedByLayer();
    return kNextStep;
  }

  int Read(Reply& reply) {
    BYTE* bytes = nullptr;
    DWORD length = 0;
    const int result = port_.Read(&link_, kind_, &bytes, &length);
    reply.bytes.reset(bytes);
    reply.length = bytes ? length : 0;
    NoteClosedByLayer();
    return result;
  }

  int EndSteps() {
    if (state_.ResetPending && !state_.PostWritePending) {
      state_.ResetPending = 0;
      const Command reset = Build(kPrinterResetCommand, 0);
      const int usable = EnsureOpen();
      if (usable < 0) return -1;
      Reply reply;
      const int result = usable > 0 && reset ? RunCommand(reset, reply) : -1;
      if (result == -4) return -1;
      if (result == -1) {
        Close();
        state_.Hide(kResetRequestBit);
        return -2;
      }
      if (reply.Busy()) {
        Close();
        return 0;
      }
    } else if (state_.PostWritePending) {
      const int usable = EnsureOpen();
      if (usable < 0) return -1;
      if (usable > 0) {
        SendModePacket(1, port_, printer_, owner_, &link_, &kind_);
        NoteClosedByLayer();
      }
      const Command postWrite = Build(kPostWriteCommand, 0);
      if (!open_ || !postWrite || Write(postWrite) <= 0) {
        Close();
        state_.Hide(kPostWriteRequestBit);
        return -2;
      }
    }
    Close();
    if (reread_identity_) {
      printercomm::PrinterIdentityBlock block{};
      DWORD length = 0;
      // A TCP/IP printer that was found but did not answer (-1) fails as no answer does: the
      // values stay and the step's rows leave the list, as those of any failed step do.
      if (port_.ReadIdentityBlock(printer_, reinterpret_cast<BYTE*>(&block), sizeof block,
                                  &length) == 1) {
        if (length < printercomm::kIdentityBlockMinimum) return 0;
        state_.RibbonCode = block.ribbonType;
        model_.LaminatorConfig = block.laminators;
      } else {
        state_.Hide(kIdentityRereadBit);
      }
    }
    return 1;
  }

  printercomm::PrinterPort& port_;
  ParameterModel& model_;
  TransferState& state_;
  HWND owner_;
  const bool read_;
  const WCHAR* printer_;
  const DWORD delay_;
  HANDLE link_ = INVALID_HANDLE_VALUE;
  PortKind kind_ = printercomm::PortKindNone;
  bool open_ = false;
  bool reread_identity_ = false;
};

}  // namespace

int TransferParameterGroups(const TransferContext& context, int mode, uint64_t mask,
                            const WCHAR* printerName, DWORD delayMs) {
  Transfer transfer(context, mode, printerName, delayMs);
  return transfer.Run(mask);
}

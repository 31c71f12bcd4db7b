// Until the pipe client is bound no status monitor answers.
#include "status_pipe.h"

int SendPipeMessageWithReply(LPCWSTR /*message*/) {
  return 0;
}

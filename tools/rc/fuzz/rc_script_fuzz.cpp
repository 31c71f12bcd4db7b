// rc's script reader over any text after the preprocessor: a fault of the script is a
// ScriptError with its place, never a crash, another exception or undefined behaviour. The
// input is the script, then, after its first NUL byte, the bytes of every file it names.
#include "lexer.h"
#include "parser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\0');
  const std::string script = input.substr(0, end);
  std::vector<uint8_t> file;
  if (end != std::string::npos) file.assign(data + end + 1, data + size);
  rc::Options options;
  options.readFile = [&file](const std::string&) { return std::optional(file); };
  try {
    rc::Parser parser(rc::Tokenize(script, "fuzz.rc"), options);
    parser.Run();
  } catch (const rc::ScriptError&) {
  }
  return 0;
}

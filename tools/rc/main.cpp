// rc: compiles a resource script into the data files and manifest of a module's resource
// table (see v820_add_rc in cmake/V820.cmake).
//   rc --cpp <C compiler> [-I <dir>]... [-D <name[=value]>]... --out-dir <dir>
//      [--depfile <file>] <script.rc>
// The script goes through the C preprocessor with RC_INVOKED defined and its own folder on
// the include path. Writes <dir>/resources.manifest and one file per resource beside it.
#include "lexer.h"
#include "parser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// `cpp`, `outDir` and `script` are required. An empty `depfile` means that no dependency file is
// wanted.
struct Arguments {
  std::string cpp;
  std::vector<std::string> includes;
  std::vector<std::string> defines;
  std::string outDir;
  std::string depfile;
  std::string script;
};

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "rc: " << why << "\n"
            << "usage: rc --cpp <compiler> [-I dir]... [-D name]... --out-dir <dir> "
               "[--depfile <file>] <script.rc>\n";
  std::exit(2);
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` onto the value, so that the loop does not take it for an option. The value must be
    // a separate argument: "-I dir" is accepted, "-Idir" is an unknown option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--cpp")
      args.cpp = value();
    else if (arg == "-I")
      args.includes.push_back(value());
    else if (arg == "-D")
      args.defines.push_back(value());
    else if (arg == "--out-dir")
      args.outDir = value();
    else if (arg == "--depfile")
      args.depfile = value();
    else if (!arg.empty() && arg[0] == '-')
      Usage("unknown option " + arg);
    else if (args.script.empty())
      args.script = arg;
    else
      Usage("one script only");
  }
  if (args.cpp.empty() || args.outDir.empty() || args.script.empty()) Usage("missing arguments");
  return args;
}

// "res/app.rc" gives "res"; a bare "app.rc" gives ".", so the result can be put in front of
// "/name".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Runs the preprocessor and returns its output; exits when it fails.
std::string Preprocess(const Arguments& args, const std::string& manifest) {
  // -x c is needed because the compiler does not take an .rc file for C source by its name, and it
  // must stand before the script it applies to.
  std::vector<std::string> command = {args.cpp, "-E", "-x", "c", "-std=c11", "-DRC_INVOKED",
                                      "-I" + FolderOf(args.script)};
  for (const std::string& dir : args.includes) command.push_back("-I" + dir);
  for (const std::string& define : args.defines) command.push_back("-D" + define);
  if (!args.depfile.empty()) {
    // -MT makes the manifest the target of the dependency rule; by default the target would be
    // derived from the script's name.
    command.insert(command.end(), {"-MD", "-MF", args.depfile, "-MT", manifest});
  }
  command.push_back(args.script);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    std::perror("rc: pipe");
    std::exit(1);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // The pointers lead into `command`, which must stay unchanged until execvp has used them.
    // execvp needs the null at the end.
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit keeps the child from flushing output buffers copied
    // from the parent, and 127 makes the parent report the failure.
    std::perror(("rc: " + command[0]).c_str());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[65536];
  // Reads to the end before waiting: a child with more output than the pipe holds would block and
  // never exit. The end is seen only because this process has closed its own write end.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A failed fork also arrives here, with a negative child and no text. A child killed by a signal
  // fails WIFEXITED.
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "rc: the preprocessor failed on " << args.script << "\n";
    std::exit(1);
  }
  return text;
}

std::string NameText(const rc::ResName& name) {
  return name.isId ? std::to_string(name.id) : name.text;
}

std::string Escaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = Parse(argc, argv);
  const std::string manifest = args.outDir + "/resources.manifest";
  const std::string text = Preprocess(args, manifest);
  rc::Options options;
  options.includeDirs = args.includes;
  options.includeDirs.insert(options.includeDirs.begin(), FolderOf(args.script));
  // Declared outside the try block because resources() and files() are read after it. Until the
  // assignment below it has no tokens, and Peek needs at least one, so nothing may be parsed with
  // it.
  rc::Parser parser({}, options);
  try {
    parser = rc::Parser(rc::Tokenize(text, args.script), options);
    parser.Run();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    // Removes the manifest of an earlier run, so that a failed script does not leave an old result
    // in place.
    std::remove(manifest.c_str());
    return 1;
  }
  std::ostringstream list;
  list << "# Written by rc from " << args.script << "\n";
  size_t index = 0;
  for (const rc::Resource& resource : parser.resources()) {
    const std::string file = std::to_string(index++) + ".res";
    std::ofstream out(args.outDir + "/" + file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(resource.data.data()),
              static_cast<std::streamsize>(resource.data.size()));
    if (!out) {
      std::cerr << "rc: cannot write " << args.outDir << "/" << file << "\n";
      return 1;
    }
    // A line holds type, name, language and file, for example "10 LOGO 1033 0.res". The file
    // number is the resource's position in the parser's list.
    list << NameText(resource.type) << " " << NameText(resource.name) << " " << resource.language
         << " " << file << "\n";
  }
  std::ofstream(manifest, std::ios::trunc) << list.str();
  if (!args.depfile.empty()) {
    // The preprocessor listed the script's headers; the files it read follow.
    std::ifstream in(args.depfile);
    // The trailing newline has to go, because the files added below continue the same rule with a
    // backslash before each line break.
    std::string deps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!deps.empty() && (deps.back() == '\n' || deps.back() == ' ')) deps.pop_back();
    for (const std::string& file : parser.files()) deps += " \\\n  " + Escaped(file);
    std::ofstream(args.depfile, std::ios::trunc) << deps << "\n";
  }
  return 0;
}

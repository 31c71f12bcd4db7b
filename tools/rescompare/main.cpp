// rescompare: checks that a Windows module carries exactly the resources of resource manifests
// (tools/rc's, or any in its format: lines of type, name, language and file), byte for byte,
// except that a dialog control's class may be spelt otherwise where the system finds the same
// class: a predefined class as its atom or its name, another name in upper or lower case.
// Names each resource that differs and how; exits 1 when any does.
//   rescompare <module> <manifest>...
#include "dialog_compare.h"
#include "pe_resources.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using rescompare::ModuleResource;
using rescompare::ResourceKey;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Resource names are matched as the table stores them, in upper case.
ResourceKey KeyOf(const std::string& text) {
  ResourceKey key;
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    key.id = static_cast<uint16_t>(std::stoul(text));
    return key;
  }
  key.isId = false;
  for (char c : text) key.name += static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return key;
}

bool Same(const ResourceKey& a, const ResourceKey& b) {
  return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name);
}

std::string Show(const ResourceKey& key, bool type) {
  if (!key.isId) return std::string(key.name.begin(), key.name.end());
  static const char* const kTypes[] = {
      nullptr,        "CURSOR",  "BITMAP",     "ICON",        "MENU",   "DIALOG",
      "STRING",       "FONTDIR", "FONT",       "ACCELERATOR", "RCDATA", "MESSAGETABLE",
      "GROUP_CURSOR", nullptr,   "GROUP_ICON", nullptr,       "VERSION"};
  if (type && key.id < std::size(kTypes) && kTypes[key.id]) return kTypes[key.id];
  if (type && key.id == 24) return "MANIFEST";
  return std::to_string(key.id);
}

std::string Show(const ModuleResource& r) {
  return Show(r.type, true) + " " + Show(r.name, false) + " (language " +
         std::to_string(r.language) + ")";
}

std::vector<ModuleResource> ReadManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::vector<ModuleResource> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string type, name, language, file;
    if (!(fields >> type) || type[0] == '#') continue;
    if (!(fields >> name >> language >> file))
      throw std::runtime_error(path + ": '" + line + "': want type, name, language and file");
    ModuleResource r{KeyOf(type), KeyOf(name), static_cast<uint16_t>(std::stoul(language)), {}};
    r.data = ReadFile(file[0] == '/' ? file : folder + "/" + file);
    out.push_back(std::move(r));
  }
  return out;
}

// The first differing offset and both sizes, for what is not a dialog.
std::string BytesDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const auto first = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return "bytes differ from offset " + std::to_string(first.first - a.begin()) + " (" +
         std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes)";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: rescompare <module> <manifest>...\n";
    return 2;
  }
  const std::string module = argv[1];
  std::vector<ModuleResource> expected, actual;
  try {
    actual = rescompare::ReadModuleResources(ReadFile(module));
    for (int i = 2; i < argc; ++i) {
      std::vector<ModuleResource> more = ReadManifest(argv[i]);
      expected.insert(expected.end(), more.begin(), more.end());
    }
  } catch (const std::exception& error) {
    std::cerr << "rescompare: " << module << ": " << error.what() << "\n";
    return 2;
  }
  size_t identical = 0, classesOnly = 0, faults = 0;
  std::vector<bool> matched(actual.size());
  // Each difference is reported as "<the manifest's> and <the module's>".
  for (const ModuleResource& want : expected) {
    size_t at = 0;
    while (at < actual.size() &&
           !(Same(actual[at].type, want.type) && Same(actual[at].name, want.name) &&
             actual[at].language == want.language))
      ++at;
    if (at == actual.size()) {
      std::cout << module << ": " << Show(want) << ": not in the module\n";
      ++faults;
      continue;
    }
    matched[at] = true;
    const ModuleResource& have = actual[at];
    if (want.data == have.data) {
      ++identical;
      continue;
    }
    std::vector<std::string> differences;
    bool classSpelling = false;
    const auto dialog = want.type.isId && want.type.id == 5
                            ? rescompare::CompareDialogs(want.data, have.data)
                            : std::nullopt;
    if (dialog) {
      differences = dialog->differences;
      classSpelling = dialog->classSpelling;
    } else {
      differences.push_back(BytesDiffer(want.data, have.data));
    }
    if (differences.empty() && classSpelling) {
      ++classesOnly;
      continue;
    }
    if (differences.empty()) differences.push_back(BytesDiffer(want.data, have.data));
    ++faults;
    for (const std::string& difference : differences)
      std::cout << module << ": " << Show(want) << ": " << difference << "\n";
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (matched[i]) continue;
    std::cout << module << ": " << Show(actual[i]) << ": not in the manifests\n";
    ++faults;
  }
  std::cout << module << ": " << expected.size() << " resources, " << identical
            << " byte-identical, " << classesOnly << " but for the spelling of classes, " << faults
            << " differing\n";
  return faults == 0 ? 0 : 1;
}

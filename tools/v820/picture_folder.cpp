/*
 * Prepares the folder for a command's pictures and decides which files in it belong to that
 * command. The Is...Picture functions parse a name from left to right with small Take helpers that
 * consume a view of it, and serve as the `ours` filter. Pictures lists the regular files that pass
 * such a filter; ClearEarlierPictures deletes that list, and CheckImageIsNoPicture compares an
 * input image with it. The check has to run before the clearing, or the image could already be
 * deleted.
 */
#include "picture_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace v820 {

bool MakePictureFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // Tested first to give a clearer message than the one create_directories would lead to.
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    error = folder.string() + " is a file: the pictures need a folder there";
    return false;
  }
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the pictures' folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // create_directories also succeeds for a folder that already exists, whatever its mode, so write
  // and search permission are tested separately.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write into the pictures' folder " + folder.string();
    return false;
  }
  return true;
}

namespace {

// On a mismatch `rest` is left untouched, so callers can try one alternative after another, as
// with "front-" and "back-".
bool Take(std::string_view& rest, std::string_view part) {
  if (!rest.starts_with(part)) return false;
  rest.remove_prefix(part.size());
  return true;
}

// A number from 1, with no leading zero.
bool TakeNumber(std::string_view& rest) {
  if (rest.empty() || rest[0] < '1' || rest[0] > '9') return false;
  size_t digits = 1;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  rest.remove_prefix(digits);
  return true;
}

// One or more characters that pass `keep`.
template <class Keep>
bool TakeWord(std::string_view& rest, Keep keep) {
  size_t length = 0;
  while (length < rest.size() && keep(static_cast<unsigned char>(rest[length]))) ++length;
  rest.remove_prefix(length);
  return length > 0;
}

bool LowerOrDigit(unsigned char c) {
  return std::islower(c) || std::isdigit(c);
}

}  // namespace

std::string TitleName(std::u16string_view title, const std::string& none) {
  std::string name;
  for (char16_t c : title) {
    // Characters beyond ASCII count as separators, and a separator is added only after a letter or
    // digit, so none leads or doubles: "Größe 2" becomes "gr-e-2".
    if (c < 0x80 && std::isalnum(static_cast<unsigned char>(c)))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name.empty() ? none : name;
}

bool IsCardPicture(const std::string& name) {
  std::string_view rest = name;
  if (!Take(rest, "card") || !TakeNumber(rest) || !Take(rest, "-")) return false;
  if (!Take(rest, "front-") && !Take(rest, "back-")) return false;
  if (rest == "preview.png") return true;
  // The word stops at the first '-', so a panel name can't contain one:
  // "card2-back-K-as-received.png" passes, "card02-back-K-as-received.png" fails at the number.
  return TakeWord(rest, [](unsigned char c) { return std::isalnum(c) != 0; }) &&
         rest == "-as-received.png";
}

bool IsUtilityPicture(const std::string& name) {
  std::string_view rest = name;
  if (!Take(rest, "utility-") || !TakeNumber(rest) || !Take(rest, "-")) return false;
  // Accepts the words and single dashes that TitleName produces. "utility-3-card-ribbon.png" takes
  // "card", then "ribbon", and leaves ".png"; "utility-3-card-.png" fails because no word follows
  // the last dash.
  do {
    if (!TakeWord(rest, LowerOrDigit)) return false;
  } while (Take(rest, "-"));
  return rest == ".png";
}

bool IsStatusPicture(const std::string& name) {
  std::string_view rest = name;
  if (!Take(rest, "status-") || !TakeNumber(rest) || !Take(rest, "-")) return false;
  for (const char* report : {"ready.png", "warning.png", "error.png", "cancel-job.png"})
    if (rest == report) return true;
  return false;
}

namespace {

// The folder's files whose names `ours` takes; false when the folder cannot be read.
bool Pictures(const fs::path& folder, const PictureNames& ours, std::vector<fs::path>& pictures,
              std::string& error) {
  std::error_code ec;
  // An error while opening or advancing ends the loop as well, so `ec` is what tells a complete
  // listing from a broken one.
  for (fs::directory_iterator at(folder, ec), end; !ec && at != end; at.increment(ec)) {
    // A separate code, so that one entry whose type can't be read is skipped without failing the
    // whole listing.
    std::error_code ignored;
    if (at->is_regular_file(ignored) && ours(at->path().filename().string()))
      pictures.push_back(at->path());
  }
  if (!ec) return true;
  error = "cannot read the pictures' folder " + folder.string() + ": " + ec.message();
  return false;
}

}  // namespace

bool ClearEarlierPictures(const fs::path& folder, const PictureNames& ours, std::string& error) {
  // The list is completed before anything is removed, so the folder doesn't change while it is
  // being iterated.
  std::vector<fs::path> earlier;
  if (!Pictures(folder, ours, earlier, error)) return false;
  std::error_code ec;
  for (const fs::path& file : earlier) {
    // remove returns false without an error when the file is already gone, which is as good as
    // removed.
    if (!fs::remove(file, ec) && ec) {
      error = "cannot remove the earlier picture " + file.string() + ": " + ec.message();
      return false;
    }
  }
  if (!earlier.empty())
    std::printf("v820: removed %zu picture%s of an earlier run from %s\n", earlier.size(),
                earlier.size() == 1 ? "" : "s", folder.c_str());
  return true;
}

bool CheckImageIsNoPicture(const fs::path& image, const fs::path& folder, const PictureNames& ours,
                           std::string& error) {
  std::vector<fs::path> pictures;
  if (!Pictures(folder, ours, pictures, error)) return false;
  for (const fs::path& picture : pictures) {
    std::error_code ec;
    // Compares the files themselves, not their paths, so links are recognised. An image that
    // doesn't exist matches nothing and passes here.
    if (!fs::equivalent(picture, image, ec)) continue;
    error = image.string() + " is a picture that the print clears and writes in " +
            folder.string() + ": copy the image out of that folder, or give another --out";
    return false;
  }
  return true;
}

}  // namespace v820

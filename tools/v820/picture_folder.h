// The folder a command saves its pictures in, which shows the pictures of its last run only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace v820 {

// Makes the folder (and those above it). False, with a message naming it, when a file is in
// its place or it cannot be made or written.
bool MakePictureFolder(const std::filesystem::path& folder, std::string& error);

// The part of a picture's name that a title gives: its letters and digits in lower case, each
// run of other characters one '-' ("Card && Ribbon" gives "card-ribbon"); `none` when it has
// no letter or digit.
std::string TitleName(std::u16string_view title, const std::string& none);

// Which file names a command writes.
using PictureNames = std::function<bool(const std::string& name)>;
// card<N>-<side>-<panel>-as-received.png and card<N>-<side>-preview.png (demo, print).
bool IsCardPicture(const std::string& name);
// utility-<n>-<item>.png.
bool IsUtilityPicture(const std::string& name);
// status-<n>-<report>.png.
bool IsStatusPicture(const std::string& name);

// Removes from the folder the files that an earlier run of the command left, those whose
// names `ours` takes, and says how many it removed when there were any. False, with the
// reason, when one cannot be removed.
bool ClearEarlierPictures(const std::filesystem::path& folder, const PictureNames& ours,
                          std::string& error);

// The image a command prints is none of the pictures it clears and writes: false, with a
// message naming it, when it is a file of the folder whose name `ours` takes (under that name
// or another, as a link).
bool CheckImageIsNoPicture(const std::filesystem::path& image, const std::filesystem::path& folder,
                           const PictureNames& ours, std::string& error);

}  // namespace v820

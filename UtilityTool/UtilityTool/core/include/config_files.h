// The configuration files: a fixed selection of whole parameter-group blocks of one mode, a
// type byte and a signature. Building an image from the model, checking a file's bytes,
// applying an image's editable values to the model, and the file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "item_catalogue.h"
#include "parameter_model.h"
#include <wide_string.h>

enum class ConfigFileKind {
  User,     // ".ccfg", 753 bytes, type 'C'
  Service,  // ".scfg", 721 bytes, type 'S'
};

inline constexpr std::size_t kUserConfigFileSize = 753;
inline constexpr std::size_t kServiceConfigFileSize = 721;
// The most bytes an import reads of a file.
inline constexpr std::size_t kConfigReadLimit = 2048;

// The messages of import and export (OK button) and their caption, the program's name.
inline constexpr WCHAR kConfigFileCaption[] = TEXT("TLV820 UtilityTool");
inline constexpr WCHAR kConfigFileRefused[] = TEXT("Please import correctd config file.");
inline constexpr WCHAR kConfigExportFailed[] = TEXT("Export Failed");

std::size_t ConfigFileSize(ConfigFileKind kind);
// "ccfg" or "scfg", and the file dialogs' filter of the kind.
const WCHAR* ConfigFileExtension(ConfigFileKind kind);
const WCHAR* ConfigFileFilter(ConfigFileKind kind);

// The file's bytes from the model's current blocks.
std::vector<uint8_t> BuildConfigImage(ConfigFileKind kind, const ParameterModel& model);
// Whether bytes read from a file are a file of the kind: its exact size, its type byte and the
// signature ending at byte 12. Nothing else is examined.
bool IsConfigImage(ConfigFileKind kind, const uint8_t* bytes, std::size_t size);
// The 32 bytes of a group in an image of the kind; null when the kind does not carry it.
const uint8_t* ConfigImageGroup(ConfigFileKind kind, const uint8_t* image, uint16_t group);

enum class ImportedValue {
  Applied,
  Refused,  // outside the item's accepted values: the model is unchanged
  NoValue,  // the id has no value in the files
};

// Copies the bytes of the item named textId from a 32-byte image of its group into the model's
// block of that group, when the value is one the item accepts when typed.
ImportedValue ApplyImportedValue(ParameterModel& model, int64_t textId,
                                 const uint8_t* groupImage);

// Applies a checked image of the kind to the model through the mode's editable rows and the
// Card Type Config group; returns the ParameterGroupMask of the rows (and the group) applied.
uint64_t ApplyConfigImage(ConfigFileKind kind, const uint8_t* image,
                          const ItemCatalogue& catalogue, ParameterModel& model);

struct ConfigFileRead {
  bool opened = false;  // false: no message is due
  bool readOk = false;
  std::vector<uint8_t> bytes;  // at most kConfigReadLimit
};
// Opens an existing file for reading (others may read too) and reads it in one read.
ConfigFileRead ReadConfigFile(const WideString& path);

enum class ConfigFileImport {
  NotRead,   // not opened: no message is due
  Refused,   // not a file of the kind (or unreadable): kConfigFileRefused is due
  Accepted,  // image holds the file's bytes
};
// Reads and checks a file of the kind; image is replaced only when it is accepted.
ConfigFileImport ImportConfigFile(ConfigFileKind kind, const WideString& path,
                                  std::vector<uint8_t>& image);

enum class ConfigFileWrite { NotCreated, WriteFailed, Written };
// Creates (or replaces) the file and writes the bytes in one write.
ConfigFileWrite WriteConfigFile(const WideString& path, const std::vector<uint8_t>& bytes);
// Writes the model's image of the kind.
ConfigFileWrite ExportConfigFile(ConfigFileKind kind, const WideString& path,
                                 const ParameterModel& model);

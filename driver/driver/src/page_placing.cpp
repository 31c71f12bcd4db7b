// Placing a collected page on the card.
#include <algorithm>
#include <cstring>

#include "page_conversion.h"

namespace {

// The source row or column that stands for the margin beside an edge: the third from it,
// within the image for images of fewer than three.
LONG EdgeIndex(LONG index, LONG count) { return std::clamp<LONG>(index, 0, count - 1); }

}  // namespace

// Centres the source on the card, each axis by itself: an axis too long for the card loses its
// excess at both ends, and one too short gets a margin. Margins repeat the third row or column
// from the edge instead of staying blank. FALSE leaves the card untouched.
BOOL CropToPrintableArea(LONG sourceWidth, LONG sourceHeight, LONG cardWidth, LONG cardHeight,
                         int bitsPerPixel, DWORD sourceRowBytes, DWORD cardRowBytes,
                         const BYTE* source, DWORD sourceSize, BYTE* card, DWORD cardSize,
                         DWORD* written) {
  if (written != nullptr) *written = 0;
  if (bitsPerPixel != 24 && bitsPerPixel != 8) return FALSE;
  if (source == nullptr || card == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
      cardWidth <= 0 || cardHeight <= 0)
    return FALSE;
  const uint64_t pixelBytes = static_cast<uint64_t>(bitsPerPixel / 8);
  const uint64_t sourceRow = sourceWidth * pixelBytes;
  const uint64_t cardRow = cardWidth * pixelBytes;
  // Every row read or written lies inside its buffer.
  if (sourceRowBytes < sourceRow || cardRowBytes < cardRow) return FALSE;
  // The last row need hold only its pixels, not its padding: 3 rows of 10 pixels at 24 bits, 32
  // bytes apart, need 2 * 32 + 30 = 94 bytes.
  if (sourceSize < static_cast<uint64_t>(sourceHeight) * sourceRow ||
      sourceSize < static_cast<uint64_t>(sourceHeight - 1) * sourceRowBytes + sourceRow)
    return FALSE;
  if (cardSize < static_cast<uint64_t>(cardHeight) * cardRow ||
      cardSize < static_cast<uint64_t>(cardHeight - 1) * cardRowBytes + cardRow)
    return FALSE;

  LONG top = (cardHeight - sourceHeight) / 2;
  LONG firstRow = 0;
  if (top < 0) {
    top = 0;
    firstRow = (sourceHeight - cardHeight) / 2;
  }
  // An odd remainder goes to the right: 10 columns on a card of 13 give left 1 and right 2. With a
  // single column too many the division yields 0, so the last column is dropped and right becomes
  // -1, which leaves the right margin loop empty.
  LONG left = (cardWidth - sourceWidth) / 2;
  LONG right = cardWidth - sourceWidth - left;
  LONG firstColumn = 0;
  if (left < 0) {
    left = right = 0;
    firstColumn = (sourceWidth - cardWidth) / 2;
  }
  const LONG copied = std::min(sourceWidth, cardWidth);
  const LONG rowsCopied = std::min(sourceHeight, cardHeight);
  // Side margins are filled only when a card row is longer in bytes than a source row; otherwise
  // they keep what the card buffer held. Rows above and below the image are written either way.
  const bool repeatMargins = sourceRowBytes < cardRowBytes;
  const LONG leftColumn = EdgeIndex(2 + firstColumn, sourceWidth);
  const LONG rightColumn = EdgeIndex(sourceWidth - 3, sourceWidth);
  const LONG topRow = EdgeIndex(2, sourceHeight);
  const LONG bottomRow = EdgeIndex(sourceHeight - 3, sourceHeight);

  for (LONG y = 0; y < cardHeight; ++y) {
    LONG sourceY;
    if (y < top)
      sourceY = topRow;
    else if (y < top + rowsCopied)
      sourceY = firstRow + (y - top);
    else
      sourceY = bottomRow;
    const BYTE* in = source + static_cast<size_t>(sourceY) * sourceRowBytes;
    BYTE* out = card + static_cast<size_t>(y) * cardRowBytes;
    std::memcpy(out + left * pixelBytes, in + firstColumn * pixelBytes, copied * pixelBytes);
    if (!repeatMargins) continue;
    for (LONG x = 0; x < left; ++x)
      std::memcpy(out + x * pixelBytes, in + leftColumn * pixelBytes, pixelBytes);
    for (LONG x = cardWidth - right; x < cardWidth; ++x)
      std::memcpy(out + x * pixelBytes, in + rightColumn * pixelBytes, pixelBytes);
  }
  // Counts the pixel bytes alone, without the padding between card rows.
  if (written != nullptr) *written = static_cast<DWORD>(cardHeight * cardRow);
  return TRUE;
}

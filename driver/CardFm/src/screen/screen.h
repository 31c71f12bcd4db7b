// The threshold-screen library of the format library: threshold-matrix providers, screening of
// colour images and planes, cell screens, tone tools, resampling and a Gaussian row blur.
//
// Every operation takes a context first and returns 1 on success, 0 on refused input, unless
// its comment says otherwise. Planes are packed rows of bytes; colour images packed rows of
// three bytes a pixel. Sizes that are zero or negative, null planes and divisions by zero are
// refused; no operation reads or writes outside the planes it is given.
#pragma once

#include <windows.h>

namespace screen {

// A threshold matrix that a caller lends to an operation: width x height bytes, row by row,
// tiled over an image as element (row mod height, column mod width).
struct ThresholdMatrix {
  const BYTE* values;
  INT32 width;
  INT32 height;
};

// The screening context. Only the tone-table operations and the two screens that take their
// matrices from it (ScreenColorTurned, ScreenPlaneThreshold) read it; every other operation
// accepts null.
struct ScreeningContext {
  SHORT toneTable[256];              // entry i: the output for input i
  ThresholdMatrix colorMatrices[3];  // ScreenColorTurned: matrix k screens colour byte k
  ThresholdMatrix planeMatrix;       // ScreenPlaneThreshold
};

// --- Threshold-matrix providers -----------------------------------------------------------
// On success a provider stores a new malloc'd buffer of width x height bytes in *holder
// (whatever it held before; the caller frees it). Null holder or out-pointers, or an unknown
// index, give 0 with nothing written. When *holder is non-null and capacity is below the
// matrix size the result is 0 with width, height (and maximum) already written.

// Quarter-turned line screens: indexes 0..2 (sides 13, 9, 9) give ranks within the matrix,
// index 3 (side 5) the levels 0, 63, 126, 189, 252.
int BuildLineMatrixSmall(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                         INT32 capacity, INT32* width, INT32* height);
// Indexes 0..3 (sides 26, 10, 10, 5).
int BuildLineMatrixLarge(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                         INT32 capacity, INT32* width, INT32* height);
// Built-in 40 x 40 and 60 x 60 level screens, indexes 0..2; *maximum receives 255.
int BuildThresholdMatrix40(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                           INT32 capacity, INT32* width, INT32* height, INT32* maximum);
int BuildThresholdMatrix60(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                           INT32 capacity, INT32* width, INT32* height, INT32* maximum);
// Copies 40 x 40 entry `bankEntry` of bank `index` (0..2). Unlike the other providers it
// fills the buffer *holder points to (capacity at least 1600) and allocates only when *holder
// is null. The banks are zero-filled and nothing in the library writes them.
int GetBankThresholdMatrix(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                           INT32 capacity, INT32* width, INT32* height, BYTE bankEntry);
// Matrix `index` (0..2) of the screen set in use, read from the "DAT" resources of the module
// that AfxGetResourceHandle names; *maximum receives 255. A missing resource gives 0 with
// width and height written.
int LoadDatScreen(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                  INT32 capacity, INT32* width, INT32* height, INT32* maximum);

// --- Colour threshold screening and image turns --------------------------------------------
// Output bytes are 0 where a dot is set and 255 where the pixel stays blank.

// Screens the three bytes of each pixel with the three LoadDatScreen matrices and stores the
// result turned by 180 degrees: destination pixel (x, y) is screened source pixel
// (width - 1 - x, height - 1 - y). 0 when a matrix cannot be loaded.
int ScreenColorWithDatScreens(ScreeningContext* context, INT32 reserved, const BYTE* source,
                              BYTE* destination, INT32 height, INT32 width, INT32 reserved2);
// Screens in the frame of the source turned a quarter turn counter-clockwise, with
// context->colorMatrices (one per byte); 0 when the context or a matrix is missing.
int ScreenColorTurned(ScreeningContext* context, INT32 reserved, const BYTE* source,
                      BYTE* destination, INT32 height, INT32 width);
// Screens a plane with context->planeMatrix; 0 when the context or the matrix is missing.
int ScreenPlaneThreshold(ScreeningContext* context, INT32 reserved, const BYTE* source,
                         BYTE* destination, INT32 height, INT32 width);

// Turn kinds of TurnImage.
enum TurnKind : INT32 {
  kTurnNone = 0,
  kTurnQuarterCounterClockwise = 1,
  kTurnHalf = 2,
  kTurnQuarterClockwise = 3,
};

// Copies an 8- or 24-bit image turned by `turnKind`. The result goes into *holder: a new
// malloc'd buffer when it is null, else the buffer it points to, which must hold
// width x height pixels. False for null pointers, an unknown kind or depth, or an empty image.
bool TurnImage(ScreeningContext* context, const BYTE* source, INT32 width, INT32 height,
               BYTE** holder, INT32* outWidth, INT32* outHeight, INT32 bitsPerPixel,
               INT32 turnKind);

// --- Cell screens with tone carry ---------------------------------------------------------
// A point of the cell geometry, (column, row) for a centre and (x, y) for a start.
struct CellPoint {
  INT32 x;
  INT32 y;
};

// One of the three 20-pixel screen cells (index 0..2) as orders 0..19, 255 marking a pixel of
// a neighbouring cell, with its geometry. Provider rules as above (the buffer is 30 bytes);
// the step, centre and start pointers may be null.
int GetScreenCell(ScreeningContext* context, INT32 index, INT32 reserved, BYTE** holder,
                  INT32 capacity, INT32* boxWidth, INT32* boxHeight, INT32* maximumOrder,
                  INT32* rowStepX, INT32* rowStepY, INT32* nextRowStepX, INT32* nextRowStepY,
                  CellPoint* centre, CellPoint* start);
// order x 255 / maximumOrder, or 255 past the maximum; 0 for a maximum of 0.
double CellThreshold(ScreeningContext* context, INT32 order, INT32 maximumOrder);
// Lays copies of cell `cellIndex` over the plane and sets each covered pixel to 255 or 0,
// carrying the tone a dot does not show on to the next copy. Copies are visited row of cells
// by row of cells (next-row step), each row along the row step, both in ascending lattice
// order; destination pixels no copy covers keep their content.
int ScreenPlaneWithCell(ScreeningContext* context, INT32 cellIndex, const BYTE* source,
                        BYTE* destination, INT32 height, INT32 width);
// The same walk with a cell the caller gives: `cell` holds boxWidth x boxHeight orders with
// `maximumOrder` as the top order, the first copy's box lies at `start` (x in the low half).
int ScreenPlaneWithGivenCell(ScreeningContext* context, const BYTE* cell, INT32 maximumOrder,
                             INT32 boxWidth, INT32 boxHeight, INT32 reserved, UINT64 start,
                             INT32 rowStepX, INT32 rowStepY, INT32 nextRowStepX, INT32 nextRowStepY,
                             const BYTE* source, BYTE* destination, INT32 height, INT32 width);

// --- Sheared six-by-six cell screen and order matrices ------------------------------------

// Screens up to three planes of width x height with one 6 x 6 cell along three sheared grids.
// Pairs are (sourceA, destinationA), (sourceB, destinationB), (sourceC, destinationC); a pair
// with a null source or destination is skipped. Returns 0 in every case.
int ShearScreenThreePlanes(ScreeningContext* context, const BYTE* sourceC, const BYTE* sourceB,
                           const BYTE* sourceA, BYTE* destinationC, BYTE* destinationB,
                           BYTE* destinationA, INT32 width, INT32 height);

// A row of an order matrix; matrices occupy the top-left corner of 64-entry rows.
using OrderRow = INT32[64];

// Fills the 2^level x 2^level recursive order matrix (each of 0..4^level - 1 once) and
// returns `matrix`; null with nothing written for a level outside 1..6.
OrderRow* BuildOrderMatrix(ScreeningContext* context, OrderRow* matrix, INT32 level);
// Turns the 2^level matrix in the corner into the 2^(level+1) one; 0 for a level outside 0..5.
int ExpandOrderMatrix(ScreeningContext* context, OrderRow* matrix, INT32 level);
// base doubled exponent - 1 times.
INT32 PowerOfTwo(ScreeningContext* context, INT32 base, INT32 exponent);

// --- Tone curves, plane filter, resampling and tone table ---------------------------------

// Corrects the first and third byte of one pixel by fifth-degree curves.
int CorrectPixelWithCurves(ScreeningContext* context, BYTE* p, BYTE* q, BYTE* r);
// Corrects three planes of equal size by fifth-degree curves.
int CorrectPlanesWithCurves(ScreeningContext* context, BYTE* first, BYTE* second, BYTE* third,
                            INT32 width, INT32 height);
// Filters the ink (255 - value) of three planes in place with a kernelSide x kernelSide
// kernel (row by row), then result = offset + sum / divisor (no division when the divisor or
// the kernel's sum is 0). Pixels whose kernel would reach outside the plane stay as they are.
int FilterInkPlanes(ScreeningContext* context, BYTE* first, BYTE* second, BYTE* third, INT32 width,
                    INT32 height, const INT32* kernel, INT32 kernelSide, INT32 divisor,
                    INT32 offset);
// Bilinear resampling of a plane.
int ResizeBilinear(ScreeningContext* context, const BYTE* source, INT32 sourceHeight,
                   INT32 sourceWidth, BYTE* destination, INT32 destinationHeight,
                   INT32 destinationWidth);
// Fills context->toneTable for a brightness and a contrast change in percent; the contrast
// factor is computed in floating point. Does nothing for a null context.
void BuildToneTable(ScreeningContext* context, INT32 brightness, INT32 contrast);
// Maps the three bytes of one pixel through context->toneTable; black and white stay.
int ApplyToneTable(ScreeningContext* context, BYTE* a, BYTE* b, BYTE* c);
// x * x for n = 2, else pow(x, n).
double PowerInt(ScreeningContext* context, double x, INT32 n);

// --- Gaussian row blur --------------------------------------------------------------------

// Builds the normalised kernel for `radius` into a new[] array in *kernel (delete[] it);
// returns its length n (odd), or 0 for a null out-pointer.
INT32 BuildGaussianKernel(ScreeningContext* context, float radius, float** kernel);
// The n x 256 table kernel[t] * v as a new[] array (delete[] it); null for bad arguments.
float* BuildKernelLookup(ScreeningContext* context, const float* kernel, INT32 n);
// Blurs `count` pixels of `bytes` interleaved bytes from source into destination. Ends of
// the line, and lines shorter than the kernel, are renormalised over the kernel part inside.
void BlurLine(ScreeningContext* context, const float* lookup, const float* kernel, INT32 n,
              const BYTE* source, BYTE* destination, INT32 count, INT32 bytes);
// Blurs every row of the image the header describes with radius 2 into *destination (same
// layout); rows are rowLength pixels apart.
int BlurImageRows(const BITMAPINFOHEADER* header, const BYTE* source, INT32 reserved,
                  BYTE** destination, INT32 reserved2, INT32 rowLength);
// Copies pixel column x of the image, top row first, into destination.
int CopyImageColumn(const BITMAPINFOHEADER* header, const BYTE* image, BYTE* destination, INT32 x);
// The largest integral float not above x.
float FloorFloat(float x);

}  // namespace screen

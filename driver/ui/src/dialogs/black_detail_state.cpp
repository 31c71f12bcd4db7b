// The black detail state: its per-thread map, and its load from and save to a side block.
#include <map>
#include <memory>
#include <mutex>

#include "black_detail.h"
#include "card_size.h"
#include "page_side.h"
#include "settings_access.h"

namespace {

// Each entry is used by its own thread only; the lock covers the map's own structure, which
// dialogs on other threads change.
std::mutex& StateMapLock() {
  static std::mutex lock;
  return lock;
}

// Callers hold StateMapLock while they use the returned reference; the two functions below that
// reach the map both do.
std::map<DWORD, BlackDetailState>& StateMap() {
  static std::map<DWORD, BlackDetailState> map;
  return map;
}

// The whole "Graphic" setting, read and written as one piece. Its index is the block number that
// PageSideBlock returns.
struct GraphicSetting {
  SideSettings Sides[2];
};
// The size is passed along with the buffer on reading and storing, so a changed SideSettings
// layout must stop the build here.
static_assert(sizeof(GraphicSetting) == 13056);

// Scales the horizontal values alone; Y and Height stay as they are. With k = 2 an X of 100
// becomes 200. The product must fit a SHORT.
void ScaleArea(Rect16& area, int k) {
  area.X = static_cast<SHORT>(area.X * k);
  area.Width = static_cast<SHORT>(area.Width * k);
}

// Inverse of ScaleArea for multiples of k. Other values lose their remainder: with k = 2 an X of
// 101 is stored as 50 and loads again as 100.
void UnscaleArea(Rect16& area, int k) {
  area.X = static_cast<SHORT>(area.X / k);
  area.Width = static_cast<SHORT>(area.Width / k);
}

}  // namespace

// Whole multiples of 600 dpi, at least 1: 300 and 600 give 1, 1200 gives 2. The lower bound also
// keeps UnscaleArea from dividing by zero.
int BlackDetailScale(const PrivateDevmode& dm) {
  const int k = dm.Resolution / 600;
  return k < 1 ? 1 : k;
}

// The pointer outlives the lock because a std::map doesn't move its elements when others come or
// go. It is valid until this thread calls EraseBlackDetailState.
BlackDetailState* ThreadBlackDetailState(bool create) {
  const DWORD thread = GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(StateMapLock());
  auto& map = StateMap();
  auto found = map.find(thread);
  if (found != map.end()) return &found->second;
  if (!create) return nullptr;
  return &map.emplace(thread, BlackDetailState{}).first->second;
}

void EraseBlackDetailState() {
  const DWORD thread = GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(StateMapLock());
  StateMap().erase(thread);
}

// Fills the state from the active page's side, with horizontal area values scaled to the
// resolution. A page without a side block gives S_OK and leaves the state untouched.
HRESULT LoadBlackDetailState(SheetContext* context, BlackDetailState* state) {
  if (!context || !context->PrivateDm || !state) return E_FAIL;
  const PrivateDevmode& dm = *context->PrivateDm;
  const int block = PageSideBlock(context, context->ActivePage);
  if (block < 0) return S_OK;
  const int k = BlackDetailScale(dm);
  const SideSettings& side = block == kFrontBlock ? dm.FrontSide : dm.BackSide;

  state->BlackMethodKOnlyAlt = side.BlackMethodKOnlyAlt;
  state->BlackMethodCmyK = side.BlackMethodCmyK;
  state->BlackMethodKOnly = side.BlackMethodKOnly;
  for (int i = 0; i < 3; ++i) {
    state->NoBlackAreaOn[i] = side.NoBlackAreaOn[i];
    state->NoBlackAreas[i] = side.NoBlackAreas[i];
    ScaleArea(state->NoBlackAreas[i], k);
  }
  state->BlackArea = side.BlackArea;
  ScaleArea(state->BlackArea, k);
  state->BlackObjectText = side.BlackObjectText;
  state->BlackObjectFigure = side.BlackObjectFigure;
  state->BlackObjectColorImage = side.BlackObjectColorImage;
  state->BlackObjectMonoImage = side.BlackObjectMonoImage;
  state->HalftoneMode = side.HalftoneMode;
  state->Monochrome = side.Monochrome;
  // Blue first: kLevelControls and SaveBlackDetailState rely on this order.
  state->Levels[0] = side.BlackLevelB;
  state->Levels[1] = side.BlackLevelG;
  state->Levels[2] = side.BlackLevelR;

  state->Unit = dm.Unit;
  // Landscape is the value that stays if the call below writes nothing.
  SHORT orientation = kCardLandscape;
  GetPublicDevmodeField(context, DM_ORIENTATION, &orientation);
  CardRect card = {};
  GetCardSizeInDots(&dm, dm.PaperSize, orientation, &card);
  state->CardWidth = card.Width;
  state->CardHeight = card.Height;
  // Like Unit and the card size, this serves the display; SaveBlackDetailState doesn't write it
  // back.
  state->ColorSide = side.ColorAllowed;
  state->HalftoneParameter = side.HalftoneParameter;
  return S_OK;
}

// Reads the whole setting, replaces the dialog's fields in one side and stores it again, so the
// other side and the remaining fields keep their values.
HRESULT SaveBlackDetailState(HWND dialog) {
  const BlackDetailState* state = ThreadBlackDetailState(false);
  if (!state) return E_FAIL;
  PageParam* param = DialogParam(dialog);
  SheetContext* context = param ? param->Context : nullptr;
  auto graphic = std::make_unique<GraphicSetting>();
  // Without both blocks read, storing would overwrite the other side.
  if (FAILED(GetPrivateSetting(context, "Graphic", graphic.get(), sizeof(GraphicSetting))))
    return E_FAIL;
  const int block = PageSideBlock(context, context->ActivePage);
  if (block < 0) return E_FAIL;
  const int k = BlackDetailScale(*context->PrivateDm);
  SideSettings& side = graphic->Sides[block];

  side.BlackMethodKOnlyAlt = state->BlackMethodKOnlyAlt;
  side.BlackMethodCmyK = state->BlackMethodCmyK;
  side.BlackMethodKOnly = state->BlackMethodKOnly;
  for (int i = 0; i < 3; ++i) {
    side.NoBlackAreaOn[i] = state->NoBlackAreaOn[i];
    side.NoBlackAreas[i] = state->NoBlackAreas[i];
    // Works on the copy in the block, so the thread's state stays in scaled dots and can be shown
    // or saved again.
    UnscaleArea(side.NoBlackAreas[i], k);
  }
  side.BlackArea = state->BlackArea;
  UnscaleArea(side.BlackArea, k);
  side.BlackObjectText = state->BlackObjectText;
  side.BlackObjectFigure = state->BlackObjectFigure;
  side.BlackObjectColorImage = state->BlackObjectColorImage;
  side.BlackObjectMonoImage = state->BlackObjectMonoImage;
  side.HalftoneMode = state->HalftoneMode;
  side.Monochrome = state->Monochrome;
  side.BlackLevelB = state->Levels[0];
  side.BlackLevelG = state->Levels[1];
  side.BlackLevelR = state->Levels[2];
  side.HalftoneParameter = state->HalftoneParameter;

  if (FAILED(SetPrivateSetting(context, "Graphic", graphic.get(), sizeof(GraphicSetting))))
    return E_FAIL;
  return S_OK;
}

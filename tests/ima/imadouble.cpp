// The recording IMA_TABLE double.

#include "imadouble.h"

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <memory>
#include <utility>

namespace zrtest {

struct ImaDouble::Context {
  int index = 0;
  ImaTextState state;
  std::vector<ImaTextState> stack;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

namespace {

ImaDouble *gDouble = nullptr;
std::map<void *, std::unique_ptr<ImaDouble::Context>> gContexts;
int gPushes = 0, gMeasures = 0, gDraws = 0;

ImaDouble::Context *Find(void *zdc) {
  auto it = gContexts.find(zdc);
  if (it == gContexts.end()) {
    ADD_FAILURE() << "an unknown device context " << zdc;
    return nullptr;
  }
  return it->second.get();
}

ImaCall &Record(ImaDouble::Context *c, const char *slot, std::string text = {}) {
  ImaCall call;
  call.slot = slot;
  call.text = std::move(text);
  call.state = c->state;
  call.depth = static_cast<int>(c->stack.size());
  gDouble->calls.push_back(call);
  return gDouble->calls.back();
}

float CharUnits(char ch) {
  switch (ch) {
    case 'i':
    case 'l':
      return 512;
    case 'm':
    case 'w':
      return 1536;
    default:
      return 1024;
  }
}

int WINAPI Push(void *zdc) {
  auto *c = Find(zdc);
  if (!c) return 0;
  if (++gPushes == gDouble->failPushAt) return 0;
  c->stack.push_back(c->state);
  return 1;
}
int WINAPI Pop(void *zdc) {
  auto *c = Find(zdc);
  if (!c) return 0;
  if (c->stack.empty()) {
    ADD_FAILURE() << "a pop without a push";
    return 0;
  }
  c->state = c->stack.back();
  c->stack.pop_back();
  return 1;
}
int WINAPI GetMatrix(void *zdc, float m[16]) {
  auto *c = Find(zdc);
  if (!c) return 0;
  memcpy(m, c->matrix, sizeof c->matrix);
  return 1;
}
int WINAPI SetColor(void *zdc, DWORD v) {
  auto *c = Find(zdc);
  c->state.color = v;
  Record(c, "SetTextColor");
  return 1;
}
DWORD WINAPI GetColor(void *zdc) { return Find(zdc)->state.color; }
int WINAPI SetFace(void *zdc, const char *face) {
  auto *c = Find(zdc);
  c->state.face = std::string(face).substr(0, 31);
  Record(c, "SetFaceName", face);
  return 1;
}
int WINAPI SetStyle(void *zdc, WORD v) {
  auto *c = Find(zdc);
  c->state.style = v;
  Record(c, "SetTextStyle");
  return 1;
}
WORD WINAPI GetStyle(void *zdc) { return Find(zdc)->state.style; }
int WINAPI SetPitch(void *zdc, WORD v) {
  auto *c = Find(zdc);
  c->state.pitchFamily = v;
  Record(c, "SetPitchFamily");
  return 1;
}
int WINAPI SetHeight(void *zdc, float v) {
  auto *c = Find(zdc);
  c->state.height = v;
  Record(c, "SetTextHeight");
  return 1;
}
float WINAPI GetHeight(void *zdc) { return Find(zdc)->state.height; }
int WINAPI SetAlign(void *zdc, WORD v) {
  auto *c = Find(zdc);
  c->state.align = v;
  Record(c, "SetTextAlign");
  return 1;
}
WORD WINAPI GetAlign(void *zdc) { return Find(zdc)->state.align; }
int WINAPI GetFontMetrics(void *zdc, ImaFontMetrics *m) {
  auto *c = Find(zdc);
  memset(m, 0, sizeof *m);
  m->emSize = 2048;
  m->averageWidth = c->state.height / 2;
  return 1;
}
bool YUp(const ImaDouble::Context *c) { return c->matrix[0] * c->matrix[5] - c->matrix[1] * c->matrix[4] < 0; }
int WINAPI TextOut(void *zdc, const float point[2], const char *text) {
  auto *c = Find(zdc);
  ImaCall &call = Record(c, "TextOut", text);
  call.x = point[0];
  call.y = point[1];
  if (++gDraws == gDouble->failDrawAt) call.result = 0;
  return call.result;
}
int WINAPI GetSize(void *zdc, const char *text, float out[2]) {
  auto *c = Find(zdc);
  ImaCall &call = Record(c, "GetTextSize", text);
  if (++gMeasures == gDouble->failMeasureAt) return call.result = 0;
  out[0] = ImaDouble::Advance(text, c->state.height);
  out[1] = c->state.height;
  return 1;
}
int WINAPI GetBox(void *zdc, const char *text, float out[4]) {
  auto *c = Find(zdc);
  ImaCall &call = Record(c, "GetTextBox", text);
  if (++gMeasures == gDouble->failMeasureAt) return call.result = 0;
  ImaDouble::Box(text, c->state.height, YUp(c), out);
  return 1;
}

template <int N>
void WINAPI Trap() {
  ADD_FAILURE() << "IMA_TABLE slot " << N << " called";
}
template <int... N>
void FillTraps(ImaProc *slots, std::integer_sequence<int, N...>) {
  ((slots[N] = &Trap<N>), ...);
}

}  // namespace

float ImaDouble::Advance(const std::string &text, float height) {
  float units = 0;
  for (char ch : text) units += CharUnits(ch);
  return units * (height / 2048);
}

void ImaDouble::Box(const std::string &text, float height, bool yUp, float box[4]) {
  const float s = height / 2048, unit = height / 16;
  box[0] = !text.empty() && text.front() == 'j' ? -2 * unit : 0;
  box[2] = Advance(text, height) + (!text.empty() && text.back() == 'k' ? 2 * unit : 0);
  box[1] = yUp ? -512 * s : (512 - 2048) * s;
  box[3] = box[1] + height;
}

ImaDouble::ImaDouble() {
  EXPECT_EQ(gDouble, nullptr) << "one double at a time";
  gDouble = this;
  gContexts.clear();
  gPushes = gMeasures = gDraws = 0;
  auto *slots = reinterpret_cast<ImaProc *>(&table_);
  FillTraps(slots, std::make_integer_sequence<int, IMA_SLOTS>());
  auto put = [&](int i, auto fn) { slots[i] = reinterpret_cast<ImaProc>(fn); };
  put(16, &Push);
  put(17, &Pop);
  put(18, &GetMatrix);
  put(75, &SetColor);
  put(76, &GetColor);
  put(77, &SetFace);
  put(79, &SetStyle);
  put(80, &GetStyle);
  put(81, &SetPitch);
  put(83, &SetHeight);
  put(84, &GetHeight);
  put(85, &SetAlign);
  put(86, &GetAlign);
  put(87, &GetFontMetrics);
  put(88, &TextOut);
  put(91, &GetSize);
  put(92, &GetBox);
}

ImaDouble::~ImaDouble() {
  gContexts.clear();
  gDouble = nullptr;
}

void *ImaDouble::Zdc(int i) {
  void *key = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5A000 + 16 * i));
  auto &slot = gContexts[key];
  if (!slot) {
    slot = std::make_unique<Context>();
    slot->index = i;
  }
  return key;
}
ImaTextState &ImaDouble::State(int i) { return Find(Zdc(i))->state; }
int ImaDouble::Depth(int i) { return static_cast<int>(Find(Zdc(i))->stack.size()); }
void ImaDouble::SetYUp(bool up, int i) { Find(Zdc(i))->matrix[5] = up ? -1.0f : 1.0f; }

std::vector<ImaCall> ImaDouble::TextOuts() const {
  std::vector<ImaCall> out;
  for (const ImaCall &c : calls)
    if (c.slot == "TextOut") out.push_back(c);
  return out;
}

}  // namespace zrtest

// The plot-file interpreter: the transform and the two current positions,
// runs of plotted points collected into polylines, texts, and the import
// that sends their records.

#include <math.h>
#include <string.h>

#include "vectrine.h"

namespace vct {
namespace {

constexpr DWORD kFirstCapacity = 500;

struct Point {
  double x, y;
};

Point Transform(const Interpreter &s, double x, double y) {
  return Point{s.a * x + s.c * y + s.e, s.b * x + s.d * y + s.f};
}

bool Finite(Point p) { return isfinite(p.x) && isfinite(p.y); }

bool FiniteTransform(const Interpreter &s) {
  return isfinite(s.a) && isfinite(s.b) && isfinite(s.c) && isfinite(s.d) && isfinite(s.e) && isfinite(s.f);
}

void Widen(Fields &f, Point p) { WidenExtents(&f.extents, p.x, p.y); }

// The state of a new interpreter; `keepFileInfo` keeps what a File Info
// run learnt: the extents and the pens used.
void Reset(ZriImportContext &c, bool keepFileInfo) {
  Fields &f = FieldsOf(c);
  Interpreter &s = f.st;
  memset(&s, 0, sizeof s);
  s.a = s.d = 1.0;
  s.pending = kNone;
  f.pen = 0;
  if (!keepFileInfo) {
    memset(f.used, 0, sizeof f.used);
    InitExtents(&f.extents);
    f.extentsKnown = false;
  }
  f.used[0] = true;
  SelectSymbolSet(c, "DEFAULT.SYM");
}

bool EnsureBuffer(Fields &f) {
  if (f.points) return true;
  f.points = static_cast<double *>(GlobalAlloc(GMEM_FIXED, kFirstCapacity * 2 * sizeof(double)));
  if (f.points == nullptr) return false;
  f.capacity = kFirstCapacity;
  return true;
}

void FreeBuffer(Fields &f) {
  if (f.points) GlobalFree(f.points);
  f.points = nullptr;
  f.capacity = 0;
}

// One plotted point; ZRIR_DONE or ZRIE_GLOBALMEMORY.
int AddPoint(Fields &f, Point p) {
  Interpreter &s = f.st;
  if (!s.run) {
    s.run = true;
    s.count = 1;  // the first slot is the run's start
  }
  if (s.count == f.capacity) {
    // Growing by half again keeps a long run linear in its points.
    DWORD grow = f.capacity / 2 > kFirstCapacity ? f.capacity / 2 : kFirstCapacity;
    if (f.capacity > (0xFFFFFFFFu / 16) - grow) return ZRIE_GLOBALMEMORY;
    void *bigger = GlobalReAlloc(f.points, (f.capacity + grow) * 2 * sizeof(double), GMEM_MOVEABLE);
    if (bigger == nullptr) return ZRIE_GLOBALMEMORY;
    f.points = static_cast<double *>(bigger);
    f.capacity += grow;
  }
  f.points[2 * s.count] = p.x;
  f.points[2 * s.count + 1] = p.y;
  ++s.count;
  Widen(f, p);
  return ZRIR_DONE;
}

// Executes one command: ZRIR_DONE, kText for a text now pending, or the
// error that stops the import.
constexpr int kTextPending = -1;

int Execute(ZriImportContext &c, const Command &cmd) {
  Fields &f = FieldsOf(c);
  Interpreter &s = f.st;
  switch (cmd.op) {
    case Op::kMA:
    case Op::kMR: {
      if (cmd.op == Op::kMA) {
        s.moveX = cmd.v[0];
        s.moveY = cmd.v[1];
      } else {
        s.moveX += cmd.v[0];
        s.moveY += cmd.v[1];
      }
      Point p = Transform(s, s.moveX, s.moveY);
      if (!Finite(p)) return ZRIE_FORMAT;
      s.startX = p.x;
      s.startY = p.y;
      Widen(f, p);
      return ZRIR_DONE;
    }
    case Op::kPA:
    case Op::kPR: {
      if (cmd.op == Op::kPA) {
        s.plotX = cmd.v[0];
        s.plotY = cmd.v[1];
      } else {
        s.plotX += cmd.v[0];
        s.plotY += cmd.v[1];
      }
      Point p = Transform(s, s.plotX, s.plotY);
      if (!Finite(p)) return ZRIE_FORMAT;
      return AddPoint(f, p);
    }
    case Op::kTR:
      s.e += s.a * cmd.v[0] + s.c * cmd.v[1];
      s.f += s.b * cmd.v[0] + s.d * cmd.v[1];
      break;
    case Op::kSC:
      s.a *= cmd.v[0];
      s.c *= cmd.v[0];
      s.b *= cmd.v[1];
      s.d *= cmd.v[1];
      break;
    case Op::kPI: {
      Point p = Transform(s, cmd.v[0], cmd.v[1]);
      if (!Finite(p)) return ZRIE_FORMAT;
      s.pivotX = p.x;
      s.pivotY = p.y;
      return ZRIR_DONE;
    }
    case Op::kRO: {
      s.rotation += cmd.v[0];
      double r = cmd.v[0] * kDegree, co = cos(r), si = sin(r);
      double a = co * s.a - si * s.b, cc = co * s.c - si * s.d;
      double b = si * s.a + co * s.b, d = si * s.c + co * s.d;
      double ex = s.e - s.pivotX, fy = s.f - s.pivotY;
      s.a = a;
      s.c = cc;
      s.b = b;
      s.d = d;
      s.e = s.pivotX + co * ex - si * fy;
      s.f = s.pivotY + si * ex + co * fy;
      break;
    }
    case Op::kSP:
      f.pen = (cmd.pen - 1) & 15;
      f.used[f.pen] = true;
      return ZRIR_DONE;
    case Op::kSS:
      SelectSymbolSet(c, cmd.text);
      return ZRIR_DONE;
    case Op::kFL:
      return ZRIR_DONE;
    case Op::kPS: {
      Point p = Transform(s, cmd.v[0], cmd.v[1]);
      double scale = sqrt(fabs(s.a * s.d - s.b * s.c));
      double height = cmd.v[2] * f.text.em / 21.0 * scale;
      double angle = (s.rotation + cmd.v[3]) * kDegree;
      if (!Finite(p) || !isfinite(height) || !isfinite(angle)) return ZRIE_FORMAT;
      s.textX = p.x;
      s.textY = p.y;
      s.textHeight = height;
      s.textAngle = angle;
      memcpy(s.text, cmd.text, sizeof s.text);
      Widen(f, p);
      s.pending = kText;
      return kTextPending;
    }
  }
  return FiniteTransform(s) ? ZRIR_DONE : ZRIE_FORMAT;
}

// The source position the records and the gauge show: where the reader is
// in the plot file, not where its buffer is.
struct AtReader {
  explicit AtReader(ZriImportContext &c) : c(c), saved(c.source.position) {
    c.source.position = FieldsOf(c).reader.position;
  }
  ~AtReader() { c.source.position = saved; }
  ZriImportContext &c;
  DWORD saved;
};

void Progress(ZriImportContext &c) {
  if (c.statusDialog == nullptr) return;
  AtReader at(c);
  UpdateProgress(c);
}

int FormatError(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  ZriReportFileError(c, __LINE__, ZRIE_FORMAT, f.reader.binary ? 0 : f.st.line, ZRMSG_FAILURE);
  return ZRIE_FORMAT;
}

int Send(ZriImportContext &c, ZRI_RECORD &record) {
  if (FieldsOf(c).discard) return c.cancel ? ZRIR_USERCANCEL : ZRIR_DONE;
  AtReader at(c);
  return SendRecord(c, record);
}

}  // namespace

void ResetInterpreter(ZriImportContext &c) { Reset(c, false); }
void ResetAfterFileInfo(ZriImportContext &c) { Reset(c, true); }

int NextElement(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  Interpreter &s = f.st;
  s.pending = kNone;
  if (f.reader.error) {
    // The error that followed the run just sent, reported already.
    int error = f.reader.error;
    f.reader.error = 0;
    return error;
  }
  if (!EnsureBuffer(f)) {
    ZriReport(c, __LINE__, ZRIE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
    return ZRIE_GLOBALMEMORY;
  }
  Command cmd;
  for (;;) {
    int pumped = PumpMessages(c);
    if (pumped != ZRIR_DONE) return pumped;
    int read = ReadCommand(c, cmd);
    if (read == 0) break;
    int done = read == 1 ? ZRIR_DONE : ZRIE_FORMAT;
    if (done == ZRIR_DONE) {
      if (c.cancel) return ZRIR_USERCANCEL;
      if (s.run && cmd.op != Op::kPA && cmd.op != Op::kPR) {
        PutBack(c, cmd);
        break;
      }
      done = Execute(c, cmd);
      Progress(c);
      if (done == kTextPending) return 1;
    }
    if (done == ZRIR_DONE) continue;
    if (done == ZRIE_GLOBALMEMORY) {
      ZriReport(c, __LINE__, ZRIE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
      return done;
    }
    FormatError(c);
    // The run read so far is sent first; the import ends after it.
    if (!s.run) return ZRIE_FORMAT;
    f.reader.error = ZRIE_FORMAT;
    break;
  }
  if (!s.run) return 0;
  f.points[0] = s.startX;
  f.points[1] = s.startY;
  s.pending = kPolyline;
  s.run = false;
  return 1;
}

int SendPending(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  Interpreter &s = f.st;
  ZRI_RECORD r;
  memset(&r, 0, sizeof r);
  if (s.pending == kPolyline) {
    r.head.type = ZRI_POLYLINE;
    r.head.mask = ZRI_LINEVALID;
    r.polyline.line = f.pens[f.pen];
    r.polyline.pointCount = s.count;
    r.polyline.points = f.points;
  } else if (s.pending == kText) {
    r.head.type = ZRI_TEXT;
    r.head.mask = ZRI_FILLVALID;
    r.text.x = s.textX;
    r.text.y = s.textY;
    r.text.height = s.textHeight;
    r.text.widthFactor = f.text.widthFactor;
    r.text.angle = s.textAngle;
    memcpy(r.text.faceName, f.text.face, sizeof f.text.face);
    r.text.style = f.text.style;
    r.text.pitchFamily = f.text.pitchFamily;
    r.text.fill.fill = f.pens[f.pen].color;
    r.text.fill.backgroundMode = ZRI_BK_TRANSPARENT;
    r.text.fill.kind = ZRI_FILL_SOLID;
    r.text.alignment = f.text.alignment;
    r.text.text = s.text;
  } else {
    return ZRIR_DONE;
  }
  s.pending = kNone;
  return Send(c, r);
}

namespace {

int Open(ZriImportContext &c) {
  int opened = OpenPlot(c);
  if (opened == 1) return ZRIR_DONE;
  UINT id = opened == 0 ? ZRIE_OPEN : ZRIE_FORMAT;
  ZriReportFileError(c, __LINE__, id, 0, ZRMSG_FAILURE);
  return static_cast<int>(id);
}

}  // namespace

int RunImport(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  int result = Open(c);
  if (result != ZRIR_DONE) return result;
  ZRI_RECORD begin;
  memset(&begin, 0, sizeof begin);
  begin.head.type = ZRI_BEGIN;
  begin.begin.component = kFrameLibrary.component;
  begin.begin.context = &c;
  if (f.extentsKnown) {
    begin.begin.hasExtents = 1;
    begin.begin.extents = f.extents;
  }
  result = Send(c, begin);
  while (result == ZRIR_DONE) {
    int element = NextElement(c);
    if (element == 1) {
      result = SendPending(c);
    } else if (element == 0) {
      ZRI_RECORD end;
      memset(&end, 0, sizeof end);
      end.head.type = ZRI_END;
      result = Send(c, end);
      break;
    } else {
      result = element;
    }
  }
  ClosePlot(c);
  FreeBuffer(f);
  return result;
}

int Precheck(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  if (f.extentsKnown) return 1;
  if (OpenPlot(c) != 1) return 0;
  int element = NextElement(c);
  ClosePlot(c);
  FreeBuffer(f);
  f.reader.error = 0;
  ResetInterpreter(c);
  // A file that is not a plot file fails; exhausted memory is its error.
  if (element == ZRIE_GLOBALMEMORY || element == ZRIE_LOCALMEMORY) return element;
  return element == 1;
}

}  // namespace vct

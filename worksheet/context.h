// The current window and document that every worksheet operation works on,
// and the two stacks that save them while an operation runs.
#pragma once

#include "records.h"

// Makes the window record current, and its document. 0 (and nothing
// changes) for a null record, one that is not live, or a full stack.
int PushWksWnd(WksWnd *wnd);
void PopWksWnd();
// Makes the document current. 0 (and nothing changes) when the stack is full.
int PushWksDoc(WksDoc *doc);
void PopWksDoc();
// Makes the window record current (and its document), then the document;
// a null argument leaves its half as it is.
void SetWksContext(WksWnd *wnd, WksDoc *doc);
// Puts back a saved context, leaving out records that were freed meanwhile.
void RestoreContext(WksWnd *wnd, WksDoc *doc);

// A record about to be freed leaves the context: the current one and every
// copy saved on the stacks become null, so that no pop restores it.
void ForgetDocContext(const WksDoc *doc);
void ForgetWndContext(const WksWnd *wnd);

// The document current for the life of the object.
class DocContext {
 public:
  explicit DocContext(WksDoc *doc) : pushed_(PushWksDoc(doc) != 0) {}
  ~DocContext() {
    if (pushed_) PopWksDoc();
  }
  DocContext(const DocContext &) = delete;
  DocContext &operator=(const DocContext &) = delete;
  bool ok() const { return pushed_; }

 private:
  bool pushed_;
};

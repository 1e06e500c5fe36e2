// The bitmap import filter's fields and what its files share. The filter
// binds the raster image library around every import, reads one image of
// the file (a memory block goes through a private temporary file first)
// and sends it as one bitmap record holding the packed DIB.
#pragma once

#include "bilload/bilload.h"
#include "zri/zriframe.h"

namespace bit {

// Strings and items of the filter.
enum : UINT {
  kDefaultsKeyId = 2000,
  kForgetKeyId = 2001,
  kTifImageKeyId = 2004,
  kDcxImageKeyId = 2006,
};
constexpr int kImageNumberEdit = 100;

struct Fields {
  bool temporary;   // the source is a temporary file made from a memory block
  int fileType;     // the image library's type of the file
  int imageNumber;  // from 1
  int dialogNumber;
  long calls;  // of the progress callback
  ImageLibTable lib;
};

inline Fields &FieldsOf(ZriImportContext &c) { return *static_cast<Fields *>(c.filterFields); }

// The key of the image number for a file type, or 0 for types of one image.
UINT ImageNumberKey(int fileType);
// The packed DIB's header checked against the length of its block: the
// header's size, a positive width, a height other than 0, one plane, a
// known depth, and the colour table and rows within the block.
bool DibFitsBlock(const BYTE *dib, size_t size);

// optionsdlg.cpp: "BITOPTIONSDLG"; 1 OK, 0 cancelled, -1 not shown.
INT_PTR RunOptionsDialog(ZriImportContext &c);

}  // namespace bit

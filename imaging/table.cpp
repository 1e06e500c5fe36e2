// IMA_TABLE. The slots of markers, text and bitmaps and their attributes
// are not built yet: each answers its failure value with the signature its
// callers use.

#include "imaging.h"

namespace {

// The variadic arguments become the parameter list, so a line with nothing after the result type
// defines a function without parameters. The body ignores its arguments and returns a
// value-initialised result: 0 for int and COLORREF, 0.0f for float. It reports nothing and leaves
// output buffers unwritten, so a caller must look at the result before reading one.
#define IMA_NOT_YET(name, result, ...) \
  result WINAPI name(__VA_ARGS__) { return result{}; }

using Z = IMA_ZDC;
IMA_NOT_YET(ImaMarkers, int, Z, const float *, int)
IMA_NOT_YET(ImaSetColor, int, Z, COLORREF)  // 75
IMA_NOT_YET(ImaGetColor, COLORREF, Z)       // 76
IMA_NOT_YET(ImaSetInt, int, Z, int)         // the other setters of a word
IMA_NOT_YET(ImaGetInt, int, Z)              // and their getters
IMA_NOT_YET(ImaSetFloat, int, Z, float)     // 71, 83
IMA_NOT_YET(ImaGetFloat, float, Z)          // 72, 84
IMA_NOT_YET(ImaGetFaceCount, int)
IMA_NOT_YET(ImaGetFace, int, int, TypefaceRecord *)
IMA_NOT_YET(ImaSetFaceName, int, Z, const char *)
IMA_NOT_YET(ImaGetFaceName, int, Z, char *)
IMA_NOT_YET(ImaGetFontMetrics, int, Z, ImaFontMetrics *)
IMA_NOT_YET(ImaTextOut, int, Z, const float *, const char *)
IMA_NOT_YET(ImaGetTextSize, int, Z, const char *, float *)
IMA_NOT_YET(ImaGetTextBox, int, Z, const char *, float *)
IMA_NOT_YET(ImaGetCharMetrics, int, Z, int, float *)
IMA_NOT_YET(ImaDrawBitmap, int, Z, const float *, const BitmapDescriptor *)
IMA_NOT_YET(ImaTextOut3D, int, Z, const float *, const float *, const char *)

template <typename F>
ImaProc Slot(F f) {
  // The cast drops the signature, which lets one function such as ImaSetInt fill several slots.
  // The compiler then no longer compares function and slot, so the parameter lists above must be
  // kept right by hand. A call through the pointer is defined only after casting it back to the
  // function's own type.
  return reinterpret_cast<ImaProc>(f);
}

}  // namespace

// The entries are positional and count from zero: ImaTerm is 0, ImaMarkers 46, and the first
// Slot(ImaSetInt) is 69, as its comment says. Adding, dropping or swapping a line moves the
// functions after it to other slots, and between neighbouring Slot() entries the compiler can't
// notice, because both have type ImaProc. An entry written without Slot(), such as
// ImaGetFontMetrics, is still checked against the type of its member. The closing {} leaves the
// member after ImaGetClipRect at its empty initial value.
const IMA_TABLE kImaTable = {
    ImaTerm,
    ImaGetOPCount,
    ImaGetOPInfo,
    ImaCreatePaintZDC,
    ImaCreateWindowZDC,
    ImaCreatePrinterZDC,
    ImaCreateMetafileZDC,
    ImaCreateBitmapZDC,
    ImaCreateFileZDC,
    ImaDestroyZDC,
    ImaSetUserWord,
    ImaGetUserWord,
    ImaSetUserLong,
    ImaGetUserLong,
    ImaGetDeviceCaps,
    ImaGetDeviceHandle,
    ImaPushZDC,
    ImaPopZDC,
    ImaGetMatrix,
    ImaCombineMatrix2D,
    ImaCombineMatrix3D,
    ImaPushMatrix,
    ImaPopMatrix,
    ImaTransformPoints,
    ImaSetMapMode,
    ImaGetMapMode,
    ImaSetWindow,
    ImaGetWindow,
    ImaSetViewport,
    ImaGetViewport,
    ImaLPtoDP,
    ImaDPtoLP,
    ImaPolylineDev,
    ImaPolyline,
    ImaPolyline3D,
    ImaPolygonDev,
    ImaPolygon,
    ImaPolygon3D,
    ImaPolyPolygon,
    ImaRectangle,
    ImaEllipse,
    ImaRoundRect,
    ImaBezierDev,
    ImaBezier,
    ImaFillBezierDev,
    ImaFillBezier,
    Slot(ImaMarkers),
    ImaSetLineColor,
    ImaGetLineColor,
    ImaSetLineBkColor,
    ImaGetLineBkColor,
    ImaSetLineBkMode,
    ImaGetLineBkMode,
    ImaSetLineStyle,
    ImaGetLineStyle,
    ImaSetLineWidth,
    ImaGetLineWidth,
    ImaSetFillColor,
    ImaGetFillColor,
    ImaSetFillBkColor,
    ImaGetFillBkColor,
    ImaSetFillBkMode,
    ImaGetFillBkMode,
    ImaSetFillStyle,
    ImaGetFillStyle,
    ImaSetFillPattern,
    ImaGetFillPattern,
    ImaSetPatternOrigin,
    ImaGetPatternOrigin,
    Slot(ImaSetInt),  // 69 marker symbol
    Slot(ImaGetInt),
    Slot(ImaSetFloat),  // 71 marker size
    Slot(ImaGetFloat),
    Slot(ImaGetFaceCount),
    Slot(ImaGetFace),
    Slot(ImaSetColor),  // 75 text colour
    Slot(ImaGetColor),
    Slot(ImaSetFaceName),
    Slot(ImaGetFaceName),
    Slot(ImaSetInt),  // 79 text style
    Slot(ImaGetInt),
    Slot(ImaSetInt),  // 81 pitch and family
    Slot(ImaGetInt),
    Slot(ImaSetFloat),  // 83 text height
    Slot(ImaGetFloat),
    Slot(ImaSetInt),  // 85 text alignment
    Slot(ImaGetInt),
    ImaGetFontMetrics,
    Slot(ImaTextOut),
    Slot(ImaSetInt),  // 89 text mode
    Slot(ImaGetInt),
    Slot(ImaGetTextSize),
    Slot(ImaGetTextBox),
    Slot(ImaGetCharMetrics),
    ImaPolyPolygonDev,
    Slot(ImaDrawBitmap),
    Slot(ImaTextOut3D),
    ImaIdentity2D,
    ImaIdentity3D,
    ImaMultiply2D,
    ImaMultiply3D2D,
    ImaMultiply3D,
    ImaTranslate2D,
    ImaTranslate3D,
    ImaScale2D,
    ImaScale3D,
    ImaRotate2D,
    ImaRotateX,
    ImaRotateY,
    ImaRotateZ,
    ImaViewAngles,
    ImaPerspective,
    ImaMatrixTransform,
    ImaInvertMatrix,
    ImaPolyPolygon3D,
    ImaExportDialog,
    ImaExportTypeDialog,
    ImaDefineLineStyle,
    ImaSetLineStyleScale,
    ImaGetLineStyleScale,
    ImaPie,
    ImaGetZDCKind,
    ImaGetLineStyleDef,
    ImaSetLineEnd,
    ImaGetLineEnd,
    ImaSetLineEndSize,
    ImaGetLineEndSize,
    ImaSetClipRect,
    ImaGetClipRect,
    {},
};
